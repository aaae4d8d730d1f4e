// The vote editor on real widgets offscreen: what a save sends, the checks
// that keep it open, loading a stored vote back, and the import.
#include "AMFVariant.h"
#include "CCreateVoteDlg.h"
#include "LanguageTexts.h"
#include "MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// One recorded web service call, kept so that a test can check it after Save has returned.
struct SentCall {
    std::string service, method;
    AMFVariant parameter;
};

// Each test gets its own editor with the outside world replaced: service calls and message boxes
// end in lists that the test reads. Nothing is sent and no box waits for a click.
class CreateVoteDlgTest : public ::testing::Test {
protected:
    // The application object is made here and not in SetUp because m_dialog is a member: it is
    // constructed with the fixture, before SetUp runs, and Qt needs the application before the
    // first widget.
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process, so one made by another suite is used
        // again.
        if (!QApplication::instance()) {
            // Static because QApplication keeps references to argc and argv for as long as it
            // lives.
            static int argc = 1;
            static char name[] = "createvote";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        g_Enter_Vote_Name = QStringLiteral("Enter a title and a question");
        // Set before any editor exists, since a new one starts with this text. The CR LF breaks
        // are deliberate: the sample test checks that they count as single breaks.
        g_Vote_Content = QStringLiteral("Which day?\r\nMonday\r\nFriday");
    }

    void SetUp() override
    {
        // Answers at once with OK, where a real modal box would stop the test, and records the
        // text. The former handler is kept for TearDown.
        m_previous = SetMessageBoxHandler([this](QWidget*, const QString& text, const QString&, unsigned) {
            m_boxes.append(text);
            return IDOK;
        });
        m_dialog.SetMeetingID("1001");
        m_dialog.SetWebServiceCall([this](const std::string& service, const std::string& method, const AMFVariant& parameter) {
            m_calls.push_back({service, method, parameter});
        });
        m_dialog.Create(nullptr, false);
    }

    // The handler captures this fixture, which is destroyed after the test; left installed, the
    // next message box would call into a dead object.
    void TearDown() override { SetMessageBoxHandler(m_previous); }

    // Replaces the whole content of both fields, so the sample text is gone afterwards.
    void Type(const QString& title, const QString& questions)
    {
        m_dialog.GetControl<QLineEdit>(CCreateVoteDlg::IDC_TITLE)->setText(title);
        m_dialog.GetControl<QTextEdit>(CCreateVoteDlg::IDC_QUESTIONS)->setPlainText(questions);
    }

    CCreateVoteDlg m_dialog;
    std::vector<SentCall> m_calls;
    QStringList m_boxes;
    MessageBoxHandler m_previous;
};

TEST_F(CreateVoteDlgTest, StartsWithTheSampleAndItsDefaults)
{
    EXPECT_TRUE(m_dialog.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_MUST_ANSWER)->isChecked());
    EXPECT_TRUE(m_dialog.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_ANONYMOUS)->isChecked());
    EXPECT_FALSE(m_dialog.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_SIGNED)->isChecked());
    EXPECT_EQ(m_dialog.GetControl<QSpinBox>(CCreateVoteDlg::IDC_SPIN)->value(), 1);
    const VoteInfo sample = m_dialog.CollectVote();
    ASSERT_EQ(sample.questions.size(), 1u) << "the sample's CR LF breaks read as single line breaks";
    EXPECT_EQ(sample.questions[0].items, (std::vector<std::string>{"Monday", "Friday"}));
}

// The blanks around the title are dropped. In the question text the first empty line closes the
// "Where?" block, the second is skipped, and the end of the text closes "Why?", which gives the
// keys 001 and 002.
TEST_F(CreateVoteDlgTest, SaveSendsAddVoteWithTheTypedQuestions)
{
    Type(QStringLiteral("  Lunch "), QStringLiteral("Where?\nPizza\nSoup\n\n\nWhy?"));
    m_dialog.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_SIGNED)->setChecked(true);
    m_dialog.GetControl<QSpinBox>(CCreateVoteDlg::IDC_SPIN)->setValue(7);
    ASSERT_TRUE(m_dialog.Save());
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].service, "Vote");
    EXPECT_EQ(m_calls[0].method, "AddVote");
    const AMFVariant& record = m_calls[0].parameter;
    EXPECT_EQ(record["Title"].AsString(), "Lunch");
    EXPECT_EQ(record["Type"].AsInt(), 1);
    EXPECT_EQ(record["expiretime"].AsInt(), 7);
    EXPECT_EQ(record["MeetingID"].AsString(), "1001");
    EXPECT_EQ(record["VoteArray"].MapSize(), 2u) << "two empty lines store no null question";
    EXPECT_EQ(record["VoteArray"]["002"]["Content"].AsString(), "Why?") << "the last question needs no final line break";
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(CreateVoteDlgTest, UnlimitedSendsZeroMinutes)
{
    Type(QStringLiteral("T"), QStringLiteral("Q"));
    // A value other than 0 in the spin shows that the unlimited choice wins over it.
    m_dialog.GetControl<QSpinBox>(CCreateVoteDlg::IDC_SPIN)->setValue(9);
    m_dialog.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_UNLIMITED)->setChecked(true);
    ASSERT_TRUE(m_dialog.Save());
    EXPECT_EQ(m_calls.at(0).parameter["expiretime"].AsInt(), 0);
}

