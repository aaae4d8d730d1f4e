// The login dialog: its first form, logins against a running meetingd, the
// meeting list that follows, and the version check.

#include "CLoginMeetingDlg.h"
#include "CMeetListDlg.h"
#include "MeetingdProcess.h"
#include "ShellDialogTestSupport.h"

#include "CListCtrlEx.h"
#include "DefaultWebServer.h"
#include "LanguageTexts.h"
#include "LoginInfo.h"
#include "PasswordKeeper.h"
#include "ProfileStore.h"
#include "TestHttpServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Picks a row of the meeting list as soon as the list shows rows (it runs
// modally inside the login dialog's reply handler).
class MeetingPicker : public QObject
{
public:
    // Must exist before the test waits for the login: the list runs inside the reply handler, and
    // the test gets no control back until the list is closed. The row counts from 0, so row 0
    // needs a list of at least one row.
    explicit MeetingPicker(int row)
    {
        m_timer.setInterval(20);
        // The modal list runs an event loop of its own, in which this timer still fires.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this, row] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* list = qobject_cast<CMeetListDlg*>(widget);
                if (list && list->isVisible() && list->MeetingList()->rowCount() > row) {
                    // Noted before the pick, since the list may be gone once it is handled.
                    rows = list->MeetingList()->rowCount();
                    PostMessage(list, WM_LISTEX_DOWNFILE, static_cast<WPARAM>(row), 0);
                    // One picker answers one list; a test that logs in twice needs a second
                    // picker.
                    m_timer.stop();
                }
            }
        });
        m_timer.start();
    }
    // Stays 0 until a visible list had enough rows, and keeps the count after the list has closed.
    int rows = 0;

private:
    QTimer m_timer;
};

// Common ground of the login tests: each starts from a reset shell state, opens the dialog without
// blocking and follows it through m_result and the recorded messages. The fixtures derived from it
// add a server to log in to.
class LoginMeetingDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureDialogTestApplication();
        ResetShellState();
    }

    void Open(CLoginMeetingDlg& dialog)
    {
        // Connected before the dialog is shown, so no result is missed. The slot writes into the
        // fixture; the dialogs are locals of the test bodies and are gone before it.
        QObject::connect(&dialog, &QDialog::finished, [this](int result) { m_result = result; });
        ASSERT_TRUE(dialog.Create(nullptr, false));
        dialog.show();
    }

    // The web server option is clicked before the address is typed, because on a first start the
    // address field is disabled.
    static void Fill(CLoginMeetingDlg& dialog, quint16 port, const QString& user, const QString& password)
    {
        dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_WEBSERVER)->click();
        dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_WEBIP)->setText(QStringLiteral("127.0.0.1"));
        dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_WEBPORT)->setText(QString::number(port));
        dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_USERNAME)->setText(user);
        dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_PASSWORD)->setText(password);
    }

    static void PressOk(CLoginMeetingDlg& dialog) { dialog.GetControl<QPushButton>(IDOK)->click(); }

    // Points the built-in default web server at a local port (what scripts/run does for the demo).
    static void SetDefaultWebPort(quint16 port)
    {
        QFile file(DefaultWebServer::SettingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[WebServer]\nDefaultPort=%1\n").arg(port).toUtf8());
    }

    // Waits up to 30 seconds and gives false on a timeout, so that the caller can print the
    // messages recorded until then.
    bool WaitForResult() { return WaitUntil([this] { return m_result != 0; }, 30000); }

    // 0 stands for a dialog that has not finished. The results waited for (IDOK, IDCANCEL,
    // kUpdaterStarted) must differ from it, or WaitForResult would run into its timeout.
    int m_result = 0;
    // A box nobody answers would hang the test: every message is recorded instead.
    MessageRecorder m_messages;
    // A keeper that cannot keep a password: a login that asks to remember one brings up the notice
    // about the missing keyring.
    PasswordKeeper m_keeper{std::make_unique<MemorySecrets>(false)};
};

