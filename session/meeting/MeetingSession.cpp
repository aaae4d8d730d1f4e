// The meeting's state and dispatch. Handlers are rows keyed by name: the
// session's own here, the view's in the window; together they hold every
// invoke of the one message list exactly once.

#include "MeetingSession.h"

#include "BusItemTables.h"
#include "BusSenderRules.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"
#include "RelayedInvokeRules.h"
#include "RemoteMsgList.h"
#include "RequestItemRules.h"
#include "ServerInvokeTable.h"

#include <QLoggingCategory>

#include <array>

namespace {

// The same categories as the window's, so one filter rule covers both.
Q_LOGGING_CATEGORY(lcSessionBus, "tessaly.meeting.bus")
Q_LOGGING_CATEGORY(lcSessionRelayed, "tessaly.meeting.relayed")
Q_LOGGING_CATEGORY(lcSessionPresence, "tessaly.meeting.presence")
Q_LOGGING_CATEGORY(lcSessionInvokes, "tessaly.meeting.invokes")

using S = MeetingSession;
using Handler = void (S::*)(AMFVariant& message);

struct SessionRow
{
    std::string_view name;
    Handler handler;
};

// The invokes the session runs itself: the bus and the roster's table.
constexpr std::array kSessionInvokeRows = {
    SessionRow{"ClientFunc_UserIn", &S::OnUserIn},
    SessionRow{"ClientFunc_UserOut", &S::OnUserOut},
    SessionRow{"Remote_MsgList", &S::OnRemoteMsgList},
    SessionRow{"Remote_PubMsg", &S::OnRemotePubMsg},
    SessionRow{"Remote_DelMsg", &S::OnRemoteDelMsg},
    SessionRow{"Remote_PubMsgMulti", &S::OnRemotePubMsgMulti},
    SessionRow{"Remote_DelMsgMulti", &S::OnRemoteDelMsgMulti},
};

// The bus items whose effect is the session's state: the request machines.
constexpr std::array kSessionPublishEffects = {
    SessionRow{"RequestSpeak", &S::OnRequestSpeakItem},
    SessionRow{"RequestControl", &S::OnRequestControlItem},
    SessionRow{"RequestOperate", &S::OnRequestOperateItem},
};
constexpr std::array kSessionDeleteEffects = {
    SessionRow{"RequestSpeak", &S::OnRequestSpeakDeleted},
    SessionRow{"RequestControl", &S::OnRequestControlDeleted},
    SessionRow{"RequestOperate", &S::OnRequestOperateDeleted},
};

constexpr std::string_view NameOf(std::string_view name)
{
    return name;
}
constexpr std::string_view NameOf(const BusItemRow& row)
{
    return row.name;
}

// Every session row names a listed message: a renamed invoke or item stops the build.
template <class Rows, class Names>
constexpr bool AllListed(const Rows& rows, const Names& names)
{
    for (const auto& row : rows) {
        bool found = false;
        for (const auto& name : names)
            found = found || NameOf(name) == row.name;
        if (!found)
            return false;
    }
    return true;
}

template <class Rows>
Handler FindRow(const Rows& rows, std::string_view name)
{
    for (const SessionRow& row : rows) {
        if (row.name == name)
            return row.handler;
    }
    return nullptr;
}

const AMFVariant& Parameter(const AMFVariant& invoke, unsigned index)
{
    return invoke["invoke"]["parameters"][index];
}

CParticipant* FindUser(uint32_t id)
{
    return id == 0 ? nullptr : CParticipantManager::GetInstance()->FindUser(id);
}

} // namespace

static_assert(AllListed(kSessionInvokeRows, kServerInvokeNames));
// The names the window reads are the rows here, in the same order.
static_assert([] {
    if (kSessionInvokeRows.size() != kSessionInvokeNames.size())
        return false;
    for (size_t i = 0; i < kSessionInvokeRows.size(); ++i) {
        if (kSessionInvokeRows[i].name != kSessionInvokeNames[i])
            return false;
    }
    return true;
}());
static_assert(AllListed(kSessionPublishEffects, kBusPublishRows));
static_assert(AllListed(kSessionDeleteEffects, kBusDeleteRows));

