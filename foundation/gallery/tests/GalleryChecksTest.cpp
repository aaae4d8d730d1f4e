/*
 * Tests the gallery's checks on small windows built by hand, each mixing controls that must be
 * reported with controls that must not. The fixture supplies an application and a 200x100 window;
 * Control places children with a dialog id, and Mentions looks for part of a finding's text. Most
 * tests call the static checks on a window that is never shown, while the last one shows its
 * window and runs a whole Check, since elision only happens during drawing.
 */
#include "GalleryChecks.h"

#include "DialogBuilder.h"
#include "SkinKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

void EnsureApplication()
{
    // A process may have only one application object, so the first test creates it and later ones
    // reuse it. It is never deleted.
    if (QCoreApplication::instance() == nullptr) {
        // QApplication keeps references to argc and argv for its whole life, so they must be
        // static, not locals that end with this function.
        static int argc = 1;
        static char name[] = "foundation_gallery_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

class GalleryChecksTest : public ::testing::Test
{
protected:
    GalleryChecksTest()
    {
        // No QWidget may be created before the application exists. That is why the window starts
        // as an empty pointer and is made here, not in a member initialiser.
        EnsureApplication();
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
    }

    // A template-placed control: it carries its dialog control id.
    template <typename Widget>
    Widget* Control(int id, const QRect& rect, const QString& text = QString())
    {
        // The window owns the control and deletes it at the end of the test; callers only borrow
        // the pointer.
        auto* widget = new Widget(window.get());
        SetDlgCtrlID(widget, id);
        widget->setGeometry(rect);
        if (!text.isEmpty())
            widget->setText(text);
        return widget;
    }

    bool Mentions(const QStringList& findings, const QString& part)
    {
        for (const QString& finding : findings) {
            if (finding.contains(part))
                return true;
        }
        return false;
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(GalleryChecksTest, ControlsCutByTheWindowOrTheirParentFail)
{
    Control<QPushButton>(1, QRect(10, 80, 60, 22)); // bottom 2 pixels below the window
    Control<QLabel>(2, QRect(10, 120, 60, 13));     // wholly below it
    Control<QLabel>(3, QRect(10, 10, 60, 13));      // inside
    // Lies at x 300, outside the 200-pixel window, yet must not be reported. The window is never
    // shown, so isVisible() is false for all controls here; the check has to tell a control hidden
    // on purpose from one that is merely not shown yet.
    auto* hidden = Control<QLabel>(4, QRect(300, 10, 60, 13));
    hidden->hide();
    auto* page = new QWidget(window.get());
    page->setGeometry(0, 0, 100, 50);
    auto* inner = new QLabel(page);
    SetDlgCtrlID(inner, 5);
    // Sticks out of the 100x50 page both ways: 50 + 60 = 110 and 40 + 13 = 53. Only the comparison
    // with the parent can find it.
    inner->setGeometry(50, 40, 60, 13); // inside the window, not inside its page

    const QStringList findings = GalleryChecks::CheckControlsInside(*window);
    EXPECT_EQ(findings.size(), 3) << findings.join('\n').toStdString();
    EXPECT_TRUE(Mentions(findings, QStringLiteral("control 1 QPushButton at 10,80 60x22 lies outside the window's client area 200x100")));
    EXPECT_TRUE(Mentions(findings, QStringLiteral("control 2 QLabel at 10,120")));
    EXPECT_TRUE(Mentions(findings, QStringLiteral("control 5 QLabel at 50,40 60x13 lies outside its parent QWidget (100x50)")));

    // A window that shows only the upper part of its form may leave controls
    // wholly below it, never one cut by its edge.
    window->setProperty(GalleryChecks::kShowsPartOfForm, true);
    const QStringList partial = GalleryChecks::CheckControlsInside(*window);
    // The space after the number matters: Mentions matches substrings, and "control 1" alone would
    // also match ids such as 1381.
    EXPECT_TRUE(Mentions(partial, QStringLiteral("control 1 ")));
    EXPECT_FALSE(Mentions(partial, QStringLiteral("control 2 ")));
}

TEST_F(GalleryChecksTest, TextsThatDoNotFitNameControlTextAndWidths)
{
    const QString longText = QStringLiteral("Network Settings of this meeting");
    Control<QPushButton>(1381, QRect(0, 0, 75, 23), longText);
    Control<QCheckBox>(1350, QRect(0, 30, 60, 16), longText);
    Control<QLabel>(1295, QRect(0, 50, 45, 13), longText);
    Control<QLabel>(1296, QRect(0, 70, 190, 13), QStringLiteral("Port:"));
    // The ampersand marks the shortcut key and is not drawn, so it must not lead to a finding.
    Control<QPushButton>(1, QRect(100, 0, 75, 23), QStringLiteral("&OK"));

    const QStringList findings = GalleryChecks::CheckTextsFit(*window);
    EXPECT_EQ(findings.size(), 3) << findings.join('\n').toStdString();
    // Measured at run time because the width depends on the font of the machine. This relies on
    // the controls using the window's font.
    const int needed = window->fontMetrics().horizontalAdvance(longText);
    EXPECT_TRUE(Mentions(findings, QStringLiteral("control 1381 QPushButton text \"%1\" needs %2 px, has").arg(longText).arg(needed)));
    EXPECT_TRUE(Mentions(findings, QStringLiteral("control 1350 QCheckBox text")));
    // A plain label has no frame or margin, so its full 45 pixels are available and can be tested
    // exactly. For the button only the needed width is tested, since what remains depends on the
    // style's margins.
    EXPECT_TRUE(Mentions(findings, QStringLiteral("control 1295 QLabel text \"%1\" needs %2 px, has 45 px").arg(longText).arg(needed)));
}

TEST_F(GalleryChecksTest, TabsAndColumnTitlesMustFit)
{
    auto* tabs = new QTabBar(window.get());
    tabs->setGeometry(0, 0, 200, 25);
    // Forces narrow tabs; by default a tab bar would size each tab to its text and nothing would
    // be cut.
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: 40px; }"));
    tabs->addTab(QStringLiteral("Devices"));
    tabs->addTab(QStringLiteral("Captions and their colours"));
    auto* list = new QTreeWidget(window.get());
    list->setGeometry(0, 30, 200, 70);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("A very long column title")});
    // Only the second column is narrowed. The first keeps its default width, where "Name" fits,
    // and so guards against false findings.
    list->header()->resizeSection(1, 40);

    const QStringList findings = GalleryChecks::CheckTextsFit(*window);
    EXPECT_TRUE(Mentions(findings, QStringLiteral("tab 1 \"Captions and their colours\""))) << findings.join('\n').toStdString();
    EXPECT_TRUE(Mentions(findings, QStringLiteral("column 1 \"A very long column title\"")));
    EXPECT_FALSE(Mentions(findings, QStringLiteral("column 0")));
}

// A tab bar that paints its captions on a background of its own, narrower than the tab.
class SelfDrawnTabs : public QTabBar
{
    Q_OBJECT
public:
    using QTabBar::QTabBar;
    // Must be invokable, as the checks find it by name through the meta-object. That also needs
    // Q_OBJECT and the moc file included at the end.
    Q_INVOKABLE QRect CaptionRect(int tab) const
    {
        const QRect whole = tabRect(tab);
        // The width is 40 whatever the tab's own width, so a 200-pixel tab still offers its
        // caption only 40 pixels.
        return QRect(whole.left() + 3, whole.top(), 40, whole.height());
    }
};

// The tabs are wide enough by the style's measure; the captions are drawn in
// 40 pixels: what counts is where they are drawn. A caption whose tool tip
// holds it whole is shortened on purpose.
TEST_F(GalleryChecksTest, SelfDrawnTabCaptionsMustFitWhereTheyAreDrawn)
{
    window->resize(700, 100);
    auto* tabs = new SelfDrawnTabs(window.get());
    tabs->setGeometry(0, 0, 700, 25);
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: 200px; }"));
    tabs->addTab(QStringLiteral("Q"));
    tabs->addTab(QStringLiteral("Shared Web Page"));
    tabs->addTab(QStringLiteral("Quarterly report.pdf"));
    // The tool tip must equal the caption in full; tab 1 has none, so its cut caption is still
    // reported.
    tabs->setTabToolTip(2, QStringLiteral("Quarterly report.pdf"));

    const QStringList findings = GalleryChecks::CheckTextsFit(*window);
    EXPECT_TRUE(Mentions(findings, QStringLiteral("tab 1 \"Shared Web Page\"")) && Mentions(findings, QStringLiteral("has 40 px")))
        << findings.join('\n').toStdString();
    EXPECT_FALSE(Mentions(findings, QStringLiteral("tab 0")));
    EXPECT_FALSE(Mentions(findings, QStringLiteral("tab 2"))) << "a shortened name with its tool tip is no fault";
}

// Our own drawing code (a skinned check box paints its own text) reports what it elides.
TEST_F(GalleryChecksTest, TextsElidedByOurDrawingCodeFail)
{
    // The check box is painted from the skin, so without it the rest would prove nothing and the
    // test stops here. The environment variable must name the folder with the skin file.
    ASSERT_TRUE(dsLoadSkin(QDir(qEnvironmentVariable("TESSALY_BIN_DIR")).filePath(QStringLiteral("MeetingSkin.db"))));
    auto* check = Control<QCheckBox>(1248, QRect(0, 0, 80, 16), QStringLiteral("Enter server address manually"));
    dsSkinWindow(check, 104, QStringLiteral("checkme.button"), 1);
    window->show();
    // Elisions are noticed only while this object lives, so it must exist before Check paints the
    // window.
    GalleryChecks checks;
    const QStringList findings = checks.Check(*window);
    EXPECT_TRUE(Mentions(findings, QStringLiteral("control 1248 QCheckBox text \"Enter server address manually\" is elided when drawn")))
        << findings.join('\n').toStdString();
}

} // namespace

#include "GalleryChecksTest.moc"
