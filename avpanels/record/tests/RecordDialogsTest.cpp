// The recording dialogs offscreen, with the English texts and a private
// per-user folder.
#include "CRecordAddrDlg.h"
#include "CRecordDlg.h"
#include "ExternalUrl.h"
#include "LanguageTexts.h"
#include "MessageBoxCapture.h"
#include "ShellFolders.h"
#include "WidgetTestApplication.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

// Gives each test the shared application and two helpers that reach controls by id. The helpers
// need a dialog whose Create has already run, since the controls are looked up in it.
class RecordDialogsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The English texts are loaded only when Ensure returns true.
        if (WidgetTestApplication::Ensure("avpanels_record_tests"))
            WidgetTestApplication::LoadLanguage("en_US");
    }
    // Clicks the real button instead of calling OnOK or OnBrowse, which are not public, so the
    // connections made in OnInitDialog are tested as well.
    static void Click(CDialogBase& dialog, int id) { dialog.GetControl<QAbstractButton>(id)->click(); }
    static QLineEdit* Edit(CDialogBase& dialog, int id) { return dialog.GetControl<QLineEdit>(id); }
};

// Walks the untouched dialog from its default path to its results. The fixed time, 09:05 on 3
// February 2024, has one-digit month, day, hour and minute, so missing zero padding would show in
// the name.
TEST_F(RecordDialogsTest, RecordDialogOffersTheMinutesFileInThePerUserFolder)
{
    CRecordDlg dialog(nullptr, QDateTime(QDate(2024, 2, 3), QTime(9, 5)));
    dialog.Create(nullptr, false);
    EXPECT_EQ(Edit(dialog, CRecordDlg::IDC_PATH)->text(), UserDataFolder() + QStringLiteral("/Record/202402030905.asf"));
    EXPECT_EQ(dialog.windowTitle(), g_TBM_label_MeetingRecord);
    Click(dialog, CRecordDlg::IDC_RECORD_OK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_strFolder, UserDataFolder() + QStringLiteral("/Record"));
    EXPECT_EQ(dialog.m_strFileName, QStringLiteral("202402030905.asf"));
    // Nothing creates the folder before OK; PrepareFolder does it during the click.
    EXPECT_TRUE(QFileInfo(dialog.m_strFolder).isDir()) << "the folder is made";
    EXPECT_EQ(dialog.m_nFluency, 10);
    EXPECT_EQ(dialog.m_nClarity, 6);
}

// Checks the layout in pixels after showing the dialog, because the template's positions are in
// dialog units and say nothing about where the text really ends.
TEST_F(RecordDialogsTest, EachSliderLabelSitsOnItsSlidersLineAgainstIt)
{
    CRecordDlg dialog;
    dialog.Create(nullptr, false);
    dialog.show();
    QApplication::processEvents();
    for (const auto& [labelId, sliderId] : {std::pair{int(CRecordDlg::IDC_FLUENCY_LABEL), int(CRecordDlg::IDC_FLUENCY)},
                                            std::pair{int(CRecordDlg::IDC_CLARITY_LABEL), int(CRecordDlg::IDC_CLARITY)}}) {
        auto* label = dialog.GetControl<QLabel>(labelId);
        const QRect slider = dialog.GetDlgItem(sliderId)->geometry();
        // One pixel of difference is allowed, as centres of odd and even heights round
        // differently.
        EXPECT_LE(std::abs(label->geometry().center().y() - slider.center().y()), 1)
            << label->text().toStdString() << ": not on its slider's line";
        // The text's right end, where the label draws it, next to the slider.
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        // Right-aligned text ends at the label's right edge however long it is; otherwise the end
        // is the left edge plus the text's width.
        const int textRight = (label->alignment() & Qt::AlignRight) ? label->geometry().right()
                                                                     : label->geometry().left() + textWidth;
        // With a slider starting at x = 100, the text has to end between 88 and 99: near the
        // slider, yet not touching it.
        EXPECT_GE(textRight, slider.left() - 12) << label->text().toStdString() << ": far left of its slider";
        EXPECT_LT(textRight, slider.left()) << label->text().toStdString() << ": over its slider";
    }
    EXPECT_EQ(Edit(dialog, CRecordDlg::IDC_PATH)->cursorPosition(), 0) << "the path shows from its folder";
}

