// The prize draw: the set-up rows (typed names, ticks, deletion, winners),
// the cycling of names, and the set-up and draw windows driven as the host
// drives them, with what they send to everybody.

#include "CGetPrizeDlg.h"
#include "CPrizeDlg.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "PrizeCandidateRows.h"
#include "PrizeCycle.h"
#include "TestMeetingCore.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets its own recording meeting core, so the request counts below start from nothing.
class PrizeDrawTest : public ::testing::Test
{
protected:
    // The draw windows need an application object before they are created. It is made only if the
    // process has none, and its arguments are static because Qt goes on using them after this
    // function returns.
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "prizedraw";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // The row tests compare the role column with these words, and the window tests the button
        // and message texts.
        g_Prize_label_Import = QStringLiteral("Import");
        g_TBM_label_chairman = QStringLiteral("Chair");
        g_TBM_label_normaluser = QStringLiteral("Attendee");
        g_TBM_label_audit = QStringLiteral("Listener");
        g_SSM_label_close = QStringLiteral("Close");
        g_MP_stop = QStringLiteral("Stop");
        g_TBM_label_selectoneuser = QStringLiteral("Tick someone");
        g_strPrizeDrawing = QStringLiteral("Drawing...");
    }

    // What the draw asked of the meeting, in order.
    TestMeetingCore m_core;
    // Bound to the core's own list, so it shows requests as they arrive. It has to follow m_core
    // in declaration order.
    const std::vector<std::string>& m_sent = m_core.m_requests;
};

// Each text is checked twice: split by the static function, then added as rows, where the returned
// count must match the number of names.
TEST_F(PrizeDrawTest, TypedNamesAreCutAtEveryLineBreakTrimmedAndEmptyPiecesDropped)
{
    struct Case
    {
        const char* name;
        const char* text;
        QStringList names;
    };
    // The mixed text splits into Ann, an empty piece, two blanks, Bea, an empty piece, Cid and an
    // empty end. Trimming empties the blanks as well, and dropping the empty pieces leaves three
    // names.
    const Case cases[] = {
        {"CR LF", "Ann\r\nBea", {"Ann", "Bea"}},
        {"lone CR", "Ann\rBea", {"Ann", "Bea"}},
        {"lone LF", "Ann\nBea", {"Ann", "Bea"}},
        {"mixed and blank lines", "Ann\n\r\n  \rBea\r\n\r\nCid\n", {"Ann", "Bea", "Cid"}},
        {"trimmed", "  Ann  \r\n\tBea ", {"Ann", "Bea"}},
        {"inner blanks kept", "Ann Lee", {"Ann Lee"}},
        {"nothing", "", {}},
        {"only breaks", "\r\n\n\r", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrizeCandidateRows::SplitTypedNames(QString::fromUtf8(c.text)), c.names) << c.name;
        PrizeCandidateRows rows;
        EXPECT_EQ(rows.AddTypedNames(QString::fromUtf8(c.text)), c.names.size()) << c.name;
        // A typed name belongs to no participant, so its id is 0. It also starts ticked, whereas a
        // participant's tick depends on the role.
        for (const PrizeCandidateRows::Row& row : rows.Rows()) {
            EXPECT_EQ(row.id, 0u) << c.name;
            EXPECT_TRUE(row.ticked) << c.name;
            EXPECT_EQ(row.role, QStringLiteral("Import")) << c.name;
        }
    }
}

// Role 1 shows as Chair, 0 as Attendee and 2 as Listener, and of these only the listener starts
// ticked. Role 5 has no text, so its row is kept with an empty role and no tick.
TEST_F(PrizeDrawTest, ParticipantRowsShowTheRoleAndListenersStartTicked)
{
    PrizeCandidateRows rows;
    rows.AddParticipant(7, QStringLiteral("Test"), 1);
    rows.AddParticipant(8, QStringLiteral("Bea"), 0);
    rows.AddParticipant(9, QStringLiteral("Cid"), 2);
    rows.AddParticipant(10, QStringLiteral("Dee"), 5);
    const std::vector<PrizeCandidateRows::Row> expected = {
        {7, "Test", "Chair", false}, {8, "Bea", "Attendee", false}, {9, "Cid", "Listener", true}, {10, "Dee", "", false}};
    EXPECT_EQ(rows.Rows(), expected);
}

