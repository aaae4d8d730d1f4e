// The operate right asked for from the whiteboard: under chairman control
// Bea presses the movie's operate button and cannot draw yet; Ann, in the
// chair, sees Bea waiting in her list and gives her the right from Bea's row;
// Bea's pen comes on and her stroke reaches Ann's board.

#include "Journey.h"
#include "JourneyWhiteboard.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using JourneyWhiteboard::RedOnBoard;

// A stroke: enough red that a few stray pixels do not count.
constexpr int kStroke = 40;

// A button of the movie's toolbar: where it is, and whether it takes clicks.
QRect MovieButton(JourneyParticipant& participant, const QString& id, bool* enabled = nullptr)
{
    return JourneyWhiteboard::Element(participant, QStringLiteral("#") + id, enabled);
}

int Operate(JourneyParticipant& seenBy, const QString& name)
{
    return Journey::RosterRow(seenBy, name)[QStringLiteral("operate")].toInt();
}

} // namespace

TEST_F(Journey, AParticipantAsksToOperateTheWhiteboardAndTheChairmanGrantsIt)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    // Under chairman control a request waits for the chairman.
    ASSERT_TRUE(JourneyWhiteboard::BothOnTheBoardUnderChairmanControl(ann, bea));
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) == 0; }, 20000)) << "Bea's whiteboard is not on the screen";

    // Bea may not draw; she asks from the movie's operate button.
    bool pen = true;
    ASSERT_TRUE(WaitUntil([&] { return MovieButton(bea, QStringLiteral("pen"), &pen).isValid(); }, 10000));
    EXPECT_FALSE(pen) << "Bea's pen is on before she may operate";
    bool operate = false;
    QRect button;
    ASSERT_TRUE(WaitUntil([&] { return (button = MovieButton(bea, QStringLiteral("operate"), &operate)).isValid() && operate; }, 10000))
        << "Bea's operate button is grey";
    bea.Raise(MeetingTitle());
    bea.ClickAt(button.center());
    ASSERT_TRUE(WaitUntil([&] { return Operate(ann, QStringLiteral("Bea")) == 2; }, 10000))
        << "Bea's request never reached the chairman's list";
    EXPECT_EQ(Operate(bea, QStringLiteral("Bea")), 2);
    Step(QStringLiteral("Ann sees Bea asking to operate"), &ann);

    // Ann gives it from Bea's row.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), Text("ULM_menu_operate_given")));
    ASSERT_TRUE(WaitUntil([&] { return Operate(ann, QStringLiteral("Bea")) == 1 && Operate(bea, QStringLiteral("Bea")) == 1; }, 10000))
        << "the grant did not reach both lists";
    ASSERT_TRUE(WaitUntil([&] { return MovieButton(bea, QStringLiteral("pen"), &pen).isValid() && pen; }, 10000))
        << "Bea's whiteboard did not hear of the grant";
    Step(QStringLiteral("Bea may operate"), &bea);

    // Bea draws; Ann's board shows the stroke.
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        const QRect board = bea.Rect(QStringLiteral("CWBDialog"));
        bea.DragFrom(QPoint(board.left() + board.width() * 3 / 10, board.top() + board.height() * 2 / 5),
                     QPoint(board.left() + board.width() * 7 / 10, board.top() + board.height() * 3 / 5));
        return WaitUntil([&] { return RedOnBoard(bea, m_display) > kStroke; }, 1500);
    }, 20000)) << "Bea's stroke never showed on her board";
    Step(QStringLiteral("Bea draws"), &bea);
    EXPECT_TRUE(WaitUntil([&] { return RedOnBoard(ann, m_display) > kStroke; }, 10000)) << "Bea's stroke did not reach Ann";
    Step(QStringLiteral("Ann sees Bea's stroke"), &ann);
}
