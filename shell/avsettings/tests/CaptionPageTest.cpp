/*
 * Drives the caption page through its controls and reads back the CaptionLine that reaches
 * CMediaDevices for the top and the bottom line. The tests rest on one rule: changes to an
 * unticked line wait in the page until the tick sends the whole line, while a ticked line is sent
 * again when a change is complete. Typed numbers count as complete when the edit is left or an
 * arrow is clicked. The font tests replace the page's chooser with a lambda, so no modal dialog
 * opens, and look at the dialog class separately.
 */
#include "AvSettingsTestSupport.h"
#include "CMediaDevices.h"
#include "CSettab2Dlg.h"
#include "CaptionFontDialog.h"
#include "CSpinButtonCtrl.h"
#include "Colorref.h"
#include "LanguageTexts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The order of the members matters. page works on devices and is created on host, so both are
// declared before it and outlive it; a Qt parent destroyed first would delete its child, which
// here is a member and not a heap object.
class CaptionPageTest : public ::testing::Test, public AvSettingsTestApplicationFirst
{
protected:
    CaptionPageTest() { page.Create(&host, true); }

    template <class T>
    T* Get(int id) { return page.GetControl<T>(id); }
    CSpinButtonCtrl* Spin(int id) { return Get<CSpinButtonCtrl>(id); }
    // A click toggles the box, so a second Tick with the same id hides the line again.
    void Tick(int id) { Get<QCheckBox>(id)->click(); }

    CMediaDevices devices;
    QWidget host;
    CSettab2Dlg page{devices};
};

} // namespace

TEST_F(CaptionPageTest, TickingTheUpperLineSendsTheDefaults)
{
    // No control was touched before, so the values expected below are the page's own defaults.
    Tick(CSettab2Dlg::IDC_UP_SHOW);
    const CaptionLine top = devices.GetTopCaption();
    EXPECT_TRUE(top.shown);
    EXPECT_EQ(top.align, 1);
    EXPECT_FALSE(top.bold || top.italic || top.strike || top.underline);
    EXPECT_EQ(top.fontSize, 5);
    EXPECT_EQ(top.fontColor, RGB(84, 84, 84));
    EXPECT_EQ(top.fontFace, "System");
    EXPECT_EQ(top.text, "");
    EXPECT_TRUE(top.transparent);
    EXPECT_EQ(top.backColor, RGB(255, 0, 0));
    EXPECT_EQ(top.height, 12);
    EXPECT_EQ(top.position, 100);

    Tick(CSettab2Dlg::IDC_DOWN_SHOW);
    const CaptionLine bottom = devices.GetBottomCaption();
    EXPECT_EQ(bottom.fontFace, "宋体");
    EXPECT_EQ(bottom.speed, 0);
    EXPECT_EQ(bottom.scrollMode, 1);
    EXPECT_EQ(bottom.height, 9);
    EXPECT_EQ(bottom.position, 9);

    // Unticking withdraws the upper line alone; the lower one stays shown.
    Tick(CSettab2Dlg::IDC_UP_SHOW);
    EXPECT_FALSE(devices.GetTopCaption().shown);
    EXPECT_TRUE(devices.GetBottomCaption().shown);
}

