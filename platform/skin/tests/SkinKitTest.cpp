/*
 * Checks the skin kit's free functions against real Qt widgets: loading a skin, looking up
 * colours, fonts and images, skinning windows, list cells and popup menus. Drawing is mostly
 * checked by rendering into an image and comparing pixels, often with colours the kit itself
 * returns. The tests share one process-wide skin, expected to be loaded before they start, and the
 * environment variable that names its file, so a test that redirects the variable puts it back
 * before it ends. Menu tests queue the user's choice before opening the menu, because the opening
 * call blocks. Message tests watch the kit's window messages through event filters.
 */
#include "SkinKit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <memory>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Chooses an item the way a user does, once the menu is up.
void ChooseLater(QMenu& menu, QAction* action)
{
    // The zero timer fires once an event loop runs, here the loop of the open menu. It therefore
    // has to be queued before the blocking dsTrackPopupMenu call. With the menu as context object,
    // the timer is dropped if the menu dies first.
    QTimer::singleShot(0, &menu, [&menu, action] {
        // Return triggers the highlighted entry, so the action has to be made active before the
        // key is sent.
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
}

// Renders a widget that need not be on screen. Magenta marks pixels nothing painted, and the fill
// also gives two renders the same starting point, since a new QImage holds undefined pixels.
QImage Render(QWidget& widget)
{
    // Polishing normally happens just before a widget is first shown, and most widgets rendered
    // here are not shown.
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// The variable and the argument both name missing files, so the load fails whichever one is tried.
// The old path and the old colours must survive the attempt.
TEST(SkinLoad, MissingFileFailsAndKeepsTheLoadedSkin)
{
    const QString loaded = dsSkinFilePath();
    qputenv("TESSALY_SKIN", "/nonexistent/MeetingSkin.db");
    EXPECT_FALSE(dsLoadSkin(QStringLiteral("/nonexistent/other.db"), 1));
    EXPECT_TRUE(dsIsSkinLoaded());
    EXPECT_EQ(dsSkinFilePath(), loaded);
    // An unknown colour answers 0, so this literal would not match if the failed load had emptied
    // the colour table.
    EXPECT_EQ(dsGetColor(QStringLiteral("dialog.bk")), RGB(0xF4, 0xF6, 0xF9));
    // The environment belongs to the whole process; without this, later loads would still be
    // pointed at the missing file.
    qputenv("TESSALY_SKIN", loaded.toLocal8Bit());
}

// The file exists and has the expected name, so what makes the load fail is its content.
TEST(SkinLoad, FileThatIsNoSkinFails)
{
    const QString loaded = dsSkinFilePath();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bogus = dir.filePath(QStringLiteral("MeetingSkin.db"));
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a resource file");
    // Closing flushes the text to disk before the loader opens the file.
    file.close();
    qputenv("TESSALY_SKIN", bogus.toLocal8Bit());
    // The reload test passes the same argument and succeeds, so it is the path in the variable
    // that makes this call fail.
    EXPECT_FALSE(dsLoadSkin(QStringLiteral("MeetingSkin.db"), 1));
    EXPECT_EQ(dsSkinFilePath(), loaded);
    qputenv("TESSALY_SKIN", loaded.toLocal8Bit());
}

// Loading over a skin that is already loaded is allowed, and the colours must be there afterwards.
TEST(SkinLoad, ReloadingTheSameFileSucceeds)
{
    EXPECT_TRUE(dsLoadSkin(QStringLiteral("MeetingSkin.db"), 1));
    EXPECT_TRUE(dsHasColor(QStringLiteral("dialog.bk")));
}

TEST(SkinAnswers, ColoursFontsImagesAndIcons)
{
    EXPECT_EQ(dsGetColor(QStringLiteral("useritem_openvideo_bg")), RGB(0xDC, 0xEA, 0xFE));
    // Zero is also the COLORREF of black, so the value alone cannot tell an unknown name from a
    // black entry.
    EXPECT_EQ(dsGetColor(QStringLiteral("no.such.colour")), 0u);

    const QFont font = dsGetFont(QStringLiteral("default"));
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_FALSE(font.bold());
    EXPECT_TRUE(dsGetFont(QStringLiteral("default_bold")).bold());
    // A CJK family comes first so Chinese and Japanese texts are readable.
    EXPECT_TRUE(font.families().first().contains(QStringLiteral("CJK")));

    EXPECT_EQ(dsGetImage(QStringLiteral("userlist.chairman")).size(), QSize(18, 20));
    EXPECT_EQ(dsGetImage(QStringLiteral("doclist.iconpdf")).size(), QSize(16, 16));
    // "#name" is the same image.
    EXPECT_FALSE(dsGetImage(QStringLiteral("#button.videoclose.03")).isNull());
    // Unknown names give a null image or icon, which callers can test with isNull().
    EXPECT_TRUE(dsGetImage(QStringLiteral("no.such.image")).isNull());
    EXPECT_FALSE(dsGetIcon(QStringLiteral("standard.main.ico")).isNull());
    EXPECT_TRUE(dsGetIcon(QStringLiteral("no.such.icon")).isNull());
}

// Checks that drawing stays inside the destination and that an unknown name or a null painter is
// reported as false.
TEST(SkinAnswers, DrawImageFillsTheDestinationAndRefusesUnknownNames)
{
    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    const QRect destination(10, 10, 18, 20);
    // Source and destination are both 18 by 20, so nothing is scaled. The destination covers x 10
    // to 27 and y 10 to 29, and a changed pixel elsewhere fails the test.
    const QRect source(0, 0, 18, 20);
    EXPECT_TRUE(dsDrawImage(QStringLiteral("userlist.chairman"), &painter, &destination, &source));
    EXPECT_FALSE(dsDrawImage(QStringLiteral("no.such.image"), &painter, &destination, nullptr));
    EXPECT_FALSE(dsDrawImage(QStringLiteral("userlist.chairman"), nullptr, &destination, nullptr));
    painter.end();
    int changed = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (canvas.pixelColor(x, y) != QColor(Qt::white)) {
                ++changed;
                EXPECT_TRUE(destination.contains(x, y)) << x << "," << y;
            }
        }
    }
    // The destination has 18 * 20 = 360 pixels. Transparent or white parts of the icon do not
    // count as changed, so the test asks for just enough to prove that something was drawn.
    EXPECT_GT(changed, 20);
}

TEST(SkinAnswers, DrawImageCentresAnIconInATallerRowWithoutStretching)
{
    QImage canvas(18, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The row is 40 high and the source 20, so centring leaves (40 - 20) / 2 = 10 blank rows above
    // and below. The widths match, so a vertical stretch would show up as paint in those rows.
    const QRect row(0, 0, 18, 40);
    const QRect source(0, 0, 18, 20);
    ASSERT_TRUE(dsDrawImage(QStringLiteral("userlist.user"), &painter, &row, &source));
    painter.end();
    // The 20-pixel-high icon sits in rows 10 to 29; above and below stays blank.
    for (int y : {0, 5, 9, 30, 35, 39}) {
        for (int x = 0; x < 18; ++x)
            EXPECT_EQ(canvas.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }
    // This source starts at (100, 100), beyond the 18 by 20 area used above, so there is nothing
    // to copy and the call must refuse.
    const QRect outside(100, 100, 10, 10);
    QImage small(10, 10, QImage::Format_ARGB32);
    // Declared after its image so that it is destroyed first; a QPainter must not outlive the
    // device it paints on.
    QPainter smallPainter(&small);
    EXPECT_FALSE(dsDrawImage(QStringLiteral("userlist.user"), &smallPainter, &row, &outside));
}

// An empty or unknown style falls back to the default of the kind and still succeeds, whereas a
// null window or an unknown kind is refused.
TEST(SkinWindows, KindAndStyleAreKeptAndUnknownStylesTakeTheKindDefault)
{
    QWidget dialog;
    EXPECT_TRUE(dsSkinWindow(&dialog, SKIN_DIALOG, QStringLiteral("dialogsheet"), 1));
    EXPECT_EQ(dsGetSkinKind(&dialog), SKIN_DIALOG);
    EXPECT_EQ(dsGetSkinStyle(&dialog), QStringLiteral("dialogsheet"));

    QPushButton button;
    EXPECT_TRUE(dsSkinWindow(&button, SKIN_BUTTON, QString(), 0));
    EXPECT_EQ(dsGetSkinStyle(&button), QStringLiteral("button"));
    EXPECT_TRUE(dsSkinWindow(&button, SKIN_BUTTON, QStringLiteral("no.such.style"), 0));
    EXPECT_EQ(dsGetSkinStyle(&button), QStringLiteral("button"));

    EXPECT_FALSE(dsSkinWindow(nullptr, SKIN_DIALOG, QStringLiteral("dialogsheet"), 1));
    // A style name can fall back on its kind, but an unknown kind leaves nothing to fall back on.
    EXPECT_FALSE(dsSkinWindow(&dialog, 999, QStringLiteral("dialogsheet"), 1));
}

TEST(SkinWindows, DialogIsPaintedInItsBackgroundUnlessItPaintsItself)
{
    QWidget dialog;
    dialog.resize(40, 30);
    dsSkinWindow(&dialog, SKIN_DIALOG, QStringLiteral("dialogsheet"), 1);
    // The centre of the 40 by 30 dialog is sampled to stay clear of any border.
    EXPECT_EQ(Render(dialog).pixelColor(20, 15), ColorrefToQColor(dsGetColor(QStringLiteral("dialog.bk"))));

    // With self-paint on, the skin must leave the background alone. The check that follows relies
    // on the plain widget's own colour differing from dialog.bk.
    EXPECT_TRUE(dsSetSelfPaint(&dialog, true));
    EXPECT_TRUE(dsIsSelfPaint(&dialog));
    EXPECT_NE(Render(dialog).pixelColor(20, 15), ColorrefToQColor(dsGetColor(QStringLiteral("dialog.bk"))));
}

// Two text items feed the one text of the button, and the one that is not empty is shown. While
// both are filled, between the two later calls, the result is not checked.
TEST(SkinWindows, TextItemsBecomeTheControlsTextAndLinkTextsAlternate)
{
    QPushButton button;
    dsSkinWindow(&button, SKIN_BUTTON, QStringLiteral("Link.button"), 1);
    EXPECT_TRUE(dsSetDrawItemValue(&button, QStringLiteral("Link.text"), QStringLiteral("直播"), 1));
    EXPECT_TRUE(dsSetDrawItemValue(&button, QStringLiteral("Red.Link.text"), QString(), 1));
    EXPECT_EQ(button.text(), QStringLiteral("直播"));
    // The bar fills the other one and empties this one: the shown text follows.
    dsSetDrawItemValue(&button, QStringLiteral("Red.Link.text"), QStringLiteral("Live"), 1);
    dsSetDrawItemValue(&button, QStringLiteral("Link.text"), QString(), 1);
    EXPECT_EQ(button.text(), QStringLiteral("Live"));
    EXPECT_EQ(dsGetDrawItemValue(&button, QStringLiteral("Red.Link.text")), QStringLiteral("Live"));

    // An item name the skin does not know is refused, and so is a null window.
    EXPECT_FALSE(dsSetDrawItemValue(&button, QStringLiteral("no.such.item"), QStringLiteral("x"), 1));
    EXPECT_FALSE(dsSetDrawItemValue(nullptr, QStringLiteral("general.text"), QStringLiteral("x"), 1));
}

// Compares whole renders to show that the image is drawn, then single pixels to show that the
// status item selects the face.
TEST(SkinWindows, ImageButtonDrawsItsImageAndPressedStatusDrawsThePressedFace)
{
    QPushButton button;
    button.resize(40, 40);
    dsSkinWindow(&button, SKIN_BUTTON, QStringLiteral("general.image.button"), 1);
    const QImage plain = Render(button);
    dsSetDrawItemValue(&button, QStringLiteral("button.image"), QStringLiteral("#button.videoclose.03"), 1);
    const QImage withImage = Render(button);
    EXPECT_NE(plain, withImage);

    dsSetDrawItemValue(&button, QStringLiteral("button.status"), QStringLiteral("stardard.button.down"), 1);
    // Pixel (2, 2) has to lie on the face, clear of the image set above, for an exact colour
    // match. Setting the normal status afterwards must bring the other face back.
    EXPECT_EQ(Render(button).pixelColor(2, 2), ColorrefToQColor(dsGetColor(QStringLiteral("accent.pressed"))));
    dsSetDrawItemValue(&button, QStringLiteral("button.status"), QStringLiteral("stardard.button.nor"), 1);
    EXPECT_NE(Render(button).pixelColor(2, 2), ColorrefToQColor(dsGetColor(QStringLiteral("accent.pressed"))));
}

TEST(SkinWindows, CheckBoxShowsTheTickedImageWhenChecked)
{
    QCheckBox box;
    box.resize(80, 20);
    dsSkinWindow(&box, SKIN_CHECKBOX, QStringLiteral("checkme.button"), 1);
    dsSetDrawItemValue(&box, QStringLiteral("checkme.text"), QStringLiteral("显示"), 1);
    EXPECT_EQ(box.text(), QStringLiteral("显示"));
    const QImage clear = Render(box);
    box.setChecked(true);
    const QImage ticked = Render(box);
    // Compares just the left 16 columns, where the box image is drawn, so that the difference
    // comes from the tick.
    EXPECT_NE(clear.copy(0, 0, 16, 20), ticked.copy(0, 0, 16, 20));
}

TEST(SkinWindows, AFlatButtonReadsOnALightPageAndAPushLikeRadioIsAButton)
{
    // The dark bars' flat button put on a white page: its text must still read.
    QWidget page;
    page.resize(200, 60);
    dsSkinWindow(&page, SKIN_CHILD_DIALOG, QStringLiteral("borderchilddialog"), 1);
    const COLORREF paper = dsGetColor(QStringLiteral("panel.bk"));
    // The page owns this button and the one below, and deletes them when it goes out of scope.
    auto* ask = new QPushButton(&page);
    ask->setGeometry(4, 4, 80, 24);
    dsSkinWindow(ask, SKIN_BUTTON, QStringLiteral("flat.button"), 1);
    dsSetDrawItemValue(ask, QStringLiteral("general.text"), QStringLiteral("Ask"), 1);
    const QImage face = Render(*ask);
    // Holds the highest contrast found. Smoothed glyph edges blend into the background, so a
    // single pixel at full text strength is enough to pass.
    double best = 1;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const QColor pixel = face.pixelColor(x, y);
            // Magenta is what Render left unpainted. The page would show through there, so such
            // pixels say nothing about the text.
            if (pixel == QColor(Qt::magenta))
                continue;
            const double l1 = 0.2126 * pixel.redF() + 0.7152 * pixel.greenF() + 0.0722 * pixel.blueF();
            const QColor back = ColorrefToQColor(paper);
            const double l2 = 0.2126 * back.redF() + 0.7152 * back.greenF() + 0.0722 * back.blueF();
            // The lighter value goes on top, so the ratio is at least 1 whichever side is darker.
            // The 0.05 keeps the divisor above zero: white against black gives 1.05 / 0.05 = 21.
            best = std::max(best, (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05));
        }
    EXPECT_GE(best, 4.5) << "the text vanishes into the page";

    // Radio buttons drawn as push buttons: a face, pressed while chosen.
    auto* filter = new QPushButton(&page);
    filter->setGeometry(90, 4, 80, 24);
    // Qt ignores setChecked() on a button that is not checkable, so this has to come before the
    // check further down.
    filter->setCheckable(true);
    dsSkinWindow(filter, SKIN_RADIO, QStringLiteral("button"), 1);
    dsSetDrawItemValue(filter, QStringLiteral("general.text"), QStringLiteral("All"), 1);
    // Pixel (40, 2) is halfway across the 80-pixel button and near its top edge, above the centred
    // text.
    EXPECT_EQ(Render(*filter).pixelColor(40, 2), ColorrefToQColor(dsGetColor(QStringLiteral("button.bk"))));
    filter->setChecked(true);
    EXPECT_EQ(Render(*filter).pixelColor(40, 2), ColorrefToQColor(dsGetColor(QStringLiteral("accent.pressed"))));
}

// For each kind, skinning must set a style sheet and unskinning must clear it again. The label is
// checked through its palette and font instead.
TEST(SkinWindows, ControlKindsTakeTheirStylesColours)
{
    struct KindCase {
        int kind;
        const char* style;
        std::function<QWidget*()> make;
    };
    // The factories let each case build its own widget class. The empty style name for SKIN_EDIT
    // exercises the default style of that kind.
    const KindCase cases[] = {
        {SKIN_EDIT, "", [] { return new QLineEdit; }},
        {SKIN_LISTCTRL, "uploadlistctrl", [] { return new QTableWidget; }},
        {SKIN_PROGRESS, "progressdemo2", [] { return new QProgressBar; }},
        {SKIN_SLIDER, "sliderVolume", [] { return new QSlider; }},
        {SKIN_SPIN, "spinbtnHorz", [] { return new QToolButton; }},
    };
    for (const KindCase& entry : cases) {
        // The pointer frees the widget at the end of each round, even when the ASSERT below leaves
        // the test early.
        std::unique_ptr<QWidget> widget(entry.make());
        ASSERT_TRUE(dsSkinWindow(widget.get(), entry.kind, QString::fromLatin1(entry.style), 1)) << entry.kind;
        EXPECT_FALSE(widget->styleSheet().isEmpty()) << entry.kind;
        EXPECT_TRUE(dsUnskinWindow(widget.get()));
        EXPECT_TRUE(widget->styleSheet().isEmpty()) << entry.kind;
    }

    QLabel label;
    dsSkinWindow(&label, SKIN_STATIC, QStringLiteral("roominfo.static"), 1);
    EXPECT_EQ(QColorToColorref(label.palette().color(QPalette::WindowText)), dsGetColor(QStringLiteral("text.secondary")));
    EXPECT_EQ(label.font().pixelSize(), dsGetFont(QStringLiteral("default")).pixelSize());
}

TEST(SkinWindows, ToolTipsAreSetOnTheWindow)
{
    QPushButton button;
    EXPECT_TRUE(dsSetToolTip(&button, QStringLiteral("设置")));
    EXPECT_EQ(button.toolTip(), QStringLiteral("设置"));
    EXPECT_FALSE(dsSetToolTip(nullptr, QStringLiteral("x")));
}

// Asking for the kind must not create a skin as a side effect: the unskin call right after it
// still has to find nothing to remove.
TEST(SkinWindows, UnskinnedWindowHasNoKind)
{
    QLabel label;
    EXPECT_EQ(dsGetSkinKind(&label), 0);
    EXPECT_FALSE(dsUnskinWindow(&label));
    dsSkinWindow(&label, SKIN_STATIC, QStringLiteral("videostatic"), 1);
    EXPECT_TRUE(dsUnskinWindow(&label));
    EXPECT_EQ(dsGetSkinKind(&label), 0);
}

// A skinned list of 3 rows and 4 columns, so valid cells run from (0, 0) to (2, 3). GoogleTest
// builds a new fixture for each test, so cell items do not carry over.
class SkinListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.setRowCount(3);
        list.setColumnCount(4);
        list.resize(400, 200);
        dsSkinWindow(&list, SKIN_LISTCTRL, QStringLiteral("downloadlistctrl"), 1);
    }

    QTableWidget list;
};