TEST_F(LoginMeetingDlgTest, FirstStartShowsTheDefaultsAndOnlyTheUpperPart)
{
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), g_Caption_MeetingDlg_Login);
    EXPECT_EQ(dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_WEBIP)->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_WEBPORT)->text(), QStringLiteral("80"));
    EXPECT_EQ(dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_USERNAME)->text(), QStringLiteral("test"));
    EXPECT_TRUE(dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_AUTO_SELECT)->isChecked());
    // With automatic selection on, the web address is shown but cannot be edited; the company id
    // stays hidden until the platform user option is clicked.
    EXPECT_FALSE(dialog.GetDlgItem(CLoginMeetingDlg::IDC_WEBIP)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CLoginMeetingDlg::IDC_COMPANYID)->isVisible());
    EXPECT_EQ(dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_PROXYPWD)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.height(), 240);

    // The network button grows the form, and a second press restores it.
    const QRect first = dialog.geometry();
    dialog.GetControl<QPushButton>(CLoginMeetingDlg::IDC_NETWORK)->click();
    EXPECT_EQ(dialog.height(), first.height() + 256);
    dialog.GetControl<QPushButton>(CLoginMeetingDlg::IDC_NETWORK)->click();
    EXPECT_EQ(dialog.height(), first.height());
}

TEST_F(LoginMeetingDlgTest, SavedLoginFillsTheFormAndThePasswordOnlyWhenRemembered)
{
    // This test needs a keeper that does keep passwords, so it does not use the fixture's
    // m_keeper.
    PasswordKeeper keeper(std::make_unique<MemorySecrets>(true));
    // The order matters: the second round saves over the first with the same password, so an empty
    // field also proves that the password kept in round one does not come back.
    for (const bool remember : {true, false}) {
        LoginInfo info;
        info.webip = QStringLiteral("10.1.2.3");
        info.webport = QStringLiteral("8080");
        info.nickname = QStringLiteral("alice");
        info.isrecordpwd = remember;
        info.password = QStringLiteral("alice123");
        ASSERT_EQ(info.Save(ProfileStore::ForUser(), keeper), ProfileStatus::Ok);
        CLoginMeetingDlg dialog(nullptr, &keeper);
        Open(dialog);
        EXPECT_EQ(dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_WEBIP)->text(), QStringLiteral("10.1.2.3"));
        EXPECT_EQ(dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_USERNAME)->text(), QStringLiteral("alice"));
        EXPECT_EQ(dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_PASSWORD)->text(),
                  remember ? QStringLiteral("alice123") : QString()) << remember;
        EXPECT_EQ(dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_RECORD_PWD)->isChecked(), remember);
    }
}

TEST_F(LoginMeetingDlgTest, PlatformUserWithoutCompanyIdIsStoppedBeforeSending)
{
    TestHttpServer server;
    // Were the login sent after all, this answer would bring up the same message as the missing
    // company id. Only the request count at the end tells the two apart.
    server.Route("/amfphp/json.php/LoginMeeting.UserLogin", HttpReply::Json("false"));
    ASSERT_TRUE(server.Start());
    MessageRecorder messages;
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_PLATFORM_USER)->click();
    EXPECT_TRUE(dialog.GetDlgItem(CLoginMeetingDlg::IDC_COMPANYID)->isVisible());
    // Blanks alone have to count as no company id.
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_COMPANYID)->setText(QStringLiteral("   "));
    PressOk(dialog);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], g_LoginDlg_pwdalert);
    EXPECT_TRUE(dialog.GetDlgItem(IDOK)->isEnabled());
    EXPECT_EQ(server.RequestCount("/amfphp/json.php/LoginMeeting.UserLogin"), 0u);
}

