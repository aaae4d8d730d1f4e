// The vote page on real widgets offscreen with a recording host: the list,
// the buttons each selection offers, start, stop, time-out, delete, change,
// the result view, release and other vote.
#include "AMFVariant.h"
#include "CCreateVoteDlg.h"
#include "CListCtrlEx.h"
#include "CRecordAddrDlg.h"
#include "CVoteDlg.h"
#include "IVotePageHost.h"
#include "LanguageTexts.h"
#include "MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// One recorded host call: the name tests compare in sequence, and the argument they then look
// into.
struct Call {
    std::string what;
    AMFVariant value;
};

// Keeps what the page asks of its host in one list, in order, so a test can check both the
// arguments and the sequence, such as the status call going out before the bus item. Nothing
// leaves the process.
class RecordingHost : public IVotePageHost {
public:
    void CallWebService(const std::string& service, const std::string& method, const AMFVariant& parameter) override
    {
        // Service and method are joined with a dot, so "Meeting" and "ChangeVoteStatusObj" are
        // recorded as "Meeting.ChangeVoteStatusObj".
        calls.push_back({service + "." + method, parameter});
    }
    void PublishBallot(unsigned voteId, int expires) override
    {
        // Call holds a single value, so the two arguments are packed into one object and read back
        // as value["voteid"] and value["expires"].
        AMFVariant value = AMFVariant::MakeObject();
        value["voteid"] = voteId;
        value["expires"] = expires;
        calls.push_back({"publish BeginBallot", value});
    }
    void RemoveBallot(unsigned voteId) override { calls.push_back({"remove BeginBallot", AMFVariant(voteId)}); }
    void AnnounceVoteDeleted(unsigned voteId) override { calls.push_back({"vote deleted", AMFVariant(voteId)}); }
    void ReleaseVoteResult(unsigned voteId) override { calls.push_back({"result released", AMFVariant(voteId)}); }
    void SendOtherVote(const std::string& text) override { calls.push_back({"other vote", AMFVariant(text)}); }
    int VoteActive() const override { return active; }
    void SetVoteActive(int value) override { active = value; }
    std::string MeetingId() const override { return "1001"; }
    QString WebBaseUrl() const override { return QStringLiteral("http://127.0.0.1:8080"); }

    // Drops the arguments so that one comparison covers the number, kind and order of the calls. A
    // test that indexes calls asserts this first where a missing entry would otherwise be read out
    // of range.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.what);
        return names;
    }

    std::vector<Call> calls;
    // The page reads and writes this through VoteActive and SetVoteActive; tests also set it
    // directly to act as a vote started or ended elsewhere.
    int active = 0;
};

// Builds a list row as FillVoteList takes it. In these tests status 1 is a created vote, 2 a
// running one and 3 an ended one; minutes 0 stands for no time limit.
AMFVariant GridRow(const char* id, const char* title, int status, int minutes)
{
    AMFVariant row = AMFVariant::MakeObject();
    row["voteid"] = id;
    row["title"] = title;
    row["status"] = status;
    row["type"] = 0;
    row["ismustanswer"] = 1;
    // The limit travels as text in minutes: 2 becomes "2", which StartVote later publishes as 120
    // seconds.
    row["expiretime"] = std::to_string(minutes);
    row["isresultshow"] = "1";
    return row;
}

