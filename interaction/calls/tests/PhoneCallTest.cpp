// Telephone and H.323 calls: the dial string, the in-call flag through the
// button and the gateway's states, and the windows' keypad and buttons with
// what they send.

#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "H323Call.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "PhoneCall.h"
#include "TestMeetingCore.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture object for each test, so the requests recorded in one test can't
// leak into the next. The language texts are globals and stay set for the whole suite.
class PhoneCallTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test. The window tests create widgets, and Qt needs an
    // application object before the first widget exists.
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process, so an existing one is reused. QApplication
        // keeps a reference to argc and expects argv to stay valid for its whole life, which is
        // why these are static and not locals of this function.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "phonecall";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // The window tests compare captions and labels with these exact words, so changing a text
        // here means changing the expectations below.
        g_MakeCallDlg_BtnCall = QStringLiteral("Call");
        g_MakeCallDlg_BtnHangup = QStringLiteral("Hang up");
        g_MakeCallDlg_Connect = QStringLiteral("Dialling");
        g_MakeCallDlg_Alert = QStringLiteral("Number?");
        g_H323_Dlg_Call = QStringLiteral("Call");
        g_H323_Dlg_Hangup = QStringLiteral("Hang up");
        g_H323_Dlg_Conn_Status_Ringing = QStringLiteral("Ringing");
        g_H323_Dlg_Conn_Status_Connected = QStringLiteral("Connected");
        g_H323_Dlg_Conn_Status_Hangup = QStringLiteral("Disconnected");
        g_H323_Menu_Title = QStringLiteral("Call H.323 Terminal");
    }

    // What the windows asked of the meeting, in order.
    TestMeetingCore m_core;
    // A reference, not a copy: requests recorded after construction show up here. It must stay
    // declared after m_core, because members are initialised in declaration order.
    const std::vector<std::string>& m_sent = m_core.m_requests;
};

// The dialled string is "27452" followed by the number less at most one leading zero. The nickname
// is trimmed, and when nothing is left of it the number takes its place exactly as typed, zeros
// included.
TEST_F(PhoneCallTest, DialStringsDropOneLeadingZeroBehindThePrefix)
{
    struct Case
    {
        const char* number;
        const char* nickname;
        const char* dialled;
        const char* sentNickname;
    };
    // "00123" loses one zero and becomes "0123", giving "274520123", while its blank nickname
    // becomes "00123" with both zeros. "0" loses its only digit, so the bare "27452" is dialled
    // and the press still counts as a call.
    const Case cases[] = {
        {"0123", "", "27452123", "0123"},
        {"123", "", "27452123", "123"},
        {"00123", "  ", "274520123", "00123"},
        {"0", "", "27452", "0"},
        {"555", "  Bea  ", "27452555", "Bea"},
    };
    for (const Case& c : cases) {
        // A new object per row: on a shared one the second press would find the call flag set and
        // hang up instead of dialling.
        PhoneCall call;
        const PhoneCall::Press press = call.OnCallButton(QString::fromUtf8(c.number), QString::fromUtf8(c.nickname));
        EXPECT_EQ(press.kind, PhoneCall::Press::Call) << c.number;
        EXPECT_EQ(press.dialled, QString::fromUtf8(c.dialled)) << c.number;
        EXPECT_EQ(press.nickname, QString::fromUtf8(c.sentNickname)) << c.number;
        EXPECT_TRUE(call.InCall());
    }
}