// Runs a meetingd process for each test, with its database in a temporary directory, so throttling
// and saved data do not carry over between tests.
class LoginAgainstMeetingdTest : public LoginMeetingDlgTest
{
protected:
    void SetUp() override
    {
        LoginMeetingDlgTest::SetUp();
        QString output;
        ASSERT_TRUE(m_meetingd.Start(&output)) << output.toStdString();
    }

    // Declared before m_meetingd, whose initializer takes its path from here. Members are
    // destroyed in reverse order, so the directory also outlives the process that uses it.
    QTemporaryDir m_dir;
    MeetingdProcess m_meetingd{m_dir.filePath("meetingd.db")};
};

TEST_F(LoginAgainstMeetingdTest, WrongPasswordKeepsTheFormWithItsMessage)
{
    MessageRecorder messages;
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    Fill(dialog, m_meetingd.HttpPort(), QStringLiteral("test"), QStringLiteral("wrong"));
    PressOk(dialog);
    ASSERT_TRUE(WaitUntil([&] { return !messages.texts.isEmpty(); }));
    EXPECT_EQ(messages.texts[0], g_LoginDlg_pwdalert);
    // Waited for and not checked at once, since the message may be recorded before the reply
    // handler has enabled the button again.
    EXPECT_TRUE(WaitUntil([&] { return dialog.GetDlgItem(IDOK)->isEnabled(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_result, 0);
}

// Wrong passwords as fast as the form allows: once meetingd throttles the
// tries, the user reads how long to wait, never that the address or the
// password is wrong; after the wait the right password signs in.
TEST_F(LoginAgainstMeetingdTest, ThrottledTriesSayHowLongToWaitAndTheRightPasswordWorksAfter)
{
    MessageRecorder messages;
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    Fill(dialog, m_meetingd.HttpPort(), QStringLiteral("test"), QStringLiteral("wrong"));
    QString refusal;
    // Ends at the first message that is not the wrong-password one. Twelve tries are the limit, so
    // a server that never throttles fails the test below and does not loop forever.
    for (int attempt = 0; attempt < 12 && refusal.isEmpty(); ++attempt) {
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetDlgItem(IDOK)->isEnabled(); }));
        // The recorder still holds the earlier tries' messages, so the wait is for the list to
        // grow, not for it to hold something.
        const qsizetype before = messages.texts.size();
        PressOk(dialog);
        ASSERT_TRUE(WaitUntil([&] { return messages.texts.size() > before; }));
        const QString said = messages.texts.back();
        ASSERT_NE(said, g_LoginDlg_ipalert) << "try " << attempt + 1 << " blamed the address";
        if (said != g_LoginDlg_pwdalert)
            refusal = said;
    }
    ASSERT_FALSE(refusal.isEmpty()) << "meetingd never throttled the tries";
    int seconds = 0;
    // The wait is found by building the sentence for 1 to 60 seconds and comparing, which works in
    // whatever language the text is. A refusal naming 3 s matches at the third step and ends the
    // loop with seconds = 3.
    for (int wait = 1; wait <= 60 && seconds == 0; ++wait)
        if (refusal == g_strTooManyAttempts.arg(wait))
            seconds = wait;
    ASSERT_GT(seconds, 0) << "not the throttle's wait: " << refusal.toStdString();

    // The wait over, the right password.
    QElapsedTimer waited;
    waited.start();
    // Keeps the event loop running while the throttle's time passes. For 3 s the condition holds
    // after 3200 ms, and the limit of 5000 ms leaves room for a slow machine.
    WaitUntil([&] { return waited.elapsed() > seconds * 1000 + 200; }, seconds * 1000 + 2000);
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetDlgItem(IDOK)->isEnabled(); }));
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_PASSWORD)->setText(QStringLiteral("test123"));
    MeetingPicker picker(0);
    // Marks where the throttled tries' messages end, so a failure prints only what the last login
    // said.
    const qsizetype before = messages.texts.size();
    PressOk(dialog);
    ASSERT_TRUE(WaitForResult()) << messages.texts.mid(before).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_result, IDOK);
}