class VotePageTest : public ::testing::Test {
protected:
    // Widgets need a QApplication and a process may hold only one, so an existing one is reused.
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            // QApplication keeps referring to argc and argv for as long as it lives, so they are
            // static and outlast this function.
            static int argc = 1;
            static char name[] = "votepage";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // Fixed texts make the displayed strings predictable: the countdown reads "Time left:1 s",
        // with the colon added by the page.
        g_VoteExpiretime = QStringLiteral("Time left");
        g_VoteMinute = QStringLiteral(" s");
        g_CF_ballot_end = QStringLiteral("ended");
        g_BSM_label_balloting = QStringLiteral("running");
    }

    // Gives each test a page with the voting right and three rows that tests address by index: row
    // 0 is vote 11, created, two minutes; row 1 is vote 12, created, unlimited; row 2 is vote 13,
    // ended.
    void SetUp() override
    {
        // Replaces the opening of the results page, so a test sees the address and nothing is
        // loaded.
        m_page.SetResultNavigator([this](QWidget*, const QString& url) { m_navigated.append(url); });
        // The member is read when the dialog would run, so a test can change the answer between
        // two calls. No value stands for Cancel.
        m_page.SetOtherVoteDialog([this](QWidget*) { return m_otherVoteText; });
        m_page.Create(nullptr, false);
        m_page.resize(900, 600);
        m_page.SetVoteRights(1, true);
        AMFVariant rows = AMFVariant::MakeArray();
        rows.PushToArray(GridRow("11", "Lunch", 1, 2));
        rows.PushToArray(GridRow("12", "Unlimited", 1, 0));
        rows.PushToArray(GridRow("13", "Old", 3, 5));
        m_page.FillVoteList(rows);
        // Whatever the set-up recorded is dropped, so a test's own first call is at index 0.
        m_host.calls.clear();
    }

    // Declared before the page, which is built with it; members are destroyed in reverse order, so
    // the host also outlives the page.
    RecordingHost m_host;
    CVoteDlg m_page{m_host};
    QStringList m_navigated;
    std::optional<std::string> m_otherVoteText;
};

// What the editor shows while it runs.
struct EditorView {
    QString title;
    QString questions;
};

// Clicks a button of the page and, once the modal dialog it runs is up, lets
// act look and press the dialog's own buttons.
template <class Dialog>
void ClickAndAnswer(CVoteDlg& page, int button, std::function<void(Dialog&)> act)
{
    // Set inside the callback, so a dialog that never appeared fails the test instead of silently
    // skipping the checks in act.
    bool acted = false;
    // Queued before the click, because click() does not return while the modal dialog runs; the
    // dialog's own event loop fires the timer. For the same reason act has to close the dialog.
    QTimer::singleShot(0, &page, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // ASSERT leaves only this lambda, not the test. acted then stays false and the check after
        // the click fails too.
        ASSERT_NE(dialog, nullptr) << "no modal dialog";
        acted = true;
        act(*dialog);
    });
    page.GetControl<QAbstractButton>(button)->click();
    EXPECT_TRUE(acted);
}

EditorView ViewOf(CCreateVoteDlg& editor)
{
    // toPlainText separates lines with a bare line feed, so expected texts use \n even where the
    // source text had \r\n.
    return {editor.GetControl<QLineEdit>(CCreateVoteDlg::IDC_TITLE)->text(),
        editor.GetControl<QTextEdit>(CCreateVoteDlg::IDC_QUESTIONS)->toPlainText()};
}

// A vote in the form EditVote takes, with one question made from the title: "Lunch" gives the
// question "Lunch?" with the option "Yes". Its keys differ from those of a list row, for example
// "Title" against "title".
AMFVariant StoredVote(const char* id, const char* title)
{
    AMFVariant vote = AMFVariant::MakeObject();
    vote["voteid"] = id;
    vote["Title"] = title;
    vote["Type"] = 1;
    vote["IsMustAnswer"] = 0;
    vote["expiretime"] = 0;
    AMFVariant questions = AMFVariant::MakeObject();
    AMFVariant question = AMFVariant::MakeObject();
    question["Content"] = std::string(title) + "?";
    AMFVariant items = AMFVariant::MakeArray();
    items.PushToArray(AMFVariant("Yes"));
    question["Item"] = items;
    // Questions are keyed by three-digit numbers as text, which is what lets a later test leave a
    // null under "002".
    questions["001"] = question;
    vote["VoteArray"] = questions;
    return vote;
}

