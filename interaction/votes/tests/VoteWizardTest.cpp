// The answering wizard on real widgets offscreen: one page per question, the
// answers pages report, the must-answer checks, Finish and the vote's end.
#include "AMFVariant.h"
#include "BallotInfo.h"
#include "CPropPageVote.h"
#include "CSignalReceiver.h"
#include "CVoteShowSheet.h"
#include "LanguageTexts.h"
#include "MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Receives what the pages signal. Answers and commits are kept apart, so a test can tell one
// commit of three answers from three commits.
class Collector : public CSignalReceiver {
public:
    void OnAnswer(AMFVariant answer) { answers.push_back(std::move(answer)); }
    void OnCommit() { ++commits; }
    std::vector<AMFVariant> answers;
    int commits = 0;
};

class VoteWizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            // Static because QApplication goes on referring to argc and argv after this function
            // returns.
            static int argc = 1;
            static char name[] = "votewizard";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // Two different texts, so the recorded box shows which of the two checks stopped the page.
        g_BM_alert_mustChoose = QStringLiteral("choose");
        g_BM_alert_mustAnswer = QStringLiteral("answer");
    }

    void SetUp() override
    {
        // Records the text and answers OK at once, since a real box would wait for a click.
        m_previous = SetMessageBoxHandler([this](QWidget*, const QString& text, const QString&, unsigned) {
            m_boxes.append(text);
            return IDOK;
        });
    }
    // The installed handler captures this fixture, so it must not stay in place after the test.
    void TearDown() override { SetMessageBoxHandler(m_previous); }

    // A sheet as the window builds it: one page per theme, the last marked.
    void Build(const std::vector<BallotTheme>& themes)
    {
        // Replaces and destroys the sheet of an earlier Build, which lets one test go through
        // several wizards.
        m_sheet = std::make_unique<CVoteShowSheet>();
        for (size_t index = 0; index < themes.size(); ++index) {
            auto* page = new CPropPageVote();
            page->SetTheme(themes[index]);
            // Of three themes only index 2 is marked. Adding 1 on the left avoids subtracting from
            // an unsigned size.
            page->SetLastPage(index + 1 == themes.size());
            page->m_sigAnswered.Connect(&m_collector, &Collector::OnAnswer);
            page->m_sigCommit.Connect(&m_collector, &Collector::OnCommit);
            m_sheet->AddPage(page);
        }
    }

    CPropPageVote* Page() const { return m_sheet->GetPage(m_sheet->GetActiveIndex()); }
    // Options are counted from 0 on the page now active, so call this again after each PressNext.
    void Tick(std::initializer_list<int> options)
    {
        for (int option : options)
            Page()->OptionControls()[static_cast<size_t>(option)]->setChecked(true);
    }
    // Most tests never show the sheet, and isVisible() is false for a child of an unshown window;
    // isHidden() reports the button's own state.
    bool Visible(int id) const { return !m_sheet->GetDlgItem(id)->isHidden(); }

    std::unique_ptr<CVoteShowSheet> m_sheet;
    Collector m_collector;
    QStringList m_boxes;
    MessageBoxHandler m_previous;
};

// The fields are the question, its id, the options joined by |~~|, the kind (0 single, 1 multiple,
// 2 open) and the must-answer flag.
const BallotTheme kSingle{"Where?", 1, "Pizza|~~|Noodles|~~|Canteen", 0, 1};
const BallotTheme kMultiple{"Which days?", 2, "Mon|~~|Tue|~~|Fri", 1, 1};
const BallotTheme kOpen{"Anything else?", 3, "", 2, 1};