TEST_F(CaptionPageTest, SpinValuesAreTheNumbersTheUserSees)
{
    Tick(CSettab2Dlg::IDC_UP_SHOW);
    struct Case {
        const char* typed; // into the height edit first; null for none
        int step;          // then one arrow click: +1, -1 or 0 for none
        int sent;
    };
    // The cases run in order on one page and build on each other. The height starts at its default
    // 12, so the first click sends 13; typing 50 leaves 13 in the devices, and the next click
    // sends 51.
    constexpr Case kCases[] = {
        {nullptr, +1, 13}, // the stepped value, not the one before the click
        {"50", 0, 13},     // typing alone sends nothing until the edit is left
        {nullptr, +1, 51}, // the arrow steps from the typed number
        {"100", +1, 100},  // the range ends at 100
        {"1", -1, 1},
        {"abc", +1, 2},    // no number: the last position stays
    };
    for (const Case& c : kCases) {
        if (c.typed)
            Get<QLineEdit>(CSettab2Dlg::IDC_UP_HEIGHT)->setText(c.typed);
        if (c.step)
            Spin(CSettab2Dlg::IDC_UP_HEIGHT_SPIN)->Step(c.step);
        EXPECT_EQ(devices.GetTopCaption().height, c.sent) << (c.typed ? c.typed : "-") << " " << c.step;
        if (c.step)
            EXPECT_EQ(Get<QLineEdit>(CSettab2Dlg::IDC_UP_HEIGHT)->text(), QString::number(c.sent));
    }
    // A number typed into the other edit of the line goes along with the next send.
    Get<QLineEdit>(CSettab2Dlg::IDC_UP_POS)->setText("40");
    // setText() does not emit editingFinished, so the test emits it in place of the user leaving
    // the edit.
    Q_EMIT Get<QLineEdit>(CSettab2Dlg::IDC_UP_POS)->editingFinished();
    EXPECT_EQ(devices.GetTopCaption().position, 40);
}

TEST_F(CaptionPageTest, HiddenLineCollectsChangesAndSendsThemWhenTicked)
{
    Get<QLineEdit>(CSettab2Dlg::IDC_DOWN_TEXT)->setText("欢迎");
    Get<QLineEdit>(CSettab2Dlg::IDC_DOWN_POS)->setText("33");
    page.SetLowerBackColor(RGB(0, 0, 255));
    QFont font(QStringLiteral("DejaVu Sans"), 12);
    font.setBold(true);
    page.SetLowerFont(font, RGB(0, 128, 0));
    Get<QComboBox>(CSettab2Dlg::IDC_SPEED)->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated, which Qt keeps for a user's choice, so it is
    // emitted here.
    Q_EMIT Get<QComboBox>(CSettab2Dlg::IDC_SPEED)->activated(2);
    EXPECT_FALSE(devices.GetBottomCaption().shown) << "nothing sent while hidden";

    Tick(CSettab2Dlg::IDC_DOWN_SHOW);
    const CaptionLine bottom = devices.GetBottomCaption();
    EXPECT_TRUE(bottom.shown);
    EXPECT_EQ(bottom.text, "欢迎");
    EXPECT_EQ(bottom.position, 33);
    EXPECT_EQ(bottom.backColor, RGB(0, 0, 255));
    EXPECT_TRUE(bottom.bold);
    // The size is sent in tenths of a point: 12 points become 120.
    EXPECT_EQ(bottom.fontSize, 120);
    EXPECT_EQ(bottom.fontFace, "DejaVu Sans");
    EXPECT_EQ(bottom.fontColor, RGB(0, 128, 0));
    EXPECT_EQ(bottom.speed, 2);
}

TEST_F(CaptionPageTest, AlignmentAndTextChangesResendAShownLine)
{
    Tick(CSettab2Dlg::IDC_UP_SHOW);
    Get<QComboBox>(CSettab2Dlg::IDC_ALIGN)->setCurrentIndex(1);
    Q_EMIT Get<QComboBox>(CSettab2Dlg::IDC_ALIGN)->activated(1);
    // The number sent is not the list index: entry 1 is sent as 2.
    EXPECT_EQ(devices.GetTopCaption().align, 2) << "right";
    Get<QLineEdit>(CSettab2Dlg::IDC_UP_TEXT)->setText("Hello");
    EXPECT_EQ(devices.GetTopCaption().text, "Hello");
    // The box starts ticked, so this click clears it.
    Tick(CSettab2Dlg::IDC_UP_TRANSPARENT);
    EXPECT_FALSE(devices.GetTopCaption().transparent);
}