// Walks one call through presses and gateway states. A press toggles between calling and hanging
// up, and a gateway state counts only once this object has dialled something.
TEST_F(PhoneCallTest, InCallFlagFollowsPressesAndGatewayStates)
{
    // One row is either a press or a gateway state. A negative state selects the press, and only
    // then is the kind compared.
    struct Step
    {
        const char* what;
        int state;   // -1: a press with number "0123"
        int kind;    // the press's kind, or -1
        bool inCall; // after the step
    };
    // State 1 has two outcomes. In the first row nothing has been dialled, so the flag stays
    // false. In the late ring row a number was dialled earlier, so the same state turns the flag
    // back on although state 2 had cleared it, and the next press therefore hangs up.
    const Step steps[] = {
        {"ring before any press: no call of this pad's", 1, -1, false},
        {"answered before any press", 3, -1, false},
        {"the first press calls", -1, PhoneCall::Press::Call, true},
        {"rings", 1, -1, true},
        {"unknown state", 7, -1, true},
        {"answered: still in call", 3, -1, true},
        {"the press hangs up", -1, PhoneCall::Press::HangUp, false},
        {"a press calls again", -1, PhoneCall::Press::Call, true},
        {"hung up by the gateway", 2, -1, false},
        {"state 0 changes nothing", 0, -1, false},
        {"a late ring of the dialled call", 1, -1, true},
        {"the press hangs it up", -1, PhoneCall::Press::HangUp, false},
    };
    // The object is shared by all the rows, so each row starts from the flag the previous one
    // left. Inserting or reordering rows changes what the later ones should expect.
    PhoneCall call;
    for (const Step& step : steps) {
        if (step.state < 0)
            EXPECT_EQ(call.OnCallButton(QStringLiteral("0123"), QString()).kind, step.kind) << step.what;
        else
            call.SetCallState(step.state);
        EXPECT_EQ(call.InCall(), step.inCall) << step.what;
    }
    // A nickname alone isn't enough to call: without a number the press is refused before the flag
    // changes.
    PhoneCall empty;
    EXPECT_EQ(empty.OnCallButton(QString(), QStringLiteral("Bea")).kind, PhoneCall::Press::Refused);
    EXPECT_FALSE(empty.InCall()) << "a refused press leaves the flag";
}

// Unlike the telephone flag above, a connect that arrives after a hang-up does not bring this call
// back.
TEST_F(PhoneCallTest, H323FlagFollowsItsButtonAndStates)
{
    // For rows with a gateway state, hangUp and sent are only fillers; the loop compares them for
    // button rows alone.
    struct Step
    {
        const char* what;
        int state;            // -1: the button with `address`
        const char* address;
        bool hangUp;          // the press's kind
        const char* sent;     // the press's address
        bool inCall;          // afterwards
    };
    // The edit may change during a call. After calling "h323:a", a press with "h323:edited" still
    // returns "h323:a", so the hang-up reaches the terminal that was called and not the text now
    // in the box.
    const Step steps[] = {
        {"a ring before any call is not ours", H323Call::kRinging, "", false, "", false},
        {"a connect before any call neither", H323Call::kConnected, "", false, "", false},
        {"not in call: the button calls the edit's address", -1, "h323:a", false, "h323:a", true},
        {"ringing stays in call", H323Call::kRinging, "", false, "", true},
        {"connected stays in call", H323Call::kConnected, "", false, "", true},
        {"connected: the button hangs up the address called", -1, "h323:edited", true, "h323:a", false},
        {"the gateway's hang-up follows", H323Call::kHungUp, "", false, "", false},
        {"a late connect after the hang-up is not ours", H323Call::kConnected, "", false, "", false},
        {"calls again", -1, "h323:b", false, "h323:b", true},
        {"the terminal hangs up", H323Call::kHungUp, "", false, "", false},
        {"unknown states change nothing", 9, "", false, "", false},
    };
    // Shared by all the rows, so their order is part of the test.
    H323Call call;
    for (const Step& step : steps) {
        if (step.state < 0) {
            const H323Call::Press press = call.OnButton(step.address);
            EXPECT_EQ(press.hangUp, step.hangUp) << step.what;
            EXPECT_EQ(press.address, step.sent) << step.what;
        } else {
            call.SetCallState(step.state);
        }
        EXPECT_EQ(call.InCall(), step.inCall) << step.what;
    }
}

