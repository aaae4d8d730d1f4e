/*
 * Tests CMyListCtrl together with ListRowPainter, partly by asking for values and partly by
 * grabbing the viewport and comparing pixels with skin colours. The fixture loads the skin,
 * prepares the list for local user 7 and keeps the records that the rows point to. Tests add rows
 * through Participant and Document, change the records directly or through the list, and then look
 * at the records or the painted image. The icon tests call the painter's lookups without any row.
 */
#include "CMyListCtrl.h"
#include "SkinKit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Uses the same lookup and conversion as the painter, so a grabbed pixel can be compared for
// equality with the colour it was filled with.
QColor SkinColor(const char* name) { return ColorrefToQColor(dsGetColor(QString::fromLatin1(name))); }

class CMyListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fatal on failure, since each colour comparison depends on the loaded skin.
        ASSERT_TRUE(dsLoadSkin(QStringLiteral("MeetingSkin.db")));
        list.resize(300, 200);
        list.InitStyle();
        list.SetLocalUserId(7);
        list.show();
    }
    // The fixture owns the record and the list gets a bare pointer to it. Records are held by
    // unique_ptr, so growth of the vector moves the pointers but not the records, and addresses
    // given out earlier stay valid. Each row is appended, so records[n] belongs to row n.
    CListItemData* Add(std::unique_ptr<CListItemData> data)
    {
        records.push_back(std::move(data));
        list.InsertRow(list.rowCount(), records.back().get());
        return records.back().get();
    }
    // Camera 0 makes a main row, higher numbers the further camera rows of the same user. Role 0
    // is the type whose icon depends on terminal and control status.
    CListItemData* Participant(unsigned int id, int camera, int role = 0)
    {
        auto data = std::make_unique<CListItemData>();
        data->kind = CListItemData::kParticipantRow;
        data->userId = id;
        data->cameraIndex = camera;
        data->userType = role;
        data->name = QStringLiteral("User %1").arg(id);
        return Add(std::move(data));
    }
    CListItemData* Document(int fileId, const char* type)
    {
        auto data = std::make_unique<CListItemData>();
        data->kind = CListItemData::kDocumentRow;
        data->fileId = fileId;
        data->fileType = type;
        data->documentName = QStringLiteral("Doc %1").arg(fileId);
        return Add(std::move(data));
    }
    // A pixel of the row's background, clear of icons and text.
    QColor Background(int row)
    {
        // 85 pixels in is left of the status images, which start 64 from the edge. It lies within
        // the text area, but the short test names end well before it.
        QRect r = list.RowRect(row);
        return list.viewport()->grab().toImage().pixelColor(r.right() - 85, r.center().y());
    }

    CMyListCtrl list;
    std::vector<std::unique_ptr<CListItemData>> records;
};

TEST_F(CMyListCtrlTest, FindsAndRefreshesParticipantRows)
{
    // Rows 1 to 3 all belong to user 7 and differ by camera, so FindItem must match both numbers:
    // (7, 2) is row 3, and a user without rows gives -1.
    Participant(5, 0);
    Participant(7, 0);
    Participant(7, 1);
    Participant(7, 2);
    EXPECT_EQ(list.FindItem(7, 0), 1);
    EXPECT_EQ(list.FindItem(7, 2), 3);
    EXPECT_EQ(list.FindItem(9, 0), -1);

    list.SetMeetingFeatures(true, true, true);
    ParticipantRowState state;
    state.userId = 7;
    state.role = 1;
    state.nickname = QStringLiteral("Ann");
    state.feedback = QStringLiteral("(1)");
    // One entry per camera: the main row takes 2 and the row of camera 1 takes 1, while role 1 is
    // written to both.
    state.videoStatus = {2, 1, 1};
    state.audioStatus = 1;
    state.controlStatus = 1;
    state.cameraCount = 3;
    list.UpdateUserItem(state, 0);
    EXPECT_EQ(records[1]->name + records[1]->feedback, QStringLiteral("Ann(1)"));
    EXPECT_EQ(records[1]->userType, 1);
    EXPECT_EQ(records[1]->videoStatus, 2);
    EXPECT_EQ(records[2]->userType, 1);
    EXPECT_EQ(records[2]->videoStatus, 1);
    EXPECT_EQ(records[3]->cameraIndex, 2);
    EXPECT_EQ(records[0]->userType, 0) << "another participant's row is untouched";

    state.userId = 99;
    list.UpdateUserItem(state, 0);  // no row: nothing happens
}

