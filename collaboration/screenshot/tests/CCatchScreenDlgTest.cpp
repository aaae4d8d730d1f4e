// The screenshot overlay over a fixed frozen picture of known colours: the
// selection and button geometry, the saved BMP's bytes, the clipboard, the
// texts, and the file name that stays inside the pictures folder.

#include "CCatchScreenDlg.h"
#include "LanguageTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// QApplication keeps references to argc and argv, so they are static and outlive it. The one
// instance is shared by all tests and never deleted, which avoids tearing it down during static
// destruction.
QApplication* App()
{
    static int argc = 1;
    static char name[] = "collaboration_screenshot_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// 800 x 600: left half blue, right half red, a green square at (300, 200)-(340, 230).
QImage Frozen()
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    for (int y = 0; y < 600; ++y)
        for (int x = 400; x < 800; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    for (int y = 200; y < 230; ++y)
        for (int x = 300; x < 340; ++x)
            image.setPixel(x, y, qRgb(0, 200, 0));
    return image;
}

// Takes the button so that tests can send right clicks and, with NoButton, plain hovering. The
// event is handled before the call returns, so results can be checked at once.
void Mouse(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButton button)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// A whole left-button drag; the release comes at the same point as the last move.
void Drag(QWidget& widget, QPoint from, QPoint to)
{
    Mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton);
}

struct Recorded {
    std::vector<QString> uploads;
    std::vector<QString> messages;
    // The first transfer id handed out. With user id 7 the first picture of a "Bea" is therefore
    // "Bea740.bmp".
    int nextId = 40;
};

// The callbacks hold `recorded` by reference, so it must outlive the dialog; the tests declare it
// first.
CCatchScreenDlg::Host HostFor(const QString& folder, const QString& name, Recorded& recorded)
{
    CCatchScreenDlg::Host host;
    host.picturesFolder = folder;
    host.displayName = name;
    host.userId = 7;
    host.nextTransferId = [&recorded] { return recorded.nextId++; };
    host.upload = [&recorded](const QString& path) { recorded.uploads.push_back(path); };
    host.message = [&recorded](const QString& text) { recorded.messages.push_back(text); };
    return host;
}

class CatchScreenTest : public ::testing::Test
{
protected:
    // Widgets and the clipboard need the application object, so it is made before a test body
    // builds a dialog.
    void SetUp() override { App(); }
    QTemporaryDir m_folder;
    Recorded m_recorded;
};

TEST_F(CatchScreenTest, DragsSelectAndPlaceTheButtonsOnScreen)
{
    struct Case {
        const char* name;
        QPoint from, to;
        QRect selection, ok, cancel;
    };
    // Traced for 800 x 600: the left case has right 100, raised to 162, so Cancel starts at 0. The
    // bottom case has 590 above 575, so the buttons sit inside at 590 - 27 = 563. In the last case
    // right 900 is cut to 800 for the buttons, while the selection keeps its full width of 296.
    const Case cases[] = {
        {"a drag in the middle", {100, 100}, {300, 200}, {104, 104, 196, 96}, {220, 202, 80, 25}, {138, 202, 80, 25}},
        {"a narrow selection at the left edge", {10, 10}, {100, 50}, {14, 14, 86, 36}, {82, 52, 80, 25}, {0, 52, 80, 25}},
        {"a selection at the bottom", {500, 400}, {700, 590}, {504, 404, 196, 186}, {620, 563, 80, 25}, {538, 563, 80, 25}},
        {"a selection past the right edge", {600, 100}, {900, 200}, {604, 104, 296, 96}, {720, 202, 80, 25}, {638, 202, 80, 25}},
    };
    for (const Case& c : cases) {
        CCatchScreenDlg dialog(Frozen(), HostFor(m_folder.path(), QStringLiteral("Bea"), m_recorded));
        // The dialog is never shown here, so isVisible would be false throughout; isVisibleTo
        // tells whether the button itself is hidden.
        EXPECT_FALSE(dialog.OkButton()->isVisibleTo(&dialog)) << c.name;
        Drag(dialog, c.from, c.to);
        const CRectTracker::Rect r = dialog.Tracker().m_rect;
        EXPECT_EQ(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), c.selection) << c.name;
        EXPECT_EQ(dialog.OkButton()->geometry(), c.ok) << c.name;
        EXPECT_EQ(dialog.CancelButton()->geometry(), c.cancel) << c.name;
        EXPECT_TRUE(dialog.OkButton()->isVisibleTo(&dialog)) << c.name;
        EXPECT_EQ(dialog.State(), CatchScreenRules::State::Selected) << c.name;
    }
}

