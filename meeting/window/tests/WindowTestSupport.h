#pragma once
// What the meeting window's tests share: one QApplication with the English
// texts and the skin, a private per-user folder, the recording media client as
// the program's media client, message boxes answered by the test.

#include "MediaClientRecorder.h"
#include "CMeetingApp.h"
#include "MessageBoxCapture.h"

#include <gtest/gtest.h>

#include <QSize>

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class CMeetingMainDlg;
class MeetingdProcess;
class QTemporaryDir;

void EnsureWindowTestApplication();
MediaClientRecorder& TestMediaClient();
// The bus items the window sent through that server function, in order.
std::vector<AMFVariant> SentItems(const char* function);
// The client's operations in order ("Connect", "Call <name>", "Close", ...).
bool HasOperation(const std::string& operation);
// Every event posted so far has been delivered and handled by the window; the
// UI thread keeps running meanwhile.
bool WaitUntilClientDelivered(int limitMs = 20000);
// The connect object of the last Connect.
AMFVariant LastConnectInfo();
// The recording client is the media client again, its calls so far are
// forgotten, and the desktop has no proxy.
void ResetTestMediaClient();
// Processes events until done() or the limit; false on time-out.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 20000);

// Answers every message box with `answer` and keeps "caption|text" of each.
using MessageBoxRecorder = MessageBoxCapture;

// A meetingd on a fresh database in a private folder, stopped on destruction.
class TestMeetingd
{
public:
    TestMeetingd();
    ~TestMeetingd();
    TestMeetingd(const TestMeetingd&) = delete;
    TestMeetingd& operator=(const TestMeetingd&) = delete;

    // What the server printed while starting is kept for the failure message.
    bool Start();
    bool Started() const { return m_started; }
    const std::string& Output() const { return m_output; }
    quint16 HttpPort() const;
    QString DatabasePath() const;
    // A path in the server's private folder, for the test's own files.
    QString FilePath(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MeetingdProcess> m_process;
    bool m_started = false;
    std::string m_output;
};

// A window test whose suite shares one meetingd, started before its first test.
class MeetingdSuiteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static TestMeetingd& Meetingd() { return *s_meetingd; }
    // The suite's meetingd is up, the recording media client starts afresh and
    // theApp joins meeting 1001 on it as Ann.
    static ::testing::AssertionResult PrepareMeeting();

private:
    static std::unique_ptr<TestMeetingd> s_meetingd;
};

// "ivra://127.0.0.1:<port>/<meeting>/Ann/<role>/0/45/1/<serial>/".
QString MeetingAddress(quint16 port, const QString& meeting = QStringLiteral("1001"), int role = 0, int serial = 52013);
// The test program's application, `meetingd` started, the built libProxy.so as
// the media client and theApp joining meeting 1001 on it as Ann.
::testing::AssertionResult StartWithProxy(TestMeetingd& meetingd);
// A window test on its own meetingd and libProxy.so; the window, when open,
// leaves the meeting at the end.
class ProxyWindowTest : public ::testing::Test
{
protected:
    ProxyWindowTest();
    ~ProxyWindowTest() override;
    void SetUp() override;
    void TearDown() override;

    TestMeetingd m_meetingd;
    std::unique_ptr<CMeetingMainDlg> m_dialog;
};

// A plain meeting client (no slave screen, direct network, the meeting product)
// that joins `address`.
void SetMeetingApp(const QString& address);
// No automatic chair, no background music, one stream a camera.
void SetNoMeetingExtras();
// The program's media client is the built libProxy.so, initialised.
MediaClientStatus BindProxyMediaClient();

// A new meeting window, created and shown (at `size` when given). Joining
// starts on its own; wait with WaitForConnect or WaitForJoin.
std::unique_ptr<CMeetingMainDlg> ShowMeetingWindow(QSize size = QSize());
// The join has asked the recording media client to connect.
bool WaitForConnect();
// The server admitted the window: its user list is up and the local id known.
bool WaitForJoin(CMeetingMainDlg& dialog);
// The local user is `local`; `others` are in the table as remote participants.
void SeatParticipants(CMeetingMainDlg& dialog, uint32_t local, std::initializer_list<uint32_t> others);
// The server's presence for `own` and its user list `others` arrive through
// the recording media client; false when they were not delivered in time.
bool ReceivePresence(uint32_t own, const std::vector<AMFVariant>& others);
// Leaves the meeting, answering its question with yes, and drops the window.
void LeaveMeetingWindow(std::unique_ptr<CMeetingMainDlg>& dialog);
