// The shared-files page offscreen with the window's hooks recorded: rows
// from announcements, downloads and uploads through their states, failures
// that leave the row usable, the delete right, hostile addresses and the
// receivers dialog.
#include "CFiletransferDlg.h"
#include "CListCtrlEx.h"
#include "CToUserDlg.h"
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// The id goes in as text, and the size too, so a test can give either plain bytes such as
// "3000000" or a number with a unit such as "12K". Type and sender are the same for each record.
AMFVariant File(int id, const char* name, const char* size, const char* url)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["m_FileID"] = std::to_string(id);
    record["m_FileName"] = name;
    record["m_FileSize"] = size;
    record["m_FileType"] = "pdf";
    record["m_FileUrl"] = url;
    record["m_Sender"] = "Ann";
    return record;
}

class FiletransferPageTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Widgets need a QApplication, and one process may have only one, so it is made when none
        // exists yet. It is never deleted here. The argument count and array are static because
        // QApplication keeps references to them for as long as it lives.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "files";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // The refusals are told apart by their texts.
        LoadLanguage(QStringLiteral("en_US"), qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/data"));
    }

    // Every hook records its call and answers at once, so a test drives the page without a server,
    // a file dialog or a real file. The hooks are handed over before Create.
    void SetUp() override
    {
        // Stands in for the message box: it counts, keeps the text and answers OK, so nothing
        // waits for a user. The handler holds this fixture's address, which is why TearDown takes
        // it away again.
        SetMessageBoxHandler([this](QWidget*, const QString& text, const QString&, unsigned) {
            ++m_boxes;
            m_texts.push_back(text);
            return IDOK;
        });
        FileTransferHooks hooks;
        hooks.meetingId = "1001";
        hooks.localName = QStringLiteral("Bea");
        // Uploads and downloads draw their ids from the same counter, so m_total and m_done can be
        // keyed by the id alone. The fixture sets no hook for choosing receivers, and each upload
        // is expected to go to everybody.
        hooks.upload = [this](const QString& path, uint64_t size, bool all, const std::vector<uint32_t>&) {
            m_uploaded.push_back(path);
            m_total[++m_nextId] = size;
            EXPECT_TRUE(all);
            return m_nextId;
        };
        hooks.download = [this](const SharedFileRow& row, const QString& path) {
            m_downloaded.push_back(path);
            m_total[++m_nextId] = row.fileSize;
            return m_nextId;
        };
        hooks.deleteShared = [this](const SharedFileRow& row) { m_deleted.push_back(row.fileId); };
        hooks.cancel = [this](int id) { m_cancelled.push_back(id); };
        // An id that no upload or download handed out is reported as unknown. For a known id that
        // a test has not yet advanced, the map's operator[] supplies 0 bytes done.
        hooks.progress = [this](int id, uint64_t& done, uint64_t& total) {
            if (!m_total.count(id))
                return false;
            done = m_done[id];
            total = m_total[id];
            return true;
        };
        hooks.chooseUploadFile = [this] { return m_uploadPath; };
        // Returns the proposed name under a fixed folder and keeps the proposal, so a test can
        // check which name the user would have been offered.
        hooks.chooseSavePath = [this](const QString& proposed) {
            m_proposed.push_back(proposed);
            return QStringLiteral("/home/bea/") + proposed;
        };
        // Answers with m_uploadSize whatever the path, so files of several gigabytes can be tested
        // without writing one.
        hooks.measure = [this](const QString&, uint64_t& size) {
            size = m_uploadSize;
            return true;
        };
        m_page.SetHooks(std::move(hooks));
        m_page.Create(nullptr, false);
        m_page.resize(600, 400);
    }

    void TearDown() override { SetMessageBoxHandler({}); }

    QString Progress(int row) const { return m_page.CellText(CFiletransferDlg::IDC_DOWNLOAD_LIST, row, CFiletransferDlg::DownProgress); }

    CFiletransferDlg m_page;
    int m_boxes = 0;
    std::vector<QString> m_texts;
    // Incremented before use, so the first transfer of a test gets 101 and the second 102.
    int m_nextId = 100;
    QString m_uploadPath = QStringLiteral("/home/bea/plan.pdf");
    uint64_t m_uploadSize = 2048;
    std::map<int, uint64_t> m_total;
    std::map<int, uint64_t> m_done;
    std::vector<QString> m_uploaded;
    std::vector<QString> m_downloaded;
    std::vector<QString> m_proposed;
    std::vector<int64_t> m_deleted;
    std::vector<int> m_cancelled;
};