// Each page reports its answer when it is left, by Next or Finish, and only Finish commits.
// Letters stand for option positions: index 1 gives "B", indices 0 and 2 give "AC".
TEST_F(VoteWizardTest, ThreeQuestionsGiveThreePagesAndOneCommitOfThreeAnswersInPageOrder)
{
    Build({kSingle, kMultiple, kOpen});
    ASSERT_EQ(m_sheet->GetPageCount(), 3);
    EXPECT_EQ(Page()->OptionControls().size(), 3u);
    EXPECT_TRUE(Visible(CVoteShowSheet::ID_WIZNEXT));
    EXPECT_FALSE(Visible(CVoteShowSheet::ID_WIZFINISH));

    Tick({1});
    m_sheet->PressNext();
    Tick({0, 2});
    m_sheet->PressNext();
    EXPECT_EQ(m_sheet->GetActiveIndex(), 2);
    EXPECT_FALSE(Visible(CVoteShowSheet::ID_WIZNEXT)) << "no Next on the last page";
    EXPECT_TRUE(Visible(CVoteShowSheet::ID_WIZFINISH));
    Page()->OpenAnswerEdit()->setPlainText(QStringLiteral("Nothing"));
    m_sheet->PressFinish();

    EXPECT_EQ(m_collector.commits, 1);
    ASSERT_EQ(m_collector.answers.size(), 3u);
    EXPECT_EQ(m_collector.answers[0]["m_SelectAnswer"].AsString(), "B");
    EXPECT_EQ(m_collector.answers[1]["m_SelectAnswer"].AsString(), "AC");
    // The trailing space belongs to the key; without it the lookup would be for a different field.
    EXPECT_EQ(m_collector.answers[1]["m_ThemeType "].AsInt(), 1);
    EXPECT_EQ(m_collector.answers[2]["m_OpenAnswer"].AsString(), "Nothing");
    EXPECT_EQ(m_collector.answers[2]["m_ThemeID"].AsInt(), 3);
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(VoteWizardTest, AMustAnswerPageStaysUntilAnswered)
{
    const struct {
        const char* name;
        BallotTheme theme;
        const char* box;
    } cases[] = {
        {"single choice", kSingle, "choose"},
        {"multiple choice", kMultiple, "choose"},
        {"open answer", kOpen, "answer"},
    };
    for (const auto& c : cases) {
        m_boxes.clear();
        m_collector.answers.clear();
        // A second page follows, so the tested page is not the last one and Next has somewhere to
        // go.
        Build({c.theme, kOpen});
        m_sheet->PressNext();
        EXPECT_EQ(m_sheet->GetActiveIndex(), 0) << c.name;
        EXPECT_EQ(m_boxes, QStringList{QString::fromLatin1(c.box)}) << c.name;
        EXPECT_TRUE(m_collector.answers.empty()) << c.name;

        // The same theme without the flag: Next moves on without a box, and the unanswered page
        // still reports one answer.
        BallotTheme optional = c.theme;
        optional.ballotType = 0;
        Build({optional, kOpen});
        m_sheet->PressNext();
        EXPECT_EQ(m_sheet->GetActiveIndex(), 1) << c.name << " without must-answer";
        EXPECT_EQ(m_collector.answers.size(), 1u) << c.name;
    }
}

// Only the full |~~| separates, so the text gives "a|b", "c~d" and "e". Splitting at a single bar
// or tilde would make more options and shift the letter of the last one away from "C".
TEST_F(VoteWizardTest, OptionsHoldingBarOrTildeStayOneOption)
{
    Build({BallotTheme{"Pick", 1, "a|b|~~|c~d|~~|e", 0, 1}});
    ASSERT_EQ(Page()->OptionControls().size(), 3u);
    EXPECT_EQ(Page()->OptionControls()[1]->text(), QStringLiteral("c~d"));
    Tick({2});
    m_sheet->PressFinish();
    ASSERT_EQ(m_collector.answers.size(), 1u);
    EXPECT_EQ(m_collector.answers[0]["m_SelectAnswer"].AsString(), "C") << "the letter of the option the voter saw";
}

TEST_F(VoteWizardTest, TheCloseBoxAndEscapeEndTheModalWizard)
{
    Build({kSingle});
    // Queued before DoModal, which blocks until the sheet closes; its event loop then delivers the
    // key.
    QTimer::singleShot(0, m_sheet.get(), [this] { QTest::keyClick(m_sheet.get(), Qt::Key_Escape); });
    EXPECT_EQ(m_sheet->DoModal(), IDCANCEL) << "Escape";
    EXPECT_FALSE(m_sheet->isVisible());

    Build({kSingle});
    QTimer::singleShot(0, m_sheet.get(), [this] { m_sheet->close(); });
    EXPECT_EQ(m_sheet->DoModal(), IDCANCEL) << "the close box";
    EXPECT_FALSE(m_sheet->isVisible());
}

// The end of the vote has its own result, so the caller can tell it from the voter's IDCANCEL.
TEST_F(VoteWizardTest, TheVotesEndLeavesTheModalRunAndTheOwnerDeletesTheSheetAfterIt)
{
    Build({kSingle, kOpen});
    // QPointer turns null when the sheet is destroyed. That EndWizard only ends the run matters,
    // because the unique_ptr still owns the sheet and would otherwise delete it twice.
    QPointer<CVoteShowSheet> sheet = m_sheet.get();
    QTimer::singleShot(0, m_sheet.get(), [this] { m_sheet->EndWizard(); });
    EXPECT_EQ(m_sheet->DoModal(), CVoteShowSheet::kEndedByVote);
    EXPECT_FALSE(m_sheet->isVisible());
    m_sheet.reset();
    EXPECT_TRUE(sheet.isNull());
}

} // namespace