TEST_F(SkinListTest, CellItemsAreStoredPerCellAndRefusedOutsideTheList)
{
    EXPECT_TRUE(dsSetDrawItemValueEx(&list, 1, 0, QStringLiteral("textdefault"), QStringLiteral("会议"), 1));
    EXPECT_TRUE(dsSetDrawItemValueEx(&list, 1, 2, QStringLiteral("checkimage"), QStringLiteral("stardard.checkbtn.tick.hot"), 1));
    EXPECT_EQ(dsGetDrawItemValueEx(&list, 1, 0, QStringLiteral("textdefault")), QStringLiteral("会议"));
    EXPECT_EQ(dsGetDrawItemValueEx(&list, 1, 2, QStringLiteral("checkimage")), QStringLiteral("stardard.checkbtn.tick.hot"));
    // A cell that was never given the item reads back as an empty string.
    EXPECT_TRUE(dsGetDrawItemValueEx(&list, 0, 0, QStringLiteral("textdefault")).isEmpty());

    // Row 3 and column 4 are the first indexes past the end. They and the negative row are
    // refused, and the list does not grow to fit them.
    EXPECT_FALSE(dsSetDrawItemValueEx(&list, 3, 0, QStringLiteral("textdefault"), QStringLiteral("x"), 1));
    EXPECT_FALSE(dsSetDrawItemValueEx(&list, 0, 4, QStringLiteral("textdefault"), QStringLiteral("x"), 1));
    EXPECT_FALSE(dsSetDrawItemValueEx(&list, -1, 0, QStringLiteral("textdefault"), QStringLiteral("x"), 1));
    EXPECT_FALSE(dsSetDrawItemValueEx(&list, 0, 0, QStringLiteral("no.such.item"), QStringLiteral("x"), 1));
    QLabel notAList;
    EXPECT_FALSE(dsSetDrawItemValueEx(&notAList, 0, 0, QStringLiteral("textdefault"), QStringLiteral("x"), 1));

    EXPECT_TRUE(dsSetItemStyle(&list, 1, 1, QStringLiteral("column2"), 1));
    // Unlike dsSkinWindow, which falls back to a default, an unknown cell style is refused.
    EXPECT_FALSE(dsSetItemStyle(&list, 1, 1, QStringLiteral("no.such.style"), 1));
}