bool MeetingSession::s_bFirstChairmanship = true;

MeetingSession::MeetingSession(IMeetingView& view, IRequestListener* requests)
    : m_RequestQueues(requests), m_sinkEvents([this] { m_View.WakeHandOver(); }), m_View(view)
{
}

// --- join ---

void MeetingSession::ApplyJoinProperties(const JoinProperties& properties)
{
    m_Join = properties;
    m_nLayoutMode = properties.m_nLayoutMode;
    m_RequestQueues.SetMaxSpeakerNum(properties.m_nMaxSpeakerNum);
    // The live product watches together from the start, led by the chairman;
    // the others start without questions sent on by themselves.
    if (properties.m_nProductType == 1) {
        m_bSyncVideoMode = true;
        m_bSyncVideoAuto = false;
    } else {
        m_bAutoSendQuestion = false;
    }
}

// --- invokes ---

bool MeetingSession::HandlesInvoke(std::string_view name)
{
    return FindRow(kSessionInvokeRows, name) != nullptr;
}

bool MeetingSession::DispatchInvoke(const AMFVariant& invoke)
{
    // The handlers work on the session's copy; the client's stays as it was.
    AMFVariant copy = invoke;
    const std::string name = copy["invoke"]["functionName"].AsString();
    if (FindServerInvoke(name) < 0) {
        qCDebug(lcSessionInvokes).noquote() << "unknown invoke:" << QString::fromStdString(name);
        return false;
    }
    // Calls that act on this participant only from the senders their row allows.
    if (const InvokeSenderRow* sender = FindInvokeSenderRow(name))
        if (!IsInvokeSenderAllowed(*sender, copy))
            return false;
    if (const Handler handler = FindRow(kSessionInvokeRows, name)) {
        (this->*handler)(copy);
        return true;
    }
    return m_View.ShowInvoke(name, copy);
}

bool MeetingSession::IsInvokeSenderAllowed(const InvokeSenderRow& row, const AMFVariant& invoke) const
{
    CParticipantManager* table = CParticipantManager::GetInstance();
    InvokeSenderFacts facts;
    facts.senderID = InvokeParameter(invoke, 1).AsUInt();
    const CParticipant* sender = facts.senderID != 0 ? table->FindUser(facts.senderID) : nullptr;
    const CParticipant* local = table->GetLocalUser();
    facts.senderKnown = sender != nullptr;
    facts.senderChairman = sender && sender->IsChairman();
    facts.senderHoldsRight = sender && !row.right.empty() && CRightsManager::GetInstance()->IsAllowedFor(sender, row.right);
    facts.senderAccount = sender ? sender->GetBuddyID() : 0;
    facts.localAccount = local ? local->GetBuddyID() : 0;
    facts.localAllowsCameraControl = local && local->GetAllowVideoControl();
    facts.shareHostID = m_View.ShareHostID();
    facts.kickOutReason = InvokeParameter(invoke, 2).AsUInt();
    if (IsAllowedInvokeSender(row, facts))
        return true;
    qCDebug(lcSessionRelayed).noquote() << "refused" << row.name.data() << "from" << facts.senderID;
    return false;
}

// --- the bus ---

bool MeetingSession::BusItemAllowed(std::string_view name, bool deleted, const AMFVariant& item) const
{
    // Replayed items are trusted as the server kept them: their sender may
    // no longer be chairman.
    if (m_bReplayingBus)
        return true;
    // The shared sender rules meetingd enforces.
    if (IsLiveBusItemAllowed(item, deleted, m_nChairmanID) && SenderHoldsItemRight(item))
        return true;
    qCDebug(lcSessionBus).noquote() << "live item refused:" << QString::fromUtf8(name.data(), qsizetype(name.size()))
                                    << "from" << item["senderID"].AsUInt();
    return false;
}

