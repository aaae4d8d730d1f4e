// The whiteboard's zoom and pointer as the meeting window passes them on: in
// chairman control Ann's zoom from the movie's button reaches Bea's board,
// and Ann's pointer moved over her board shows on Bea's. A picture Ann opens
// on the board and then deletes from her document list leaves Bea's list.

#include "Journey.h"
#include "JourneyWhiteboard.h"
#include "JourneyFileDialog.h"

#include "SampleDocuments.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using JourneyWhiteboard::RedOnBoard;


bool ListsDocument(JourneyParticipant& participant, const QString& name)
{
    for (const QJsonValue value : participant.Ask(QStringLiteral("documents"))[QStringLiteral("rows")].toArray())
        if (value.toObject()[QStringLiteral("name")].toString() == name)
            return true;
    return false;
}

QRect DocumentRow(JourneyParticipant& participant, const QString& name)
{
    for (const QJsonValue value : participant.Ask(QStringLiteral("documents"))[QStringLiteral("rows")].toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonArray rect = row[QStringLiteral("rect")].toArray();
        if (row[QStringLiteral("name")].toString() == name && rect.size() == 4)
            return QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
    }
    return {};
}

} // namespace

TEST_F(Journey, TheChairmansWhiteboardZoomPointerAndDeletedDocumentReachTheOther)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));
    // The zoom is followed under chairman control.
    ASSERT_TRUE(JourneyWhiteboard::BothOnTheBoardUnderChairmanControl(ann, bea));
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) == 0; }, 20000)) << "Bea's whiteboard is not on the screen";

    // Ann's zoom button: Bea's board grows as Ann's does.
    QRect beasBoard;
    ASSERT_TRUE(WaitUntil([&] { return (beasBoard = JourneyWhiteboard::Element(bea, QStringLiteral("#board"))).isValid(); }, 10000));
    bool zoomLive = false;
    QRect zoom;
    ASSERT_TRUE(WaitUntil([&] { return (zoom = JourneyWhiteboard::Element(ann, QStringLiteral("#zoom"), &zoomLive)).isValid() && zoomLive; }, 10000))
        << "Ann's zoom button is grey";
    ann.Raise(MeetingTitle());
    ann.ClickAt(zoom.center());
    EXPECT_TRUE(WaitUntil([&] { return JourneyWhiteboard::Element(bea, QStringLiteral("#board")).width() > beasBoard.width(); }, 10000))
        << "Bea's board kept its size " << beasBoard.width();
    Step(QStringLiteral("Bea's board follows Ann's zoom"), &bea);
    ann.Raise(MeetingTitle());
    // Back to the board's own size: the button goes round to 1 after 2.
    for (int i = 0; i < 2; ++i)
        ann.ClickAt(zoom.center());

    // Ann's pointer over her board: its red dot shows on Bea's.
    bool laserLive = false;
    QRect laser;
    ASSERT_TRUE(WaitUntil([&] { return (laser = JourneyWhiteboard::Element(ann, QStringLiteral("#laser"), &laserLive)).isValid() && laserLive; }, 10000))
        << "Ann's pointer button is grey";
    ann.Raise(MeetingTitle());
    ann.ClickAt(laser.center());
    EXPECT_TRUE(WaitUntil([&] {
        ann.Raise(MeetingTitle());
        const QRect board = ann.Rect(QStringLiteral("CWBDialog"));
        ann.DragFrom(QPoint(board.left() + board.width() * 3 / 10, board.top() + board.height() / 2),
                     QPoint(board.left() + board.width() * 5 / 10, board.top() + board.height() / 2));
        return WaitUntil([&] { return RedOnBoard(bea, m_display) > 10; }, 1500);
    }, 20000)) << "Ann's pointer never showed on Bea's board";
    Step(QStringLiteral("Ann's pointer on Bea's board"), &bea);

    // A picture opened on Ann's board reaches Bea's list; Ann deletes it
    // with its row's delete button and confirms, and it leaves Bea's list.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString picture = QDir(files.path()).filePath(QStringLiteral("Green.png"));
    {
        QFile file(picture);
        const QByteArray png = SampleDocuments::Png(400, 300, QColor(0, 160, 0));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
    }
    bool openLive = false;
    QRect open;
    ASSERT_TRUE(WaitUntil([&] { return (open = JourneyWhiteboard::Element(ann, QStringLiteral("#open"), &openLive)).isValid() && openLive; }, 20000))
        << "Ann's Open button is grey";
    ann.Raise(MeetingTitle());
    ann.ClickAt(open.center());
    ASSERT_TRUE(AnswerFileDialog(ann, Text("FileDialog_Title_UpLoad"), picture));
    ASSERT_TRUE(WaitUntil([&] { return ListsDocument(bea, QStringLiteral("Green.png")); }, 60000)) << "Bea's list never listed the picture";
    Step(QStringLiteral("Bea lists Ann's picture"), &bea);
    ann.Raise(MeetingTitle());
    QRect row;
    ASSERT_TRUE(WaitUntil([&] { return (row = DocumentRow(ann, QStringLiteral("Green.png"))).isValid(); }, 10000));
    // The row's delete button sits at its right end.
    ann.ClickAt(QPoint(row.right() - 12, row.center().y()));
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickButton(QStringLiteral("Yes")); }, 5000)) << "no question before the delete";
    EXPECT_TRUE(WaitUntil([&] { return !ListsDocument(ann, QStringLiteral("Green.png")); }, 10000)) << "Ann's row stayed";
    EXPECT_TRUE(WaitUntil([&] { return !ListsDocument(bea, QStringLiteral("Green.png")); }, 10000))
        << "the picture stayed in Bea's list";
    Step(QStringLiteral("the picture left Bea's list"), &bea);
}
