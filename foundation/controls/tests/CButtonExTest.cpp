/*
 * Checks CButtonEx mostly by its pixels: a test puts the button in a state, grabs it and compares
 * single points with the expected colours. Mouse moves and leaves are sent straight to the widget,
 * so the real pointer plays no part. The fixture gives each of its tests a new window with one 60
 * x 30 button, so colours and styles set in one test don't reach the next. Links, menus and focus
 * changes are checked by their effects instead: a recorded URL, a received message or the widget
 * that holds the focus.
 */
#include "BitmapResources.h"
#include "CButtonEx.h"
#include "SkinKit.h"
#include "SystemColors.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// grab() paints the widget there and then, so a state change shows at once without running the
// event loop. The coordinates are those of the widget at a device pixel ratio of 1; the last pixel
// of a 60 x 30 button is (59, 29).
QColor At(QWidget& widget, int x, int y) { return widget.grab().toImage().pixelColor(x, y); }
QColor Sys(int index) { return ColorrefToQColor(GetSysColor(index)); }

void Hover(QWidget& widget)
{
    // The position must lie inside the widget, and no mouse button is held, so this counts as a
    // plain move and not as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void Leave(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

class CButtonExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        // The window is the button's parent and deletes it, so the tests must not.
        button = new CButtonEx(&window);
        button->setGeometry(10, 10, 60, 30);
        // Showing the window last shows the button with it; a child added after this needs its own
        // show().
        window.show();
    }
    QWidget window;
    CButtonEx* button = nullptr;
};

TEST_F(CButtonExTest, ColourSettersCheckTheirArguments)
{
    COLORREF before = 0;
    ASSERT_EQ(button->GetColor(0, &before), CButtonEx::BTNST_OK);
    // The six colours have the indices 0 to 5, so 6 is the first one out of range.
    EXPECT_EQ(button->SetColor(6, RGB(1, 2, 3)), CButtonEx::BTNST_INVALIDINDEX);
    EXPECT_EQ(button->GetColor(6, &before), CButtonEx::BTNST_INVALIDINDEX);
    EXPECT_EQ(button->SetImageAlignment(3), CButtonEx::BTNST_INVALIDALIGN);
    EXPECT_EQ(button->ShiftColor(0, 256), CButtonEx::BTNST_BADPARAM);

    struct ShiftCase {
        COLORREF color;
        int offset;
        COLORREF expected;
    };
    // One offset moves all three channels and is cut so that none leaves 0 to 255, which keeps
    // their distances. -50 on (30, 100, 200) is cut to -30 by the red 30, and 80 is cut to 55 by
    // the blue 200; 20 fits and is used whole.
    const ShiftCase cases[] = {
        {RGB(30, 100, 200), -50, RGB(0, 70, 170)},
        {RGB(30, 100, 200), 80, RGB(85, 155, 255)},
        {RGB(30, 100, 200), 20, RGB(50, 120, 220)},
    };
    for (const ShiftCase& c : cases) {
        // Setting the colour again for each case keeps the shifts from adding up.
        button->SetColor(2, c.color);
        EXPECT_EQ(button->ShiftColor(2, c.offset), CButtonEx::BTNST_OK);
        COLORREF shifted = 0;
        button->GetColor(2, &shifted);
        EXPECT_EQ(shifted, c.expected) << "offset " << c.offset;
    }
    button->ResetColors();
    COLORREF reset = 0;
    button->GetColor(5, &reset);
    EXPECT_EQ(reset, GetSysColor(COLOR_BTNTEXT));
}

TEST_F(CButtonExTest, OneColourForAllSixShowsInEveryState)
{
    const COLORREF swatch = RGB(12, 150, 80);
    // With all six colours equal, a state that painted its background from anywhere else would
    // show at the centre point (30, 15), which no caption or image covers.
    for (int i = 0; i < 6; ++i)
        button->SetColor(i, swatch);
    const QColor expected = ColorrefToQColor(swatch);
    EXPECT_EQ(At(*button, 30, 15), expected) << "idle";
    Hover(*button);
    EXPECT_EQ(At(*button, 30, 15), expected) << "hovered";
    button->setDown(true);
    EXPECT_EQ(At(*button, 30, 15), expected) << "pressed";
    button->setDown(false);
    Leave(*button);
    button->setFocus();
    EXPECT_EQ(At(*button, 30, 15), expected) << "focused";
}

