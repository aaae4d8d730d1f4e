// The whiteboard's tools as a chairman uses them under chairman control: the
// zoom his board passes on to the other's, the laser pointer that shows on
// the other's board, and the screenshot box: Escape drops a selection, a
// right click without one closes the box, its hot key opens it and Cancel
// closes it, and a double click inside a selection sends the cut as a
// document, which he then deletes from his document list and which leaves
// the other's list too. Then a link of the shared web page that asks for a
// new window, which opens in the panel for both.

#include "Journey.h"
#include "JourneyWhiteboard.h"
#include "TestTimeScale.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <utility>

#include <csignal>

namespace {

using JourneyWhiteboard::RedOnBoard;

constexpr int kAddressEdit = 1286;

QRect RectOf(const QJsonValue& value)
{
    const QJsonArray box = value.toArray();
    return box.size() == 4 ? QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()) : QRect();
}

bool ClickMovieButton(JourneyParticipant& participant, const QString& id)
{
    bool enabled = false;
    const QRect button = JourneyWhiteboard::Element(participant, QStringLiteral("#") + id, &enabled);
    if (!button.isValid() || !enabled)
        return false;
    participant.Raise(Journey::MeetingTitle());
    participant.ClickAt(button.center());
    return true;
}

// The documents a participant's list holds, by name.
QStringList Documents(JourneyParticipant& participant)
{
    QStringList names;
    for (const QJsonValue& value : participant.Ask(QStringLiteral("documents"))[QStringLiteral("rows")].toArray())
        names << value[QStringLiteral("name")].toString();
    return names;
}

// The row of the first listed document whose name is not among those.
std::pair<QString, QRect> NewDocumentRow(JourneyParticipant& participant, const QStringList& known)
{
    for (const QJsonValue& value : participant.Ask(QStringLiteral("documents"))[QStringLiteral("rows")].toArray()) {
        const QString name = value[QStringLiteral("name")].toString();
        if (!known.contains(name))
            return {name, RectOf(value[QStringLiteral("rect")])};
    }
    return {};
}

// The title of the page a participant's shared-page panel shows.
QString PageTitle(JourneyParticipant& participant)
{
    const QJsonArray titles = participant.Ask(QStringLiteral("dom CShareIEDlg title"))[QStringLiteral("texts")].toArray();
    return titles.isEmpty() ? QString() : titles.first().toString();
}

bool Overlay(JourneyParticipant& participant)
{
    return participant.Rect(QStringLiteral("CCatchScreenDlg")).isValid();
}

} // namespace