// Changes both sliders and the path, then checks that OK hands on the new values rather than the
// starting ones. The bare name has no "/", so Split falls back to the default folder.
TEST_F(RecordDialogsTest, RecordDialogPassesTheSlidersAndPutsABareNameInTheDefaultFolder)
{
    CRecordDlg dialog;
    dialog.Create(nullptr, false);
    qobject_cast<QAbstractSlider*>(dialog.GetDlgItem(CRecordDlg::IDC_FLUENCY))->setValue(20);
    // Far above the maximum on purpose: the slider clamps 99 to 12, and OnOK reads the clamped
    // value.
    qobject_cast<QAbstractSlider*>(dialog.GetDlgItem(CRecordDlg::IDC_CLARITY))->setValue(99);
    Edit(dialog, CRecordDlg::IDC_PATH)->setText(QStringLiteral("talk.asf"));
    Click(dialog, CRecordDlg::IDC_RECORD_OK);
    EXPECT_EQ(dialog.m_strFolder, UserDataFolder() + QStringLiteral("/Record"));
    EXPECT_EQ(dialog.m_strFileName, QStringLiteral("talk.asf"));
    EXPECT_EQ(dialog.m_nFluency, 20);
    EXPECT_EQ(dialog.m_nClarity, 12) << "clarity runs from 1 to 12";
}

// Covers the failing branch of OnOK: one message, a dialog still on screen and no results stored.
TEST_F(RecordDialogsTest, RecordDialogStaysOpenForAFolderThatCannotBeMade)
{
    QTemporaryDir dir;
    // A regular file stands where a folder would be needed, so mkpath cannot make "file/sub".
    // Unlike permission bits, this also stops a user with full rights.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CRecordDlg dialog;
    dialog.Create(nullptr, false);
    dialog.show();
    Edit(dialog, CRecordDlg::IDC_PATH)->setText(blocker + QStringLiteral("/sub/talk.asf"));
    // Set up before the click, so it is in place when OnOK reports the folder.
    MessageBoxCapture boxes;
    Click(dialog, CRecordDlg::IDC_RECORD_OK);
    ASSERT_EQ(boxes.Texts().size(), 1);
    // The message is the storage label, a space and the folder, so its start and end are checked
    // apart. The folder is the typed path up to its last "/", without "talk.asf".
    EXPECT_TRUE(boxes.Texts()[0].startsWith(g_RS_label_storageLocation));
    EXPECT_TRUE(boxes.Texts()[0].endsWith(blocker + QStringLiteral("/sub")));
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    // OnOK returned before copying the target, so the name still has its initial empty value.
    EXPECT_TRUE(dialog.m_strFileName.isEmpty());
}

// Replaces the file chooser so that no real dialog opens. The member is read at each click, which
// lets the second chooser take over on the same dialog.
TEST_F(RecordDialogsTest, BrowseReplacesThePath)
{
    CRecordDlg dialog;
    dialog.m_chooseSavePath = [](QWidget*) { return QStringLiteral("/tmp/chosen.asf"); };
    dialog.Create(nullptr, false);
    Click(dialog, CRecordDlg::IDC_BROWSE);
    EXPECT_EQ(Edit(dialog, CRecordDlg::IDC_PATH)->text(), QStringLiteral("/tmp/chosen.asf"));
    // An empty string is how the chooser reports a cancel; the path chosen before must survive it.
    dialog.m_chooseSavePath = [](QWidget*) { return QString(); };
    Click(dialog, CRecordDlg::IDC_BROWSE);
    EXPECT_EQ(Edit(dialog, CRecordDlg::IDC_PATH)->text(), QStringLiteral("/tmp/chosen.asf")) << "cancelled";
}

// A button's edge differs from the dialog just outside it: it is drawn with a
// frame, not as bare text on the dialog.
bool DrawnWithAFrame(QWidget& dialog, QWidget* button)
{
    // Renders the dialog with its child widgets into an image, so the check sees what is really
    // painted. It reads pixels by the button's geometry, which fits because that geometry is
    // relative to the dialog.
    const QImage picture = dialog.grab().toImage();
    const QRect box = button->geometry();
    const int y = box.center().y();
    // The reference colour comes from two pixels left of the button, at half its height, where the
    // dialog's own background is expected.
    const QColor outside = picture.pixelColor(box.left() - 2, y);
    // Looks at the button's first three columns; one pixel that differs from the reference is
    // enough to count as a frame.
    for (int x = box.left(); x < box.left() + 3; ++x)
        if (picture.pixelColor(x, y) != outside)
            return true;
    return false;
}