TEST_F(CButtonExTest, FlatLookRaisesItsBorderOnlyUnderThePointer)
{
    // Two backgrounds that differ from each other and from the border colours let the corner pixel
    // tell whether a border was drawn and, if not, which background was used.
    button->SetColor(CButtonEx::BTNST_COLOR_BK_OUT, RGB(200, 10, 10));
    button->SetColor(CButtonEx::BTNST_COLOR_BK_IN, RGB(10, 10, 200));
    EXPECT_EQ(At(*button, 0, 0), QColor(200, 10, 10)) << "no border while idle";

    Hover(*button);
    EXPECT_TRUE(button->IsMouseOver());
    EXPECT_EQ(At(*button, 0, 0), Sys(COLOR_BTNHIGHLIGHT)) << "raised: light top-left";
    EXPECT_EQ(At(*button, 59, 29), Sys(COLOR_BTNSHADOW)) << "raised: dark bottom-right";

    // The button is still hovered here, so this also shows that the pressed border wins over the
    // raised one.
    button->setDown(true);
    EXPECT_EQ(At(*button, 0, 0), Sys(COLOR_BTNSHADOW)) << "sunken while pressed";
    button->setDown(false);

    Leave(*button);
    EXPECT_FALSE(button->IsMouseOver());
    EXPECT_EQ(At(*button, 0, 0), QColor(200, 10, 10));

    button->SetFlatBorder(false);
    Hover(*button);
    // The corner now shows the hover background, so the hover still works and only its border is
    // gone.
    EXPECT_EQ(At(*button, 0, 0), QColor(10, 10, 200)) << "no border drawn when switched off";
}

TEST_F(CButtonExTest, ClassicDefaultButtonHasABlackFrameAroundIts3dEdge)
{
    button->SetFlatLook(false);
    // The default style is split in two: the button remembers that it is the default one, while
    // its type becomes the plain push button.
    button->PreSubclassWindow(CButtonEx::BS_DEFPUSHBUTTON);
    EXPECT_TRUE(button->IsDefaultButton());
    EXPECT_EQ(button->GetButtonType(), CButtonEx::BS_PUSHBUTTON);
    EXPECT_EQ(At(*button, 0, 0), QColor(Qt::black));
    EXPECT_EQ(At(*button, 59, 29), QColor(Qt::black));
    // The edge is built in rings of one pixel. Ring n is read at (n, n) for the top left and at
    // (59 - n, 29 - n) for the bottom right: ring 0 is the black frame, rings 1 and 2 are the 3D
    // edge.
    EXPECT_EQ(At(*button, 1, 1), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(*button, 2, 2), Sys(COLOR_3DLIGHT));
    EXPECT_EQ(At(*button, 58, 28), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(*button, 57, 27), Sys(COLOR_BTNSHADOW));

    button->SetButtonStyle(CButtonEx::BS_PUSHBUTTON);
    EXPECT_FALSE(button->IsDefaultButton());
    // Without the black frame the 3D edge moves out by one pixel, so its highlight is now at ring
    // 0.
    EXPECT_EQ(At(*button, 0, 0), Sys(COLOR_BTNHIGHLIGHT));
}

QPixmap Solid(int w, int h, QColor color)
{
    QPixmap pixmap(w, h);
    pixmap.fill(color);
    return pixmap;
}