// Drives the pad through a whole call and then through an attempt without a number. The second
// part relies on the first having hung up, since a press during a call would hang up instead of
// asking for a number.
TEST_F(PhoneCallTest, KeypadTypesTheNumberAndTheCallButtonDialsAndHangsUp)
{
    CMakeCallDlg pad(m_core);
    pad.Create(nullptr, false);
    // The first five keys each type one character and the back key removes the last of them, which
    // leaves "0123".
    for (const int key : {1078, 1069, 1070, 1071, 1077, static_cast<int>(CMakeCallDlg::IDC_BACK)})
        pad.GetControl<QPushButton>(key)->click();
    auto* number = pad.GetControl<QLineEdit>(CMakeCallDlg::IDC_NUMBER);
    EXPECT_EQ(number->text(), QStringLiteral("0123"));
    auto* call = pad.GetControl<QPushButton>(CMakeCallDlg::IDC_CALL);
    EXPECT_EQ(call->text(), QStringLiteral("Call"));
    call->click();
    // The nickname box was empty, so the press fills it with the number as typed, not with the
    // dialled "27452123".
    EXPECT_EQ(pad.GetControl<QLineEdit>(CMakeCallDlg::IDC_NICKNAME)->text(), QStringLiteral("0123"));
    EXPECT_EQ(pad.GetControl<QLabel>(CMakeCallDlg::IDC_STATE)->text(), QStringLiteral("Dialling"));
    EXPECT_EQ(call->text(), QStringLiteral("Hang up"));
    call->click();
    // Both requests carry the dialled string, so the hang-up names the same call that was started,
    // not the "0123" in the number box.
    const std::vector<std::string> expected = {"MakePhoneCall 27452123 0123", "HangUpPhoneCall 27452123"};
    EXPECT_EQ(m_sent, expected);
    EXPECT_EQ(call->text(), QStringLiteral("Call"));
    EXPECT_TRUE(pad.GetControl<QLabel>(CMakeCallDlg::IDC_STATE)->text().isEmpty());

    // Six presses against four characters: the last two meet an empty box.
    for (int i = 0; i < 6; ++i)
        pad.GetControl<QPushButton>(CMakeCallDlg::IDC_BACK)->click();
    EXPECT_TRUE(number->text().isEmpty()) << "back on an empty number does nothing";
    QString alert;
    // The handler answers in place of a real message box, which would wait for a user. It writes
    // to a local by reference, so the previous handler has to be put back before this test
    // returns.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](QWidget*, const QString& text, const QString&, unsigned) {
        alert = text;
        return IDOK;
    });
    call->click();
    SetMessageBoxHandler(previous);
    EXPECT_EQ(alert, QStringLiteral("Number?"));
    // The two are the call and the hang-up from the first part.
    EXPECT_EQ(m_sent.size(), 2u) << "an empty number sends nothing";
    EXPECT_FALSE(pad.InCall());
}

// A ring that arrives before this pad has dialled must not turn its button into a hang-up, because
// there would be no dialled string to hang up.
TEST_F(PhoneCallTest, ARingBeforeAnyPressLeavesTheButtonCalling)
{
    CMakeCallDlg pad(m_core);
    pad.Create(nullptr, false);
    auto* call = pad.GetControl<QPushButton>(CMakeCallDlg::IDC_CALL);
    pad.SetCallState(CMakeCallDlg::kCalling);
    EXPECT_FALSE(pad.InCall());
    EXPECT_EQ(call->text(), QStringLiteral("Call"));
    int alerts = 0;
    // Counting the boxes shows that the press went down the calling path: that path asks for a
    // number, while hanging up would not.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](QWidget*, const QString&, const QString&, unsigned) {
        ++alerts;
        return IDOK;
    });
    call->click();
    SetMessageBoxHandler(previous);
    EXPECT_TRUE(m_sent.empty()) << "no number typed: nothing is hung up or dialled";
    EXPECT_EQ(alerts, 1) << "the press asks for a number, as before any call";
}

// The keys type "12", so "2745212" is dialled. Ringing and then answering must both keep the flag
// set, or the second click would dial again instead of ending the call.
TEST_F(PhoneCallTest, AnAnsweredCallIsHungUpFromThePad)
{
    CMakeCallDlg pad(m_core);
    pad.Create(nullptr, false);
    for (const int key : {1069, 1070})
        pad.GetControl<QPushButton>(key)->click();
    auto* call = pad.GetControl<QPushButton>(CMakeCallDlg::IDC_CALL);
    call->click();
    pad.SetCallState(CMakeCallDlg::kCalling);
    pad.SetCallState(CMakeCallDlg::kActive);
    EXPECT_EQ(call->text(), QStringLiteral("Hang up")) << "the answered call can be ended";
    call->click();
    const std::vector<std::string> expected = {"MakePhoneCall 2745212 12", "HangUpPhoneCall 2745212"};
    EXPECT_EQ(m_sent, expected);
    EXPECT_EQ(call->text(), QStringLiteral("Call"));
}

