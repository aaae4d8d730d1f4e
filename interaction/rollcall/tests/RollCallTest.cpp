// The roll call: the reply time the chairman may type, the result rows and
// counts, and both modes of the roll-call window driven as their users do.

#include "CNamedDlg.h"
#include "CNamedResultDlg.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "RollCallTally.h"
#include "RollCallTime.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Gives the tests below one QApplication and fixed label texts, so they can compare whole strings
// whatever language is loaded.
class RollCallTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Widgets need a QApplication before the first one is built. It keeps references to argc
        // and argv, hence the statics, and it is left alive until the process ends.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "rollcall";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        g_TBM_label_reported = QStringLiteral("here");
        g_TBM_label_noreport = QStringLiteral("absent");
        g_Named_UserType1 = QStringLiteral("guest");
        g_Named_UserType2 = QStringLiteral("invited");
        g_Named_InviteCount = QStringLiteral("Invited: ");
        g_Named_ResultCount = QStringLiteral("Rows: ");
        g_Named_Invite = QStringLiteral("inv ");
        g_Named_notInvita = QStringLiteral("not ");
        g_Named_NotJoin = QStringLiteral("Missing: ");
        g_Named_Time_Title = QStringLiteral("Ends in ");
        g_Named_Time_Out = QStringLiteral(" s");
        g_Named_Time_Alert = QStringLiteral("digits only");
        g_Named_label_attend = QStringLiteral("I'm here");
    }
};