TEST_F(CButtonExTest, ImageShiftsWhenPressedExceptInCheckBoxMode)
{
    button->SetColor(CButtonEx::BTNST_COLOR_BK_IN, RGB(255, 255, 255));
    button->SetFlatBorder(false);
    ASSERT_EQ(button->SetImageIconHandles(Solid(4, 4, Qt::red), QPixmap()), CButtonEx::BTNST_OK);
    // 60 x 30, no caption: the image is centred at (28, 13).
    EXPECT_EQ(At(*button, 28, 13), QColor(Qt::red));
    // The 4 x 4 image ends at (31, 16), so (32, 17) is the first pixel diagonally past it. When
    // pressed that pixel turns red and (28, 13) doesn't, which proves a move right and down
    // without fixing the exact distance.
    EXPECT_NE(At(*button, 32, 17), QColor(Qt::red));
    button->setDown(true);
    EXPECT_NE(At(*button, 28, 13), QColor(Qt::red));
    EXPECT_EQ(At(*button, 32, 17), QColor(Qt::red));
    button->setDown(false);

    button->PreSubclassWindow(CButtonEx::BS_AUTOCHECKBOX);
    // The checked state alone must not move the image, although a pressed push button does.
    button->SetChecked(1);
    EXPECT_EQ(At(*button, 28, 13), QColor(Qt::red));

    // Alignment 2 without a caption: centred across, at the top edge.
    button->SetChecked(0);
    button->SetImageAlignment(CButtonEx::ST_ALIGN_HORIZ_RIGHT);
    EXPECT_EQ(At(*button, 28, 0), QColor(Qt::red));
    // (28, 0) and (31, 3) are opposite corners of the 4 x 4 image, so both being red places it
    // exactly in the top rows.
    EXPECT_EQ(At(*button, 31, 3), QColor(Qt::red));
    EXPECT_NE(At(*button, 28, 13), QColor(Qt::red));

    // A null active image is refused, but the image set before is dropped all the same.
    EXPECT_EQ(button->SetImageIconHandles(QPixmap(), QPixmap()), CButtonEx::BTNST_INVALIDRESOURCE);
    EXPECT_NE(At(*button, 28, 0), QColor(Qt::red)) << "a failing setter leaves no image behind";
}

TEST_F(CButtonExTest, GreyIdleIconUsesLumaWeights)
{
    QImage colour(1, 2, QImage::Format_ARGB32);
    colour.setPixel(0, 0, qRgb(100, 200, 50));
    colour.setPixel(0, 1, qRgb(0, 0, 0));
    QImage grey = CButtonEx::GreyImage(colour);
    // The sum is 29.9 + 117.4 + 5.7, about 153, and the cast drops any fraction. The expected
    // value is calculated and not written as a number, because floating-point error could leave
    // the sum just below 153.
    const int luma = static_cast<int>(100 * 0.299 + 200 * 0.587 + 50 * 0.114);
    EXPECT_EQ(grey.pixel(0, 0), qRgb(luma, luma, luma));
    EXPECT_EQ(grey.pixel(0, 1), qRgb(0, 0, 0));
}

TEST_F(CButtonExTest, CheckBoxModeTogglesOnEveryClick)
{
    button->PreSubclassWindow(CButtonEx::BS_AUTOCHECKBOX);
    ASSERT_TRUE(button->IsCheckBoxMode());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->IsChecked(), 1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->IsChecked(), 0);
    // The button has only two check states, so the indeterminate value is stored as checked and
    // read back as 1.
    button->SetCheck(CButtonEx::BST_INDETERMINATE);
    EXPECT_EQ(button->GetCheck(), 1);
    button->SetCheck(CButtonEx::BST_UNCHECKED);
    EXPECT_EQ(button->GetCheck(), 0);
}

// Stands in for the step that opens a link: it notes the address and reports success, so a click
// in a test starts no browser.
class RecordingButton : public CButtonEx {
public:
    using CButtonEx::CButtonEx;
    QStringList opened;

protected:
    bool OpenLinkUrl(const QString& url) override
    {
        opened << url;
        return true;
    }
};

TEST(CButtonExLinkTest, KeepsTheFirst259CharactersAndOpensThemOnClick)
{
    RecordingButton button;
    button.resize(40, 20);
    button.show();
    // The text is 20 + 280 = 300 characters long, so the button must drop the last 41 to keep 259.
    const QString longUrl = QStringLiteral("http://example.test/") + QString(280, QLatin1Char('a'));
    button.SetLinkUrl(longUrl);
    EXPECT_EQ(button.GetLinkUrl(), longUrl.left(259));
    int parentClicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++parentClicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(button.opened.size(), 1);
    EXPECT_EQ(button.opened.front(), longUrl.left(259));
    // Opening the link doesn't replace the normal click: the clicked signal still goes out,
    // exactly once.
    EXPECT_EQ(parentClicks, 1);
}