// The key types "5", which gives "274525". Trimming applies to what is sent and leaves the box
// alone, unlike an empty nickname, which is replaced by the number.
TEST_F(PhoneCallTest, ATypedNicknameStaysInItsBoxAsTyped)
{
    CMakeCallDlg pad(m_core);
    pad.Create(nullptr, false);
    pad.GetControl<QPushButton>(1073)->click();
    auto* nickname = pad.GetControl<QLineEdit>(CMakeCallDlg::IDC_NICKNAME);
    nickname->setText(QStringLiteral("  Bea  "));
    pad.GetControl<QPushButton>(CMakeCallDlg::IDC_CALL)->click();
    EXPECT_EQ(m_sent, std::vector<std::string>{"MakePhoneCall 274525 Bea"}) << "sent trimmed";
    EXPECT_EQ(nickname->text(), QStringLiteral("  Bea  ")) << "only a nickname made from the number is written back";
}

// The button has the id IDOK, which in an ordinary dialog accepts and closes. Here it must only
// call or hang up, so visibility is checked after both clicks.
TEST_F(PhoneCallTest, H323WindowStartsEmptyCallsAndHangsUpWithoutClosing)
{
    CH323Dlg window(m_core);
    window.Create(nullptr, false);
    // Needed for the isVisible checks: a window that was never shown would fail them whatever the
    // button did.
    window.show();
    EXPECT_EQ(window.windowTitle(), g_H323_Menu_Title) << "captioned as the command that opens it";
    EXPECT_NE(window.windowTitle(), QStringLiteral("Dialog")) << "the template's default is no caption";
    auto* address = window.GetControl<QLineEdit>(CH323Dlg::IDC_ADDRESS);
    EXPECT_TRUE(address->text().isEmpty()) << "no made-up default address";
    address->setText(QStringLiteral("h323:room@10.0.0.5"));
    auto* button = window.GetControl<QPushButton>(IDOK);
    button->click();
    EXPECT_TRUE(window.isVisible());
    window.SetCallState(CH323Dlg::kRinging);
    EXPECT_EQ(button->text(), QStringLiteral("Hang up"));
    button->click();
    const std::vector<std::string> expected = {"MakeH323Call h323:room@10.0.0.5", "HangUpH323Call h323:room@10.0.0.5"};
    EXPECT_EQ(m_sent, expected);
    EXPECT_TRUE(window.isVisible());
}

// Takes the call one state further than the test above. If connecting cleared the flag, the second
// click would send another MakeH323Call to the same terminal.
TEST_F(PhoneCallTest, AConnectedH323TerminalIsHungUpNotCalledASecondTime)
{
    CH323Dlg window(m_core);
    window.Create(nullptr, false);
    window.GetControl<QLineEdit>(CH323Dlg::IDC_ADDRESS)->setText(QStringLiteral("h323:room"));
    auto* button = window.GetControl<QPushButton>(IDOK);
    button->click();
    window.SetCallState(CH323Dlg::kRinging);
    window.SetCallState(CH323Dlg::kConnected);
    EXPECT_TRUE(window.InCall());
    EXPECT_EQ(button->text(), QStringLiteral("Hang up")) << "the connected call can be ended";
    button->click();
    const std::vector<std::string> expected = {"MakeH323Call h323:room", "HangUpH323Call h323:room"};
    EXPECT_EQ(m_sent, expected) << "no second call to the connected terminal";
    EXPECT_EQ(button->text(), QStringLiteral("Call"));
    // The gateway's own report arrives after the local hang-up has already cleared the flag, and
    // it must leave the button ready to call.
    window.SetCallState(CH323Dlg::kHungUp);
    EXPECT_EQ(button->text(), QStringLiteral("Call"));
}

} // namespace
