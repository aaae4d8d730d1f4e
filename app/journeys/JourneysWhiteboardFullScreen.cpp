// The whiteboard's full screen as a user leaves it: Ann presses the movie's
// full-screen button, the board covers the screen and the button offers the
// way back; Escape, pressed while the board has the keyboard, puts it back
// into the data area and the button says "Full screen" again.

#include "Journey.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// An element of the whiteboard's movie by its id: its text and where it is.
struct MovieElement {
    QString text;
    QRect rect;
};

MovieElement MovieButton(JourneyParticipant& participant, const QString& id)
{
    const QJsonObject answer = participant.Ask(QStringLiteral("dom CWBDialog #") + id);
    const QJsonArray box = answer[QStringLiteral("rects")].toArray().at(0).toArray();
    MovieElement element;
    element.text = answer[QStringLiteral("texts")].toArray().at(0).toString();
    if (box.size() == 4)
        element.rect = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
    return element;
}

} // namespace

TEST_F(Journey, TheWhiteboardsFullScreenIsLeftByEscape)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("MRC_WhiteBoard")));
    ASSERT_TRUE(WaitUntil([&] { return MovieButton(ann, QStringLiteral("max")).rect.isValid(); }, 30000))
        << "the movie's toolbar never showed";
    const QRect docked = ann.Rect(QStringLiteral("CWBDialog"));
    // The movie words its button once it knows its own size, just after the toolbar shows.
    EXPECT_TRUE(WaitUntil([&] { return MovieButton(ann, QStringLiteral("max")).text == QStringLiteral("Full screen"); }, 5000))
        << "the button reads " << MovieButton(ann, QStringLiteral("max")).text.toStdString();

    ann.ClickAt(MovieButton(ann, QStringLiteral("max")).rect.center());
    ASSERT_TRUE(WaitUntil([&] {
        const QRect board = ann.Rect(QStringLiteral("CWBDialog"));
        return board.width() >= JourneyDisplay::kWidth && board.height() >= JourneyDisplay::kHeight;
    }, 10000)) << "the board did not cover the screen";
    EXPECT_TRUE(WaitUntil([&] { return MovieButton(ann, QStringLiteral("max")).text == QStringLiteral("Exit full screen"); }, 5000))
        << "the button still reads " << MovieButton(ann, QStringLiteral("max")).text.toStdString();
    // The picture as it is: raising the meeting window would take the board back.
    WaitUntil([] { return false; }, 500);
    Step(QStringLiteral("the whiteboard full screen"));

    // Escape while the board has the keyboard (a click on the page gives it).
    const QRect board = ann.Rect(QStringLiteral("CWBDialog"));
    ann.ClickAt(QPoint(board.center().x(), board.bottom() - 40));
    WaitUntil([] { return false; }, 300);
    ASSERT_GE(ann.Rect(QStringLiteral("CWBDialog")).width(), JourneyDisplay::kWidth) << "the board left full screen before Escape";
    ann.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] {
        const QRect now = ann.Rect(QStringLiteral("CWBDialog"));
        return now.isValid() && now.width() < JourneyDisplay::kWidth;
    }, 10000)) << "Escape left the board full screen";
    EXPECT_TRUE(WaitUntil([&] { return MovieButton(ann, QStringLiteral("max")).text == QStringLiteral("Full screen"); }, 5000))
        << "the button reads " << MovieButton(ann, QStringLiteral("max")).text.toStdString();
    ann.Raise(MeetingTitle());
    EXPECT_EQ(ann.Rect(QStringLiteral("CWBDialog")), docked) << "the board is not back in its place";
    Step(QStringLiteral("Escape put the whiteboard back"), &ann);
}
