#include "DialogBuilder.h"

#include "UiTestApplication.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

constexpr DialogControl kControls[] = {
    {1060, DialogControlKind::PushButton, 10, 100, 50, 14, "OK", DCS_DEFAULT},
    {1061, DialogControlKind::PushButton, 70, 100, 50, 14, "Cancel"},
    {1350, DialogControlKind::CheckBox, 10, 10, 80, 10, "显示"},
    {1287, DialogControlKind::Static, 10, 25, 80, 8, "标签", DCS_DISABLED},
    {1001, DialogControlKind::Edit, 10, 40, 100, 12, "", DCS_PASSWORD},
    {1002, DialogControlKind::Edit, 10, 55, 100, 30, "", DCS_MULTILINE | DCS_READONLY},
    {1166, DialogControlKind::ListCtrl, 120, 10, 100, 80, "", DCS_HIDDEN},
    {1400, DialogControlKind::Custom, 0, 0, 10, 10},
};

constexpr DialogTemplate kTemplate{153, 240, 130, "宋体", 9, kControls, "Settings"};

class DialogBuilderTest : public ::testing::Test, public UiTestApplicationFirst
{
protected:
    QWidget dialog;
};

TEST_F(DialogBuilderTest, CreatesEveryControlInPixelsOfTheDialogFont)
{
    EXPECT_EQ(DialogBuilder::Create(&dialog, kTemplate), 8);
    const DialogUnits units = DialogBuilder::TemplateUnits(kTemplate);
    EXPECT_EQ(dialog.size(), units.ToPixels(240, 130));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
    for (const DialogControl& control : kControls) {
        QWidget* widget = GetDlgItem(&dialog, control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        EXPECT_EQ(GetDlgCtrlID(widget), control.id);
        EXPECT_EQ(widget->parentWidget(), &dialog);
        EXPECT_EQ(widget->geometry(), units.ToPixels(control.x, control.y, control.cx, control.cy)) << control.id;
    }
}

TEST_F(DialogBuilderTest, KindsAndStylesGiveTheRightWidgets)
{
    DialogBuilder::Create(&dialog, kTemplate);
    auto* ok = qobject_cast<QPushButton*>(GetDlgItem(&dialog, 1060));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    auto* check = qobject_cast<QCheckBox*>(GetDlgItem(&dialog, 1350));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("显示"));
    auto* label = qobject_cast<QLabel*>(GetDlgItem(&dialog, 1287));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isEnabled());
    auto* password = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, 1001));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto* multiLine = qobject_cast<QTextEdit*>(GetDlgItem(&dialog, 1002));
    ASSERT_NE(multiLine, nullptr);
    EXPECT_TRUE(multiLine->isReadOnly());
    auto* list = qobject_cast<QTreeWidget*>(GetDlgItem(&dialog, 1166));
    ASSERT_NE(list, nullptr);
    dialog.show();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(ok->isVisible());
}

TEST_F(DialogBuilderTest, FactoriesMakeTheProgramsOwnControlClasses)
{
    class OwnButton : public QPushButton
    {
    public:
        using QPushButton::QPushButton;
    };
    std::map<int, DialogControlFactory> factories{
        {1061, [](const DialogControl&, QWidget* parent) { return new OwnButton(parent); }},
        {1400, [](const DialogControl&, QWidget* parent) { return new QLabel(parent); }},
    };
    DialogBuilder::Create(&dialog, kTemplate, factories);
    EXPECT_NE(dynamic_cast<OwnButton*>(GetDlgItem(&dialog, 1061)), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(GetDlgItem(&dialog, 1061))->text(), QStringLiteral("Cancel"));
    EXPECT_NE(qobject_cast<QLabel*>(GetDlgItem(&dialog, 1400)), nullptr);
}

TEST_F(DialogBuilderTest, LookupPrefersTheNearestControlAndMissesUnknownIds)
{
    DialogBuilder::Create(&dialog, kTemplate);
    auto* page = new QWidget(&dialog);
    auto* deep = new QLabel(page);
    SetDlgCtrlID(deep, 1060);
    auto* deepOnly = new QLabel(page);
    SetDlgCtrlID(deepOnly, 2000);
    EXPECT_NE(GetDlgItem(&dialog, 1060), deep);
    EXPECT_EQ(GetDlgItem(&dialog, 2000), deepOnly);
    EXPECT_EQ(GetDlgItem(&dialog, 9999), nullptr);
    EXPECT_EQ(GetDlgItem(&dialog, 0), nullptr);
    EXPECT_EQ(GetDlgItem(nullptr, 1060), nullptr);
}

TEST_F(DialogBuilderTest, TabOrderFollowsTheTemplate)
{
    DialogBuilder::Create(&dialog, kTemplate);
    EXPECT_EQ(GetDlgItem(&dialog, 1060)->nextInFocusChain(), GetDlgItem(&dialog, 1061));
}

} // namespace

namespace {

constexpr DialogControl kShellDlgControls[] = {
    {1, DialogControlKind::PushButton, 94, 107, 50, 14, "OK"},
};
constexpr DialogTemplate kShellDlgTemplate{252, 235, 297, "MS Shell Dlg", 8, kShellDlgControls};

// The dialog font draws Latin texts with a Latin font (its line no taller than
// 13 pixels at 8 pt) and places controls in the 6 x 13 units of the template's font.
TEST(DialogBuilderFont, LatinFontFirstAndDesignUnits)
{
    EnsureUiTestApplication();
    QWidget dialog;
    DialogBuilder::Create(&dialog, kShellDlgTemplate);
    EXPECT_EQ(dialog.size(), QSize(353, 483));
    EXPECT_EQ(GetDlgItem(&dialog, 1)->geometry(), QRect(141, 174, 75, 23));
    const QFont font = DialogBuilder::TemplateFont(kShellDlgTemplate);
    EXPECT_LE(QFontMetrics(font).height(), 14);
    EXPECT_TRUE(font.families().contains(QStringLiteral("Noto Sans CJK SC")));
}

} // namespace
