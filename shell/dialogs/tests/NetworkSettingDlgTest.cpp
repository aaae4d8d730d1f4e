// The network settings dialog: what it shows, what OK stores and applies, and
// that both network workers really go through (or stop using) the chosen proxy.

#include "CNetworkSettingDlg.h"
#include "ShellDialogTestSupport.h"

#include "CHttpTransfer.h"
#include "CWebServiceClient.h"
#include "LanguageTexts.h"
#include "MicrosocksFixture.h"
#include "PasswordKeeper.h"
#include "ProfileStore.h"
#include "ProxySetting.h"
#include "TestHttpServer.h"
#include "TinyproxyFixture.h"
#include "WebServiceCalls.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Records that a download has finished. The flag is atomic so that it can be set on another thread
// than the one polling it, and the destructor disconnects so that no signal reaches a destroyed
// receiver.
class DownloadWatcher : public CSignalReceiver
{
public:
    ~DownloadWatcher() override { DisconnectAll(); }
    void OnFinished(int, std::string) { done = true; }
    std::atomic<bool> done{false};
};

class NetworkSettingDlgTest : public ::testing::Test
{
protected:
    // The network workers are singletons, so without the reset a proxy chosen in one test would
    // still be in force in the next.
    void SetUp() override
    {
        EnsureDialogTestApplication();
        ResetShellState();
    }

    // Opens the dialog without running its modal loop.
    void Open(CNetworkSettingDlg& dialog) { ASSERT_TRUE(dialog.Create(nullptr, false)); }

    // Type 0 is no proxy, 1 an HTTP proxy and 2 a SOCKS5 proxy. setText also works on disabled
    // edits, so an address can be filled in with type 0 as well.
    static void Choose(CNetworkSettingDlg& dialog, int type, const QString& host, const QString& port,
                       const QString& user = {}, const QString& password = {})
    {
        dialog.GetControl<QComboBox>(CNetworkSettingDlg::IDC_NETTYPE)->setCurrentIndex(type);
        dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYIP)->setText(host);
        dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYPORT)->setText(port);
        dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYUSER)->setText(user);
        dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYPWD)->setText(password);
    }

    static void PressOk(CNetworkSettingDlg& dialog) { dialog.GetControl<QPushButton>(IDOK)->click(); }

    // Opens the dialog, makes the choice and confirms it.
    void Confirm(PasswordKeeper& keeper, int type, const QString& host, const QString& port, const QString& user = {},
                 const QString& password = {})
    {
        // The dialog is gone when this returns, so later checks see only what OK stored and handed
        // to the application object and the workers.
        CNetworkSettingDlg dialog(nullptr, &keeper);
        Open(dialog);
        Choose(dialog, type, host, port, user, password);
        PressOk(dialog);
    }

    // One web-service call to the server through whatever proxy the worker holds.
    static bool WebCallSucceeds(const TestHttpServer& server)
    {
        // Holds -1 while no reply has come, then 1 for success or 0 for failure. WaitUntil polls
        // for a value of at least 0.
        std::atomic<int> outcome{-1};
        CMessageWindow window([&outcome](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_WEBSERVICE_REPLY) {
                const WebServiceReply reply = AdoptWebServiceReply(wParam, lParam);
                outcome = (*reply.result)["success"].AsBool() ? 1 : 0;
            }
            return 0;
        });
        // The window must be registered before the call, since the reply is delivered to it as a
        // message.
        CWebServiceClient::GetInstance()->SetNotifyWindow(&window);
        CallWebService(*CWebServiceClient::GetInstance(), server.BaseUrl(), 0, "System", "Ping", AMFVariant(""));
        const bool answered = WaitUntil([&] { return outcome >= 0; });
        // The window and the outcome it writes to are locals, so the client singleton has to let
        // go of the window before they are destroyed, also when the wait ran out.
        CWebServiceClient::GetInstance()->ReleaseNotifyWindow(&window);
        // False covers both a failed reply and no reply within the limit.
        return answered && outcome == 1;
    }

    // A working keyring held in memory, so the tests leave the desktop's own keyring alone.
    PasswordKeeper m_keeper{std::make_unique<MemorySecrets>(true)};
};

