/*
 * Sets up and drives the meeting window for its tests, against either a recording media client or
 * a real meetingd with libProxy.so. A test first fills theApp with a media client and a meeting
 * address, then shows the window, waits for the join by processing events, and leaves through
 * LeaveMeetingWindow. theApp, the recording client and the participant table are shared by the
 * whole program, so what one test leaves there is seen by the next until it is reset. The fixtures
 * tie the server's life to a suite or to a single test.
 */
#include "WindowTestSupport.h"

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "HandOverQueue.h"
#include "MeetingdProcess.h"
#include "RtmpCommand.h"
#include "MessageBox.h"
#include "WidgetTestApplication.h"

#include <QTemporaryDir>

namespace {

// A plain function, because theApp takes its media client through a function pointer.
CRtmpClient* GetTestClient()
{
    return &TestMediaClient();
}

} // namespace

MediaClientRecorder& TestMediaClient()
{
    // Made on first use and then the same object for the whole program, so its calls pile up
    // across tests until ResetTestMediaClient clears them.
    static MediaClientRecorder client;
    return client;
}

bool HasOperation(const std::string& operation)
{
    for (const std::string& done : TestMediaClient().Operations()) {
        if (done == operation)
            return true;
    }
    return false;
}

bool WaitUntilClientDelivered(int limitMs)
{
    // Asks the client with a limit of 0 ms, so the check never blocks the UI thread that has to
    // handle the events. Delivery alone isn't enough: the hand-over queues must be idle in the
    // same check.
    return WaitUntil(
        [] { return TestMediaClient().WaitUntilDelivered(std::chrono::milliseconds(0)) && HandOverQueue::AllIdle(); },
        limitMs);
}

AMFVariant LastConnectInfo()
{
    AMFVariant info;
    // Runs through all calls without stopping, so a later Connect overwrites an earlier one.
    // Without any Connect the result is a default AMFVariant.
    for (const MediaCall& call : TestMediaClient().Calls()) {
        if (call.operation == "Connect")
            info = call.arguments[1u];
    }
    return info;
}

void ResetTestMediaClient()
{
    // An earlier test of this program may have bound the built libProxy.so.
    theApp.m_pfnGetRtmpClient = &GetTestClient;
    // Waits before clearing, since events still under way from an earlier test could otherwise add
    // calls to the emptied list.
    WaitUntilClientDelivered();
    TestMediaClient().ClearCalls();
    TestMediaClient().SetDesktopProxy(false);
}

void EnsureWindowTestApplication()
{
    if (WidgetTestApplication::Ensure("meeting_window_tests"))
        theApp.m_pfnGetRtmpClient = &GetTestClient;
}

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    return WidgetTestApplication::WaitUntil(done, limitMs);
}

