// The window's answering side with a recording meeting: the vote fetched at
// "BeginBallot", the wizard built from the reply with the time left counted
// from the server's start, one commit, and the partial commit when the vote
// ends while the wizard is open (closed through its own loop, deleted after).
#include "AMFVariant.h"
#include "CMeetingApp.h"
#include "CPropPageVote.h"
#include "CVoteShowSheet.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "ServerDoor.h"
#include "VoteController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One request the controller made through callWebService. The recorder drops that function's first
// argument, so a test can check only the method name and the parameter object.
struct WebCall {
    std::string method;
    AMFVariant parameter;
};

// Builds one question. `solution` holds the options in one string with "|~~|" between them, and is
// empty for an open question. In these tests type 0 is answered with one option, type 1 with
// several and type 2 with free text.
AMFVariant Theme(int id, const char* name, const char* solution, int type)
{
    AMFVariant theme = AMFVariant::MakeObject();
    theme["m_ThemeID"] = id;
    theme["m_ThemeName"] = name;
    theme["m_ThemeSolution"] = solution;
    theme["m_ThemeType"] = type;
    return theme;
}

// The reply of "GetInfoByVoteIDObj" for vote 12, started at 1000 server seconds.
AMFVariant Ballot(const char* minutes)
{
    // The ballot's own values, its start and its minutes among them, travel as strings, while the
    // theme ids and types are integers. The controller has to read both kinds.
    AMFVariant reply = AMFVariant::MakeObject();
    AMFVariant themes = AMFVariant::MakeArray();
    themes.PushToArray(Theme(1, "Where?", "Pizza|~~|Noodles", 0));
    themes.PushToArray(Theme(2, "Which days?", "Mon|~~|Tue|~~|Fri", 1));
    themes.PushToArray(Theme(3, "Anything else?", "", 2));
    reply["m_BallotThemeList"] = themes;
    reply["m_BallotName"] = "Lunch";
    reply["m_BallotType"] = "1";
    reply["m_BallotID"] = "12";
    reply["m_ElapseTime"] = minutes;
    reply["beginvotetime"] = "1000";
    return reply;
}

class VoteControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv for its whole life, so both are static.
        // The instance is made only when none exists yet, because a process may hold just one.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "votecontroller";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        g_CF_ballot_alreadyEnd = QStringLiteral("the vote has ended");
    }

    void SetUp() override
    {
        // The handler captures this fixture and is installed globally, so TearDown has to take it
        // out again before the fixture dies. It answers each box with OK at once and keeps its
        // text.
        SetMessageBoxHandler([this](QWidget*, const QString& text, const QString&, unsigned) {
            m_boxes.append(text);
            return IDOK;
        });
        // theApp is global and outlives a test, so the flag is cleared both here and in TearDown.
        theApp.m_nVoteActive = 0;
        VoteController::Window window;
        window.meetingId = [] { return std::string("1001"); };
        // The clock and mayAnswer are read from the fixture at each call, so a test can change
        // m_clock or m_mayAnswer after SetUp and the controller sees the new value.
        window.meetingClock = [this] { return m_clock; };
        window.localUserId = [] { return 42u; };
        window.nickName = [] { return std::string("Bea"); };
        window.mayAnswer = [this] { return m_mayAnswer; };
        window.statusText = [this](const QString& text) { m_status = text; };
        window.startCountdown = [this](int remaining) { m_countdowns.push_back(remaining); };
        window.requestVoteGrid = [this](int flag) { m_gridRequests.push_back(flag); };
        window.updateCountdown = [this](int seconds, int voteId, bool ended) {
            m_ended.push_back({seconds, voteId, ended});
        };
        // Nothing is sent and no reply comes back; a test hands the reply to the controller
        // itself.
        window.callWebService = [this](const std::string&, const std::string& method, const AMFVariant& parameter) {
            m_calls.push_back({method, parameter});
        };
        // A second SetUp within one test replaces the controller and so drops its state, but the
        // recorded lists, m_clock and m_mayAnswer keep what they held.
        m_controller = std::make_unique<VoteController>(m_door, std::move(window));
    }

    void TearDown() override
    {
        SetMessageBoxHandler({});
        theApp.m_nVoteActive = 0;
    }

    // Starts vote 12 and lets the reply build the wizard; `inside` runs
    // within the wizard's modal run, which must end by itself.
    void RunWizard(const char* minutes, const std::function<void(CVoteShowSheet&)>& inside)
    {
        m_controller->OnBeginBallot(1000, 12);
        m_controller->OnGetInfoByVoteIDObjReply(Ballot(minutes));
        // A failure here leaves only RunWizard; the calling test still goes on to its own checks.
        ASSERT_NE(m_controller->Sheet(), nullptr);
        m_sheet = m_controller->Sheet();
        // Both timers have the controller as their context, so neither fires once it has been
        // destroyed. The lambdas hold their own copy of `inside`.
        QTimer::singleShot(0, m_controller.get(), [this, inside] {
            // The run has begun: the reply's handler had returned first.
            QTimer::singleShot(0, m_controller.get(), [this, inside] { inside(*m_controller->Sheet()); });
        });
        // Gives up after 5 seconds. The limit is looked at only between the processEvents calls,
        // so it can't cut short a modal run still nested in one of them.
        QTimer guard;
        guard.setSingleShot(true);
        guard.start(5000);
        while (m_controller->Sheet() && guard.isActive())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(m_controller->Sheet(), nullptr) << "the wizard is deleted after its run";
    }

    std::vector<WebCall> Commits() const
    {
        // m_calls also holds the "GetInfoByVoteIDObj" request of each start, so the commits are
        // picked out by method name.
        std::vector<WebCall> commits;
        for (const WebCall& call : m_calls)
            if (call.method == "CommitVote")
                commits.push_back(call);
        return commits;
    }

    // Ticks options, counted from 0, on the page now showing. A test must press Next before it can
    // answer the following question.
    static void Choose(CVoteShowSheet& sheet, std::initializer_list<int> options)
    {
        CPropPageVote* page = sheet.GetPage(sheet.GetActiveIndex());
        for (int option : options)
            page->OptionControls()[static_cast<size_t>(option)]->setChecked(true);
    }

    struct Ended {
        int seconds, voteId;
        bool ended;
    };

    // Declared before the controller that receives it, so it is destroyed after the controller.
    ServerDoor m_door;
    std::unique_ptr<VoteController> m_controller;
    // Turns null by itself when the sheet is deleted, which is how the tests see that the wizard
    // is really gone and not just forgotten by the controller.
    QPointer<CVoteShowSheet> m_sheet;
    // 30 seconds after the ballot's start at 1000.
    int64_t m_clock = 1030;
    bool m_mayAnswer = true;
    QString m_status;
    std::vector<int> m_countdowns;
    std::vector<int> m_gridRequests;
    std::vector<Ended> m_ended;
    std::vector<WebCall> m_calls;
    QStringList m_boxes;
};