TEST_F(FiletransferPageTest, AnnouncedFilesAreListedAndGoWhenDeleted)
{
    m_page.AddSharedFile(File(7, "a.pdf", "12K", "/uploads/1001/a.pdf"));
    m_page.AddSharedFile(File(8, "b.pdf", "3000000", "/uploads/1001/b.pdf"));
    ASSERT_EQ(m_page.Downloads().size(), 2u);
    // A size that carries a unit keeps it, "12K" becoming "12 K". Plain bytes are scaled and cut
    // to whole units: 3000000 / 1048576 is about 2.86, shown as "2 M".
    EXPECT_EQ(m_page.CellText(CFiletransferDlg::IDC_DOWNLOAD_LIST, 0, CFiletransferDlg::DownSize), QStringLiteral("12 K"));
    EXPECT_EQ(m_page.CellText(CFiletransferDlg::IDC_DOWNLOAD_LIST, 1, CFiletransferDlg::DownSize), QStringLiteral("2 M"));
    EXPECT_EQ(m_page.CellText(CFiletransferDlg::IDC_DOWNLOAD_LIST, 1, CFiletransferDlg::DownSender), QStringLiteral("Ann"));
    // The withdrawal carries nothing but the id, so the row has to be found by that alone. Row 0
    // goes and file 8 moves up into its place.
    m_page.RemoveSharedFile(File(7, "", "", ""));
    ASSERT_EQ(m_page.Downloads().size(), 1u);
    EXPECT_EQ(m_page.Downloads()[0].fileId, 8);
}

TEST_F(FiletransferPageTest, DownloadRunsToCompletionAndAFailureLeavesTheRowUsable)
{
    m_page.AddSharedFile(File(7, "../../x/会议.pdf", "1000", "/uploads/1001/a.pdf"));
    // Takes the list's message instead of calling Download, so the way from the link in the row to
    // the download hook is covered too.
    SendMessage(&m_page, WM_LISTEX_DOWNFILE, 0, 0);
    ASSERT_EQ(m_downloaded.size(), 1u);
    EXPECT_TRUE(Progress(0).isEmpty()) << "no percentage before the first report";
    EXPECT_EQ(m_proposed, std::vector<QString>{QStringLiteral("会议.pdf")}) << "the proposed name loses its folders";
    const int id = m_page.Downloads()[0].transferId;
    // The download hook stored the row's size, 1000 bytes, as the total, so 500 done must read as
    // 50%.
    m_done[id] = 500;
    m_page.UpdateDownloadProgress(id);
    EXPECT_EQ(Progress(0), QStringLiteral("50%"));
    // The transfer is still at 500 of 1000, so this attempt must end in a message. The count of
    // two downloads checked further down also shows that the hook was not called here.
    m_page.Download(0);
    EXPECT_EQ(m_boxes, 1) << "a running download is not started twice";
    // A failure sets both flags: failed marks the outcome, and idle is what allows the next
    // Download to start.
    m_page.OnTransferFailed(id);
    EXPECT_TRUE(m_page.Downloads()[0].failed);
    EXPECT_TRUE(m_page.Downloads()[0].idle);
    m_page.Download(0);
    ASSERT_EQ(m_downloaded.size(), 2u) << "a failed row downloads again";
    EXPECT_TRUE(Progress(0).isEmpty()) << "the failure's text goes when the row downloads again";
    // The second attempt has an id of its own, 102, so the 500 bytes recorded for 101 do not count
    // towards it.
    const int again = m_page.Downloads()[0].transferId;
    // Done equal to the total ends the download: the row turns idle from the progress report
    // alone, with no separate call to say it finished.
    m_done[again] = 1000;
    m_page.UpdateDownloadProgress(again);
    EXPECT_TRUE(m_page.Downloads()[0].idle);
    EXPECT_FALSE(m_page.Downloads()[0].failed);
}

TEST_F(FiletransferPageTest, HostileAddressesAreRefusedWithAMessage)
{
    // The meeting is 1001, so these are in turn another meeting's folder, a path that climbs out
    // of the right folder, a full address on another host, and no address at all.
    for (const char* url : {"/uploads/1002/a.pdf", "/uploads/1001/../../etc/passwd", "http://evil.example/x", ""}) {
        m_page.AddSharedFile(File(9, "x.pdf", "10", url));
        const int before = m_boxes;
        // Picks the last row by the current count, because the same file id is announced on each
        // round and the row number is not taken for granted.
        m_page.Download(static_cast<int>(m_page.Downloads().size()) - 1);
        EXPECT_EQ(m_boxes, before + 1) << url;
    }
    EXPECT_TRUE(m_downloaded.empty());
}