// The flags in VoteButtons are positional: the first two are the buttons offered without a
// selection, then delete, start, stop and change, and the last two are view and release. The
// layout follows the vote's status alone, while start also depends on the active flag: with
// another vote running, StartVote keeps its place but is disabled.
TEST_F(VotePageTest, EachSelectionOffersItsButtonsAndLayoutPiece)
{
    const struct {
        const char* name;
        int row;
        int active;
        VoteButtons buttons;
        const char* firstRow;
    } cases[] = {
        {"nothing", -1, 0, {true, true}, "25,VoteBtn,OtherVoteBtn,,VoteTime"},
        {"created", 0, 0, {true, true, true, true, false, true}, "25,VoteBtn,OtherVoteBtn,StartVote,DelVote,RepairVote,,VoteTime"},
        {"created while another runs", 0, 1, {true, true, true, false, false, true}, "25,VoteBtn,OtherVoteBtn,StartVote,DelVote,RepairVote,,VoteTime"},
        {"ended", 2, 0, {true, true, true, false, false, false, true, true}, "25,VoteBtn,OtherVoteBtn,DelVote,ViewVote,ReleaseResBtn,,VoteTime"},
    };
    for (const auto& c : cases) {
        // Set before the selection, so the page finds the flag when it works out the buttons.
        m_host.active = c.active;
        m_page.SelectRow(c.row);
        EXPECT_EQ(m_page.EnabledButtons(), c.buttons) << c.name;
        EXPECT_EQ(m_page.LayoutRows()[2], c.firstRow) << c.name;
    }
}

// After a refill an old index could point at a different vote, so the selection is dropped even
// though vote 11 is still at row 0.
TEST_F(VotePageTest, ARefilledListLosesTheSelection)
{
    m_page.SelectRow(0);
    AMFVariant rows = AMFVariant::MakeArray();
    rows.PushToArray(GridRow("11", "Lunch", 1, 2));
    m_page.FillVoteList(rows);
    EXPECT_EQ(m_page.SelectedRow(), -1);
    EXPECT_EQ(m_page.EnabledButtons(), (VoteButtons{true, true}));
    EXPECT_EQ(m_page.List()->rowCount(), 1);
}

// Follows vote 11 through status 1, 2 and 3. Each change is sent to the web service first and to
// the bus second, and the page updates its own row without waiting for a reply.
TEST_F(VotePageTest, StartAndStopSendTheStatusAndTheBusItem)
{
    m_page.SelectRow(0);
    m_page.StartVote();
    ASSERT_EQ(m_host.Names(), (std::vector<std::string>{"Meeting.ChangeVoteStatusObj", "publish BeginBallot"}));
    EXPECT_EQ(m_host.calls[0].value["voteid"].AsUInt(), 11u);
    EXPECT_EQ(m_host.calls[0].value["status"].AsInt(), 2);
    EXPECT_EQ(m_host.calls[0].value["mid"].AsString(), "1001");
    // Two minutes from the row times 60.
    EXPECT_EQ(m_host.calls[1].value["expires"].AsInt(), 120);
    EXPECT_EQ(m_host.active, 1);
    EXPECT_EQ(m_page.Row(0).status, 2);
    EXPECT_EQ(m_page.List()->item(0, 2)->text(), QStringLiteral("running"));
    // While the vote runs it can only be stopped: delete, start and change are off.
    EXPECT_EQ(m_page.EnabledButtons(), (VoteButtons{true, true, false, false, true}));

    // Cleared so the two calls of the stop are again at index 0 and 1.
    m_host.calls.clear();
    m_page.StopVote();
    ASSERT_EQ(m_host.Names(), (std::vector<std::string>{"Meeting.ChangeVoteStatusObj", "remove BeginBallot"}));
    EXPECT_EQ(m_host.calls[0].value["status"].AsInt(), 3);
    // A manual stop clears the flag at once, unlike the time-out below.
    EXPECT_EQ(m_host.active, 0);
    EXPECT_EQ(m_page.Row(0).status, 3);
    EXPECT_TRUE(m_page.CountdownText().isEmpty());
}

// Row 1 has 0 minutes. The vote is still published, with expires 0, and no countdown timer is
// started that could end it.
TEST_F(VotePageTest, AnUnlimitedVoteRunsWithoutExpiresOrCountdown)
{
    m_page.SelectRow(1);
    m_page.StartVote();
    EXPECT_EQ(m_host.calls[1].value["expires"].AsInt(), 0);
    EXPECT_EQ(m_page.RemainingSeconds(), 0);
    EXPECT_FALSE(m_page.IsTimerRunning(CVoteDlg::TIMER_COUNTDOWN));
}