TEST_F(VoteControllerTest, TheStartAsksForTheVoteWithTheServersStartTime)
{
    // The largest unsigned 32-bit value: a start time that passed through a signed 32-bit integer
    // would reach the request as "-1".
    m_controller->OnBeginBallot(4294967295u, 12);
    EXPECT_EQ(theApp.m_nVoteActive, 1);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].method, "GetInfoByVoteIDObj");
    EXPECT_EQ(m_calls[0].parameter["mid"].AsString(), "1001");
    EXPECT_EQ(m_calls[0].parameter["voteid"].AsUInt(), 12u);
    EXPECT_EQ(m_calls[0].parameter["beginvotetime"].AsString(), "4294967295");
}

TEST_F(VoteControllerTest, FinishCommitsEveryAnswerOnceAndTheEndCommitsNothingMore)
{
    RunWizard("2", [](CVoteShowSheet& sheet) {
        // Option 1 is the second one, "Noodles", and is committed as the letter "B"; options 0 and
        // 2 on the next page become "AC".
        Choose(sheet, {1});
        sheet.PressNext();
        Choose(sheet, {0, 2});
        sheet.PressNext();
        // This first Finish must be refused because the open answer is still blank; only the one
        // after setPlainText commits.
        sheet.PressFinish(); // an open answer may stay empty only when not required
        ASSERT_TRUE(sheet.isVisible()) << "the open question must be answered";
        sheet.GetPage(2)->OpenAnswerEdit()->setPlainText(QStringLiteral("Nothing"));
        sheet.PressFinish();
    });
    // 2 * 60 seconds less the 30 already gone (1030 - 1000) leaves 90.
    EXPECT_EQ(m_countdowns, std::vector<int>{90}) << "2 minutes from 1000, at 1030";
    const std::vector<WebCall> commits = Commits();
    ASSERT_EQ(commits.size(), 1u);
    const AMFVariant& result = commits[0].parameter;
    EXPECT_EQ(result["m_VoteID"].AsString(), "12");
    EXPECT_EQ(result["m_MeetBuddyID"].AsUInt(), 42u);
    EXPECT_EQ(result["m_NickName"].AsString(), "Bea");
    ASSERT_EQ(result["m_NewResult"].MapSize(), 3u);
    EXPECT_EQ(result["m_NewResult"][0u]["m_SelectAnswer"].AsString(), "B");
    EXPECT_EQ(result["m_NewResult"][1u]["m_SelectAnswer"].AsString(), "AC");
    EXPECT_EQ(m_gridRequests, std::vector<int>{1});

    // The end arrives after the commit. It is still passed on through updateCountdown and clears
    // m_nVoteActive, but the status text stays empty, unlike when the end interrupts an open
    // wizard.
    m_controller->OnBallotEnded(12);
    EXPECT_EQ(Commits().size(), 1u) << "a committed vote is not committed again";
    EXPECT_TRUE(m_status.isEmpty());
    ASSERT_EQ(m_ended.size(), 1u);
    EXPECT_TRUE(m_ended[0].ended);
    EXPECT_EQ(m_ended[0].voteId, 12);
    EXPECT_EQ(theApp.m_nVoteActive, 0);
}