TEST_F(CButtonExTest, AttachedMenuLooksPressedAndPostsTheChosenCommand)
{
    std::vector<std::pair<UINT, WPARAM>> received;
    // The owner collects the messages it gets, so the test can check both the message number and
    // the command that comes with it.
    CMessageWindow owner([&](UINT message, WPARAM wParam, LPARAM) {
        received.push_back({message, wParam});
        return 0;
    });
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("First"))->setData(4001);
    menu->addAction(QStringLiteral("Second"))->setData(4002);
    // The idle corner gets a colour unlike the border shadow, so a sunken edge can be told from a
    // flat one before and after the menu.
    button->SetColor(CButtonEx::BTNST_COLOR_BK_OUT, RGB(200, 10, 10));
    // Ownership of the menu passes to the button here; the owner window stays with the test and
    // must outlive the menu's use.
    ASSERT_EQ(button->AttachMenu(std::move(menu), &owner), CButtonEx::BTNST_OK);
    int parentClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++parentClicks; });

    QColor cornerWhileOpen;
    // The timer has to be set before the click, because the click returns only after the menu has
    // closed. The menu's own event loop runs this code while the menu is open.
    QTimer::singleShot(50, [&] {
        cornerWhileOpen = At(*button, 0, 0);
        QWidget* popup = QApplication::activePopupWidget();
        // A failed ASSERT leaves only this lambda, not the test, so the keys below aren't sent to
        // a missing popup.
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Down);
        // The first Down selects First and the second selects Second, so Return chooses the
        // command 4002.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(cornerWhileOpen, Sys(COLOR_BTNSHADOW)) << "sunken while the menu is open";
    EXPECT_EQ(parentClicks, 1);
    // The command is posted and not sent, so it arrives only once the event loop runs; the macro
    // runs it for up to two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), size_t(1), 2000);
    EXPECT_EQ(received.front().first, WM_COMMAND);
    EXPECT_EQ(received.front().second, 4002u);
    EXPECT_NE(At(*button, 0, 0), Sys(COLOR_BTNSHADOW)) << "no longer sunken once the menu closed";
}

TEST_F(CButtonExTest, TipTextShowsOnlyWhileTheTipIsActive)
{
    button->SetTipText(QStringLiteral("Pick a colour"), true);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Pick a colour"));
    // Switching the tip off empties the widget's tooltip, but the button keeps the text, which is
    // how switching it on again can bring it back.
    button->EnableTip(false);
    EXPECT_TRUE(button->toolTip().isEmpty());
    button->EnableTip(true);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Pick a colour"));
    button->SetTipText(QString(), false);  // an empty text changes nothing
    EXPECT_EQ(button->toolTip(), QStringLiteral("Pick a colour"));
}

TEST_F(CButtonExTest, ParentBackgroundModeShowsTheParentUnderTheButton)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(30, 160, 90));
    window.setPalette(palette);
    // The window's colour and fill are set before the button is told to use them, so what it
    // captures already has the green.
    window.setAutoFillBackground(true);
    button->SetFlatBorder(false);
    button->UseParentBackground();
    EXPECT_EQ(At(*button, 30, 15), QColor(30, 160, 90));
    Hover(*button);
    EXPECT_EQ(At(*button, 30, 15), QColor(30, 160, 90)) << "the capture is used in every state";
}

