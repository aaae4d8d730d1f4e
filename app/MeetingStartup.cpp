#include "MeetingStartup.h"

#include "CEditEx.h"
#include "CLoginMeetingDlg.h"
#include "CMeetingMainDlg.h"
#include "CMeetingApp.h"
#include "CNetworkSettingDlg.h"
#include "ExitWatchdog.h"
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "MeetingAddress.h"
#include "MessageBox.h"
#include "ModalDialogRun.h"
#include "RtmpClient.h"
#include "ShellFolders.h"
#include "SignalExit.h"
#include "SkinKit.h"

#include <QFileInfo>

namespace {

// libProxy.so beside the program (a build tree), else in the install's library folder.
QString MediaClientLibrary()
{
    const QString programDir = CMeetingApp::GetAppPath();
    const QString beside = programDir + QStringLiteral("/libProxy.so");
    const QString installed = programDir + QStringLiteral("/../lib/tessaly/libProxy.so");
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed;
}

void Stop(const QString& text, const QString& caption)
{
    MessageBox(nullptr, text, caption, MB_OK);
}

struct EndCode
{
    MeetingEnd end;
    int code;
};

constexpr EndCode kEndCodes[] = {
    {MeetingEnd::Left, MeetingStartup::kExitOk},
    {MeetingEnd::JoinError, MeetingStartup::kExitJoinError},
    {MeetingEnd::ConnectRefused, MeetingStartup::kExitConnectRefused},
    {MeetingEnd::ConnectFailed, MeetingStartup::kExitConnectFailed},
    {MeetingEnd::ConfigFailed, MeetingStartup::kExitConfigFailed},
    {MeetingEnd::PropertiesFailed, MeetingStartup::kExitPropertiesFailed},
    {MeetingEnd::ServerListFailed, MeetingStartup::kExitServerListFailed},
};

int ExitCodeOf(MeetingEnd end)
{
    for (const EndCode& row : kEndCodes) {
        if (row.end == end)
            return row.code;
    }
    return MeetingStartup::kExitConnectFailed;
}

} // namespace

int MeetingStartup::InitInstance(const QStringList& arguments)
{
    // Until the meeting window exists, SIGINT and SIGTERM simply end the program.
    SignalExit signalExit;

    LoadLanguage(CMeetingApp::GetLocaleName());
    // The edit boxes' context menu is drawn by the foundation, which knows no
    // language file: hand it its texts once they are loaded.
    CEditEx::SetMenuTexts({g_EDITEX_menu_Undo, g_EDITEX_menu_Cut, g_EDITEX_menu_Copy, g_EDITEX_menu_Paste,
                           g_EDITEX_menu_Delete, g_EDITEX_menu_SelectAll});

    if (!theApp.AcquireInstanceLock()) {
        Stop(g_Caption_MeetingDlg_CheckMeeting, g_Caption_MeetingDlg_Prompt);
        return kExitSecondInstance;
    }

    // A folder that cannot be made only means settings are not kept.
    CreateSettingsFolders();
    // The post-processing filter, then the outside push source when it is installed.
    CMeetingApp::RegisterComServer(QStringLiteral("libDunmore.so"));
    CMeetingApp::RegisterComServer(QStringLiteral("libTarvik.so"));

    const MediaClientStatus media = theApp.BindMediaClient(MediaClientLibrary());
    if (media != MediaClientStatus::Ok) {
        // Not silent: without the media client nothing works, and the user must know why.
        Stop(QString::fromUtf8(CMeetingApp::MediaClientStatusText(media)), g_Caption_MeetingDlg_Prompt);
        return kExitMediaClient;
    }

    if (!dsLoadSkin(QStringLiteral("MeetingSkin.db"), 1)) {
        Stop(g_Caption_MeetingDlg_LoadSkin, g_Caption_MeetingDlg_Prompt);
        return kExitSkin;
    }
    theApp.GetRtmpClient()->Initialize();

    theApp.m_strMeetingAddress = arguments.join(QLatin1Char(' '));
    if (theApp.m_strMeetingAddress.isEmpty()) {
        CLoginMeetingDlg login;
        const int result = ModalDialogRun::RunToItsEnd(login, [&login] { return login.DoModal(); });
        if (result != IDOK)
            return kExitOk; // cancelled, or the updater took over
        theApp.m_strMeetingAddress = login.m_strMeetingAddress;
        theApp.m_varSlaveInfo = login.m_varSlaveInfo;
    } else {
        // A malformed address is refused before anything is asked of the user.
        MeetingAddress address;
        if (theApp.ReadMeetingAddress(address) != MeetingAddressStatus::Ok) {
            Stop(QString::fromUtf8(kMeetingAddressError), QString());
            return kExitAddress;
        }
        std::string defaultHost;
        std::string defaultPort;
        if (theApp.LoadProxySettings(&defaultHost, &defaultPort) == ProxyLoadStatus::NothingSaved) {
            CNetworkSettingDlg network;
            network.m_strProxyIP = defaultHost;
            network.m_strProxyPort = defaultPort;
            network.DoModal();
        }
    }

    int code = kExitOk;
    {
        CMeetingMainDlg meeting;
        // A signal leaves the meeting as a confirmed exit does.
        signalExit.SetHandler([&meeting] { meeting.LeaveConfirmed(); });
        meeting.DoModal();
        signalExit.SetHandler({});
        code = ExitCodeOf(meeting.End());
        // The window has closed: the user has left, and whatever still runs
        // (the media client's threads, the browser engine, a web request)
        // gets a few seconds to end before the process ends without it.
        ExitWatchdog::Arm(code);
    }
    return code;
}