TEST_F(VoteControllerTest, AVoteEndingOnPageTwoCommitsThePartialAnswersAndClosesTheWizard)
{
    // "0" minutes means no time limit, so only the stop below can end this run.
    RunWizard("0", [this](CVoteShowSheet& sheet) {
        Choose(sheet, {0});
        sheet.PressNext();
        // This choice is made on a page that is never left with Next, so it doesn't reach the
        // commit; only the "A" of page one does.
        Choose(sheet, {2});
        // The stop arrives while the wizard's modal run dispatches events.
        m_controller->OnBallotEnded(12);
    });
    EXPECT_TRUE(m_countdowns.empty()) << "an unlimited vote counts nothing down";
    const std::vector<WebCall> commits = Commits();
    ASSERT_EQ(commits.size(), 1u);
    const AMFVariant& answers = commits[0].parameter["m_NewResult"];
    ASSERT_EQ(answers.MapSize(), 1u) << "the page left so far";
    EXPECT_EQ(answers[0u]["m_SelectAnswer"].AsString(), "A");
    EXPECT_EQ(m_status, QStringLiteral("the vote has ended"));
    EXPECT_TRUE(m_sheet.isNull());
}

TEST_F(VoteControllerTest, ALateJoinerCountsDownFromTheServersStart)
{
    // 4 * 60 + 15 = 255 seconds have passed of 5 * 60 = 300, so 45 remain.
    m_clock = 1000 + 4 * 60 + 15; // joined 4 min 15 s after a 5-minute vote began
    RunWizard("5", [](CVoteShowSheet& sheet) { sheet.EndWizard(); });
    EXPECT_EQ(m_countdowns, std::vector<int>{45});
}

TEST_F(VoteControllerTest, NoWizardWhereItMayNotOpen)
{
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"the live product's non-audience", [this] { m_mayAnswer = false; }},
        {"the vote ended before the reply", [this] { m_controller->OnBallotEnded(12); }},
    };
    for (const auto& c : cases) {
        // Gives each case a fresh controller. m_calls runs on through both cases, which does no
        // harm as neither may commit.
        SetUp();
        m_controller->OnBeginBallot(1000, 12);
        // Runs between the start and the reply, the gap in which the answer to "may the wizard
        // open" can still change.
        c.before();
        m_controller->OnGetInfoByVoteIDObjReply(Ballot("2"));
        EXPECT_EQ(m_controller->Sheet(), nullptr) << c.name;
        EXPECT_TRUE(Commits().empty()) << c.name;
        // SetUp doesn't restore this. Left false, it would keep the wizard shut in the next case
        // too, and that case would no longer prove anything about the ended vote.
        m_mayAnswer = true;
    }
}

TEST_F(VoteControllerTest, EscapeAndTheCloseBoxEndTheWizardWithoutABallot)
{
    const struct {
        const char* name;
        std::function<void(CVoteShowSheet&)> close;
    } cases[] = {
        {"Escape", [](CVoteShowSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); }},
        {"the close box", [](CVoteShowSheet& sheet) { sheet.close(); }},
    };
    for (const auto& c : cases) {
        SetUp();
        RunWizard("0", [&c](CVoteShowSheet& sheet) {
            Choose(sheet, {0});
            // Leaving page one puts an answer on record, so there is a partial ballot that a close
            // could wrongly send.
            sheet.PressNext();
            c.close(sheet);
        });
        EXPECT_TRUE(m_sheet.isNull()) << c.name;
        EXPECT_TRUE(Commits().empty()) << c.name << ": a closed wizard sends nothing";
        // The same stop that commits partial answers while the wizard is open must do nothing once
        // the user has closed it.
        m_controller->OnBallotEnded(12);
        EXPECT_TRUE(Commits().empty()) << c.name << ": nor does the vote's end";
        EXPECT_TRUE(m_status.isEmpty()) << c.name;
    }
}

} // namespace