TEST_F(Journey, TheChairmansZoomPointerAndScreenshotBoxOnTheWhiteboard)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    // Under chairman control the others follow the chairman's zoom.
    ASSERT_TRUE(JourneyWhiteboard::BothOnTheBoardUnderChairmanControl(ann, bea));
    bool open = false;
    ASSERT_TRUE(WaitUntil([&] { return JourneyWhiteboard::Element(ann, QStringLiteral("#open"), &open).isValid() && open; }, 30000))
        << "the chairman never got the data control";
    ASSERT_TRUE(WaitUntil([&] { return JourneyWhiteboard::Element(bea, QStringLiteral("#board")).isValid(); }, 30000))
        << "Bea's whiteboard never showed";

    // Ann's zoom reaches Bea's board.
    const int before = JourneyWhiteboard::Element(bea, QStringLiteral("#board")).width();
    ASSERT_TRUE(ClickMovieButton(ann, QStringLiteral("zoom")));
    EXPECT_TRUE(WaitUntil([&] { return JourneyWhiteboard::Element(bea, QStringLiteral("#board")).width() > before * 5 / 4; }, 10000))
        << "Bea's board stayed " << before << " wide";
    const int zoomed = JourneyWhiteboard::Element(bea, QStringLiteral("#board")).width();
    bea.Raise(MeetingTitle());
    Step(QStringLiteral("Bea's board follows Ann's zoom"), &bea);
    // Twice more brings both back to the page's own size, Bea's with Ann's.
    ASSERT_TRUE(ClickMovieButton(ann, QStringLiteral("zoom")));
    ASSERT_TRUE(ClickMovieButton(ann, QStringLiteral("zoom")));
    EXPECT_TRUE(WaitUntil([&] {
        const int width = JourneyWhiteboard::Element(bea, QStringLiteral("#board")).width();
        return width == JourneyWhiteboard::Element(ann, QStringLiteral("#board")).width() && width < zoomed;
    }, 10000)) << "Bea's board is " << JourneyWhiteboard::Element(bea, QStringLiteral("#board")).width() << " wide, Ann's "
               << JourneyWhiteboard::Element(ann, QStringLiteral("#board")).width();

    // Ann's laser pointer shows on Bea's empty board.
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) == 0; }, 10000)) << "Bea's board is not empty";
    ASSERT_TRUE(ClickMovieButton(ann, QStringLiteral("laser")));
    ann.Raise(MeetingTitle());
    const QRect board = ann.Rect(QStringLiteral("CWBDialog"));
    ann.DragFrom(QPoint(board.left() + board.width() / 3, board.top() + board.height() / 2),
                 QPoint(board.left() + board.width() / 2, board.top() + board.height() * 3 / 5));
    EXPECT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) > 20; }, 10000)) << "no pointer on Bea's board";
    Step(QStringLiteral("Ann's pointer on Bea's board"), &bea);

    // The screenshot box: a selection dragged across the hint sends the hint
    // to the other side; Escape drops the selection and the box stays.
    const QString hint = Text("CatchScreen_Current_RGB").trimmed();
    auto hintBox = [&] { return RectOf(ann.Ask(QStringLiteral("where CCatchScreenDlg ") + hint)[QStringLiteral("rect")]); };
    ASSERT_TRUE(WaitUntil([&] { return ClickMovieButton(ann, QStringLiteral("screen")) && WaitUntil([&] { return Overlay(ann); }, 1500); }, 10000))
        << "the screenshot button brought no box";
    const QRect hintBefore = hintBox();
    ann.DragFrom(QPoint(JourneyDisplay::kWidth / 2, JourneyDisplay::kHeight / 2), QPoint(150, 150));
    ASSERT_TRUE(WaitUntil([&] { return ann.Ask(QStringLiteral("button ") + Text("rotation_ok").trimmed())[QStringLiteral("ok")].toBool(); }, 5000))
        << "the selection has no OK button";
    const QRect hintAfter = hintBox();
    EXPECT_TRUE(hintBefore.isValid() && hintAfter.left() > JourneyDisplay::kWidth / 2)
        << "the hint stayed at " << hintAfter.left() << " (was " << hintBefore.left() << ")";
    Step(QStringLiteral("Ann selects across the hint"));
    ann.Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !ann.Ask(QStringLiteral("button ") + Text("rotation_ok").trimmed())[QStringLiteral("ok")].toBool(); }, 5000))
        << "Escape kept the selection";
    EXPECT_TRUE(Overlay(ann)) << "Escape with a selection closed the box";
    Step(QStringLiteral("Escape dropped the selection"));
    // The pointer onto the hint sends it back; a right click without a
    // selection closes the box.
    ann.RightClickAt(hintBox().center());
    EXPECT_TRUE(WaitUntil([&] { return !Overlay(ann); }, 5000)) << "a right click without a selection left the box";

    // The hot key opens it too; Cancel closes it with its selection.
    ASSERT_TRUE(WaitUntil([&] {
        ann.Raise(MeetingTitle());
        m_display.Chord({"Control_L", "Alt_L", "a"});
        return WaitUntil([&] { return Overlay(ann); }, 1500);
    }, 10000)) << "Ctrl+Alt+A brought no box";
    ann.DragFrom(QPoint(500, 400), QPoint(900, 700));
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickButton(Text("rotation_cancel").trimmed()); }, 5000)) << "no Cancel button";
    EXPECT_TRUE(WaitUntil([&] { return !Overlay(ann); }, 5000)) << "Cancel left the box";
    const QStringList listed = Documents(ann);

    // A double click inside a selection sends the cut: it opens as a
    // one-page document for both.
    ASSERT_TRUE(WaitUntil([&] { return ClickMovieButton(ann, QStringLiteral("screen")) && WaitUntil([&] { return Overlay(ann); }, 1500); }, 10000));
    const QRect cut(board.left() + board.width() / 4, board.top() + board.height() / 2, board.width() / 3, board.height() / 4);
    ann.DragFrom(cut.topLeft(), cut.bottomRight());
    ann.DoubleClickAt(cut.center());
    ASSERT_TRUE(WaitUntil([&] { return !Overlay(ann); }, 5000)) << "the double click left the box";
    ASSERT_TRUE(WaitUntil([&] { return Documents(bea).size() > listed.size(); }, 60000))
        << "the cut never reached Bea's list: " << Documents(bea).join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Documents(ann).size() > listed.size(); }, 30000));
    ann.Raise(MeetingTitle());
    Step(QStringLiteral("the cut is a document"), &ann);

    // Ann deletes it with its row's delete button and confirms; Bea's list loses it too.
    const std::pair<QString, QRect> added = NewDocumentRow(ann, listed);
    const QString name = added.first;
    const QRect rect = added.second;
    ASSERT_TRUE(rect.isValid()) << "the document's row is not on the screen";
    // The row's delete button: its rightmost icon, 5 to 20 pixels in from its right edge.
    ann.ClickAt(QPoint(rect.left() + rect.width() - 12, rect.top() + (rect.height() - 3) / 2));
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickButton(QStringLiteral("Yes")); }, 5000))
        << "no question before deleting";
    EXPECT_TRUE(WaitUntil([&] { return !Documents(ann).contains(name); }, 10000)) << "Ann's list keeps the document";
    EXPECT_TRUE(WaitUntil([&] { return !Documents(bea).contains(name); }, 15000)) << "Bea's list keeps the document";
    bea.Raise(MeetingTitle());
    Step(QStringLiteral("the deleted cut left Bea's list"), &bea);

    // The shared web page: a link asking for a new window opens in the
    // panel, and Bea follows it there.
    const QString webTab = Text("MRC_Tab_web");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return ann.HasTab(webTab); }, 30000)) << "the holder gets no web page tab";
    ASSERT_TRUE(ann.ClickTab(webTab));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CShareIEDlg"), kAddressEdit).isValid(); }, 10000));
    ann.Click(QStringLiteral("CShareIEDlg"), kAddressEdit);
    const QString three = QStringLiteral("http://127.0.0.1:%1/sharing/three.html").arg(HttpPort());
    ann.Type(three);
    ann.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return PageTitle(ann) == QLatin1String("Shared page three"); }, 20000))
        << "Ann's page did not load: " << PageTitle(ann).toStdString();
    Step(QStringLiteral("Ann shares a page with a new-window link"), &ann);
    ASSERT_TRUE(WaitUntil([&] {
        ann.Raise(MeetingTitle());
        const QRect panel = ann.Rect(QStringLiteral("CShareIEDlg"));
        ann.ClickAt(QPoint(panel.center().x(), panel.top() + panel.height() * 3 / 4));
        return WaitUntil([&] { return PageTitle(ann) == QLatin1String("Shared page one"); }, 3000);
    }, 15000)) << "the new-window link did not open in the panel: " << PageTitle(ann).toStdString();
    EXPECT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        return PageTitle(bea) == QLatin1String("Shared page one");
    }, 20000)) << "Bea does not follow to the page the link opened: " << PageTitle(bea).toStdString();
    Step(QStringLiteral("Bea follows the page the link opened"), &bea);

    // Ann's session ends (SIGTERM, as a logout sends it) while her screenshot
    // box is open: the box goes with the meeting, and her program ends.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ann.ClickTab(Text("MRC_WhiteBoard")));
    ASSERT_TRUE(WaitUntil([&] {
        ann.Raise(MeetingTitle());
        m_display.Chord({"Control_L", "Alt_L", "a"});
        return WaitUntil([&] { return Overlay(ann); }, 1500);
    }, 10000)) << "Ctrl+Alt+A brought no box";
    ASSERT_EQ(::kill(ann.Pid(), SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return !ann.Running() || (!Overlay(ann) && !ann.HasWindow(MeetingTitle())); }, 20000))
        << "the box or the meeting window stayed after the session ended";
    int code = -1;
    EXPECT_TRUE(ann.WaitForExit(TestTimeScale::Ms(kEndAfterWindowMs), &code)) << "Ann's program did not end";
    EXPECT_EQ(code, 0);
}