TEST_F(CatchScreenTest, RightClickAndEscapeDropTheSelectionThenClose)
{
    struct Case {
        const char* name;
        std::function<void(CCatchScreenDlg&)> undo;
    };
    const Case cases[] = {
        {"right click", [](CCatchScreenDlg& d) { Mouse(d, QEvent::MouseButtonRelease, {150, 150}, Qt::RightButton); }},
        {"escape", [](CCatchScreenDlg& d) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &key);
         }},
    };
    for (const Case& c : cases) {
        CCatchScreenDlg dialog(Frozen(), HostFor(m_folder.path(), QStringLiteral("Bea"), m_recorded));
        // Must be shown, because the checks below tell a dropped selection from a closed dialog by
        // isVisible.
        dialog.show();
        Drag(dialog, {100, 100}, {300, 200});
        c.undo(dialog);
        EXPECT_EQ(dialog.State(), CatchScreenRules::State::None) << c.name;
        EXPECT_FALSE(dialog.OkButton()->isVisible()) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name << ": the first one only drops the selection";
        // The same action again, now with no selection left, closes the dialog as rejected.
        c.undo(dialog);
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
    }
    EXPECT_TRUE(m_recorded.uploads.empty());
}

TEST_F(CatchScreenTest, OkSavesATrueBmpPutsItOnTheClipboardAndUploadsIt)
{
    CCatchScreenDlg dialog(Frozen(), HostFor(m_folder.path(), QStringLiteral("Bea"), m_recorded));
    // (396, 196)-(403, 201): 7 x 5, blue then red, so rows need padding.
    Drag(dialog, {392, 192}, {403, 201});
    // The click runs its slot directly, so the file, the clipboard and the upload are complete
    // when it returns.
    dialog.OkButton()->click();
    ASSERT_EQ(m_recorded.uploads.size(), 1u);
    EXPECT_EQ(m_recorded.uploads[0], m_folder.filePath(QStringLiteral("Bea740.bmp")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    QFile file(m_recorded.uploads[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
    // Rows are filled up to a multiple of 4 bytes: 7 pixels take 21 bytes, so the stride is 199 /
    // 32 = 6 words, or 24 bytes, with 3 of padding. The file is 54 + 24 * 5 = 174 bytes.
    const int stride = (24 * 7 + 31) / 32 * 4;
    // Asserted rather than expected, since the reads below use fixed offsets into these bytes.
    ASSERT_EQ(bmp.size(), 54 + stride * 5);
    EXPECT_EQ(bmp.left(2), "BM");
    // The header fields in turn: file size, offset of the pixels, size of the info header, width,
    // height and bits per pixel. A positive height means the rows are stored bottom up.
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 2), quint32(bmp.size()));
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 10), 54u);
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 14), 40u);
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 18), 7);
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 22), 5);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 28), 24);
    // Bottom row first, blue-green-red: x 0..3 blue (screen 396..399), 4..6 red.
    for (int row = 0; row < 5; ++row) {
        const uchar* line = p + 54 + row * stride;
        EXPECT_EQ(line[0], 255) << row;
        EXPECT_EQ(line[2], 0) << row;
        // Pixel 4 is the first red one. Its bytes start at 12, blue first, so red is at 14 and
        // blue at 12.
        EXPECT_EQ(line[3 * 4 + 2], 255) << row;
        EXPECT_EQ(line[3 * 4], 0) << row;
        EXPECT_EQ(line[stride - 1], 0) << "padding of row " << row;
    }
    const QImage clipboard = QApplication::clipboard()->image();
    EXPECT_EQ(clipboard.size(), QSize(7, 5));
    // Reading a pixel of a null image is invalid, and the size check above does not stop the test.
    if (!clipboard.isNull())
        EXPECT_EQ(clipboard.pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(CatchScreenTest, NothingIsSavedOrSentWithoutASelectionOrAWritableFile)
{
    struct Case {
        const char* name;
        QString folder;
        QPoint from, to;
        size_t messages;
    };
    // A plain file used as the folder: no path below it can be created, whatever rights the test
    // runs with.
    QFile blocker(m_folder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // From (100,100) to (104,104) the offset of 4 leaves nothing selected, which is refused
    // without a message. The failed write must tell the user once.
    const Case cases[] = {
        {"empty selection", m_folder.path(), {100, 100}, {104, 104}, 0},
        {"folder cannot be written", blocker.fileName(), {100, 100}, {300, 200}, 1},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so messages of an earlier case are not counted.
        Recorded recorded;
        CCatchScreenDlg dialog(Frozen(), HostFor(c.folder, QStringLiteral("Bea"), recorded));
        Drag(dialog, c.from, c.to);
        EXPECT_FALSE(dialog.SaveAndUpload()) << c.name;
        EXPECT_TRUE(recorded.uploads.empty()) << c.name;
        EXPECT_EQ(recorded.messages.size(), c.messages) << c.name;
    }
}

TEST_F(CatchScreenTest, TheDisplayNameNeverLeavesThePicturesFolder)
{
    struct Case {
        const char* display;
        const char* file;
    };
    // "../x" loses the slash, giving "..x", then ".x", then "x". In the second case four dots are
    // left in front once the separators are gone, and they shrink away the same way. Letters
    // outside ASCII stay.
    const Case cases[] = {
        {"../x", "x740.bmp"},
        {"..\\..\\etc/passwd", "etcpasswd740.bmp"},
        {"a\nb\tc", "abc740.bmp"},
        {".hidden", "hidden740.bmp"},
        {"张三", "张三740.bmp"},
    };
    for (const Case& c : cases) {
        // A new record restarts the ids at 40, which is why every expected name ends in 740.
        Recorded recorded;
        CCatchScreenDlg dialog(Frozen(), HostFor(m_folder.path(), QString::fromUtf8(c.display), recorded));
        Drag(dialog, {100, 100}, {300, 200});
        ASSERT_TRUE(dialog.SaveAndUpload()) << c.display;
        ASSERT_EQ(recorded.uploads.size(), 1u);
        EXPECT_EQ(recorded.uploads[0], m_folder.filePath(QString::fromUtf8(c.file))) << c.display;
        EXPECT_TRUE(QFile::exists(recorded.uploads[0])) << c.display;
    }
    // Two screenshots in a row get two names.
    EXPECT_NE(CatchScreenRules::PictureFileName(QStringLiteral("a"), 1, 2), CatchScreenRules::PictureFileName(QStringLiteral("a"), 1, 3));
}

TEST_F(CatchScreenTest, TheBoxBesideTheCursorShowsTheSelectionAndTheCursorPosition)
{
    // The language strings are globals and keep these values for later tests in the same process.
    g_CatchScreen_Top = QStringLiteral("Top left");
    g_CatchScreen_Rectangle = QStringLiteral("Size");
    g_CatchScreen_Cursel = QStringLiteral("Cursor");
    CCatchScreenDlg dialog(Frozen(), HostFor(m_folder.path(), QStringLiteral("Bea"), m_recorded));
    EXPECT_TRUE(dialog.SelectionBoxLines().isEmpty()) << "no box before the button goes down";
    Mouse(dialog, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    // Over the green square: the box gives where the cursor is, not its colour.
    Mouse(dialog, QEvent::MouseMove, {310, 210}, Qt::LeftButton);
    // The corner is the press point plus 4, and the size is 310 - 104 = 206 by 210 - 104 = 106.
    // The cursor line has no such offset.
    const QStringList expected{QStringLiteral("Top left"), QStringLiteral("(104,104)"), QStringLiteral("Size"),
                               QStringLiteral("(206,106)"), QStringLiteral("Cursor"), QStringLiteral("(310,210)")};
    EXPECT_EQ(dialog.SelectionBoxLines(), expected);
    Mouse(dialog, QEvent::MouseMove, {500, 300}, Qt::LeftButton);
    // value() gives an empty string when the list is too short, so a missing box fails the check
    // instead of stopping the program.
    EXPECT_EQ(dialog.SelectionBoxLines().value(5), QStringLiteral("(500,300)"));
    Mouse(dialog, QEvent::MouseButtonRelease, {500, 300}, Qt::LeftButton);
    EXPECT_TRUE(dialog.SelectionBoxLines().isEmpty()) << "the box goes with the button";
}

TEST_F(CatchScreenTest, TheHintShowsTheColourUnderTheCursorRedGreenBlue)
{
    g_CatchScreen_Current_RGB = QStringLiteral("RGB:");
    CCatchScreenDlg dialog(Frozen(), HostFor(m_folder.path(), QStringLiteral("Bea"), m_recorded));
    struct Case {
        QPoint point;
        const char* triple;
    };
    // Each point has a different colour from the one before, because a move refreshes the text
    // when the colour changes. The label stands directly before the triple, so both are searched
    // for as one string.
    for (const Case& c : {Case{{10, 500}, "RGB:(0,0,255)"}, Case{{500, 500}, "RGB:(255,0,0)"}, Case{{310, 210}, "RGB:(0,200,0)"}}) {
        // No button is held, so this is hovering and starts no selection.
        Mouse(dialog, QEvent::MouseMove, c.point, Qt::NoButton);
        EXPECT_TRUE(dialog.HintEdit()->toPlainText().contains(QLatin1String(c.triple))) << c.triple;
    }
}

} // namespace