// m_dir is declared before m_process, so the folder exists when the database path is built and is
// removed only after the process object is gone.
TestMeetingd::TestMeetingd()
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_process(std::make_unique<MeetingdProcess>(m_dir->filePath(QStringLiteral("meetingd.db"))))
{
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the full types.
TestMeetingd::~TestMeetingd() = default;

bool TestMeetingd::Start()
{
    if (!m_dir->isValid()) {
        m_output = "no temporary folder";
        return false;
    }
    QString output;
    m_started = m_process->Start(&output);
    // Kept on success as well as on failure.
    m_output = output.toStdString();
    return m_started;
}

quint16 TestMeetingd::HttpPort() const
{
    return m_process->HttpPort();
}

QString TestMeetingd::DatabasePath() const
{
    return m_dir->filePath(QStringLiteral("meetingd.db"));
}

QString TestMeetingd::FilePath(const QString& name) const
{
    return m_dir->filePath(name);
}

std::unique_ptr<TestMeetingd> MeetingdSuiteTest::s_meetingd;

void MeetingdSuiteTest::SetUpTestSuite()
{
    EnsureWindowTestApplication();
    s_meetingd = std::make_unique<TestMeetingd>();
    // The result is not checked here; PrepareMeeting looks at Started() and reports the failure in
    // each test that calls it.
    s_meetingd->Start();
}

void MeetingdSuiteTest::TearDownTestSuite()
{
    s_meetingd.reset();
}

::testing::AssertionResult MeetingdSuiteTest::PrepareMeeting()
{
    if (!s_meetingd->Started())
        return ::testing::AssertionFailure() << "meetingd did not start: " << s_meetingd->Output();
    ResetTestMediaClient();
    SetMeetingApp(MeetingAddress(s_meetingd->HttpPort()));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StartWithProxy(TestMeetingd& meetingd)
{
    // Comes first because it may install the recording client, which BindProxyMediaClient then
    // replaces.
    EnsureWindowTestApplication();
    if (!meetingd.Start())
        return ::testing::AssertionFailure() << "meetingd did not start: " << meetingd.Output();
    const MediaClientStatus status = BindProxyMediaClient();
    if (status != MediaClientStatus::Ok)
        return ::testing::AssertionFailure()
               << "libProxy.so not bound: " << CMeetingApp::MediaClientStatusText(status);
    SetMeetingApp(MeetingAddress(meetingd.HttpPort()));
    return ::testing::AssertionSuccess();
}

ProxyWindowTest::ProxyWindowTest() = default;

ProxyWindowTest::~ProxyWindowTest() = default;

void ProxyWindowTest::SetUp()
{
    ASSERT_TRUE(StartWithProxy(m_meetingd));
}

void ProxyWindowTest::TearDown()
{
    // Does nothing when the test opened no window.
    LeaveMeetingWindow(m_dialog);
}

QString MeetingAddress(quint16 port, const QString& meeting, int role, int serial)
{
    return QStringLiteral("ivra://127.0.0.1:%1/%2/Ann/%3/0/45/1/%4/").arg(port).arg(meeting).arg(role).arg(serial);
}

void SetMeetingApp(const QString& address)
{
    theApp.m_varSlaveInfo = AMFVariant();
    theApp.m_nNetType = 0;
    theApp.m_nProductType = 0;
    theApp.m_strMeetingAddress = address;
}

void SetNoMeetingExtras()
{
    theApp.m_bAutoChairman = false;
    theApp.m_bUseBkMusic = false;
    theApp.m_bMultiStream = false;
}

MediaClientStatus BindProxyMediaClient()
{
    // TESSALY_BIN_DIR must name the folder holding libProxy.so; when it is unset the path becomes
    // "/libProxy.so".
    const MediaClientStatus status =
        theApp.BindMediaClient(qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/libProxy.so"));
    if (status == MediaClientStatus::Ok)
        theApp.GetRtmpClient()->Initialize();
    return status;
}

std::unique_ptr<CMeetingMainDlg> ShowMeetingWindow(QSize size)
{
    auto dialog = std::make_unique<CMeetingMainDlg>();
    dialog->Create(nullptr, false);
    // A test that asks for a size gets a normal window of that size, not the
    // maximised one the meeting window opens as.
    if (size.isValid()) {
        dialog->setWindowState(Qt::WindowNoState);
        dialog->resize(size);
    }
    dialog->show();
    return dialog;
}

bool WaitForConnect()
{
    return WaitUntil([] { return HasOperation("Connect"); });
}

bool WaitForJoin(CMeetingMainDlg& dialog)
{
    // An id of 0 counts as not known yet, so both the user list and a non-zero id are required.
    return WaitUntil([&] { return dialog.m_Panels.m_pUserListDlg != nullptr && theApp.GetLocalUserID() != 0; });
}

void SeatParticipants(CMeetingMainDlg& dialog, uint32_t local, std::initializer_list<uint32_t> others)
{
    CParticipantManager* table = CParticipantManager::GetInstance();
    dialog.m_Session.m_pLocalUser = table->SetLocalUserID(local);
    for (uint32_t id : others) {
        auto user = std::make_unique<CParticipant>();
        user->SetMeetBuddyID(id);
        // The table takes over ownership of the participant.
        table->AddUser(std::move(user), false);
    }
}

bool ReceivePresence(uint32_t own, const std::vector<AMFVariant>& others)
{
    AMFVariant presence = AMFVariant::MakeObject();
    presence["m_MeetBuddyID"] = own;
    presence["m_CurrentTS"] = 1000;
    AMFVariant list = AMFVariant::MakeArray();
    for (const AMFVariant& other : others)
        list.PushToArray(other);
    // The own id is posted ahead of the user list, so the window hears who it is before it hears
    // of the others.
    TestMediaClient().PostInvoke("ClientFunc_EnablePresence", MakeCallParameters({presence}));
    TestMediaClient().PostInvoke("ClientFunc_UserInList", MakeCallParameters({list}));
    return WaitUntilClientDelivered();
}

void LeaveMeetingWindow(std::unique_ptr<CMeetingMainDlg>& dialog)
{
    if (!dialog)
        return;
    // Must stay alive through Exit and the wait, so that the question is answered with yes
    // whenever it appears.
    MessageBoxRecorder yes(IDYES);
    dialog->Exit();
    WaitUntil([&] { return !dialog->isVisible(); });
    dialog.reset();
}

std::vector<AMFVariant> SentItems(const char* function)
{
    std::vector<AMFVariant> items;
    for (const MediaCall& call : TestMediaClient().ServerCalls(function))
        items.push_back(call.Parameters()[1u]);
    return items;
}