// Running out of time sends the same two calls as StopVote but leaves the active flag alone.
TEST_F(VotePageTest, TheTimeLimitEndsTheRunningVote)
{
    m_page.SelectRow(0);
    m_page.StartVote();
    m_host.calls.clear();
    // Ticks are called directly instead of waiting two minutes. Of 120 seconds, 119 ticks leave 1
    // and nothing is sent yet; the next tick reaches 0 and ends the vote.
    for (int second = 0; second < 119; ++second)
        m_page.CountdownTick();
    EXPECT_EQ(m_page.CountdownText(), QStringLiteral("Time left:1 s"));
    EXPECT_TRUE(m_host.calls.empty());
    m_page.CountdownTick();
    EXPECT_EQ(m_host.Names(), (std::vector<std::string>{"Meeting.ChangeVoteStatusObj", "remove BeginBallot"}));
    EXPECT_EQ(m_page.Row(0).status, 3);
    EXPECT_TRUE(m_page.CountdownText().isEmpty());
    EXPECT_EQ(m_host.active, 1) << "cleared when the bus item's removal comes back";
}

// Covers both directions: a deletion made here is sent and announced, one made elsewhere only
// takes the row out of the list.
TEST_F(VotePageTest, DeletingSendsAndOthersLoseTheRow)
{
    m_page.SelectRow(2);
    m_page.DeleteSelectedVote();
    ASSERT_EQ(m_host.Names(), (std::vector<std::string>{"Vote.DeleteVote", "vote deleted"}));
    // The service gets the bare number, not an object with a voteid field.
    EXPECT_EQ(m_host.calls[0].value.AsInt(), 13);
    EXPECT_EQ(m_host.calls[1].value.AsUInt(), 13u);
    EXPECT_EQ(m_page.RowCount(), 2);
    EXPECT_EQ(m_page.SelectedRow(), -1);

    // Another client's deletion: an unlisted vote changes nothing; a listed one
    // that is not selected goes and the selection keeps its buttons.
    m_page.SelectRow(0);
    const VoteButtons before = m_page.EnabledButtons();
    m_page.OnVoteDeleted(99);
    EXPECT_EQ(m_page.RowCount(), 2);
    // Vote 12 is below the selected row 0, so the selected index still means vote 11 afterwards.
    m_page.OnVoteDeleted(12);
    EXPECT_EQ(m_page.RowCount(), 1);
    EXPECT_EQ(m_page.SelectedRow(), 0);
    EXPECT_EQ(m_page.EnabledButtons(), before);
    // Now the selected vote itself goes, and the selection goes with it.
    m_page.OnVoteDeleted(11);
    EXPECT_EQ(m_page.RowCount(), 0);
    EXPECT_EQ(m_page.SelectedRow(), -1);
}

// The address is the host's base URL, a fixed path and the selected vote's id. The view takes over
// layout row 3, and closing it restores the button row for vote 13, since the selection is kept.
TEST_F(VotePageTest, ResultViewOpensTheResultsPageAndClosesBackToTheList)
{
    m_page.SelectRow(2);
    m_page.ShowResult();
    EXPECT_EQ(m_navigated, QStringList{QStringLiteral("http://127.0.0.1:8080/QPX/VoteResult.swf?VoteID=13")});
    EXPECT_TRUE(m_page.IsResultShown());
    EXPECT_EQ(m_page.LayoutRows()[3], "X,MyVoteIE,-");
    m_page.CloseResult();
    EXPECT_FALSE(m_page.IsResultShown());
    EXPECT_EQ(m_page.SelectedRow(), 2);
    EXPECT_EQ(m_page.LayoutRows()[2], "25,VoteBtn,OtherVoteBtn,DelVote,ViewVote,ReleaseResBtn,,VoteTime");
}