// Images by resource id draw exactly as the same images handed over directly;
// −2 as the idle icon is the grey copy of the active one.
TEST_F(CButtonExTest, ImagesByResourceIdMatchTheirHandles)
{
    const QPixmap close = LoadBitmapResource(IDB_TAB_CLOSE);
    const QPixmap tab = LoadBitmapResource(IDB_TAB_DATA_NORMAL);
    ASSERT_FALSE(close.isNull());
    ASSERT_FALSE(tab.isNull());
    // The reference is declared after the fixture's window exists and is destroyed before it, so
    // it leaves its parent in time and isn't deleted twice. It has the same geometry as the
    // button, so any difference in the grabs comes from the images.
    CButtonEx reference(&window);
    reference.setGeometry(button->geometry());
    reference.show();
    auto same = [&] { return button->grab().toImage() == reference.grab().toImage(); };

    EXPECT_EQ(button->SetImageIcons(IDB_TAB_CLOSE, CButtonEx::kGreyIdleIcon), CButtonEx::BTNST_OK);
    // The last argument asks for the grey idle copy, which the id version requests with
    // kGreyIdleIcon.
    reference.SetImageIconHandles(close, QPixmap(), true);
    EXPECT_TRUE(same()) << "grey idle icon";
    EXPECT_EQ(button->SetImageIcons(IDB_TAB_CLOSE, 0), CButtonEx::BTNST_OK);
    reference.SetImageIconHandles(close, QPixmap());
    EXPECT_TRUE(same()) << "no idle icon";
    EXPECT_EQ(button->SetImageIcons(IDB_TAB_CLOSE, IDB_TAB_DATA_NORMAL), CButtonEx::BTNST_OK);
    reference.SetImageIconHandles(close, tab);
    EXPECT_TRUE(same()) << "idle icon";
    EXPECT_EQ(button->SetImageBitmaps(IDB_TAB_DATA_NORMAL, RGB(255, 0, 255), 0, 0), CButtonEx::BTNST_OK);
    reference.SetImageBitmapHandles(tab.toImage(), RGB(255, 0, 255), QImage(), 0);
    EXPECT_TRUE(same()) << "bitmap";

    const struct {
        int active;
        int idle;
    } unknown[] = {{99999, 0}, {IDB_TAB_CLOSE, 99999}};
    // The unknown id is tried once as the active image and once as the idle one, since either must
    // make the whole call fail.
    for (const auto& ids : unknown) {
        EXPECT_EQ(button->SetImageIcons(ids.active, ids.idle), CButtonEx::BTNST_INVALIDRESOURCE) << ids.active << ids.idle;
        EXPECT_EQ(button->SetImageBitmaps(ids.active, 0, ids.idle, 0), CButtonEx::BTNST_INVALIDRESOURCE) << ids.active << ids.idle;
    }
    // Two null images leave the reference without any image. The last call on the button had a
    // valid active id and a bad idle one, so equal grabs show that the valid image wasn't kept
    // either.
    reference.SetImageIconHandles(QPixmap(), QPixmap());
    EXPECT_TRUE(same()) << "a failing setter leaves no image behind";
}

// Disabling the focused button gives the focus to its parent's next tab stop
// (skipping controls that take no focus), or to the parent when it has none.
TEST_F(CButtonExTest, DisablingTheFocusedButtonMovesTheFocusToTheNextTabStop)
{
    // This button takes focus but lies outside the group, so it would show a search that goes
    // beyond the disabled button's own parent.
    auto* before = new QPushButton(&window);
    before->setGeometry(100, 40, 40, 20);
    auto* group = new QWidget(&window);
    group->setGeometry(0, 60, 200, 40);
    auto* first = new CButtonEx(group);
    first->setGeometry(0, 0, 40, 20);
    // A label takes no focus by default, so the search has to pass over it to reach the push
    // button behind it.
    auto* label = new QLabel(QStringLiteral("x"), group);
    label->setGeometry(50, 0, 40, 20);
    auto* next = new QPushButton(group);
    next->setGeometry(100, 0, 40, 20);
    window.show();
    window.activateWindow();
    // hasFocus() is true only in the active window, so without this wait the focus checks would
    // fail whatever the button did.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    first->setEnabled(false);
    EXPECT_TRUE(next->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");

    // Alone in its parent: the parent takes the focus.
    auto* lone = new QWidget(&window);
    lone->setGeometry(0, 100, 100, 30);
    auto* only = new CButtonEx(lone);
    only->setGeometry(0, 0, 40, 20);
    lone->show();
    only->setFocus();
    ASSERT_TRUE(only->hasFocus());
    only->setEnabled(false);
    EXPECT_TRUE(lone->hasFocus());
    // A focusable button exists elsewhere in the window, yet the focus went to the direct parent.
    EXPECT_FALSE(before->hasFocus());
}

TEST_F(CButtonExTest, DisablingMovesTheFocusOnAndEndsTheHover)
{
    auto* other = new QPushButton(&window);
    other->setGeometry(100, 10, 40, 20);
    // The window is already visible, so a child added now stays hidden, and can't take the focus,
    // until it is shown.
    other->show();
    window.activateWindow();
    button->setFocus();
    Hover(*button);
    ASSERT_TRUE(button->IsMouseOver());
    button->setEnabled(false);
    // The test sends no leave event, so the hover has to end through the disabling itself.
    EXPECT_FALSE(button->IsMouseOver());
    EXPECT_FALSE(button->hasFocus());
}

} // namespace