TEST_F(CaptionPageTest, DefaultsWhileShownSendNothingUntilTheNextChange)
{
    Tick(CSettab2Dlg::IDC_UP_SHOW);
    Spin(CSettab2Dlg::IDC_UP_HEIGHT_SPIN)->Step(+1);
    ASSERT_EQ(devices.GetTopCaption().height, 13);
    Get<QPushButton>(CSettab2Dlg::IDC_UP_DEFAULTS)->click();
    EXPECT_EQ(Get<QLineEdit>(CSettab2Dlg::IDC_UP_HEIGHT)->text(), "12");
    EXPECT_EQ(devices.GetTopCaption().height, 13) << "nothing sent yet";
    EXPECT_TRUE(Get<QCheckBox>(CSettab2Dlg::IDC_UP_SHOW)->isChecked());
    // Any change sends the complete line, so a text change also carries the height 12 that the
    // defaults button had only put into the edit.
    Get<QLineEdit>(CSettab2Dlg::IDC_UP_TEXT)->setText("x");
    EXPECT_EQ(devices.GetTopCaption().height, 12);
}

TEST_F(CaptionPageTest, LanguageSwitchKeepsAlignmentAndSpeed)
{
    Get<QComboBox>(CSettab2Dlg::IDC_ALIGN)->setCurrentIndex(2);
    Get<QComboBox>(CSettab2Dlg::IDC_SPEED)->setCurrentIndex(1);
    // Both lines are unticked here, so this concerns the combo boxes alone: new item texts, same
    // selected indexes.
    page.ApplyLanguage();
    EXPECT_EQ(Get<QComboBox>(CSettab2Dlg::IDC_ALIGN)->currentIndex(), 2);
    EXPECT_EQ(Get<QComboBox>(CSettab2Dlg::IDC_SPEED)->currentIndex(), 1);
    EXPECT_EQ(Get<QComboBox>(CSettab2Dlg::IDC_ALIGN)->itemText(2), g_Align_center);
}

namespace {

// The font button's dialog chooses the text colour with the font; a cancelled dialog changes nothing.
TEST_F(CaptionPageTest, FontDialogChoosesTheTextColourToo)
{
    // Ticked first, so that the chosen font is sent at once and can be read from the devices.
    Tick(CSettab2Dlg::IDC_UP_SHOW);
    bool accept = true;
    page.m_chooseFont = [&accept](QFont& font, COLORREF& color) {
        font = QFont(QStringLiteral("DejaVu Sans"), 14);
        font.setItalic(true);
        color = RGB(10, 20, 30);
        return accept;
    };
    Get<QPushButton>(CSettab2Dlg::IDC_UP_FONT)->click();
    CaptionLine top = devices.GetTopCaption();
    EXPECT_EQ(top.fontColor, RGB(10, 20, 30));
    EXPECT_TRUE(top.italic);
    EXPECT_EQ(top.fontSize, 140);

    accept = false;
    // Changes both arguments and still returns false, so the page has to go by the return value
    // and must not take over the values it passed in.
    page.m_chooseFont = [&accept](QFont& font, COLORREF& color) {
        font = QFont(QStringLiteral("DejaVu Sans"), 20);
        color = RGB(200, 0, 0);
        return accept;
    };
    Get<QPushButton>(CSettab2Dlg::IDC_UP_FONT)->click();
    top = devices.GetTopCaption();
    EXPECT_EQ(top.fontColor, RGB(10, 20, 30));
    EXPECT_EQ(top.fontSize, 140);
}

// The dialog itself hands over the font it shows and the colour it starts from or was given.
TEST(CaptionFontDialog, HandsOverFontAndColour)
{
    EnsureAvSettingsTestApplication();
    QFont start(QStringLiteral("DejaVu Sans"), 11);
    start.setBold(true);
    // The dialog is built but never run, so the getters must already give the starting values
    // before any choice is made.
    CaptionFontDialog dialog(start, RGB(1, 2, 3));
    EXPECT_EQ(dialog.SelectedColor(), RGB(1, 2, 3));
    EXPECT_EQ(dialog.SelectedFont().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(dialog.SelectedFont().bold());
    EXPECT_EQ(dialog.SelectedFont().pointSize(), 11);
}

} // namespace