TEST_F(CMyListCtrlTest, BackgroundFollowsVideoHoverAndSelection)
{
    // The row is already in the list when its status changes here. The new colour shows because
    // painting reads the record itself.
    CListItemData* open = Participant(1, 0);
    open->videoStatus = 2;
    Participant(2, 0);
    Participant(3, 0);
    EXPECT_EQ(Background(0), SkinColor("useritem_openvideo_bg"));
    EXPECT_EQ(Background(1), SkinColor("userlist_closevideo_bg"));

    // Hover is driven by a move with no button pressed, sent straight to the viewport so that the
    // test does not depend on the real pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(list.RowRect(1).center()), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    EXPECT_EQ(list.GetHoverRow(), 1);
    EXPECT_EQ(Background(1), SkinColor("userlist_Over_bg"));

    // A selected row does not look like an unselected one.
    QImage before = list.viewport()->grab().toImage();
    list.selectRow(2);
    QImage after = list.viewport()->grab().toImage();
    const QRect row = list.RowRect(2);
    // One pixel in from the left lies within the three-pixel accent bar that PaintBackground draws
    // on a selected row, and outside the frame line itself.
    EXPECT_NE(before.pixelColor(row.left() + 1, row.center().y()), after.pixelColor(row.left() + 1, row.center().y()));
    EXPECT_EQ(after.pixelColor(row.left() + 1, row.center().y()), SkinColor("accent"));
}

TEST_F(CMyListCtrlTest, DocumentIconsMatchFileTypesExactly)
{
    struct Case {
        const char* type;
        const char* icon;
    };
    // Covers spellings with and without the dot. "PDF" and "mov" are expected to find no icon, the
    // first because case counts, the second because the table has no such entry.
    const Case cases[] = {
        {".baiban", "doclist.iconwb"}, {"pdf", "doclist.iconpdf"}, {"PDF", ""},
        {".pptx", "doclist.iconppt"}, {"txt", "doclist.icontxt"}, {".docx", "doclist.iconword"},
        {"xlsb", "doclist.iconexcel"}, {".bmp", "doclist.iconjpg"}, {".flv", "doclist.iconmp4"},
        {"mov", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListRowPainter::DocumentIcon(c.type), QString::fromLatin1(c.icon)) << c.type;
}

TEST_F(CMyListCtrlTest, ParticipantRoleIconsFollowTheTable)
{
    struct Case {
        int role;
        int terminal;
        int control;
        const char* icon;
    };
    // The first two rows check precedence: role 1 wins although terminal 3 and control 2 are set,
    // and for role 0 terminal 3 wins over control 2. Role 4 is outside the switch and gives no
    // icon.
    const Case cases[] = {
        {1, 3, 2, "userlist.chairman"},   {0, 3, 2, "userlist.TelphoneUser"},
        {0, 0, 2, "userlist.ApplyMainSpeaker"}, {0, 0, 1, "userlist.MainSpeaker"},
        {0, 0, 0, "userlist.user"},       {0, 5, 0, "userlist.MobileUser"},
        {2, 0, 0, "userlist.sideuser"},   {4, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CListItemData data;
        data.userType = c.role;
        data.terminalKind = c.terminal;
        data.controlStatus = c.control;
        QRect destination;
        EXPECT_EQ(ListRowPainter::RoleIcon(data, QRect(0, 0, 200, 24), &destination), QString::fromLatin1(c.icon));
    }
}

TEST_F(CMyListCtrlTest, OpenAndDeleteButtonsAreHitWhereTheyAreDrawn)
{
    CListItemData* board = Document(0, ".baiban");
    CListItemData* file = Document(12, "pdf");
    // Gives both records controlStatus 1, without which PaintDocument would draw no buttons to
    // compare.
    list.SetKindState(1);
    EXPECT_EQ(board->controlStatus, 1);
    EXPECT_EQ(file->controlStatus, 1);

    const QRect row = list.RowRect(1);
    QRect open;
    QRect del;
    list.GetOpenButtonRect(row, open);
    list.GetDeleteButtonRect(row, del);
    EXPECT_EQ(open, ListRowPainter::OpenButtonRect(row));
    QImage image = list.viewport()->grab().toImage();
    // Neither row is hovered, selected or current at this point, so this is the plain fill that a
    // button's centre pixel must differ from.
    const QColor background = SkinColor("userlist_closevideo_bg");
    EXPECT_NE(image.pixelColor(open.center()), background) << "the open button is drawn inside its hit area";
    EXPECT_NE(image.pixelColor(del.center()), background) << "the delete button is drawn inside its hit area";
    QRect boardDelete;
    // The board's fileId is 0, so the place where its delete button would be must still show the
    // background.
    list.GetDeleteButtonRect(list.RowRect(0), boardDelete);
    EXPECT_EQ(image.pixelColor(boardDelete.center()), background) << "the whiteboard has no delete button";

    // Marks by file id and stores the page. The current document shares its highlight colour with
    // a participant whose video is open.
    list.MarkCurrentItem(12, 4);
    EXPECT_TRUE(file->current);
    EXPECT_EQ(file->currentPage, 4);
    EXPECT_FALSE(board->current);
    EXPECT_EQ(Background(1), SkinColor("useritem_openvideo_bg"));
}

TEST_F(CMyListCtrlTest, CustomHeightAnswersAlternate)
{
    const int first = list.MeasureItemHeight();
    const int second = list.MeasureItemHeight();
    // The sum and the inequality hold whichever of the two heights comes first, so the test does
    // not fix the starting one.
    EXPECT_EQ(first + second, 150);
    EXPECT_NE(first, second);
    list.SetItemHeightMode(0);
    EXPECT_EQ(list.MeasureItemHeight(), 0);
}

} // namespace