// Typed names share the id 0 and may repeat, so neither id nor name is enough alone. Both must
// match, and just the first matching row goes, which keeps a namesake in the draw.
TEST_F(PrizeDrawTest, TheWinnersRowGoesFirstMatchByIdAndNameOnly)
{
    PrizeCandidateRows rows;
    rows.AddParticipant(7, QStringLiteral("Ann"), 0);
    rows.AddTypedNames(QStringLiteral("Ann\nBea\nAnn"));
    struct Case
    {
        const char* name;
        PrizeCandidate winner;
        bool removed;
        std::vector<uint32_t> idsLeft;
        QStringList namesLeft;
    };
    // The rows start as participant 7 Ann, then typed Ann, Bea and Ann. Winner {0, "Ann"} skips
    // the participant because of the id and removes the second row. The two misses that follow
    // change nothing, which is why three rows in a row expect the same lists.
    const Case cases[] = {
        {"typed Ann: the first typed row, not the participant", {0, "Ann"}, true, {7, 0, 0}, {"Ann", "Bea", "Ann"}},
        {"a name nobody has", {0, "Zed"}, false, {7, 0, 0}, {"Ann", "Bea", "Ann"}},
        {"same name, other id", {8, "Ann"}, false, {7, 0, 0}, {"Ann", "Bea", "Ann"}},
        {"the participant", {7, "Ann"}, true, {0, 0}, {"Bea", "Ann"}},
        {"the second typed Ann", {0, "Ann"}, true, {0}, {"Bea"}},
    };
    // The removals add up over the cases, so each expectation describes what is left after all the
    // cases before it.
    for (const Case& c : cases) {
        EXPECT_EQ(rows.RemoveWinner(c.winner), c.removed) << c.name;
        std::vector<uint32_t> ids;
        QStringList names;
        for (const PrizeCandidateRows::Row& row : rows.Rows()) {
            ids.push_back(row.id);
            names << row.name;
        }
        EXPECT_EQ(ids, c.idsLeft) << c.name;
        EXPECT_EQ(names, c.namesLeft) << c.name;
    }
}

// B starts ticked because of its role 2, which makes it the only candidate before anything is
// changed by hand.
TEST_F(PrizeDrawTest, TicksDecideTheCandidatesAndDeleteRemovesTheTickedRows)
{
    PrizeCandidateRows rows;
    rows.AddParticipant(1, QStringLiteral("A"), 0);
    rows.AddParticipant(2, QStringLiteral("B"), 2);
    rows.AddParticipant(3, QStringLiteral("C"), 0);
    EXPECT_EQ(rows.TickedCandidates(), (std::vector<PrizeCandidate>{{2, "B"}}));
    rows.TickAll(true);
    EXPECT_EQ(rows.TickedCandidates().size(), 3u);
    // The argument is a row position, not an id: position 1 is B, whose id is 2. A and C stay
    // ticked and are the two rows RemoveTicked then takes away.
    rows.SetTicked(1, false);
    rows.SetTicked(9, true); // past the end: nothing
    EXPECT_EQ(rows.TickedCandidates(), (std::vector<PrizeCandidate>{{1, "A"}, {3, "C"}}));
    rows.RemoveTicked();
    ASSERT_EQ(rows.Rows().size(), 1u);
    EXPECT_EQ(rows.Rows()[0].name, QStringLiteral("B"));
    rows.TickAll(false);
    EXPECT_TRUE(rows.TickedCandidates().empty());
}

