// The handlers of the relayed calls, broadcasts, questions, prize, kick-out
// and call states, fed hostile parameters from every kind of sender. Input:
// byte 0 picks the invoke, byte 1 the sender (nobody, the chairman, an
// attendee, the local participant, a stranger), the rest is one serialised
// AMFVariant: an array becomes parameters[2...], any other value
// parameters[2]. The same bytes go to the web-address check.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CPrizeDlg.h"
#include "ExternalUrl.h"
#include "MediaClientRecorder.h"
#include "MessageBox.h"

#include <QApplication>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 26> kNames = {
    "ClientFunc_ReceiveText",      "ClientFunc_SystemBroadCast",    "ClientFunc_FeedBack",
    "ClientFunc_GetQuestInfo",     "ClientFunc_AnswerNewQuestion",  "ClientFunc_VoiceResponse",
    "ClientFunc_AssignUser",       "ClientFunc_PublishProblem",     "ClientFunc_RING",
    "ClientFunc_ACTIVE",           "ClientFunc_HANGUP",             "ClientFunc_H323Connected",
    "ClientFunc_H323Hangup",       "ClientFunc_H323Ringing",        "ClientFunc_StartPrize",
    "ClientFunc_GetPrize",         "ClientFunc_ChairmanKickOut",    "ClientFunc_MeetingSyncCycle",
    "ClientFunc_MoveCamera",       "ClientFunc_OnLaserPenInfo",     "ClientFunc_DeleteVoteInfo",
    "ClientFunc_RemoteControl",    "ClientFunc_SetFlashFilePlayState", "ClientFunc_NamedMeetingUserACK",
    "ClientFunc_OtherVote",        "ClientFunc_ClearQA",
};

constexpr uint32_t kLocal = 7;
constexpr uint32_t kChairman = 8;
constexpr uint32_t kAttendee = 9;
constexpr std::array<uint32_t, 5> kSenders = {0, kChairman, kAttendee, kLocal, 4242};

MediaClientRecorder* g_client = nullptr;
CMeetingMainDlg* g_window = nullptr;

CRtmpClient* Client()
{
    return g_client;
}

} // namespace

// Leak checks stay off for the same reason as the invoke fuzzer's: Qt keeps
// font caches for the process.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the window lives to the end of the process, and a
    // QApplication torn down at exit under it touches freed thread storage.
    new QApplication(*argc, *argv);
    g_client = new MediaClientRecorder();
    theApp.m_pfnGetRtmpClient = &Client;
    SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
    // Whatever passes the check must be a web address; nothing is opened.
    SetExternalUrlOpener([](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            __builtin_trap();
        return true;
    });
    g_window = new CMeetingMainDlg();
    g_window->Create(nullptr, false);
    CParticipantManager* table = CParticipantManager::GetInstance();
    g_window->m_Session.m_pLocalUser = table->SetLocalUserID(kLocal);
    g_window->m_Session.m_pLocalUser->SetAllowVideoControl(true);
    for (uint32_t id : {kChairman, kAttendee}) {
        auto user = std::make_unique<CParticipant>();
        user->SetMeetBuddyID(id);
        user->SetUserType(id == kChairman ? 1 : 0);
        table->AddUser(std::move(user), false);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    (void)OpenExternalUrl(rest);

    AMFVariant payload;
    if (!AMFVariant::Deserialize(rest, payload))
        return 0;
    AMFVariant parameters = AMFVariant::MakeArray();
    parameters.PushToArray(AMFVariant());
    parameters.PushToArray(AMFVariant(kSenders[data[1] % kSenders.size()]));
    if (payload.IsArray()) {
        for (size_t i = 0; i < payload.MapSize(); ++i)
            parameters.PushToArray(payload[static_cast<unsigned>(i)]);
    } else {
        parameters.PushToArray(payload);
    }
    AMFVariant invoke = AMFVariant::MakeObject();
    invoke["invoke"]["functionName"] = std::string(kNames[data[0] % kNames.size()]);
    invoke["invoke"]["parameters"] = parameters;
    g_window->HandleServerInvoke(invoke);
    QCoreApplication::processEvents();

    // Prize windows stay open by design; one input's windows go before the next.
    g_window->m_Prize.CloseAll();
    g_client->ClearCalls();
    return 0;
}