TEST_F(FiletransferPageTest, UploadsWithinTheLimitRunToTheServersFile)
{
    // Each refusal says its own reason: an empty file, or one over the 50 MB limit.
    const struct {
        // The limit is 50 * 1024 * 1024 = 52428800 bytes, so 52428801 is one byte over. The larger
        // sizes catch narrowing: 2 << 30 does not fit a signed 32-bit number, and 1 << 33 cut to
        // 32 bits would be 0 and would be refused as an empty file instead of a large one.
        uint64_t size;
        const QString* said;
    } refused[] = {
        {0, &g_fileTransfer_file_unFit},
        {52428801, &g_strFileTooLarge},
        {uint64_t{2} << 30, &g_strFileTooLarge},
        {uint64_t{1} << 33, &g_strFileTooLarge},
    };
    for (const auto& c : refused) {
        m_texts.clear();
        m_uploadSize = c.size;
        m_page.Upload();
        ASSERT_EQ(m_texts.size(), 1u) << c.size;
        EXPECT_EQ(m_texts[0], *c.said) << c.size;
    }
    // If both texts were the same, for instance both empty because no language was loaded, the
    // loop above could not tell one refusal from the other.
    EXPECT_NE(g_strFileTooLarge, g_fileTransfer_file_unFit);
    EXPECT_TRUE(m_uploaded.empty());
    // Exactly the limit is still accepted.
    m_uploadSize = 52428800;
    m_page.Upload();
    ASSERT_EQ(m_page.Uploads().size(), 1u);
    // Until the upload finishes, the row's fileId holds the transfer id that the upload hook
    // returned, here 101, and progress is reported under it.
    const int id = static_cast<int>(m_page.Uploads()[0].fileId);
    EXPECT_EQ(m_page.Uploads()[0].fileName, QStringLiteral("plan.pdf"));
    // 13107200 of 52428800 bytes are done, a quarter.
    m_done[id] = 52428800 / 4;
    m_page.UpdateUploadProgress(id);
    EXPECT_EQ(m_page.CellText(CFiletransferDlg::IDC_UPLOAD_LIST, 0, CFiletransferDlg::UpProgress), QStringLiteral("25%"));
    // The row is found by its transfer id and then takes over the server's id, 555. From here on
    // 101 no longer names it.
    m_page.OnUploadFinished(id, File(555, "plan.pdf", "51200K", "/uploads/1001/plan.pdf"));
    EXPECT_EQ(m_page.Uploads()[0].fileId, 555);
    EXPECT_TRUE(m_page.Uploads()[0].idle);
    // The row is idle and bears the server's id, so deleting it goes to the deleteShared hook with
    // 555 and not to the cancel hook.
    SendMessage(&m_page, WM_LISTEX_DELETEUPFILE, 0, 0);
    EXPECT_EQ(m_deleted, std::vector<int64_t>{555}) << "a finished upload is deleted on the server";
    EXPECT_TRUE(m_page.Uploads().empty());
}

TEST_F(FiletransferPageTest, ARunningUploadIsCancelledAndAFailedOneJustGoes)
{
    // The same path twice gives two rows with separate transfers, 101 and 102.
    m_page.Upload();
    m_page.Upload();
    const int first = static_cast<int>(m_page.Uploads()[0].fileId);
    const int second = static_cast<int>(m_page.Uploads()[1].fileId);
    m_page.OnTransferFailed(second);
    EXPECT_TRUE(m_page.Uploads()[1].failed);
    // The second row goes first so that the running upload keeps index 0. The failed one has
    // nothing left to stop and no file on the server, so neither the cancel hook nor the delete
    // hook may see it.
    m_page.DeleteOwnUpload(1);
    m_page.DeleteOwnUpload(0);
    EXPECT_EQ(m_cancelled, std::vector<int>{first});
    EXPECT_TRUE(m_deleted.empty());
}