TEST_F(LoginAgainstMeetingdTest, LoginListsTheDemoMeetingAndBuildsItsAddress)
{
    MessageRecorder messages;
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    Fill(dialog, m_meetingd.HttpPort(), QStringLiteral("test"), QStringLiteral("test123"));
    // Asks to remember the password, which m_keeper cannot do; the single message and the file
    // checks below depend on this click.
    dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_RECORD_PWD)->click();
    MeetingPicker picker(0);
    PressOk(dialog);
    ASSERT_TRUE(WaitForResult()) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_result, IDOK);
    // The demo meeting is expected in row 0, the one the picker joins, with id 1001.
    EXPECT_GE(picker.rows, 1);
    EXPECT_EQ(dialog.m_nMeetingID, 1001);
    const QString prefix = QStringLiteral("ivra://127.0.0.1:%1/1001/").arg(m_meetingd.HttpPort());
    EXPECT_TRUE(dialog.m_strMeetingAddress.startsWith(prefix)) << dialog.m_strMeetingAddress.toStdString();
    EXPECT_TRUE(dialog.m_strMeetingAddress.endsWith(QStringLiteral("/1/0/0/")));

    // Remembering without a keyring: the user is told, and no file holds the password.
    EXPECT_TRUE(messages.texts.size() == 1) << messages.texts.join(QLatin1Char('|')).toStdString();
    QFile file(ProfileStore::ForUser().PathOf(QStringLiteral("logininfor.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // Finding the user name shows that the login was written at all; without it the missing
    // password on the next line would prove nothing.
    EXPECT_TRUE(saved.contains("test"));
    EXPECT_FALSE(saved.contains("test123"));
}

// A newcomer with the default web server pointed at the demo server only
// types the password: the form's host, port and user name are the defaults.
TEST_F(LoginAgainstMeetingdTest, FirstLoginReachesTheDemoThroughTheDefaultWebServer)
{
    // Comes before the dialog, which takes its default port from this file. Fill is not called in
    // this test, since it would type the address over the default.
    SetDefaultWebPort(m_meetingd.HttpPort());
    MessageRecorder messages;
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    EXPECT_EQ(dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_WEBPORT)->text(), QString::number(m_meetingd.HttpPort()));
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_PASSWORD)->setText(QStringLiteral("test123"));
    MeetingPicker picker(0);
    PressOk(dialog);
    ASSERT_TRUE(WaitForResult()) << messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_result, IDOK);
    EXPECT_TRUE(dialog.m_strMeetingAddress.startsWith(QStringLiteral("ivra://127.0.0.1:%1/1001/").arg(m_meetingd.HttpPort())))
        << dialog.m_strMeetingAddress.toStdString();
}

// Replaces meetingd with scripted answers: an empty server list, a login that succeeds and one
// meeting, 1001. A test adds its own Config.getversion answer when it gets that far, and routes a
// path again to change an answer given here.
class VersionCheckTest : public LoginMeetingDlgTest
{
protected:
    void SetUp() override
    {
        LoginMeetingDlgTest::SetUp();
        m_server.Route("/amfphp/json.php/System.GetSlaveInfo", HttpReply::Json("[]"));
        // The "/" in the nickname is needed by the updater test, which checks that it does not
        // reach the addresses unescaped.
        m_server.Route("/amfphp/json.php/LoginMeeting.UserLogin", HttpReply::Json(
            R"({"nickname":"Ann/Lee","realname":"Ann","userid":"45","deptid":"1","manageroleid":"0","parentdept":"0","companyid":"www"})"));
        m_server.Route("/amfphp/json.php/Meeting.GetMeetingGrid", HttpReply::Json(
            R"({"rows":{"__index__value__0":{"__index__value__0":1001,"__index__value__1":1001,"__index__value__3":"Demo"}}})"));
        ASSERT_TRUE(m_server.Start());
    }

    TestHttpServer m_server;
};