TEST_F(VotePageTest, ChangeReleaseAndOtherVoteSendTheirCalls)
{
    m_page.SelectRow(0);
    // This only asks for the stored vote; the editor runs later, when the reply is handed to
    // EditVote.
    m_page.ChangeVote();
    m_page.SelectRow(2);
    m_page.ReleaseResult();
    m_otherVoteText = std::nullopt;
    m_page.OtherVote(); // cancelled: nothing
    m_otherVoteText = "https://vote.example.org/p";
    m_page.OtherVote();
    // Three names for four actions: the cancelled other vote left no entry.
    ASSERT_EQ(m_host.Names(),
        (std::vector<std::string>{"Vote.GetVote", "result released", "other vote"}));
    EXPECT_EQ(m_host.calls[0].value.AsInt(), 11);
    EXPECT_EQ(m_host.calls[1].value.AsUInt(), 13u);
    EXPECT_EQ(m_host.calls[2].value.AsString(), "https://vote.example.org/p");
}

// The list already shows vote 11 as running, as on a client that did not start it. The arguments
// of UpdateCountdown are the seconds left, the vote's id and whether it has ended; the plain
// update passes id 0 and touches no row.
TEST_F(VotePageTest, AnotherClientsEndMarksTheRowAndEmptiesTheCountdown)
{
    AMFVariant rows = AMFVariant::MakeArray();
    rows.PushToArray(GridRow("11", "Lunch", 2, 2));
    m_page.FillVoteList(rows);
    m_page.UpdateCountdown(95, 0, false);
    EXPECT_EQ(m_page.CountdownText(), QStringLiteral("Time left:95 s"));
    m_page.UpdateCountdown(0, 11, true);
    EXPECT_TRUE(m_page.CountdownText().isEmpty());
    EXPECT_EQ(m_page.Row(0).status, 3);
    EXPECT_EQ(m_page.List()->item(0, 2)->text(), QStringLiteral("ended"));
}

// A first argument of 0 takes the voting right away. A created vote then offers nothing, not even
// create or other vote, and an ended one only its last two buttons.
TEST_F(VotePageTest, WithoutTheRightOnlyAnEndedVotesResultsAreOffered)
{
    m_page.SetVoteRights(0, true);
    m_page.SelectRow(0);
    EXPECT_EQ(m_page.EnabledButtons(), VoteButtons{});
    m_page.SelectRow(2);
    EXPECT_EQ(m_page.EnabledButtons(), (VoteButtons{false, false, false, false, false, false, true, true}));
}