// Runs the parser over accepted and refused texts, with both sides of the 3600 limit among them.
TEST_F(RollCallTest, ReplyTimeTakesDigitsOnlyUpToAnHour)
{
    struct Case
    {
        const char* text;
        bool accepted;
        int seconds;
    };
    // Empty text never enters the parser's loop and reads as 0. The long row of nines is refused
    // at its fourth digit, when the value passes 3600, so the int cannot overflow.
    const Case cases[] = {
        {"10", true, 10},
        {"", true, 0},
        {"0", true, 0},
        {"007", true, 7},
        {"3600", true, 3600},
        {"3601", false, -1},
        {"99999999999999999999", false, -1}, // overflowed seconds x 1000 before
        {"-5", false, -1},
        {"2.5", false, -1},
        {" 10", false, -1},
        {"1e3", false, -1},
        {"\u0663\u0660", false, -1}, // Arabic-Indic digits are digits, but not ours
    };
    for (const Case& c : cases) {
        // The -1 start value shows that a refused text leaves the output untouched.
        int seconds = -1;
        EXPECT_EQ(RollCallTime::Parse(QString::fromUtf8(c.text), seconds), c.accepted) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
}

// Feeds the tally all four combinations of reported and invited, one of them twice, and checks the
// cell texts, the counters and the exact summary.
TEST_F(RollCallTest, RowsCountReportsByInvitationAndTheSummaryReadsAsConcatenated)
{
    struct Row
    {
        bool reported;
        bool invited;
        const char* status;
        const char* type;
    };
    const Row rows[] = {
        {true, true, "here", "invited"},   {false, true, "absent", "invited"}, {true, false, "here", "guest"},
        {true, false, "here", "guest"},    {false, false, "absent", "guest"},
    };
    RollCallTally tally;
    for (const Row& row : rows) {
        const RollCallTally::RowTexts texts = tally.AddRow(row.reported, row.invited);
        EXPECT_EQ(texts.status, QString::fromUtf8(row.status));
        EXPECT_EQ(texts.type, QString::fromUtf8(row.type));
    }
    // Rows one, three and four reported, one invited and two not; the two absent rows count only
    // here.
    EXPECT_EQ(tally.Rows(), 5);
    EXPECT_EQ(tally.ReportedInvited(), 1);
    EXPECT_EQ(tally.ReportedNotInvited(), 2);
    // Missing is 4 - 1 = 3. The spaces and CR LF pairs are part of the expected text, so a change
    // to the summary's layout must be made here too.
    EXPECT_EQ(tally.Summary(4), QStringLiteral("Invited: 4\r\n\r\nRows: 5            (inv 1     ,  not 2)\r\n\r\nMissing: 3"));
}

// Drives the real window without showing it: rows are numbered from 1 and the cells stand in the
// order serial, name, status, type.
TEST_F(RollCallTest, ResultWindowNumbersItsRowsAndShowsTheSummary)
{
    CNamedResultDlg result;
    result.Create(nullptr, false);
    result.SetInvitedUserCount(2);
    result.AddRow(QStringLiteral("Test"), true, true);
    result.AddRow(QStringLiteral("Bea"), false, false);
    result.UpdateSummary();
    QTreeWidget* list = result.ResultList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("2"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Bea"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("absent"));
    EXPECT_EQ(list->topLevelItem(1)->text(3), QStringLiteral("guest"));
    // Two accounts are invited and one of them reported, which leaves 1; the absent guest does not
    // change this figure.
    EXPECT_TRUE(result.SummaryText().endsWith(QStringLiteral("Missing: 1")));
}

// Types each text into a fresh set-up window and presses OK. A refused time must raise the alert
// and leave the window open; a good one must close it with IDOK and the seconds stored.
TEST_F(RollCallTest, SetUpRefusesABadTimeAndKeepsTheWindowOpen)
{
    struct Case
    {
        const char* typed;
        bool closes;
        int seconds;
    };
    // No reply time (empty, 0) is refused too: it would start nothing.
    const Case cases[] = {{"abc", false, 0}, {"4000", false, 0}, {"", false, 0}, {"0", false, 0}, {"00", false, 0}, {"45", true, 45}};
    for (const Case& c : cases) {
        QString alert;
        // The handler stands in for the message box, so the test can read the alert and no box
        // waits for a click.
        const MessageBoxHandler previous = SetMessageBoxHandler([&](QWidget*, const QString& text, const QString&, unsigned) {
            alert = text;
            return IDOK;
        });
        // No SetMode call: set-up is the mode a new window starts in.
        CNamedDlg dialog;
        dialog.Create(nullptr, false);
        dialog.show();
        EXPECT_EQ(dialog.NamedList()->count(), 6);
        EXPECT_EQ(dialog.NamedList()->currentText(), QStringLiteral("10"));
        dialog.NamedList()->setEditText(QString::fromUtf8(c.typed));
        dialog.GetControl<QPushButton>(IDOK)->click();
        // The handler refers to this round's alert string, so it must be put back before the round
        // ends. The checks above are EXPECTs, which do not leave the function; an ASSERT there
        // could skip this line.
        SetMessageBoxHandler(previous);
        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.typed;
        EXPECT_EQ(alert, c.closes ? QString() : g_Named_Time_Alert) << c.typed;
        if (c.closes) {
            EXPECT_EQ(dialog.result(), IDOK) << c.typed;
            EXPECT_EQ(dialog.m_nSeconds, c.seconds) << c.typed;
        }
    }
}

// Covers the two ways a countdown ends: the attendee presses OK, or the time runs out.
TEST_F(RollCallTest, CountdownIsModelessCountsDownAndAnswersOnlyOnOk)
{
    int answers = 0;
    CNamedDlg answered;
    answered.SetMode(CNamedDlg::kCountdown, 3);
    answered.SetAnswerSender([&] { ++answers; });
    answered.Create(nullptr, false);
    answered.show();
    EXPECT_FALSE(answered.isModal()) << "the invoke hand-over must not wait for the attendee";
    EXPECT_FALSE(answered.NamedList()->isVisible());
    EXPECT_FALSE(answered.GetControl<QPushButton>(IDCANCEL)->isVisible());
    EXPECT_EQ(answered.GetControl<QPushButton>(IDOK)->text(), QStringLiteral("I'm here"));
    // Ticks are called by hand, so the test does not wait for real seconds; the first takes 3 down
    // to 2.
    answered.Tick();
    EXPECT_EQ(answered.TitleText(), QStringLiteral("Ends in 2 s"));
    answered.GetControl<QPushButton>(IDOK)->click();
    // The second click reaches a window that has already closed and must not send another answer.
    answered.GetControl<QPushButton>(IDOK)->click();
    EXPECT_EQ(answers, 1) << "one answer per roll call";
    EXPECT_FALSE(answered.isVisible());

    CNamedDlg silent;
    // From 1 second, the first tick shows 0 and the second closes the window with IDCANCEL.
    silent.SetMode(CNamedDlg::kCountdown, 1);
    silent.SetAnswerSender([&] { ++answers; });
    silent.Create(nullptr, false);
    silent.show();
    silent.Tick();
    EXPECT_EQ(silent.TitleText(), QStringLiteral("Ends in 0 s"));
    EXPECT_TRUE(silent.isVisible()) << "the count shows 0 for one tick";
    silent.Tick();
    EXPECT_FALSE(silent.isVisible());
    EXPECT_EQ(silent.result(), IDCANCEL);
    EXPECT_EQ(answers, 1) << "running out sends nothing";
}

// Checks the laid-out geometry of the set-up window, so it needs the window shown.
TEST_F(RollCallTest, TheReplyTimeBoxIsOneLineHighAboveTheButtons)
{
    CNamedDlg dialog;
    dialog.Create(nullptr, false);
    dialog.show();
    const QComboBox* box = dialog.NamedList();
    const QWidget* ok = dialog.GetDlgItem(IDOK);
    EXPECT_LE(box->height(), box->sizeHint().height()) << "closed, the box is one line";
    EXPECT_LT(box->geometry().bottom(), ok->geometry().top()) << "the box keeps out of the button row";
}

// Restarts a running countdown and checks that the new time replaces the old one while the answer
// callback, set only once, still works.
TEST_F(RollCallTest, ALaterCallRestartsTheOpenCountdownAndItsAnswerStillGoes)
{
    int answers = 0;
    CNamedDlg countdown;
    countdown.SetMode(CNamedDlg::kCountdown, 3);
    countdown.SetAnswerSender([&] { ++answers; });
    countdown.Create(nullptr, false);
    countdown.show();
    countdown.Tick();
    countdown.Tick();
    // Two ticks have left 1 of the 3 seconds. Without the restart, two more ticks would close the
    // window; with it, three ticks leave 27.
    countdown.RestartCountdown(30);
    countdown.Tick();
    EXPECT_EQ(countdown.TitleText(), QStringLiteral("Ends in 29 s"));
    countdown.Tick();
    countdown.Tick();
    EXPECT_TRUE(countdown.isVisible()) << "the first call's time no longer ends it";
    countdown.GetControl<QPushButton>(IDOK)->click();
    EXPECT_EQ(answers, 1);
}

} // namespace