bool MeetingSession::SenderHoldsItemRight(const AMFVariant& item) const
{
    // A vote starts and stops only by the chairman or a vote operator, as
    // this client's rights table knows the sender (meetingd refuses it too).
    const BusRightRow* row = FindBusRightRow(item["name"].AsString());
    if (!row)
        return true;
    const uint32_t sender = item["senderID"].AsUInt();
    if (sender != 0 && sender == m_nChairmanID)
        return true;
    return CRightsManager::GetInstance()->IsAllowedFor(CParticipantManager::GetInstance()->FindUser(sender), row->right);
}

bool MeetingSession::OnRemoteMsg(AMFVariant& item)
{
    const std::string name = item["name"].AsString();
    bool applied = false;
    if (FindBusPublishRow(name) >= 0 && BusItemAllowed(name, false, item)) {
        if (const Handler effect = FindRow(kSessionPublishEffects, name)) {
            (this->*effect)(item);
            applied = true;
        } else {
            applied = m_View.ShowBusItem(name, false, item);
        }
    }
    if (m_onBusItem)
        m_onBusItem(item, true, applied);
    return applied;
}

bool MeetingSession::OnRemoteMsgDeleted(AMFVariant& item)
{
    const std::string name = item["name"].AsString();
    bool applied = false;
    if (FindBusDeleteRow(name) >= 0 && BusItemAllowed(name, true, item)) {
        if (const Handler effect = FindRow(kSessionDeleteEffects, name)) {
            (this->*effect)(item);
            applied = true;
        } else {
            applied = m_View.ShowBusItem(name, true, item);
        }
    }
    if (m_onBusItem)
        m_onBusItem(item, false, applied);
    return applied;
}

void MeetingSession::OnRemotePubMsg(AMFVariant& invoke)
{
    OnRemoteMsg(invoke["invoke"]["parameters"][1u]);
}

void MeetingSession::OnRemoteDelMsg(AMFVariant& invoke)
{
    AMFVariant item = Parameter(invoke, 1);
    OnRemoteMsgDeleted(item);
}

void MeetingSession::OnRemotePubMsgMulti(AMFVariant& invoke)
{
    const AMFVariant items = Parameter(invoke, 1);
    for (size_t i = 0; i < items.MapSize(); ++i) {
        AMFVariant item = items[static_cast<unsigned>(i)];
        OnRemoteMsg(item);
    }
}

void MeetingSession::OnRemoteDelMsgMulti(AMFVariant& invoke)
{
    const AMFVariant items = Parameter(invoke, 1);
    for (size_t i = 0; i < items.MapSize(); ++i) {
        AMFVariant item = items[static_cast<unsigned>(i)];
        OnRemoteMsgDeleted(item);
    }
}

void MeetingSession::OnRemoteMsgList(AMFVariant& invoke)
{
    // The invoke is this handler's own: the replay's thousands of items move
    // out of it instead of being copied.
    AMFVariant& parameters = invoke["invoke"]["parameters"];
    std::vector<AMFVariant> items;
    if (parameters.IsArray() && parameters.MapSize() > 1)
        items = OrderRemoteMsgList(std::move(parameters[1u]));
    m_bReplayingBus = true;
    for (AMFVariant& item : items)
        OnRemoteMsg(item);
    m_bReplayingBus = false;
    m_View.OnBusReplayed();
}

// --- the roster ---

uint32_t MeetingSession::LocalUserID() const
{
    return theApp.GetLocalUserID();
}

void MeetingSession::OnUserIn(AMFVariant& invoke)
{
    AddParticipant(Parameter(invoke, 1));
}

CParticipant* MeetingSession::AddParticipant(AMFVariant participant)
{
    qCDebug(lcSessionPresence).noquote() << QString::fromStdString(participant.SerializeToJSON());
    if (!participant["m_EnablePresence"].AsBool())
        return nullptr;
    const uint32_t id = participant["m_MeetBuddyID"].AsUInt();
    // Id 0 is the local record's before the server names it; no peer has it.
    if (id == 0 || id == LocalUserID())
        return nullptr;
    CParticipant* record = CParticipantManager::GetInstance()->AddUser(std::make_unique<CParticipant>(participant), false);
    if (!record)
        return nullptr;
    qCInfo(lcSessionPresence).noquote() << "joined:" << id << record->GetNickName();
    participant["id"] = id;
    m_View.OnParticipantJoined(*record, participant);
    // A telephone callee or an H.323 terminal cannot ask for the floor: it
    // gets it at once, so that it is heard.
    const uint32_t kind = record->GetRuntimeType();
    if (kind == 3 || kind == 4)
        m_RequestQueues.GrantSpeak(id, 1);
    return record;
}