TEST_F(VersionCheckTest, UserWhoIsNoPlatformUserSendsTheCompanyIdWww)
{
    // Turning the login down ends the exchange right after the request, which is all this test
    // looks at.
    m_server.Route("/amfphp/json.php/LoginMeeting.UserLogin", HttpReply::Json("false"));
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    auto* platformUser = dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_PLATFORM_USER);
    // The option is switched on only to type a company id and then off again. The typed "acme"
    // must not be sent; "www" goes out in its place.
    platformUser->click();
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_COMPANYID)->setText(QStringLiteral("acme"));
    platformUser->click();
    Fill(dialog, m_server.Port(), QStringLiteral("ann"), QStringLiteral("pw"));
    PressOk(dialog);
    ASSERT_TRUE(WaitUntil([&] { return !m_messages.texts.isEmpty(); }));
    EXPECT_EQ(m_messages.texts[0], g_LoginDlg_pwdalert);
    const auto login = m_server.LastRequest("/amfphp/json.php/LoginMeeting.UserLogin");
    ASSERT_TRUE(login);
    EXPECT_NE(login->body.find("www"), std::string::npos) << login->body;
    EXPECT_EQ(login->body.find("acme"), std::string::npos) << login->body;
}

// meetingd's refusals of a check it did not make, as it words them: each is
// said as what it is; any other failure keeps the form's own message.
TEST_F(LoginMeetingDlgTest, RefusedChecksAreSaidAsWhatTheyAre)
{
    // The first two differ only in the named wait: 3 gives the sentence with a number, none gives
    // the one without. The 404 and the 500 are Kind::Other, whose Text is empty, so the form's
    // address message is expected.
    const struct {
        HttpReply reply;
        QString said;
    } cases[] = {
        {HttpReply::Text("too many failed password checks: try again in 3 s", 429), g_strTooManyAttempts.arg(3)},
        {HttpReply::Text("too many failed password checks", 429), g_strTooManyAttemptsLater},
        {HttpReply::Text("busy: too many password checks under way, try again in a moment", 503), g_strServerBusyTryAgain},
        {HttpReply::Text("not found", 404), g_LoginDlg_ipalert},
        {HttpReply::Text("oops", 500), g_LoginDlg_ipalert},
    };
    for (const auto& c : cases) {
        // Server, recorder and dialog are new in each round, so neither a route nor a message of
        // the case before can satisfy the checks.
        TestHttpServer server;
        server.Route("/amfphp/json.php/System.GetSlaveInfo", HttpReply::Json("[]"));
        server.Route("/amfphp/json.php/LoginMeeting.UserLogin", c.reply);
        ASSERT_TRUE(server.Start());
        MessageRecorder messages;
        CLoginMeetingDlg dialog(nullptr, &m_keeper);
        Open(dialog);
        Fill(dialog, server.Port(), QStringLiteral("test"), QStringLiteral("test123"));
        PressOk(dialog);
        ASSERT_TRUE(WaitUntil([&] { return !messages.texts.isEmpty(); })) << c.reply.body;
        EXPECT_EQ(messages.texts.front(), c.said) << c.reply.body;
        EXPECT_TRUE(WaitUntil([&] { return dialog.GetDlgItem(IDOK)->isEnabled(); }));
        dialog.close();
    }
}