TEST_F(SkinListTest, CheckImageIsDrawnInTheCellsCheckSquare)
{
    // Showing the list lays out its rows and columns, so that visualRect() gives the cell's real
    // place.
    list.show();
    const QRect cell = list.visualRect(list.model()->index(0, 1));
    const QImage before = list.viewport()->grab().toImage();
    dsSetDrawItemValueEx(&list, 0, 1, QStringLiteral("checkimage"), QStringLiteral("stardard.checkbtn.tick.hot"), 1);
    const QImage after = list.viewport()->grab().toImage();
    // The check image is expected 17 pixels from the cell's left edge and 4 from its top, 16 by 16
    // in size. These offsets have to follow the place where the kit draws it.
    const QRect square(cell.left() + 17, cell.top() + 4, 16, 16);
    EXPECT_NE(before.copy(square), after.copy(square));
}

// Follows one click from the viewport to the message sent to the list window, and checks the
// record that arrives with it.
TEST_F(SkinListTest, ClickOnAnEventCellSendsTheItemEventWithNameAndRow)
{
    struct Seen {
        int count = 0;
        int kind = 0;
        QString name;
        uint32_t item = 0;
    } seen;
    // The list window itself receives the kit's message.
    class Receiver : public QObject
    {
    public:
        explicit Receiver(Seen& seen) : m_seen(seen) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Returning false passes other events on, so the list still handles its own mouse and
            // paint events.
            if (event->type() != WindowMessageEvent::EventType())
                return false;
            auto* message = static_cast<WindowMessageEvent*>(event);
            if (message->Message() != WM_SKIN_ITEMEVENT)
                return false;
            // The message's LPARAM carries a pointer to the record. The name is read up to its
            // terminating zero and copied into a QString, so the recorder keeps no pointer into
            // the record.
            auto* record = reinterpret_cast<SkinItemEvent*>(message->LParam());
            ++m_seen.count;
            m_seen.kind = record->kind;
            m_seen.name = QString::fromUtf16(record->name);
            m_seen.item = record->item;
            record->handled = 1;
            return true;
        }
        Seen& m_seen;
    } receiver(seen);
    // Qt runs the filter installed last first, so the receiver sees the message ahead of filters
    // added earlier.
    list.installEventFilter(&receiver);

    EXPECT_TRUE(dsSetEventItemValueEx(&list, 2, 3, QStringLiteral("downfile"), QStringLiteral("textdefault"), QStringLiteral("加入")));
    EXPECT_FALSE(dsSetEventItemValueEx(&list, 5, 3, QStringLiteral("downfile"), QStringLiteral("textdefault"), QStringLiteral("x")));
    list.show();
    // visualRect() answers in viewport coordinates, which is why the click goes to the viewport
    // and not to the list.
    const QPoint inside = list.visualRect(list.model()->index(2, 3)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.kind, 1);
    EXPECT_EQ(seen.name, QStringLiteral("downfile"));
    // The row is in the upper 16 bits of item: for row 2, shifting right by 16 leaves 2. The lower
    // half is not checked.
    EXPECT_EQ(seen.item >> 16, 2u);

    // A cell without an event sends nothing.
    const QPoint plain = list.visualRect(list.model()->index(1, 3)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, plain);
    EXPECT_EQ(seen.count, 1);
}