// The cases are an empty title, a title of blanks, no question text, and question text of blank
// lines only. Each must refuse the save and leave the text in place for the user to correct.
TEST_F(CreateVoteDlgTest, EmptyTitleOrNoQuestionKeepsTheDialogWithWhatWasTyped)
{
    const struct {
        const char* title;
        const char* questions;
    } cases[] = {{"", "Q\nA"}, {"  ", "Q\nA"}, {"T", ""}, {"T", "\n \n"}};
    for (const auto& c : cases) {
        Type(QString::fromUtf8(c.title), QString::fromUtf8(c.questions));
        EXPECT_FALSE(m_dialog.Save()) << c.title << '|' << c.questions;
        EXPECT_EQ(m_dialog.GetControl<QTextEdit>(CCreateVoteDlg::IDC_QUESTIONS)->toPlainText(), QString::fromUtf8(c.questions));
    }
    // All four cases use the same editor, so there is one box for each refused save, and no call
    // was made.
    EXPECT_EQ(m_boxes.size(), 4);
    EXPECT_EQ(m_boxes.value(0), g_Enter_Vote_Name);
    EXPECT_TRUE(m_calls.empty());
}

// Follows a stored vote through the editor: load, compare the controls, save. An update sends the
// id as VoteID with the record nested under VoteInfo, while AddVote sends the record itself as the
// parameter.
TEST_F(CreateVoteDlgTest, ChangedVoteLoadsBackAndSavesWithUpdateVoteObj)
{
    VoteInfo stored;
    stored.title = "Dinner";
    stored.type = VoteInfo::kTypeSigned;
    stored.mustAnswer = false;
    // 0 minutes must come back as the unlimited choice, not as a spin value.
    stored.expireTime = 0;
    stored.questions = {{"Where?", {"Here", "There"}}, {"Why?", {}}};
    AMFVariant vote = stored.ToVariant("1001");
    // The id is added by hand, in the place of the one a stored vote carries; the update must send
    // it back.
    vote["voteid"] = "17";
    // A separate editor, because the fixture's own was already created for a new vote.
    CCreateVoteDlg editor;
    editor.SetVote(vote);
    editor.SetWebServiceCall([this](const std::string& s, const std::string& m, const AMFVariant& p) { m_calls.push_back({s, m, p}); });
    editor.Create(nullptr, false);
    EXPECT_TRUE(editor.IsEditMode());
    EXPECT_EQ(editor.GetControl<QLineEdit>(CCreateVoteDlg::IDC_TITLE)->text(), QStringLiteral("Dinner"));
    EXPECT_TRUE(editor.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_SIGNED)->isChecked());
    EXPECT_FALSE(editor.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_MUST_ANSWER)->isChecked());
    EXPECT_TRUE(editor.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_UNLIMITED)->isChecked());
    EXPECT_EQ(editor.CollectVote().questions, stored.questions);
    ASSERT_TRUE(editor.Save());
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].method, "UpdateVoteObj");
    EXPECT_EQ(m_calls[0].parameter["VoteID"].AsString(), "17");
    EXPECT_EQ(m_calls[0].parameter["VoteInfo"]["Title"].AsString(), "Dinner");
    EXPECT_FALSE(editor.IsEditMode()) << "the next run creates a new vote";
}

TEST_F(CreateVoteDlgTest, ImportFillsTheQuestionsAndAnEmptyTitle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Team poll.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Lunch?\r\nPizza\r\nSoup\r\n\r\nComments");
    // Closing writes out the buffered bytes before the editor opens the file.
    file.close();
    // Removes the sample, so the questions found later come from the file, and leaves the title
    // empty, the one case in which the import fills it.
    Type(QString(), QString());
    // Stands in for the file dialog, which would wait for a user.
    m_dialog.SetFileChooser([&path](QWidget*) { return path; });
    m_dialog.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_IMPORT)->click();
    EXPECT_EQ(m_dialog.GetControl<QLineEdit>(CCreateVoteDlg::IDC_TITLE)->text(), QStringLiteral("Team poll"));
    const VoteInfo vote = m_dialog.CollectVote();
    ASSERT_EQ(vote.questions.size(), 2u);
    EXPECT_EQ(vote.questions[0].items, (std::vector<std::string>{"Pizza", "Soup"}));

    m_dialog.GetControl<QLineEdit>(CCreateVoteDlg::IDC_TITLE)->setText(QStringLiteral("Kept"));
    // The same file again, now with a typed title: the import succeeds but leaves that title
    // alone.
    EXPECT_TRUE(m_dialog.ImportFile(path));
    EXPECT_EQ(m_dialog.GetControl<QLineEdit>(CCreateVoteDlg::IDC_TITLE)->text(), QStringLiteral("Kept"));

    EXPECT_FALSE(m_dialog.ImportFile(dir.filePath(QStringLiteral("missing.txt"))));
    // The list holds this one text, so neither of the two successful imports raised a box.
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("open file err!")});

    m_dialog.SetFileChooser([](QWidget*) { return QString(); }); // cancelled: nothing changes
    m_dialog.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_IMPORT)->click();
    // The two questions of the last successful import are still there after both the failed and
    // the cancelled one.
    EXPECT_EQ(m_dialog.CollectVote().questions.size(), 2u);
}

} // namespace
