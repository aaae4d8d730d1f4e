// The whiteboard as two users use it: Ann takes the data control and draws a
// red stroke; Bea's whiteboard shows it. Ann turns to a new page and Bea's
// board follows to the empty page; Ann turns back and Bea sees the stroke
// again. Cid, joining later, finds the page and the stroke at once.

#include "Journey.h"

#include <QImage>

namespace {

constexpr int kControlButton = 1073;
// The movie's toolbar row at the whiteboard's top (its colour swatch is red).
constexpr int kToolbarHeight = 60;

// Strongly red pixels of the whiteboard's drawing area on the screen.
int RedPixels(const QImage& screen, const QRect& board)
{
    const QRect area = board.adjusted(0, kToolbarHeight, 0, 0).intersected(screen.rect());
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); y += 1)
        for (int x = area.left(); x <= area.right(); x += 1) {
            const QRgb pixel = screen.pixel(x, y);
            if (qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
                ++red;
        }
    return red;
}

// What a participant's whiteboard shows now: the red pixels of its drawing
// area, -1 while the page is not on the screen.
int RedOnBoard(JourneyParticipant& participant, const JourneyDisplay& display)
{
    participant.Raise(Journey::MeetingTitle());
    const QRect board = participant.Rect(QStringLiteral("CWBDialog"));
    if (!board.isValid() || board.height() <= kToolbarHeight)
        return -1;
    return RedPixels(display.Grab(), board);
}

// A stroke is on the board: enough red that a few stray pixels do not count.
constexpr int kStroke = 40;

} // namespace

TEST_F(Journey, AWhiteboardPageAndDrawingReachTheOthers)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    const QString whiteboardTab = Text("MRC_WhiteBoard");
    for (JourneyParticipant* participant : {&ann, &bea}) {
        participant->Raise(MeetingTitle());
        participant->ClickTab(whiteboardTab);
    }
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(ann, m_display) == 0; }, 20000))
        << "Ann's whiteboard is not empty on the screen";
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) == 0; }, 20000))
        << "Bea's whiteboard is not empty on the screen";
    Step(QStringLiteral("both whiteboards empty"), &bea);

    // Ann asks for the data control (nobody chairs: the first request holds
    // it) and draws with the movie's pen, red unless chosen otherwise.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CTopDlg"), kControlButton);
    ASSERT_TRUE(WaitUntil([&] {
        ann.Raise(MeetingTitle());
        const QRect board = ann.Rect(QStringLiteral("CWBDialog"));
        const QPoint from(board.left() + board.width() * 3 / 10, board.top() + board.height() * 2 / 5);
        const QPoint to(board.left() + board.width() * 7 / 10, board.top() + board.height() * 3 / 5);
        ann.DragFrom(from, to);
        return WaitUntil([&] { return RedOnBoard(ann, m_display) > kStroke; }, 1500);
    }, 20000)) << "Ann's stroke never showed on her board";
    Step(QStringLiteral("Ann drew a stroke"), &ann);
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) > kStroke; }, 10000))
        << "Ann's stroke did not reach Bea";
    Step(QStringLiteral("Bea sees the stroke"), &bea);

    // A new page past the last: Bea's board follows to the empty page.
    ann.Raise(MeetingTitle());
    ann.Key("Next");
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(ann, m_display) == 0; }, 10000)) << "Ann's page did not turn";
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) == 0; }, 10000))
        << "Bea's board did not follow to the new page";
    Step(QStringLiteral("Bea follows to page two"), &bea);

    // Back to the first page: the stroke is there again for both.
    ann.Raise(MeetingTitle());
    ann.Key("Prior");
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(ann, m_display) > kStroke; }, 10000))
        << "Ann's page did not turn back";
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) > kStroke; }, 10000))
        << "Bea's board did not follow back to the first page";
    Step(QStringLiteral("Bea follows back to page one"), &bea);

    // A late joiner gets the page shown and its drawing.
    JourneyParticipant& cid = JoinByAddress(QStringLiteral("Cid"), 3);
    cid.Raise(MeetingTitle());
    cid.ClickTab(whiteboardTab);
    EXPECT_TRUE(WaitUntil([&] { return RedOnBoard(cid, m_display) > kStroke; }, 20000))
        << "the late joiner does not see the stroke";
    Step(QStringLiteral("Cid joins and sees the stroke"), &cid);
}