// Next moves on and returns the new name, while Current returns the name without moving.
TEST_F(PrizeDrawTest, NamesCycleFromTheLastBackToTheFirst)
{
    PrizeCycle cycle;
    EXPECT_EQ(cycle.Next().Name, "") << "no candidate: a blank name, no crash";
    for (const char* name : {"A", "B", "C"})
        cycle.AddCandidate({0, name});
    // Puts the cycle on the first candidate, so that Current gives "A" whatever Next was asked
    // before the candidates were added.
    cycle.Restart();
    std::string shown = cycle.Current().Name;
    // One Current and six Next calls give seven letters: A, then B, C, A, B, C, A. The wrap from C
    // to A happens twice.
    for (int tick = 0; tick < 6; ++tick)
        shown += cycle.Next().Name;
    EXPECT_EQ(shown, "ABCABCA");
    // With a single candidate the step past the end lands on the same name again.
    PrizeCycle one;
    one.AddCandidate({5, "Solo"});
    EXPECT_EQ(one.Next().Name, "Solo");
    EXPECT_EQ(one.Next().Name, "Solo");
}

// An abandoned draw's payload has no name or id keys at all, so a reader has to look at isCancel
// before asking for them.
TEST_F(PrizeDrawTest, ResultPayloadsCarryTheWinnerOrOnlyTheAbandonment)
{
    const AMFVariant winner = PrizeCandidate{9, "Bea", false}.ToVariant();
    EXPECT_EQ(winner["MeetBuddyID"].AsUInt(), 9u);
    EXPECT_EQ(winner["Name"].AsString(), "Bea");
    EXPECT_FALSE(winner["isCancel"].AsBool());
    const AMFVariant abandoned = PrizeCandidate::Abandoned().ToVariant();
    EXPECT_TRUE(abandoned["isCancel"].AsBool());
    EXPECT_FALSE(abandoned.HasKey("Name"));
    EXPECT_FALSE(abandoned.HasKey("MeetBuddyID"));
}

// Follows a draw from the set-up rows to the announcement. The asker and the runner take the place
// of the dialogs that would wait for a user, so the whole draw happens inside the click on the
// start button.
TEST_F(PrizeDrawTest, HostStopsOnTheNameShownAndTheWinnerLeavesTheCandidates)
{
    CGetPrizeDlg setup(m_core);
    setup.AddParticipant(7, QStringLiteral("Test"), 1);
    setup.AddParticipant(8, QStringLiteral("Bea"), 0);
    // Returning true accepts the text, which is split into two further rows.
    setup.SetNameAsker([](QString& text) {
        text = QStringLiteral("Cid\r\nDee");
        return true;
    });
    QString stoppedOn;
    // The set-up window hands over its draw window here. The runner must create it and stop it
    // before returning, because the result is announced once the click on start is over.
    setup.SetDrawRunner([&](CPrizeDlg& draw) {
        draw.Create(nullptr, false);
        EXPECT_TRUE(draw.IsRunning());
        // Two ticks of the 50 ms timer, then the host presses stop.
        const QString first = draw.ShownName();
        // The timer fires only while events are processed. The loop ends as soon as another name
        // shows, or after 200 rounds. Which name that is depends on timing, so the test records it
        // instead of expecting a fixed one.
        for (int i = 0; i < 200 && draw.ShownName() == first; ++i)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // No events are processed between this read and the click, so the timer can't move to
        // another name in between.
        stoppedOn = draw.ShownName();
        draw.GetControl<QPushButton>(CPrizeDlg::IDC_STOP)->click();
        EXPECT_FALSE(draw.IsRunning());
        // Once a winner stands the draw can no longer be abandoned, and the stop button takes on
        // the closing role.
        EXPECT_FALSE(draw.GetControl<QPushButton>(IDCANCEL)->isEnabled());
        EXPECT_EQ(draw.GetControl<QPushButton>(CPrizeDlg::IDC_STOP)->text(), QStringLiteral("Close"));
        EXPECT_EQ(draw.ShownName(), stoppedOn) << "the name stays once stopped";
    });
    setup.Create(nullptr, false);
    // The order matters: clearing comes first, so the two names added afterwards keep their
    // initial ticks. With Bea ticked by hand, the candidates are Bea, Cid and Dee, and Test can't
    // win.
    setup.GetControl<QPushButton>(CGetPrizeDlg::IDC_SELECT_NONE)->click();
    setup.GetControl<QPushButton>(CGetPrizeDlg::IDC_ADD_NAMES)->click();
    auto* list = setup.GetControl<QTreeWidget>(CGetPrizeDlg::IDC_CANDIDATES);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->topLevelItem(3)->text(0), QStringLiteral("Dee"));
    EXPECT_EQ(list->topLevelItem(3)->checkState(0), Qt::Checked);
    // The host ticks Bea by hand as well.
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    setup.GetControl<QPushButton>(CGetPrizeDlg::IDC_START)->click();

    // The start is announced before the result. The closing 0 in the second request marks a draw
    // that was not abandoned.
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[0], "StartPrizeDraw");
    EXPECT_EQ(QString::fromStdString(m_sent[1]), QStringLiteral("AnnouncePrizeResult %1 0").arg(stoppedOn));
    EXPECT_EQ(setup.WinnerNames(), QStringList{stoppedOn});
    // Two participants and two typed names, less the winner.
    EXPECT_EQ(list->topLevelItemCount(), 3);
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        EXPECT_NE(list->topLevelItem(row)->text(0), stoppedOn) << "a winner cannot win twice";
}