// Renders the record dialog and the address dialog in mode 0, and looks for a frame on the buttons
// listed for each. It also checks two texts: the group's heading and the finished recording's
// prompt.
TEST_F(RecordDialogsTest, EveryButtonOfBothDialogsHasAFrame)
{
    CRecordDlg record(nullptr, QDateTime(QDate(2024, 2, 3), QTime(9, 5)));
    record.Create(nullptr, false);
    record.show();
    for (int id : {CRecordDlg::IDC_RECORD_OK, CRecordDlg::IDC_RECORD_CANCEL, CRecordDlg::IDC_BROWSE})
        EXPECT_TRUE(DrawnWithAFrame(record, record.GetDlgItem(id))) << id;
    // The heading says what the group is for, not a lone button word.
    EXPECT_NE(record.GetControl<QLabel>(CRecordDlg::IDC_MAKE_SURE)->text(), g_MRC_alert_ok);

    CRecordAddrDlg finished;
    // The file need not exist: the path is only shown here, and it is tested against the disk only
    // on OK.
    finished.SetContent(0, QStringLiteral("/home/ann/202402030905.asf"));
    finished.Create(nullptr, false);
    finished.show();
    for (int id : {CRecordAddrDlg::IDC_ADDR_OK, CRecordAddrDlg::IDC_ADDR_CANCEL})
        EXPECT_TRUE(DrawnWithAFrame(finished, finished.GetDlgItem(id))) << id;
    // The finished recording's dialog tells where it is, it asks nothing.
    EXPECT_FALSE(finished.GetControl<QLabel>(CRecordAddrDlg::IDC_PROMPT)->text().contains(QStringLiteral("Choose")));
}

// Runs mode 0 over one path that may be opened and three that may not, recording what reaches the
// opener instead of starting a program.
TEST_F(RecordDialogsTest, AddressModeShowsThePathReadOnlyAndOpensOnlyAnExistingFile)
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("meeting.asf"));
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Each refused path fails a different test in MayOpenRecording: the folder is not a regular
    // file, "gone.asf" does not exist, and the command-like text is not an absolute path.
    const struct
    {
        QString path;
        bool opened;
    } cases[] = {
        {recording, true},
        {dir.path(), false},
        {dir.filePath(QStringLiteral("gone.asf")), false},
        {QStringLiteral("xdg-open; rm -rf ~"), false},
    };
    for (const auto& c : cases) {
        CRecordAddrDlg dialog;
        // A new list for each case, so a URL opened by one path cannot hide a missing one in the
        // next.
        QList<QUrl> opened;
        dialog.m_openFile = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        dialog.SetContent(0, c.path);
        dialog.Create(nullptr, false);
        dialog.show();
        EXPECT_TRUE(Edit(dialog, CRecordAddrDlg::IDC_TEXT)->isReadOnly());
        EXPECT_FALSE(dialog.GetDlgItem(CRecordAddrDlg::IDC_SAVE_VIEW)->isVisible()) << "no save button in mode 0";
        EXPECT_EQ(dialog.windowTitle(), g_TBM_label_MeetingRecord);
        Click(dialog, CRecordAddrDlg::IDC_ADDR_OK);
        // True for the refused paths too: the dialog ends with IDOK although nothing was opened.
        EXPECT_EQ(dialog.result(), IDOK);
        if (c.opened)
            EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(c.path)});
        else
            EXPECT_TRUE(opened.isEmpty()) << qPrintable(c.path);
    }
}

// A desktop with no program for the recording: Open says so and where the
// file is, and the dialog stays with the path to copy.
TEST_F(RecordDialogsTest, AddressModeSaysWhereTheRecordingIsWhenNoProgramOpensIt)
{
    // The file has to exist, or MayOpenRecording would stop OnOK before it reached the opener.
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("meeting.asf"));
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    MessageBoxCapture boxes;
    CRecordAddrDlg dialog;
    int tries = 0;
    dialog.m_openFile = [&](const QUrl&) {
        ++tries;
        // false is the opener's report that no program took the file, the one answer that keeps
        // the dialog open.
        return false;
    };
    dialog.SetContent(0, recording);
    dialog.Create(nullptr, false);
    dialog.show();
    Click(dialog, CRecordAddrDlg::IDC_ADDR_OK);
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(boxes.Texts().size(), 1);
    // OnOK passes the path through toNativeSeparators first, which leaves it unchanged where "/"
    // is the native separator.
    EXPECT_EQ(boxes.Texts()[0], g_strNoProgramOpensRecording.arg(recording));
    EXPECT_TRUE(boxes.Texts()[0].contains(recording));
    EXPECT_TRUE(dialog.isVisible()) << "the dialog closed and the path with it";
    // No EndDialog has run, so the result is still 0 and not IDOK.
    EXPECT_EQ(dialog.result(), 0);
}