TEST_F(VersionCheckTest, NewerVersionHandsTheUpdaterOneEscapedAddress)
{
    // Routed before the login starts, because the version check follows the join without a further
    // step by the test.
    m_server.Route("/amfphp/json.php/Config.getversion",
                   HttpReply::Json(R"(["2.0.1","http://dl.example/setup-2.0.1.run"])"));
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    QStringList started;
    // Takes the place of starting the updater. Returning true reports a successful start, without
    // which kUpdaterStarted could not be expected below.
    dialog.m_startUpdater = [&started](const QString& address) {
        started << address;
        return true;
    };
    Open(dialog);
    Fill(dialog, m_server.Port(), QStringLiteral("ann"), QStringLiteral("pw"));
    MeetingPicker picker(0);
    PressOk(dialog);
    ASSERT_TRUE(WaitForResult()) << m_messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_result, CLoginMeetingDlg::kUpdaterStarted) << m_messages.texts.join(QLatin1Char('|')).toStdString();
    // Exactly one start with one address, the same one the dialog keeps in m_strUpdateUrl.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], dialog.m_strUpdateUrl);
    EXPECT_TRUE(started[0].startsWith(QStringLiteral("IVRAUpdate://2.0.1-"))) << started[0].toStdString();
    EXPECT_TRUE(started[0].endsWith(QStringLiteral("-1-")));
    // The "/" of the display name cannot shift the address pieces.
    EXPECT_FALSE(started[0].contains(QStringLiteral("Ann/Lee")));
    EXPECT_FALSE(dialog.m_strMeetingAddress.contains(QStringLiteral("Ann/Lee")));
    const auto version = m_server.LastRequest("/amfphp/json.php/Config.getversion");
    ASSERT_TRUE(version);
    EXPECT_NE(version->body.find("20131204"), std::string::npos);
}

// After a failed version check the form comes back; the second try hands
// start-up the server chosen then, not the one of the first try.
TEST_F(VersionCheckTest, SecondTryAfterAFailedVersionCheckUsesTheServerChosenThen)
{
    m_server.Route("/amfphp/json.php/System.GetSlaveInfo",
                   HttpReply::Json(R"([{"desc":"one"},{"desc":"two"},{"desc":"three"}])"));
    m_server.Route("/amfphp/json.php/Config.getversion", HttpReply::Text("down", 500));
    // The port goes in through the settings file and not through Fill, so the dialog can ask this
    // server for its list as soon as it opens.
    SetDefaultWebPort(m_server.Port());
    CLoginMeetingDlg dialog(nullptr, &m_keeper);
    Open(dialog);
    auto* servers = dialog.GetControl<QComboBox>(CLoginMeetingDlg::IDC_SERVERS);
    // The list arrives with a reply, after Open has returned; choosing an entry earlier would find
    // the box empty.
    ASSERT_TRUE(WaitUntil([&] { return servers->count() == 3; }));
    dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_PLATFORM_USER)->click();
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_COMPANYID)->setText(QStringLiteral("acme"));
    // Manual selection is needed for the choice in the box to decide which server is handed on.
    dialog.GetControl<QAbstractButton>(CLoginMeetingDlg::IDC_MANUAL_SELECT)->click();
    dialog.GetControl<QLineEdit>(CLoginMeetingDlg::IDC_PASSWORD)->setText(QStringLiteral("pw"));

    // Index 2 is "three", the last entry. The second try takes index 0, so a leftover from the
    // first try cannot pass for the new choice.
    servers->setCurrentIndex(2);
    {
        // The block ends this picker with the first try; the second list is answered by a picker
        // of its own.
        MeetingPicker picker(0);
        PressOk(dialog);
        ASSERT_TRUE(WaitUntil([&] { return !m_messages.texts.isEmpty(); }));
    }
    EXPECT_EQ(m_messages.texts.last(), g_LoginDlg_ipalert);
    // Only the chosen server is handed on, so it stands at index 0 whatever its place in the box
    // was.
    ASSERT_EQ(dialog.m_varSlaveInfo.MapSize(), 1u);
    // The const view reads the entry without a chance of changing the map the dialog holds.
    EXPECT_EQ(std::as_const(dialog.m_varSlaveInfo)[size_t{0}]["desc"].AsString(), "three");

    // With the answer true the login goes on without the updater, hence IDOK and not
    // kUpdaterStarted below.
    m_server.Route("/amfphp/json.php/Config.getversion", HttpReply::Json("true"));
    servers->setCurrentIndex(0);
    MeetingPicker picker(0);
    PressOk(dialog);
    ASSERT_TRUE(WaitForResult()) << m_messages.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_result, IDOK);
    ASSERT_EQ(dialog.m_varSlaveInfo.MapSize(), 1u);
    EXPECT_EQ(std::as_const(dialog.m_varSlaveInfo)[size_t{0}]["desc"].AsString(), "one");
    // The test with automatic selection and no platform user expects "/1/0/0/" here; this login
    // uses manual selection and a platform user.
    EXPECT_TRUE(dialog.m_strMeetingAddress.endsWith(QStringLiteral("/1/0/1/"))) << dialog.m_strMeetingAddress.toStdString();
}