// After the reset there is no settings file, so the address shown comes from the stub's desktop
// proxy, proxy.example and 3128. OK stores that address even though type 0 does not use it.
TEST_F(NetworkSettingDlgTest, FirstOpenShowsNoProxyWithTheDesktopProxyInDisabledEdits)
{
    CNetworkSettingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), g_Caption_MeetingDlg_NetWorkSetting);
    auto* type = dialog.GetControl<QComboBox>(CNetworkSettingDlg::IDC_NETTYPE);
    ASSERT_EQ(type->count(), 3);
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_EQ(type->itemText(2), g_Net_label_NetTypeSocks);
    auto* host = dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYIP);
    EXPECT_EQ(host->text(), QStringLiteral("proxy.example"));
    EXPECT_EQ(dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYPORT)->text(), QStringLiteral("3128"));
    EXPECT_FALSE(host->isEnabled());
    // Masked, unlike the form this dialog once had.
    EXPECT_EQ(dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYPWD)->echoMode(), QLineEdit::Password);

    PressOk(dialog);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(theApp.m_nNetType, 0);
    AMFVariant saved;
    ASSERT_EQ(ProfileStore::ForUser().Load(QStringLiteral("proxy_setting.txt"), saved), ProfileStatus::Ok);
    EXPECT_EQ(saved["m_NetType"].AsUInt(), 0u);
    EXPECT_EQ(saved["m_ProxyIP"].AsString(), "proxy.example");
}

// Going back to type 0 only disables the edits. Their texts stay, so a user who switches the type
// back and forth loses nothing.
TEST_F(NetworkSettingDlgTest, TypeChoiceEnablesTheEditsAndKeepsTheirTexts)
{
    CNetworkSettingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    Choose(dialog, 1, "10.0.0.1", "8080");
    auto* host = dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYIP);
    EXPECT_TRUE(host->isEnabled());
    dialog.GetControl<QComboBox>(CNetworkSettingDlg::IDC_NETTYPE)->setCurrentIndex(0);
    EXPECT_FALSE(host->isEnabled());
    EXPECT_EQ(host->text(), QStringLiteral("10.0.0.1"));
}

// The box has the indexes 0 to 2, and QComboBox turns the stored 7 into -1, no selection. Only
// index 0 disables the edits, so they are enabled here. OK then takes over -1, which reads back
// from the file as the unsigned value 4294967295, that is 2^32 - 1.
TEST_F(NetworkSettingDlgTest, StoredTypeOutOfRangeOpensWithoutSelectionAndOkStoresMinusOneUnsigned)
{
    ProxySetting stored;
    stored.m_NetType = 7;
    stored.m_ProxyIP = "10.0.0.9";
    ASSERT_EQ(ProfileStore::ForUser().Save(QStringLiteral("proxy_setting.txt"), stored.ToVariant()), ProfileStatus::Ok);
    CNetworkSettingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    EXPECT_EQ(dialog.GetControl<QComboBox>(CNetworkSettingDlg::IDC_NETTYPE)->currentIndex(), -1);
    EXPECT_TRUE(dialog.GetDlgItem(CNetworkSettingDlg::IDC_PROXYIP)->isEnabled());

    PressOk(dialog);
    EXPECT_EQ(theApp.m_nNetType, -1);
    AMFVariant saved;
    ASSERT_EQ(ProfileStore::ForUser().Load(QStringLiteral("proxy_setting.txt"), saved), ProfileStatus::Ok);
    EXPECT_EQ(saved["m_NetType"].AsUInt(), 4294967295u);
}

TEST_F(NetworkSettingDlgTest, WithoutProxySupportNothingIsLoaded)
{
    // This has to follow SetUp, which puts the stub back to its defaults. With support switched
    // off, the values set on the dialog before Create must come through unchanged instead of
    // giving way to the desktop's proxy.
    StubRtmpClient::Instance().proxyEnabled = false;
    CNetworkSettingDlg dialog(nullptr, &m_keeper);
    dialog.m_nNetType = 2;
    dialog.m_strProxyIP = "given.example";
    Open(dialog);
    EXPECT_EQ(dialog.GetControl<QComboBox>(CNetworkSettingDlg::IDC_NETTYPE)->currentIndex(), 2);
    EXPECT_EQ(dialog.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYIP)->text(), QStringLiteral("given.example"));
}