// The chair's row starts unticked, so the first start has no candidate and must stop at the
// message. Only after everything is ticked does the second start reach the draw, which is then
// cancelled.
TEST_F(PrizeDrawTest, StartWithoutATickSendsNothingAndAbandonSendsTheCancel)
{
    CGetPrizeDlg setup(m_core);
    setup.AddParticipant(7, QStringLiteral("Test"), 1);
    QString shown;
    // Writes to a local by reference, so the previous handler is restored after the second start,
    // before that local goes away.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](QWidget*, const QString& text, const QString&, unsigned) {
        shown = text;
        return IDOK;
    });
    bool ran = false;
    // The flag shows whether a draw window was run at all, which separates a refused start from an
    // abandoned draw.
    setup.SetDrawRunner([&](CPrizeDlg& draw) {
        ran = true;
        draw.Create(nullptr, false);
        draw.GetControl<QPushButton>(IDCANCEL)->click();
    });
    setup.Create(nullptr, false);
    setup.GetControl<QPushButton>(CGetPrizeDlg::IDC_START)->click();
    EXPECT_EQ(shown, QStringLiteral("Tick someone"));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(m_sent.empty());

    setup.GetControl<QPushButton>(CGetPrizeDlg::IDC_SELECT_ALL)->click();
    setup.GetControl<QPushButton>(CGetPrizeDlg::IDC_START)->click();
    SetMessageBoxHandler(previous);
    ASSERT_TRUE(ran);
    ASSERT_EQ(m_sent.size(), 2u);
    // The name is empty, which leaves two blanks in a row before the 1 that marks the cancel. The
    // request at index 0 comes from starting the draw.
    EXPECT_EQ(m_sent[1], "AnnouncePrizeResult  1") << "an abandoned draw names nobody";
    EXPECT_TRUE(setup.WinnerNames().isEmpty());
    EXPECT_EQ(setup.Rows().Rows().size(), 1u) << "an abandoned draw removes nobody";
}

// An attendee can neither stop nor abandon the host's draw, so both buttons stay grey until
// ShowResult delivers the outcome. After that the stop button serves to close the window.
TEST_F(PrizeDrawTest, AttendeeWaitsWithGreyButtonsThenCloses)
{
    CPrizeDlg window(m_core);
    // Set before Create, so that the window already opens in its waiting state.
    window.SetHost(false);
    window.Create(nullptr, false);
    // The last check expects the window to be hidden, which proves something only if it was
    // visible before.
    window.show();
    auto* stop = window.GetControl<QPushButton>(CPrizeDlg::IDC_STOP);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(window.GetControl<QPushButton>(IDCANCEL)->isEnabled());
    // Not blank while the host's draw runs.
    EXPECT_EQ(window.GetControl<QLabel>(CPrizeDlg::IDC_NAME)->text(), QStringLiteral("Drawing..."));
    window.ShowResult(QStringLiteral("Winner: Bea"));
    EXPECT_EQ(window.GetControl<QLabel>(CPrizeDlg::IDC_NAME)->text(), QStringLiteral("Winner: Bea"));
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(stop->text(), QStringLiteral("Close"));
    stop->click();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