// A join on a meeting id below 7 ends the list as cancelled, and with it the
// login dialog (start-up then ends the program); id 7 goes on to the version check.
TEST_F(VersionCheckTest, JoinOnAMeetingIdBelowSevenCancelsTheLogin)
{
    m_server.Route("/amfphp/json.php/Config.getversion", HttpReply::Json("true"));
    // The two ids on either side of MeetingGrid::kFirstJoinableId: 6 is the last one refused, 7
    // the first one accepted.
    for (const auto& [id, result] : {std::pair{6, IDCANCEL}, std::pair{7, IDOK}}) {
        // The one arg call fills both places of %1, so the meeting's id and number are the same.
        m_server.Route("/amfphp/json.php/Meeting.GetMeetingGrid",
                       HttpReply::Json(QStringLiteral(R"({"rows":{"__index__value__0":{"__index__value__0":%1,)"
                                                      R"("__index__value__1":%1,"__index__value__3":"Reserved"}}})")
                                           .arg(id)
                                           .toStdString()));
        // The server counts over the whole test, so each round compares with the count at its own
        // start: 0 more requests for id 6, 1 more for id 7.
        const size_t versionChecks = m_server.RequestCount("/amfphp/json.php/Config.getversion");
        // The first round leaves IDCANCEL here, which would end the second round's wait at once.
        m_result = 0;
        CLoginMeetingDlg dialog(nullptr, &m_keeper);
        Open(dialog);
        Fill(dialog, m_server.Port(), QStringLiteral("ann"), QStringLiteral("pw"));
        MeetingPicker picker(0);
        PressOk(dialog);
        ASSERT_TRUE(WaitForResult()) << id;
        EXPECT_EQ(m_result, result) << id;
        EXPECT_EQ(m_server.RequestCount("/amfphp/json.php/Config.getversion") - versionChecks, id < 7 ? 0u : 1u) << id;
    }
}

TEST_F(VersionCheckTest, FailedOrInvalidVersionCheckReturnsToTheForm)
{
    // A server error and a well-formed answer with an unusable version and address must end alike.
    // The second literal needs the delimiter json, because its text contains a bracket followed by
    // a quote, which would close a plain raw string.
    for (const HttpReply& reply : {HttpReply::Text("down", 500),
                                   HttpReply::Json(R"json(["1;rm -rf","javascript:alert(1)"])json")}) {
        m_server.Route("/amfphp/json.php/Config.getversion", reply);
        MessageRecorder messages;
        CLoginMeetingDlg dialog(nullptr, &m_keeper);
        bool started = false;
        // Notes a start and reports it as successful, so a wrongly accepted answer shows up both
        // in started and in the dialog's result.
        dialog.m_startUpdater = [&started](const QString&) { return started = true; };
        Open(dialog);
        Fill(dialog, m_server.Port(), QStringLiteral("ann"), QStringLiteral("pw"));
        MeetingPicker picker(0);
        PressOk(dialog);
        ASSERT_TRUE(WaitUntil([&] { return !messages.texts.isEmpty(); }));
        EXPECT_EQ(messages.texts.last(), g_LoginDlg_ipalert);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.GetDlgItem(IDOK)->isEnabled());
        // Still 0: the dialog has not finished, and the user can try again in the same form.
        EXPECT_EQ(m_result, 0);
        EXPECT_FALSE(started);
    }
}

} // namespace