TEST_F(NetworkSettingDlgTest, PasswordGoesToTheKeyringNotTheFileAndComesBack)
{
    Confirm(m_keeper, 2, "127.0.0.1", "1080", "bob", "s3cret-pw");
    QFile file(ProfileStore::ForUser().PathOf(QStringLiteral("proxy_setting.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The search covers the raw bytes of the file, so the password would be found under whatever
    // member it was stored.
    EXPECT_FALSE(file.readAll().contains("s3cret-pw"));
    EXPECT_EQ(theApp.m_strProxyPwd, "s3cret-pw");

    // Opening again refreshes the application object from the file, also on Cancel.
    theApp.m_nNetType = 0;
    // The same keeper is passed as in the first dialog, because the file lacks the password and
    // only the keeper can bring it back.
    CNetworkSettingDlg again(nullptr, &m_keeper);
    Open(again);
    EXPECT_EQ(again.GetControl<QComboBox>(CNetworkSettingDlg::IDC_NETTYPE)->currentIndex(), 2);
    EXPECT_EQ(again.GetControl<QLineEdit>(CNetworkSettingDlg::IDC_PROXYPWD)->text(), QStringLiteral("s3cret-pw"));
    again.GetControl<QPushButton>(IDCANCEL)->click();
    EXPECT_EQ(theApp.m_nNetType, 2);
}

TEST_F(NetworkSettingDlgTest, WithoutKeyringThePasswordIsForgottenAndTheUserToldOnce)
{
    PasswordKeeper keeper(std::make_unique<MemorySecrets>(false));
    // Must exist before the first Confirm: it answers the message box, which would otherwise wait
    // for a user.
    MessageRecorder messages;
    for (int i = 0; i < 2; ++i)
        Confirm(keeper, 1, "127.0.0.1", "3128", "alice", "pw-not-kept");
    // Both rounds share one keeper and both fail to store the password, but only the first may
    // report it.
    EXPECT_EQ(messages.texts.size(), 1);
    QFile file(ProfileStore::ForUser().PathOf(QStringLiteral("proxy_setting.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("pw-not-kept"));
}

TEST_F(NetworkSettingDlgTest, HttpProxyCarriesTheWebServiceAndNoProxyEndsItInBothWorkers)
{
    TestHttpServer server;
    server.Route("/amfphp/json.php/System.Ping", HttpReply::Json("true"));
    server.Route("/file.bin", HttpReply::Text("payload"));
    ASSERT_TRUE(server.Start());
    TinyproxyFixture proxy;
    ASSERT_TRUE(proxy.Start("alice", "secret"));

    Confirm(m_keeper, 1, "127.0.0.1", QString::number(proxy.Port()), "alice", "secret");
    ASSERT_TRUE(WebCallSucceeds(server)) << proxy.Log();
    // A successful call alone could also have gone directly to the server; the proxy's log proves
    // the way it took.
    EXPECT_NE(proxy.Log().find("System.Ping"), std::string::npos) << proxy.Log();

    // With the proxy gone, a worker still holding it would fail.
    proxy.Stop();
    // The address of the stopped proxy is entered again on purpose: with type 0 it must be
    // ignored.
    Confirm(m_keeper, 0, "127.0.0.1", QString::number(proxy.Port()));
    EXPECT_EQ(theApp.m_nNetType, 0);
    EXPECT_TRUE(WebCallSucceeds(server));

    // The download worker keeps its own proxy setting, so it needs a check of its own besides the
    // web-service call.
    DownloadWatcher watcher;
    CHttpTransfer& transfer = *CHttpTransfer::GetInstance();
    transfer.SetDownloadBaseUrl(server.BaseUrl());
    // Connected before the download is posted, or a quick finish could be missed.
    transfer.m_sigDownloadFinished.Connect(&watcher, &DownloadWatcher::OnFinished);
    QTemporaryDir folder;
    transfer.PostDownload(7, "/file.bin", folder.filePath("file.bin").toStdWString(), "file.bin");
    EXPECT_TRUE(WaitUntil([&] { return watcher.done.load(); }));
    transfer.m_sigDownloadFinished.Disconnect(&watcher);
}

// The proof here is the pair of calls: the first succeeds while the proxy runs, and the second
// fails once it has stopped although the server is still up. A worker that bypassed the proxy
// would pass the first and break the second.
TEST_F(NetworkSettingDlgTest, Socks5ProxyWithCredentialsCarriesTheWebService)
{
    TestHttpServer server;
    server.Route("/amfphp/json.php/System.Ping", HttpReply::Json("true"));
    ASSERT_TRUE(server.Start());
    MicrosocksFixture socks;
    ASSERT_TRUE(socks.Start("bob", "pw"));

    Confirm(m_keeper, 2, "127.0.0.1", QString::number(socks.Port()), "bob", "pw");
    EXPECT_TRUE(WebCallSucceeds(server));
    socks.Stop();
    EXPECT_FALSE(WebCallSucceeds(server));
}

} // namespace