// Alternates changes and creates on one page, so that a title, a question text or a vote id left
// over from the previous run would show up in the next.
TEST_F(VotePageTest, EveryEditorRunStartsFromItsInitialisationAndChangesOnlyTheChosenVote)
{
    g_Vote_Content = QStringLiteral("Sample?\r\nA\r\nB");
    // A message box would block the test. Here it counts as a failure and is answered with OK so
    // the run goes on.
    const auto previous = SetMessageBoxHandler([](QWidget*, const QString& text, const QString&, unsigned) {
        ADD_FAILURE() << "message box: " << text.toStdString();
        return IDOK;
    });
    auto clickEditor = [](CCreateVoteDlg& editor, int id) { editor.GetControl<QAbstractButton>(id)->click(); };
    // Changed: a "GetVote" reply runs the editor with that vote.
    auto change = [&](const char* id, const char* title, std::function<void(CCreateVoteDlg&)> act) {
        bool acted = false;
        // Queued before EditVote, which does not return until the editor closes.
        QTimer::singleShot(0, &m_page, [&] {
            auto* editor = qobject_cast<CCreateVoteDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            acted = true;
            act(*editor);
        });
        m_page.EditVote(StoredVote(id, title));
        EXPECT_TRUE(acted);
    };

    change("12", "Dinner", [&](CCreateVoteDlg& editor) {
        EXPECT_EQ(ViewOf(editor).title, QStringLiteral("Dinner"));
        clickEditor(editor, CCreateVoteDlg::IDC_CANCEL);
    });
    ClickAndAnswer<CCreateVoteDlg>(m_page, CVoteDlg::IDC_CREATE, [&](CCreateVoteDlg& editor) {
        EXPECT_TRUE(ViewOf(editor).title.isEmpty()) << "a create after a cancelled change is empty";
        EXPECT_EQ(ViewOf(editor).questions, QStringLiteral("Sample?\nA\nB"));
        // The vote changed just before had expiretime 0; that must not carry over into a new vote.
        EXPECT_FALSE(editor.GetControl<QAbstractButton>(CCreateVoteDlg::IDC_UNLIMITED)->isChecked());
        editor.GetControl<QLineEdit>(CCreateVoteDlg::IDC_TITLE)->setText(QStringLiteral("Fresh"));
        clickEditor(editor, CCreateVoteDlg::IDC_SAVE);
    });
    change("11", "Lunch", [&](CCreateVoteDlg& editor) {
        EXPECT_EQ(ViewOf(editor).title, QStringLiteral("Lunch"));
        // Question, its option, then the empty line that closes the block.
        EXPECT_EQ(ViewOf(editor).questions, QStringLiteral("Lunch?\nYes\n\n"));
        clickEditor(editor, CCreateVoteDlg::IDC_SAVE);
    });
    ClickAndAnswer<CCreateVoteDlg>(m_page, CVoteDlg::IDC_CREATE, [&](CCreateVoteDlg& editor) {
        EXPECT_TRUE(ViewOf(editor).title.isEmpty()) << "a create after a saved change is empty";
        editor.GetControl<QLineEdit>(CCreateVoteDlg::IDC_TITLE)->setText(QStringLiteral("Second"));
        clickEditor(editor, CCreateVoteDlg::IDC_SAVE);
    });
    // The handler is global, so it is put back before the first ASSERT, which could leave the test
    // early.
    SetMessageBoxHandler(previous);

    // The cancelled change of vote 12 sent nothing, hence three calls for four editor runs.
    ASSERT_EQ(m_host.Names(), (std::vector<std::string>{"Vote.AddVote", "Vote.UpdateVoteObj", "Vote.AddVote"}));
    EXPECT_EQ(m_host.calls[0].value["Title"].AsString(), "Fresh");
    // An id left from the cancelled run would be "12". A change wraps the vote in VoteInfo beside
    // its VoteID, while a new vote is sent unwrapped.
    EXPECT_EQ(m_host.calls[1].value["VoteID"].AsString(), "11") << "the vote changed is the one chosen";
    EXPECT_EQ(m_host.calls[1].value["VoteInfo"]["Title"].AsString(), "Lunch");
    EXPECT_EQ(m_host.calls[2].value["Title"].AsString(), "Second");
}

TEST_F(VotePageTest, AnEmptyOtherAnswerIsSentFromTheDialogsOk)
{
    // A page of its own, without SetOtherVoteDialog, so the real dialog runs. It shares the
    // fixture's host.
    CVoteDlg page{m_host};
    page.Create(nullptr, false);
    page.SetVoteRights(1, false);
    ClickAndAnswer<CRecordAddrDlg>(page, CVoteDlg::IDC_OTHER_VOTE, [](CRecordAddrDlg& dialog) {
        EXPECT_TRUE(dialog.GetControl<QLineEdit>(CRecordAddrDlg::IDC_TEXT)->text().isEmpty());
        dialog.GetControl<QAbstractButton>(CRecordAddrDlg::IDC_ADDR_OK)->click();
    });
    ClickAndAnswer<CRecordAddrDlg>(page, CVoteDlg::IDC_OTHER_VOTE, [](CRecordAddrDlg& dialog) {
        dialog.GetControl<QAbstractButton>(CRecordAddrDlg::IDC_ADDR_CANCEL)->click();
    });
    // An empty text counts as an answer: OK sends "", and only Cancel sends nothing.
    ASSERT_EQ(m_host.Names(), std::vector<std::string>{"other vote"}) << "OK sends, Cancel does not";
    EXPECT_EQ(m_host.calls[0].value.AsString(), "");
}

