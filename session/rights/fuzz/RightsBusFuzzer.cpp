// Random bus-item sequences through the request rules, as the meeting window
// applies them: no crash, at most one control holder, and the lists hold
// only participants the table knows.

#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRequestQueues.h"
#include "RequestItemRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ids run from 0 to 7: 0 stands for nobody, 1 to 4 are present at the start, and 5 to 7 stay
// unknown until op 8 adds them.
constexpr uint32_t kUsers = 8;
// Indexed by op / 2: ops 0 and 1 publish and delete RequestSpeak, 2 and 3 RequestControl, 4 and 5
// RequestOperate.
const char* const kNames[] = {"RequestSpeak", "RequestControl", "RequestOperate"};

void Join(uint32_t id)
{
    auto user = std::make_unique<CParticipant>();
    user->SetMeetBuddyID(id);
    // Id 1 is the local participant, also when it joins again after leaving.
    CParticipantManager::GetInstance()->AddUser(std::move(user), id == 1);
}

void CheckKnown(const std::vector<uint32_t>& ids)
{
    for (uint32_t id : ids) {
        if (!CParticipantManager::GetInstance()->FindUser(id))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The table is shared by the whole process, so each input starts from an empty one and does
    // not depend on the inputs before it.
    CParticipantManager::DestroyInstance();
    for (uint32_t id = 1; id <= 4; ++id)
        Join(id);
    CRequestQueues queues;
    queues.SetMaxSpeakerNum(2);
    uint32_t chairman = 0;
    // Three bytes make one step and a shorter tail is ignored: 7 bytes give two steps.
    for (size_t i = 0; i + 2 < size; i += 3) {
        const uint8_t op = data[i] % 10;
        const uint32_t user = data[i + 1] % kUsers;
        const uint32_t sender = data[i + 2] % kUsers;
        // The low three bits of this byte are the sender and the top two are flags: 0xC5 is sender
        // 5, forced and replayed.
        const bool force = data[i + 2] & 0x80;
        const bool replaying = data[i + 2] & 0x40;
        if (op < 6) {
            const std::string name = kNames[op / 2];
            AMFVariant item = AMFVariant::MakeObject();
            item["name"] = name;
            item["senderID"] = sender;
            item["associatedUserID"] = user;
            item["id"] = name + std::to_string(user);
            item["body"] = AMFVariant::MakeObject();
            item["body"]["force"] = force;
            item["body"]["status"] = int(data[i + 1] >> 6);
            const bool deleted = op % 2 == 1;
            // A replayed item skips the sender check, and ReadRequestItem leaves its force flag
            // alone.
            if (!replaying && !IsLiveBusItemAllowed(item, deleted, chairman))
                continue;
            const RequestItem request = ReadRequestItem(item, replaying, chairman);
            if (op == 0) queues.OnSpeakPublished(request.userId, request.force);
            if (op == 1) queues.OnSpeakDeleted(request.userId);
            if (op == 2) queues.OnControlPublished(request.userId, request.force, request.status);
            if (op == 3) queues.OnControlDeleted(request.userId);
            if (op == 4) queues.OnOperatePublished(request.userId, request.force, request.status);
            if (op == 5) queues.OnOperateDeleted(request.userId);
        } else if (op == 6) {
            queues.SetChairmanMode(force ? 1 : 0);
            if (!force) {
                queues.ProcessSpeakQueue();
                queues.ProcessControlQueue();
                queues.ProcessOperateQueue();
            }
        } else if (op == 7) {
            // The queues drop the participant before the table does; an id left behind in a list
            // would make the checks below abort.
            queues.OnParticipantLeft(user);
            CParticipantManager::GetInstance()->RemoveUser(user);
            if (user == chairman)
                chairman = 0;
        } else if (op == 8) {
            // Id 0 never joins, and a participant already present is not added twice.
            if (user != 0 && !CParticipantManager::GetInstance()->FindUser(user))
                Join(user);
        } else {
            // Any id may take the chair, even 0 or one that has not joined.
            chairman = user;
        }
        // Counted from the participants' own status, not from ControlHolder, so a former holder
        // whose status was not reset shows up.
        int holders = 0;
        for (CParticipant* p : CParticipantManager::GetInstance()->GetUsers())
            holders += p->GetControlStatus() == 1 ? 1 : 0;
        if (holders > 1)
            std::abort();
        if (queues.ControlHolder() != 0 && !CParticipantManager::GetInstance()->FindUser(queues.ControlHolder()))
            std::abort();
        CheckKnown(queues.Speakers());
        CheckKnown(queues.SpeakQueue());
        CheckKnown(queues.ControlQueue());
        CheckKnown(queues.OperateQueue());
    }
    CParticipantManager::DestroyInstance();
    return 0;
}