TEST(SkinMenus, TrackPopupMenuReturnsTheChosenCommand)
{
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("一"));
    // The command id is carried in the action's data, and that is the number the kit returns or
    // posts.
    first->setData(32829);
    QAction* second = menu.addAction(QStringLiteral("二"));
    second->setData(32830);
    ChooseLater(menu, second);
    EXPECT_EQ(dsTrackPopupMenu(&menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, nullptr), 32830);
    EXPECT_FALSE(menu.styleSheet().isEmpty());

    // Closing the menu without a choice returns 0, the same answer as for a null menu, so 0 cannot
    // serve as a command id here.
    QTimer::singleShot(0, &menu, [&] { menu.close(); });
    EXPECT_EQ(dsTrackPopupMenu(&menu, TPM_RETURNCMD, 10, 10, nullptr), 0);
    EXPECT_EQ(dsTrackPopupMenu(nullptr, TPM_RETURNCMD, 10, 10, nullptr), 0);
}

// Without TPM_RETURNCMD the chosen id goes to the owner as WM_COMMAND, and TPM_NONOTIFY suppresses
// that message.
TEST(SkinMenus, ChosenCommandIsPostedToTheOwnerWithoutReturnCommand)
{
    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("Copy"));
    action->setData(57634);
    QList<std::pair<UINT, WPARAM>> received;
    CMessageWindow owner([&](UINT message, WPARAM wParam, LPARAM) {
        received.append({message, wParam});
        return LRESULT(0);
    });
    QWidget ownerWidget;
    // Owner windows are widgets; forward what reaches the widget to the recorder.
    class Forward : public QObject
    {
    public:
        explicit Forward(QObject* to) : m_to(to) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != WindowMessageEvent::EventType())
                return false;
            auto* message = static_cast<WindowMessageEvent*>(event);
            // SendMessage passes the message straight on to the recorder, with its number and both
            // parameters unchanged.
            SendMessage(m_to, message->Message(), message->WParam(), message->LParam());
            return true;
        }
        QObject* m_to;
    } forward(&owner);
    ownerWidget.installEventFilter(&forward);

    ChooseLater(menu, action);
    // The result 1 here means that something was chosen; the id itself travels in the message.
    EXPECT_EQ(dsTrackPopupMenu(&menu, TPM_RIGHTBUTTON, 10, 10, &ownerWidget), 1);
    // The command is posted, so it may still be queued when the call returns. Events have to be
    // processed before counting.
    QCoreApplication::processEvents();
    // ASSERT stops the test here on a wrong count, because first() on an empty list is not
    // allowed.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first, WM_COMMAND);
    EXPECT_EQ(received.first().second, WPARAM(57634));

    // The timer is single-shot, so the choice has to be queued again for the second menu run.
    ChooseLater(menu, action);
    dsTrackPopupMenu(&menu, TPM_RIGHTBUTTON | TPM_NONOTIFY, 10, 10, &ownerWidget);
    // Gives a wrongly posted message the chance to arrive; otherwise the unchanged count would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1);
}

TEST(SkinMenus, SubmenusTakeTheLookToo)
{
    QMenu menu;
    QMenu separate; // made elsewhere, not a child of the menu
    // addMenu() does not take ownership, so the submenu can be found through the menu's actions
    // but not among its child objects.
    menu.addMenu(&separate);
    dsSkinMenu(&menu);
    EXPECT_EQ(separate.styleSheet(), menu.styleSheet());

    // Each menu now contains the other. A walk that did not notice menus it had already visited
    // would not return from the next call.
    separate.addMenu(&menu); // a loop ends, too
    dsSkinMenu(&menu);
}

TEST(SkinMenus, NoBorderSwitchChangesTheMenuFrame)
{
    QMenu menu;
    // The switch takes no menu and so is not tied to this one. The test skins the menu again after
    // each change and leaves the switch off for later tests.
    dsEnableMenuNoBorder(true);
    dsSkinMenu(&menu);
    EXPECT_TRUE(menu.styleSheet().contains(QStringLiteral("border: none")));
    dsEnableMenuNoBorder(false);
    dsSkinMenu(&menu);
    EXPECT_TRUE(menu.styleSheet().contains(QStringLiteral("border: 1px solid")));
}

} // namespace