TEST_F(FiletransferPageTest, DeletingASharedFileNeedsTheRight)
{
    m_page.AddSharedFile(File(7, "a.pdf", "10", "/uploads/1001/a.pdf"));
    m_page.SetDeleteRight(false);
    // Without the right, the request ends in a message, and the row stays.
    SendMessage(&m_page, WM_LISTEX_DELETEFILE, 0, 0);
    EXPECT_EQ(m_boxes, 1);
    EXPECT_EQ(m_page.Downloads().size(), 1u);
    m_page.SetDeleteRight(true);
    // With the right, the hook gets the file's id, 7, not the row's index, and the row goes at
    // once.
    m_page.DeleteShared(0);
    EXPECT_EQ(m_deleted, std::vector<int64_t>{7});
    EXPECT_TRUE(m_page.Downloads().empty());
}

// The data area sizes the page while its tab is hidden and shows it later:
// the columns still share the list's whole width, and the delete link keeps
// its whole text.
TEST_F(FiletransferPageTest, ColumnsSizedWhileHiddenSpanTheListAndHoldTheirLinks)
{
    // This test builds a page of its own because it needs one embedded in a visible parent, while
    // the fixture's page is created without a parent.
    QWidget area;
    area.resize(1000, 500);
    area.show();
    CFiletransferDlg page;
    page.Create(&area, true);
    // The order matters: the page is hidden before it gets its row and its size, and shown only
    // afterwards, so the columns cannot rely on a resize that happened while the list was visible.
    page.hide();
    page.AddSharedFile(File(7, "a.pdf", "10", "/uploads/1001/a.pdf"));
    page.setGeometry(0, 0, 900, 400);
    page.show();
    const auto* list = page.GetControl<CListCtrlEx>(CFiletransferDlg::IDC_DOWNLOAD_LIST);
    ASSERT_TRUE(list && list->isVisible());
    int total = 0;
    for (int column = 0; column < list->columnCount(); ++column)
        total += list->columnWidth(column);
    // Sharing a width among columns rounds to whole pixels, so the sum may be off by up to one
    // pixel for each column.
    EXPECT_NEAR(total, list->viewport()->width(), list->columnCount());
    const QString del = page.CellText(CFiletransferDlg::IDC_DOWNLOAD_LIST, 0, CFiletransferDlg::DownDelete);
    // The column must be strictly wider than the text as drawn in the list's font, or the link
    // would be cut short.
    EXPECT_GT(list->columnWidth(CFiletransferDlg::DownDelete), list->fontMetrics().horizontalAdvance(del));
}