void MeetingSession::OnUserOut(AMFVariant& invoke)
{
    const uint32_t id = Parameter(invoke, 1).AsUInt();
    CParticipantManager* table = CParticipantManager::GetInstance();
    CParticipant* leaver = table->FindUser(id);
    if (!leaver || leaver->IsLocal())
        return;
    m_View.OnParticipantLeaving(*leaver);
    // The leaver's requests go as if deleted; a leaving chairman empties the chair.
    m_RequestQueues.OnParticipantLeft(id);
    if (id == m_nChairmanID)
        OnChairmanChange(0);
    m_View.OnParticipantLeft(id);
    qCInfo(lcSessionPresence).noquote() << "left:" << id << leaver->GetNickName();
    table->RemoveUser(id);
    // The leaver leaves every watcher list of the local cameras.
    CParticipant* local = table->GetLocalUser();
    if (!local)
        return;
    const uint32_t localId = LocalUserID();
    for (int camera : local->RemoveWatcherEverywhere(id)) {
        if (camera == 0 && local->GetCameraCount() == 0 && m_nLiveUserID == localId && localId != 0)
            continue; // the live user's camera stays on air
        m_View.OnOwnCameraUnwatched(camera);
    }
}

// --- the chair and the requests ---

bool MeetingSession::IsLocalChairman() const
{
    const uint32_t local = LocalUserID();
    return local != 0 && m_nChairmanID == local;
}

void MeetingSession::OnChairmanChange(unsigned newChairmanID)
{
    if (newChairmanID == m_nChairmanID)
        return;
    const uint32_t old = m_nChairmanID;
    if (CParticipant* former = FindUser(old))
        former->SetUserType(0);
    if (CParticipant* chairman = FindUser(newChairmanID))
        chairman->SetUserType(1);
    // The records say who chairs from here on; the view's updaters read them.
    m_nChairmanID = newChairmanID;
    m_View.OnChairmanChanged(old, newChairmanID);
}

void MeetingSession::OnRequestSpeakItem(AMFVariant& item)
{
    m_View.AddUserFromBus(item["body"]["userInfo"]);
    const RequestItem request = ReadRequestItem(item, m_bReplayingBus, m_nChairmanID);
    m_RequestQueues.OnSpeakPublished(request.userId, request.force);
}

void MeetingSession::OnRequestSpeakDeleted(AMFVariant& item)
{
    m_RequestQueues.OnSpeakDeleted(item["associatedUserID"].AsUInt());
}

void MeetingSession::OnRequestControlItem(AMFVariant& item)
{
    m_View.AddUserFromBus(item["body"]["userInfo"]);
    const RequestItem request = ReadRequestItem(item, m_bReplayingBus, m_nChairmanID);
    m_RequestQueues.OnControlPublished(request.userId, request.force, request.status);
}

void MeetingSession::OnRequestControlDeleted(AMFVariant& item)
{
    m_RequestQueues.OnControlDeleted(item["associatedUserID"].AsUInt());
}

void MeetingSession::OnRequestOperateItem(AMFVariant& item)
{
    m_View.AddUserFromBus(item["body"]["userInfo"]);
    const RequestItem request = ReadRequestItem(item, m_bReplayingBus, m_nChairmanID);
    m_RequestQueues.OnOperatePublished(request.userId, request.force, request.status);
}

void MeetingSession::OnRequestOperateDeleted(AMFVariant& item)
{
    m_RequestQueues.OnOperateDeleted(item["associatedUserID"].AsUInt());
}
