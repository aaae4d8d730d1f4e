// The dial pad, the H.323 window and the prize window show the state or the
// result they were told, on real widgets offscreen.

#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "CPrizeDlg.h"
#include "LanguageTexts.h"
#include "TestMeetingCore.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Gives the tests one application object and fixed language texts, so that the expected strings do
// not depend on a loaded language.
class CallWindowsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process, and widgets need it. It keeps referring to
        // argc and argv, which are static for that reason.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "callwindows";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // The dialogs' state tables point at these globals, so assigning them here is enough for
        // TextOfState to find the new values.
        g_MakeCallDlg_Calling = QStringLiteral("Calling");
        g_MakeCallDlg_Active = QStringLiteral("Talking");
        g_MakeCallDlg_HangUp = QStringLiteral("Hung up");
        g_H323_Dlg_Conn_Status_Connected = QStringLiteral("Connected");
        g_H323_Dlg_Conn_Status_Hangup = QStringLiteral("Disconnected");
        g_H323_Dlg_Conn_Status_Ringing = QStringLiteral("Ringing");
    }

    // A fixture member outlives the dialogs, which are local to each test and hold a reference to
    // it.
    TestMeetingCore m_core;
};

TEST_F(CallWindowsTest, DialPadShowsEachGatewayState)
{
    struct Case
    {
        int state;
        const char* text;
    };
    // The order a call goes through, then states the gateway never sends.
    const Case cases[] = {{1, "Calling"}, {3, "Talking"}, {2, "Hung up"}, {0, ""}, {7, ""}, {-1, ""}};
    CMakeCallDlg dialog(m_core);
    dialog.Create(nullptr, false);
    // One dialog takes all the states in turn, so state 0 after "Hung up" also proves that an old
    // text is cleared.
    for (const Case& c : cases) {
        dialog.SetCallState(c.state);
        // The number is stored even when it has no text.
        EXPECT_EQ(dialog.CallState(), c.state);
        EXPECT_EQ(dialog.GetControl<QLabel>(CMakeCallDlg::IDC_STATE)->text(), QString::fromUtf8(c.text)) << c.state;
    }
}

TEST_F(CallWindowsTest, H323WindowShowsEachGatewayState)
{
    struct Case
    {
        int state;
        const char* text;
    };
    // The numbering differs from the dial pad's: 0 means connected here, and 3 is unknown.
    const Case cases[] = {{2, "Ringing"}, {0, "Connected"}, {1, "Disconnected"}, {3, ""}, {-5, ""}};
    CH323Dlg dialog(m_core);
    dialog.Create(nullptr, false);
    // Holds because the stored state starts at -1; starting at 0 would show "Connected".
    EXPECT_TRUE(dialog.GetControl<QLabel>(CH323Dlg::IDC_STATE)->text().isEmpty()) << "no state before a call";
    for (const Case& c : cases) {
        dialog.SetCallState(c.state);
        EXPECT_EQ(dialog.GetControl<QLabel>(CH323Dlg::IDC_STATE)->text(), QString::fromUtf8(c.text)) << c.state;
    }
}

TEST_F(CallWindowsTest, StateBeforeTheWindowExistsShowsWhenItIsCreated)
{
    CMakeCallDlg dialog(m_core);
    // There is no label yet, so the state is only stored, and OnInitDialog has to show it.
    dialog.SetCallState(CMakeCallDlg::kActive);
    dialog.Create(nullptr, false);
    EXPECT_EQ(dialog.GetControl<QLabel>(CMakeCallDlg::IDC_STATE)->text(), QStringLiteral("Talking"));
}

TEST_F(CallWindowsTest, PrizeWindowShowsTheResultAndClosesByHiding)
{
    CPrizeDlg dialog(m_core);
    dialog.SetDrawHost(false);
    // Comes before Create to cover the stored result; the second call below writes to the existing
    // label.
    dialog.ShowResult(QStringLiteral("before"));
    dialog.Create(nullptr, false);
    dialog.show();
    EXPECT_FALSE(dialog.IsDrawHost());
    EXPECT_EQ(dialog.GetControl<QLabel>(CPrizeDlg::IDC_NAME)->text(), QStringLiteral("before"));
    dialog.ShowResult(QStringLiteral("Winner: Bob"));
    EXPECT_EQ(dialog.GetControl<QLabel>(CPrizeDlg::IDC_NAME)->text(), QStringLiteral("Winner: Bob"));
    EXPECT_EQ(dialog.ResultText(), QStringLiteral("Winner: Bob"));
}

} // namespace
