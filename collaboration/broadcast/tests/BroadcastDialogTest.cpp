// The broadcast dialogs offscreen: what each sends for what the user did, and
// the word broadcast's history.
#include "SysbroadCastDlg.h"
#include "WordCastDlg.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Widgets need a QApplication before the first of them is made; the suite makes one unless the
// test program already has it.
class BroadcastDialogTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            // QApplication keeps a reference to argc and uses argv for as long as it lives, so
            // these are static rather than locals of this function.
            static int argc = 1;
            static char name[] = "broadcast";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

TEST_F(BroadcastDialogTest, SystemBroadcastSendsItsTextWithTheCheckBoxAndCloses)
{
    struct Case
    {
        const char* text;
        bool check;
    };
    // The cases cover text outside ASCII, a clear check box and an empty text, which must still be
    // sent once.
    const Case cases[] = {{"会议十点开始", true}, {"only those here", false}, {"", false}};
    for (const Case& c : cases) {
        // A new dialog for each case, since confirming ends it; this also checks the cleared check
        // box each time.
        SysbroadCastDlg dialog;
        std::vector<std::pair<std::string, bool>> sent;
        dialog.SetSender([&](const std::string& text, bool keep) { sent.emplace_back(text, keep); });
        dialog.Create(nullptr, false);
        EXPECT_FALSE(dialog.GetControl<QCheckBox>(SysbroadCastDlg::IDC_TO_NEW_USERS)->isChecked()) << "starts clear";
        dialog.GetControl<QTextEdit>(SysbroadCastDlg::IDC_TEXT)->setPlainText(QString::fromUtf8(c.text));
        dialog.GetControl<QCheckBox>(SysbroadCastDlg::IDC_TO_NEW_USERS)->setChecked(c.check);
        dialog.accept();
        ASSERT_EQ(sent.size(), 1u) << c.text;
        EXPECT_EQ(sent[0].first, c.text);
        EXPECT_EQ(sent[0].second, c.check);
        EXPECT_EQ(dialog.result(), IDOK);
    }
}

// Checks the connections made in OnInitDialog: without them a click would neither send nor set the
// result. IDOK must send once and end with IDOK, IDCANCEL must send nothing and end with IDCANCEL.
TEST_F(BroadcastDialogTest, TheDialogsButtonsAct)
{
    // Clicked as the user clicks them, not through accept() and reject().
    struct Case
    {
        int button;
        int sent;
        int result;
    };
    const Case cases[] = {{IDOK, 1, IDOK}, {IDCANCEL, 0, IDCANCEL}};
    for (const Case& c : cases) {
        SysbroadCastDlg dialog;
        int sent = 0;
        dialog.SetSender([&](const std::string&, bool) { ++sent; });
        dialog.Create(nullptr, false);
        dialog.GetControl<QTextEdit>(SysbroadCastDlg::IDC_TEXT)->setPlainText(QStringLiteral("Coffee at ten"));
        dialog.GetControl<QAbstractButton>(c.button)->click();
        EXPECT_EQ(sent, c.sent) << c.button;
        EXPECT_EQ(dialog.result(), c.result) << c.button;
    }
    // The word broadcast connects its button itself as well, so it gets the same check; its dialog
    // has no cancel button in the template.
    WordCastDlg word;
    std::vector<std::string> lines;
    word.SetSender([&](const std::string& line) { lines.push_back(line); });
    word.Create(nullptr, false);
    word.GetControl<QTextEdit>(WordCastDlg::IDC_INPUT)->setPlainText(QStringLiteral("a word"));
    word.GetControl<QAbstractButton>(IDOK)->click();
    EXPECT_EQ(lines, (std::vector<std::string>{"a word"}));
}

TEST_F(BroadcastDialogTest, CancelSendsNothing)
{
    SysbroadCastDlg dialog;
    int sent = 0;
    dialog.SetSender([&](const std::string&, bool) { ++sent; });
    dialog.Create(nullptr, false);
    dialog.GetControl<QTextEdit>(SysbroadCastDlg::IDC_TEXT)->setPlainText(QStringLiteral("x"));
    // The text typed above is dropped: only OnOK calls the sender.
    dialog.reject();
    EXPECT_EQ(sent, 0);
}

TEST_F(BroadcastDialogTest, WordBroadcastSendsEachLineAndKeepsATimedHistory)
{
    WordCastDlg dialog;
    std::vector<std::string> sent;
    dialog.SetSender([&](const std::string& line) { sent.push_back(line); });
    QTime now(9, 5, 7);
    dialog.SetClock([&] { return now; });
    dialog.Create(nullptr, false);
    auto* input = dialog.GetControl<QTextEdit>(WordCastDlg::IDC_INPUT);
    // The input is still empty here, so OnOK returns before it touches the history or the sender.
    dialog.accept();
    EXPECT_TRUE(sent.empty()) << "an empty input sends nothing";
    EXPECT_TRUE(dialog.History().isEmpty());
    input->setPlainText(QStringLiteral("first"));
    dialog.accept();
    now = QTime(9, 5, 8);
    // A break inside the text must reach the sender unchanged and must not start a second history
    // entry.
    input->setPlainText(QStringLiteral("second\nline"));
    dialog.accept();
    EXPECT_EQ(sent, (std::vector<std::string>{"first", "second\nline"}));
    // Entries end in "\r\n" while a break within a text stays "\n", so the two can be told apart;
    // the second entry carries one stamp for its two lines.
    EXPECT_EQ(dialog.History(), QStringLiteral("[09:05:07] first\r\n[09:05:08] second\nline\r\n"));
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_TRUE(dialog.GetControl<QTextEdit>(WordCastDlg::IDC_HISTORY)->isReadOnly());
    // Unlike the system broadcast, OnOK here does not call EndDialog.
    EXPECT_NE(dialog.result(), IDOK) << "the dialog stays open";
}

// The send button is the template's default button, yet Enter typed in the input must stay a line
// break and not press it.
TEST_F(BroadcastDialogTest, EnterInTheEditsBreaksTheLineAndSendsNothing)
{
    WordCastDlg word;
    int sent = 0;
    word.SetSender([&](const std::string&) { ++sent; });
    word.Create(nullptr, false);
    // Shown and focused first, so that the keys meet the dialog as they would in use.
    word.show();
    auto* input = word.GetControl<QTextEdit>(WordCastDlg::IDC_INPUT);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("a"));
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, QStringLiteral("b"));
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("a\nb"));
}

} // namespace
