/*
 * Fakes and set-up behind the panel tests. The recording client stores the panels' calls as name
 * and argument array under one mutex, and the tests read them back as copies.
 * EnsurePanelTestApplication points the application's client getter at that single static client,
 * so its log and bitrates carry over between tests until Clear or an assignment resets them.
 */
#include "VideoPanelTestSupport.h"

#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "WidgetTestApplication.h"

#include <memory>

namespace {

// Adapter for the application's getter hook, which takes a function returning a pointer while
// TestClient returns a reference.
CRtmpClient* GetTestClient()
{
    return &TestClient();
}

} // namespace

std::vector<PanelCall> PanelTestClient::Calls() const
{
    // The return value is copied while the lock is held, so callers can walk the result without
    // the mutex.
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<PanelCall> PanelTestClient::CallsOf(const std::string& operation) const
{
    std::vector<PanelCall> found;
    // Works on the snapshot from Calls() and takes no lock here: the mutex is not recursive, so
    // holding it across that call would deadlock.
    for (const PanelCall& call : Calls())
        if (call.operation == operation)
            found.push_back(call);
    return found;
}

void PanelTestClient::Clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void PanelTestClient::Record(const std::string& operation, std::initializer_list<AMFVariant> arguments)
{
    // The argument array is built before locking, so the mutex covers only the append.
    AMFVariant array = AMFVariant::MakeArray();
    for (const AMFVariant& argument : arguments)
        array.PushToArray(argument);
    std::lock_guard lock(m_mutex);
    m_calls.push_back({operation, array});
}

bool PanelTestClient::Call(const std::string& name, const AMFVariant& parameters)
{
    Record("Call", {AMFVariant(name), parameters});
    return true;
}

void PanelTestClient::ResizeVideo(int userId, int width, int height, bool local, int index)
{
    Record("ResizeVideo", {userId, width, height, local, index});
}

int PanelTestClient::GetSendBitrate()
{
    // Unlike GetReceiveBitrate, this leaves no entry in the log.
    return m_nSendBitrate;
}

int PanelTestClient::GetReceiveBitrate(int userId, int index)
{
    Record("GetReceiveBitrate", {userId, index});
    return m_nReceiveBitrate;
}

void PanelTestClient::MoveCamera(int code)
{
    Record("MoveCamera", {code});
}

void PanelTestClient::EnableVideoFilter(int index, int reserved)
{
    Record("EnableVideoFilter", {index, reserved});
}

void PanelTestClient::DisableVideoFilter(int index, int reserved)
{
    Record("DisableVideoFilter", {index, reserved});
}

void PanelTestClient::SetColorAdjust(int reserved, const AMFVariant& colorAdjust)
{
    Record("SetColorAdjust", {reserved, colorAdjust});
}

PanelTestClient& TestClient()
{
    static PanelTestClient client;
    return client;
}

void EnsurePanelTestApplication()
{
    if (WidgetTestApplication::Ensure("avpanels_tests"))
        theApp.m_pfnGetRtmpClient = &GetTestClient;
}

void LoadTestLanguage(const char* locale)
{
    WidgetTestApplication::LoadLanguage(locale);
}

void ResetParticipants(int localId, bool localChairman, const std::vector<int>& remoteIds)
{
    // Dropping the old instance first keeps participants of an earlier test out of the new table.
    CParticipantManager::DestroyInstance();
    CParticipantManager* manager = CParticipantManager::GetInstance();
    auto local = std::make_unique<CParticipant>();
    local->SetNickName(QStringLiteral("Me"));
    local->SetUserType(localChairman ? CParticipant::kChairman : CParticipant::kAttendee);
    manager->AddUser(std::move(local), true);
    manager->SetLocalUserID(static_cast<uint32_t>(localId));
    // Each remote participant gets its id before it is handed over; id 7 becomes "User7".
    for (int id : remoteIds) {
        auto user = std::make_unique<CParticipant>();
        user->SetMeetBuddyID(static_cast<uint32_t>(id));
        user->SetNickName(QStringLiteral("User%1").arg(id));
        manager->AddUser(std::move(user), false);
    }
}

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    return WidgetTestApplication::WaitUntil(done, limitMs);
}