TEST_F(VotePageTest, AVoteStoredWithANullQuestionLoadsEveryQuestionAndSavesThemInOrder)
{
    // As another client writes two empty lines: "002" null, the next question under "003".
    AMFVariant vote = StoredVote("21", "Gaps");
    AMFVariant second = AMFVariant::MakeObject();
    second["Content"] = "Why?";
    // No options: the question is followed directly by its closing empty line.
    second["Item"] = AMFVariant::MakeArray();
    vote["VoteArray"]["002"] = AMFVariant();
    vote["VoteArray"]["003"] = second;
    bool shown = false;
    QTimer::singleShot(0, &m_page, [&] {
        auto* editor = qobject_cast<CCreateVoteDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        shown = true;
        // The null entry leaves no trace in the text, not even an extra empty line.
        EXPECT_EQ(ViewOf(*editor).questions, QStringLiteral("Gaps?\nYes\n\nWhy?\n\n"));
        editor->GetControl<QAbstractButton>(CCreateVoteDlg::IDC_SAVE)->click();
    });
    m_page.EditVote(vote);
    ASSERT_TRUE(shown);
    ASSERT_EQ(m_host.Names(), std::vector<std::string>{"Vote.UpdateVoteObj"});
    const AMFVariant& saved = m_host.calls[0].value["VoteInfo"]["VoteArray"];
    // Saving numbers the questions afresh from the text, so the one loaded from "003" is written
    // as "002".
    EXPECT_EQ(saved.MapSize(), 2u) << "no null question is written";
    EXPECT_EQ(saved["001"]["Content"].AsString(), "Gaps?");
    EXPECT_EQ(saved["002"]["Content"].AsString(), "Why?");
}

TEST_F(VotePageTest, ASelectedVoteEndingOnAnotherClientOffersAnEndedVotesButtonsAndLayout)
{
    // Another client started vote 11: here it is still listed as created.
    m_host.active = 1;
    m_page.SelectRow(0);
    ASSERT_EQ(m_page.LayoutRows()[2], "25,VoteBtn,OtherVoteBtn,StartVote,DelVote,RepairVote,,VoteTime");
    m_host.active = 0; // the bus item's removal clears the flag first
    // The status changes under an existing selection, so buttons and layout must be worked out
    // again without a new SelectRow.
    m_page.UpdateCountdown(0, 11, true);
    EXPECT_EQ(m_page.SelectedRow(), 0);
    EXPECT_EQ(m_page.SelectedStatus(), 3);
    EXPECT_EQ(m_page.EnabledButtons(), (VoteButtons{true, true, true, false, false, false, true, true}))
        << "delete, view and release; no start or change of an ended vote";
    EXPECT_EQ(m_page.LayoutRows()[2], "25,VoteBtn,OtherVoteBtn,DelVote,ViewVote,ReleaseResBtn,,VoteTime");
}

TEST_F(VotePageTest, TheColumnsFitTheListTheFirstTimeThePageIsShown)
{
    // As in the data area: the page is a hidden child, laid out and filled
    // before its tab is first chosen.
    RecordingHost host;
    // Declared before the page, so the page is destroyed first and detaches itself. In the other
    // order the parent would delete a child that lives on the stack.
    QWidget area;
    area.resize(700, 500);
    area.show();
    CVoteDlg page(host);
    page.Create(&area, true);
    page.hide();
    // Sized while hidden: Qt holds back the resize event until the widget is shown, so column
    // widths set before that may rest on an outdated list width.
    page.setGeometry(0, 0, 640, 420);
    AMFVariant rows = AMFVariant::MakeArray();
    rows.PushToArray(GridRow("11", "Lunch", 1, 2));
    rows.PushToArray(GridRow("12", "Unlimited", 1, 0));
    page.FillVoteList(rows);
    page.show();
    // Delivers the pending layout and resize events before anything is measured.
    QApplication::processEvents();

    CListCtrlEx* list = page.List();
    // The viewport is the area inside the frame and scroll bars, the space the columns really
    // have.
    const int client = list->viewport()->width();
    int columns = 0;
    for (int column = 0; column < CVoteDlg::kColumnCount; ++column) {
        // Whole-number division rounds down, so the sum can fall short of the width but not exceed
        // it: a width of 638 over 5 columns would give 127 each, 635 in all.
        EXPECT_EQ(list->columnWidth(column), client / CVoteDlg::kColumnCount) << "column " << column;
        columns += list->columnWidth(column);
    }
    EXPECT_LE(columns, client) << "the columns overflow the list";
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "a horizontal scroll bar at the first look";
}

} // namespace