// Accepts either kind of box, as long as the whole path is in view. A one-line edit must be wide
// enough for the text; a wrapped box must be tall enough to need no scrolling.
TEST_F(RecordDialogsTest, ThePathModeShowsALongPathWhole)
{
    // A recording under a deep home folder: longer than the box is wide.
    const QString path = QStringLiteral("/home/a-user-with-a-long-name/.config/tessaly/Record/2024/February/"
                                        "the-quarterly-review-of-the-product-team/202402030905.asf");
    CRecordAddrDlg dialog;
    dialog.SetContent(0, path);
    dialog.Create(nullptr, false);
    dialog.show();
    // Lets pending layout and resize events run first, since the sizes measured below depend on
    // them.
    QApplication::processEvents();
    // Whatever box shows it: the whole path, every character in view.
    QWidget* shown = nullptr;
    // Both boxes exist in either mode and lie on the same spot, so visibility tells which one the
    // user sees.
    for (int id : {int(CRecordAddrDlg::IDC_TEXT), int(CRecordAddrDlg::IDC_PATH_BOX)}) {
        QWidget* box = dialog.GetDlgItem(id);
        if (box && box->isVisible())
            shown = box;
    }
    ASSERT_NE(shown, nullptr);
    if (auto* line = qobject_cast<QLineEdit*>(shown)) {
        EXPECT_LE(line->fontMetrics().horizontalAdvance(path), line->contentsRect().width())
            << "a one-line box shows only a part of the path";
    } else {
        auto* box = qobject_cast<QTextEdit*>(shown);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->toPlainText(), path);
        EXPECT_TRUE(box->isReadOnly());
        // The document's height includes the lines made by wrapping; if it exceeded the viewport,
        // the end of the path would be out of view.
        EXPECT_LE(box->document()->size().height(), box->viewport()->height()) << "the wrapped path fits its box";
        EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    }
    // OnOK reads this hidden edit, not the visible box, so it needs the full path as well.
    EXPECT_EQ(Edit(dialog, CRecordAddrDlg::IDC_TEXT)->text(), path) << "OK still opens the path";
}

// Drives mode 1 through both buttons. The save button gets a mix of addresses and paths, and two
// recording openers show which route each one took; OK then has to hand on the text.
TEST_F(RecordDialogsTest, OtherVoteModeHandsOnTheTextAndOpensWebAddressesAndLocalDocuments)
{
    QTemporaryDir dir;
    // Makes a small file that its owner can read and write, plus the extra permissions.
    // setPermissions replaces the whole set, so only a file given ExeOwner is executable.
    auto makeFile = [&dir](const char* name, QFileDevice::Permissions extra) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra);
        return path;
    };
    // The space in the name checks that the path reaches the opener as a proper file URL.
    const QString document = makeFile("ballot notes.txt", {});
    const QString script = makeFile("run.sh", QFileDevice::ExeOwner);
    // Has no execute permission, so only the "desktop" suffix test can refuse it.
    const QString launcher = makeFile("open.desktop", {});

    CRecordAddrDlg dialog;
    std::vector<std::string> sent;
    dialog.m_onOtherVote = [&](const std::string& text) { sent.push_back(text); };
    QList<QUrl> opened;
    dialog.m_openFile = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    dialog.SetContent(1, QString());
    dialog.Create(nullptr, false);
    dialog.show();
    EXPECT_FALSE(Edit(dialog, CRecordAddrDlg::IDC_TEXT)->isReadOnly());
    EXPECT_TRUE(dialog.GetDlgItem(CRecordAddrDlg::IDC_SAVE_VIEW)->isVisible());
    EXPECT_EQ(dialog.windowTitle(), g_Vote_OtherVote);

    QList<QUrl> browsed;
    // The opener is set for the whole program and refers to the local list browsed, so it has to
    // be taken back before this test ends.
    SetExternalUrlOpener([&](const QUrl& url) {
        browsed << url;
        return true;
    });
    // Only the document passes MayOpenDocument. The other seven go on to OpenExternalUrl, and of
    // those only the https address may reach the browser; the script, launcher and folder must
    // reach neither opener.
    for (const QString& text : {QStringLiteral("file:///etc/passwd"), QStringLiteral("/home/nobody/x.asf"),
             QStringLiteral("javascript:alert(1)"), QStringLiteral("https://example.com/a"), document, script, launcher,
             dir.path()}) {
        Edit(dialog, CRecordAddrDlg::IDC_TEXT)->setText(text);
        Click(dialog, CRecordAddrDlg::IDC_SAVE_VIEW);
    }
    // Back to an empty opener once the clicks are done, so later tests don't call into this one's
    // list.
    SetExternalUrlOpener({});
    EXPECT_EQ(browsed, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
    // Exactly one entry is expected, so a second opening of the same document would fail as well.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(document)}) << "a local document opens as a file, a script or launcher never";

    Edit(dialog, CRecordAddrDlg::IDC_TEXT)->clear();
    Click(dialog, CRecordAddrDlg::IDC_ADDR_OK);
    // The list also shows that the save clicks sent nothing: only OK calls m_onOtherVote.
    EXPECT_EQ(sent, std::vector<std::string>{""}) << "an empty answer is still sent";
}

} // namespace
