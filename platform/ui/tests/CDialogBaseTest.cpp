/*
 * Runs a small dialog, two buttons and a label, through modal runs, creation ahead of a run,
 * cancelling, window messages and embedding as a child page. CTestDlg records what the base class
 * calls in public fields, which the tests then read. DoModal blocks, so each test arranges the end
 * beforehand: a timer whose OnTimer calls EndDialog, or a zero-delay single shot that presses
 * Escape or closes the dialog.
 */
#include "CDialogBase.h"

#include "UiTestApplication.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr UINT WM_TEST_DIALOG = WM_USER + 77;

constexpr DialogControl kControls[] = {
    {1060, DialogControlKind::PushButton, 10, 80, 50, 14, "OK"},
    {1061, DialogControlKind::PushButton, 70, 80, 50, 14, "Cancel"},
    {1287, DialogControlKind::Static, 10, 10, 100, 8},
};
constexpr DialogTemplate kTemplate{201, 200, 100, "宋体", 9, kControls};

class CTestDlg : public CDialogBase
{
public:
    explicit CTestDlg(QWidget* parent = nullptr)
        : CDialogBase(kTemplate, parent)
    {
        // The object name lets OnInitDialog tell this label from one the base class would make
        // itself.
        SetControlFactory(1287, [](const DialogControl&, QWidget* p) {
            auto* label = new QLabel(p);
            label->setObjectName(QStringLiteral("custom"));
            return label;
        });
    }

    int initCount = 0;
    bool controlsAtInit = false;
    int lastTimer = 0;
    QSize lastSize;
    UINT lastMessage = 0;
    WPARAM lastWParam = 0;
    int languageApplied = 0;

    void ApplyLanguage() override { ++languageApplied; }

protected:
    bool OnInitDialog() override
    {
        ++initCount;
        // Checked here and not after the run, to show that the controls exist by the time
        // OnInitDialog is called.
        controlsAtInit = GetDlgItem(1060) && GetDlgItem(1287) && GetDlgItem(1287)->objectName() == QLatin1String("custom");
        ApplyLanguage();
        return true;
    }
    void OnSize(int, int cx, int cy) override { lastSize = QSize(cx, cy); }
    void OnTimer(int id) override
    {
        lastTimer = id;
        KillTimer(id);
        EndDialog(IDOK);
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override
    {
        // False marks the message as not handled; its sender is then expected to get 0.
        if (message != WM_TEST_DIALOG)
            return false;
        lastMessage = message;
        lastWParam = wParam;
        result = 99;
        return true;
    }
};

class CDialogBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureUiTestApplication(); }
};

TEST_F(CDialogBaseTest, DoModalInitialisesOnceAndReturnsTheEndDialogCode)
{
    CTestDlg dialog;
    dialog.SetTimer(5, 1);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.lastTimer, 5);
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_TRUE(dialog.controlsAtInit);
    EXPECT_EQ(dialog.languageApplied, 1);
    EXPECT_EQ(dialog.TemplateId(), 201);

    // A second run starts from the initialisation again, with controls of
    // its own: nothing the last run left on them stays.
    QPointer<QWidget> firstLabel = dialog.GetDlgItem(1287);
    static_cast<QLabel*>(firstLabel.data())->setText(QStringLiteral("left by the first run"));
    dialog.SetTimer(6, 1);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.initCount, 2);
    EXPECT_TRUE(dialog.controlsAtInit);
    // QPointer turns null when its widget is destroyed, so this shows the label was deleted and
    // not merely hidden.
    EXPECT_TRUE(firstLabel.isNull()) << "the first run's controls are gone";
    ASSERT_NE(dialog.GetControl<QLabel>(1287), nullptr);
    EXPECT_TRUE(dialog.GetControl<QLabel>(1287)->text().isEmpty());
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 2) << "one set of controls, not two";
}

// Create already initialises the dialog, so the first DoModal must neither do it again nor replace
// the controls, unlike the second run in the test above.
TEST_F(CDialogBaseTest, ACreatedDialogRunsOnItsFirstDoModalWithTheControlsItHas)
{
    CTestDlg dialog;
    dialog.Create(nullptr, false);
    QPointer<QWidget> label = dialog.GetDlgItem(1287);
    dialog.SetTimer(5, 1);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_FALSE(label.isNull());
}

TEST_F(CDialogBaseTest, EscapeAndClosingCancel)
{
    CTestDlg dialog;
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(CDialogBaseTest, WindowMessagesReachOnMessageWithTheirResult)
{
    CTestDlg dialog;
    EXPECT_EQ(SendMessage(&dialog, WM_TEST_DIALOG, 12, 0), 99);
    EXPECT_EQ(dialog.lastMessage, WM_TEST_DIALOG);
    EXPECT_EQ(dialog.lastWParam, WPARAM(12));
    EXPECT_EQ(SendMessage(&dialog, WM_TEST_DIALOG + 1, 0, 0), 0);
}

TEST_F(CDialogBaseTest, CreateAsChildPageEmbedsItAndReportsSizes)
{
    QWidget parent;
    // Declared after parent so that it is destroyed first and leaves it; otherwise parent would
    // delete a child that lives on the stack.
    CTestDlg page;
    EXPECT_TRUE(page.Create(&parent, true));
    EXPECT_EQ(page.parentWidget(), &parent);
    EXPECT_FALSE(page.isWindow());
    EXPECT_EQ(page.initCount, 1);
    page.resize(321, 123);
    // Qt holds back the resize event of a hidden widget until it is shown, so the size is checked
    // only after this.
    parent.show();
    EXPECT_EQ(page.lastSize, QSize(321, 123));
    EXPECT_FALSE(CTestDlg().Create(nullptr, true));
}

TEST_F(CDialogBaseTest, ShowingInitialisesAModelessDialog)
{
    CTestDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_NE(dialog.GetControl<QPushButton>(1061), nullptr);
    // Control 1061 is a push button, so asking for it as a QLabel must give null.
    EXPECT_EQ(dialog.GetControl<QLabel>(1061), nullptr);
}

} // namespace