// A click on the check box of a participant's row, as the user gives it.
void ClickRowCheck(CToUserDlg& dialog, int row)
{
    // Sends a real mouse click instead of setting the item's state, so the dialog's own reaction
    // to a tick is tested. The ASSERT checks leave only this helper, and the calling test carries
    // on.
    auto* list = dialog.GetControl<QTableWidget>(CToUserDlg::IDC_USERS);
    ASSERT_NE(list, nullptr);
    QTableWidgetItem* item = list->item(row, CToUserDlg::CheckColumn);
    ASSERT_NE(item, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    // The style reserves a place for the check box only when the item is said to have one. Without
    // this flag there would be no proper rectangle to aim at.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

TEST_F(FiletransferPageTest, TheReceiversDialogOpensWithEverybodyAndFollowsItsTicks)
{
    // The OK and Cancel texts are given with a trailing blank on purpose: the buttons are expected
    // to show them without it.
    g_RS_label_userList = QStringLiteral("Select Recipients");
    g_RS_label_alluser = QStringLiteral("All Participants");
    g_MRC_alert_ok = QStringLiteral("OK ");
    g_MRC_alert_cancel = QStringLiteral("Cancel ");
    g_ASIS_label_UserName = QStringLiteral("Name");
    const std::vector<std::pair<uint32_t, QString>> people = {
        {3, QStringLiteral("Carl")}, {4, QStringLiteral("Dora")}, {5, QStringLiteral("Eve")}};
    CToUserDlg dialog(people);
    dialog.Create(nullptr, false);
    dialog.show();
    auto* all = dialog.GetControl<QAbstractButton>(CToUserDlg::IDC_ALL);
    auto* ok = dialog.GetControl<QAbstractButton>(CToUserDlg::IDC_OK);
    auto* list = dialog.GetControl<QTableWidget>(CToUserDlg::IDC_USERS);
    ASSERT_TRUE(all && ok && list);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Recipients"));
    EXPECT_EQ(all->text(), QStringLiteral("All Participants"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.GetControl<QAbstractButton>(CToUserDlg::IDC_CANCEL)->text(), QStringLiteral("Cancel"));
    ASSERT_EQ(list->columnCount(), 2);
    // One "Name" heading, over the names; the check boxes' column is narrow and unheaded.
    const QTableWidgetItem* checkHeader = list->horizontalHeaderItem(CToUserDlg::CheckColumn);
    EXPECT_TRUE(!checkHeader || checkHeader->text().isEmpty());
    EXPECT_EQ(list->horizontalHeaderItem(CToUserDlg::NameColumn)->text(), QStringLiteral("Name"));
    // The width is compared as a ratio, not in pixels, so the check holds for other fonts and
    // styles.
    EXPECT_LT(list->columnWidth(CToUserDlg::CheckColumn), list->columnWidth(CToUserDlg::NameColumn) / 3);
    EXPECT_EQ(list->item(1, CToUserDlg::NameColumn)->text(), QStringLiteral("Dora"));
    EXPECT_TRUE(list->item(1, CToUserDlg::CheckColumn)->text().isEmpty());

    // Everybody ticked at the start.
    auto ticks = [&] {
        // Reads the check states afresh from the items on each call, in row order, so the result
        // can be compared with a whole expected pattern.
        std::vector<bool> ticked;
        for (int row = 0; row < list->rowCount(); ++row)
            ticked.push_back(list->item(row, CToUserDlg::CheckColumn)->checkState() == Qt::Checked);
        return ticked;
    };
    const std::vector<bool> none(3, false);
    const std::vector<bool> every(3, true);
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(ticks(), every);
    EXPECT_TRUE(ok->isEnabled());

    // The steps run on one dialog and each starts from what the one before left, so their order
    // cannot be changed. For example, clicking "all" with only row 1 ticked ticks every row, and
    // clicking row 0 then clears that row and "all" together.
    struct Step
    {
        const char* what;
        int row; // -1: the "all" button
        std::vector<bool> ticked;
        bool all;
        bool ok;
    };
    const Step steps[] = {
        {"clearing all clears every row and greys OK", -1, none, false, false},
        {"one row ticked: OK again", 1, {false, true, false}, false, true},
        {"ticking all ticks every row", -1, every, true, true},
        {"a cleared row clears all", 0, {false, true, true}, false, true},
        {"the last row ticked ticks all", 0, every, true, true},
        {"clearing all again", -1, none, false, false},
        {"the ticked one", 2, {false, false, true}, false, true},
    };
    for (const Step& step : steps) {
        if (step.row < 0)
            QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
        else
            ClickRowCheck(dialog, step.row);
        // Rows, the "all" button and OK are checked after every click, since one click may change
        // all three.
        EXPECT_EQ(ticks(), step.ticked) << step.what;
        EXPECT_EQ(all->isChecked(), step.all) << step.what;
        EXPECT_EQ(ok->isEnabled(), step.ok) << step.what;
    }
    QTest::mouseClick(ok, Qt::LeftButton);
    // The last step left only row 2 ticked, which is Eve, so the receivers hold her user id 5 and
    // not the row number.
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_FALSE(dialog.m_bAllUsers);
    EXPECT_EQ(dialog.m_receivers, std::vector<uint32_t>{5});
}

TEST_F(FiletransferPageTest, TheReceiversDialogConfirmedAsOpenedSendsToEverybody)
{
    CToUserDlg dialog({{3, QStringLiteral("Carl")}, {4, QStringLiteral("Dora")}});
    dialog.Create(nullptr, false);
    dialog.show();
    // Enter confirms the dialog untouched. Everybody is then told by the flag alone and the list
    // stays empty, so a caller has to look at m_bAllUsers before it reads an empty m_receivers as
    // nobody.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_TRUE(dialog.m_bAllUsers);
    EXPECT_TRUE(dialog.m_receivers.empty());

    // Nobody ticked: Enter does not close it either.
    CToUserDlg empty({{3, QStringLiteral("Carl")}});
    empty.Create(nullptr, false);
    empty.show();
    // With a single participant, clearing the one row leaves nobody ticked, and "all" has to clear
    // with it.
    ClickRowCheck(empty, 0);
    EXPECT_FALSE(empty.GetControl<QAbstractButton>(CToUserDlg::IDC_ALL)->isChecked());
    QTest::keyClick(&empty, Qt::Key_Return);
    // Both are checked: the dialog was not confirmed, and it was not closed in some other way.
    EXPECT_NE(empty.result(), IDOK);
    EXPECT_TRUE(empty.isVisible());
}

} // namespace
