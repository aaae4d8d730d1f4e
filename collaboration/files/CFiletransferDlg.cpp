/*
 * Shows a meeting's shared files in two tables, one for files that can be fetched and one for the
 * local user's uploads, and turns button and link clicks into transfers. Each table row has a
 * record at the same index in m_downloads or m_uploads, so both must change together. A user
 * action checks its input, asks a hook to start the transfer and stores the returned id. Progress,
 * finish and failure calls later find the row by that id and act only while it is not idle.
 * Language and size changes rewrite texts and widths without touching the records.
 */
#include "CFiletransferDlg.h"

#include "CEva.h"
#include "CListCtrlEx.h"
#include "CToUserDlg.h"
#include "FileTransferRules.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "SkinKit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

using K = DialogControlKind;
using D = CFiletransferDlg;

// Starting positions only: OnSize lays the three controls out again. The two Custom entries are
// built by the factories set in the constructor.
constexpr std::array kControls = {
    DialogControl{D::IDC_UPLOAD, K::PushButton, 2, 2, 60, 14},
    DialogControl{D::IDC_DOWNLOAD_LIST, K::Custom, 2, 18, 300, 90},
    DialogControl{D::IDC_UPLOAD_LIST, K::Custom, 2, 110, 300, 90},
};

const DialogTemplate kTemplate{D::IDD, 304, 202, "宋体", 9, kControls};

// Describes one table column. The texts are held as pointers to the language strings, so a
// language switch is picked up the next time they are read.
struct Column
{
    // Null for a column without a heading, which is then labelled with an empty string.
    const QString* header;
    // A share of 20 on a list 600 pixels wide is 600 * 20 / 60 = 200 pixels. The shares of each
    // table add up to 60.
    int sixtieths; // of the list's width
    const QString* link = nullptr; // the text every row's cell shows, if any
};

// The position in this array is the column index, so the order has to match DownloadColumn. The
// first entry must stay the name column, since SetColumnWidths takes surplus width from it.
const std::array kDownloadColumns = {
    Column{&g_fileTransfer_file_name, 20},
    Column{&g_fileTransfer_file_size, 10},
    Column{&g_fileTransfer_sender, 10},
    Column{&g_fileTransfer_downloadprogress, 10},
    Column{&g_fileTransfer_download, 5, &g_fileTransfer_file_down},
    Column{nullptr, 5, &g_fileTransfer_file_del},
};

// Same rule as above, with UploadColumn. There is no sender column, as these rows are the local
// user's own.
const std::array kUploadColumns = {
    Column{&g_fileTransfer_file_name, 30},
    Column{&g_fileTransfer_file_size, 10},
    Column{&g_fileTransfer_upload_progress, 10},
    Column{&g_fileTransfer_download, 10, &g_fileTransfer_file_del},
};

// RetextRows recognises a percentage by the trailing sign, so the sign has to stay last.
QString PercentText(int percent)
{
    return QString::number(percent) + QStringLiteral("%");
}

// Factory for both tables. The owner becomes the Qt parent and deletes the list. Cells cannot be
// edited, so their text changes only through code.
CListCtrlEx* MakeList(const DialogControl&, QWidget* owner)
{
    auto* list = new CListCtrlEx(owner);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(CFiletransferDlg::kRowHeight);
    return list;
}

} // namespace

CFiletransferDlg::CFiletransferDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    SetControlFactory(IDC_DOWNLOAD_LIST, MakeList);
    SetControlFactory(IDC_UPLOAD_LIST, MakeList);
}

CFiletransferDlg::~CFiletransferDlg() = default;

CListCtrlEx* CFiletransferDlg::DownloadList() const { return GetControl<CListCtrlEx>(IDC_DOWNLOAD_LIST); }
CListCtrlEx* CFiletransferDlg::UploadList() const { return GetControl<CListCtrlEx>(IDC_UPLOAD_LIST); }

// The button depends on which hooks are set, so its state is worked out again after the exchange.
void CFiletransferDlg::SetHooks(FileTransferHooks hooks)
{
    m_hooks = std::move(hooks);
    RefreshUploadButton();
}

bool CFiletransferDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    dsSkinWindow(DownloadList(), 109, QStringLiteral("downloadlistctrl"), 1);
    dsSkinWindow(UploadList(), 109, QStringLiteral("uploadlistctrl"), 1);
    // The columns must exist before ApplyLanguage runs, because header labels are applied only to
    // columns the table already has.
    DownloadList()->setColumnCount(static_cast<int>(kDownloadColumns.size()));
    UploadList()->setColumnCount(static_cast<int>(kUploadColumns.size()));
    if (auto* upload = GetControl<QPushButton>(IDC_UPLOAD))
        connect(upload, &QPushButton::clicked, this, [this] { Upload(); });
    ApplyLanguage();
    RefreshUploadButton();
    return true;
}

// Can be called again at any time: it rewrites the button, the headers and the worded cells from
// the current language strings. Controls that do not exist yet are passed over.
void CFiletransferDlg::ApplyLanguage()
{
    if (auto* upload = GetControl<QPushButton>(IDC_UPLOAD)) {
        upload->setText(g_fileTransfer_btn_control.trimmed());
        // The skin draws its own copy of the text, so it is set beside the widget's text.
        dsSetDrawItemValue(upload, QStringLiteral("general.text"), g_fileTransfer_btn_control);
    }
    auto headers = [](CListCtrlEx* list, const auto& columns) {
        if (!list)
            return;
        QStringList texts;
        for (const Column& column : columns)
            texts << (column.header ? column.header->trimmed() : QString());
        list->setHorizontalHeaderLabels(texts);
    };
    headers(DownloadList(), kDownloadColumns);
    headers(UploadList(), kUploadColumns);
    if (DownloadList())
        RetextRows();
}

// Builds the layout anew for every size, since the button's width depends on the current language.
// Before the lists exist there is nothing to lay out.
void CFiletransferDlg::OnSize(int, int cx, int cy)
{
    if (!DownloadList())
        return;
    m_Layout.RemoveAllWidgets();
    m_Layout.AddWidget("UpLoadBtn", GetDlgItem(IDC_UPLOAD));
    m_Layout.AddWidget("DownLoadList", DownloadList());
    m_Layout.AddWidget("UpLoadList", UploadList());
    CEva eva;
    eva.AddRow("EvaLayout, 4, 4, 2, 2");
    // The button as wide as its text in every language.
    const QWidget* button = GetDlgItem(IDC_UPLOAD);
    // A text 90 pixels wide gives 114, while one of 50 pixels gives 74 and is raised to the
    // minimum of 80.
    const int buttonWidth = std::max(80, button->fontMetrics().horizontalAdvance(g_fileTransfer_btn_control.trimmed()) + 24);
    eva.AddRow(QStringLiteral(" zzz,%1,X,").arg(buttonWidth).toStdString());
    eva.AddRow(" 25,UpLoadBtn,X,");
    eva.AddRow(" X,DownLoadList,-,");
    eva.AddRow(" X,UpLoadList,-,");
    m_Layout.SetLayout(eva);
    m_Layout.DoLayout(cx, cy);
    // Has to follow DoLayout, because the widths are computed from the rectangles the lists have
    // just been given.
    SetColumnWidths();
}

void CFiletransferDlg::SetColumnWidths()
{
    auto widths = [](CListCtrlEx* list, const auto& columns) {
        // From the list's own rectangle: the page is sized while its tab is
        // hidden, and a hidden list's viewport keeps its old width until shown.
        const QScrollBar* bar = list->verticalScrollBar();
        // isVisibleTo asks whether the bar would show if the list did, so the answer holds on a
        // hidden page too. The bar's width is taken off only then.
        const int width = list->contentsRect().width() - (bar->isVisibleTo(list) ? bar->width() : 0);
        const QFontMetrics header = list->horizontalHeader()->fontMetrics();
        const QFontMetrics cell = list->fontMetrics();
        // The share of the width, but never narrower than the header's text or
        // the row's link in any language; what the narrow ones take beyond
        // their share comes off the name column, down to its own header.
        std::vector<int> sizes;
        int least = 0;
        for (const Column& column : columns) {
            const int headerWidth = column.header ? header.horizontalAdvance(column.header->trimmed()) + 28 : 0;
            const int linkWidth = column.link ? cell.horizontalAdvance(column.link->trimmed()) + 16 : 0;
            // With 600 pixels a share of 5 is 50, but a link text of 44 plus 16 needs 60, so the
            // column gets 60 and the sum grows past the list's width.
            sizes.push_back(std::max({width * column.sixtieths / 60, headerWidth, linkWidth}));
            // Runs for the first column only: the result is at least 40, so the test for zero
            // fails from then on.
            if (least == 0)
                least = std::max(headerWidth, 40);
        }
        const int excess = std::accumulate(sizes.begin(), sizes.end(), 0) - width;
        // If the sizes add up to 630 on a width of 600, a name column of 200 shrinks to 170. It
        // stops at its least width, and then the columns together stay wider than the list.
        if (excess > 0)
            sizes[0] = std::max(least, sizes[0] - excess);
        for (size_t i = 0; i < sizes.size(); ++i)
            list->setColumnWidth(static_cast<int>(i), sizes[i]);
    };
    widths(DownloadList(), kDownloadColumns);
    widths(UploadList(), kUploadColumns);
}

// The flag is kept apart from the hooks, so a later SetHooks does not lose it.
void CFiletransferDlg::EnableUpload(bool enable)
{
    m_bUploadEnabled = enable;
    RefreshUploadButton();
}

void CFiletransferDlg::RefreshUploadButton()
{
    // Without the window's upload there is nothing the button could do.
    if (auto* upload = GetControl<QPushButton>(IDC_UPLOAD))
        upload->setEnabled(m_bUploadEnabled && m_hooks.upload && m_hooks.chooseUploadFile);
}

// Creates the cell's item on first use and hands it to the table, which then owns it. Later calls
// change only the text, so the item itself stays in place.
void CFiletransferDlg::SetCell(CListCtrlEx* list, int row, int column, const QString& text)
{
    auto* item = list->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        list->setItem(row, column, item);
    }
    item->setText(text);
}

// Any id other than IDC_UPLOAD_LIST reads the download list. A missing list, row or cell gives an
// empty string.
QString CFiletransferDlg::CellText(int list, int row, int column) const
{
    const CListCtrlEx* control = list == IDC_UPLOAD_LIST ? UploadList() : DownloadList();
    const auto* item = control ? control->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

// Adds the table row and the record at the end of both, which keeps their indexes equal. The
// progress cell starts empty, and RetextRows relies on that to tell an unused row from a finished
// one.
void CFiletransferDlg::AppendDownloadRow(const SharedFileRow& row)
{
    CListCtrlEx* list = DownloadList();
    const int index = list->rowCount();
    list->insertRow(index);
    m_downloads.push_back(row);
    SetCell(list, index, DownName, row.fileName);
    SetCell(list, index, DownSize, FileTransferRules::SizeText(row.fileSize));
    SetCell(list, index, DownSender, row.sender);
    SetCell(list, index, DownProgress, QString());
    SetDownloadLinks(index);
}

// Used for new rows and again after a language switch. It sets the plain cell text and,
// separately, the link that the skin draws and its event name.
void CFiletransferDlg::SetDownloadLinks(int index)
{
    CListCtrlEx* list = DownloadList();
    SetCell(list, index, DownLink, g_fileTransfer_file_down.trimmed());
    SetCell(list, index, DownDelete, g_fileTransfer_file_del.trimmed());
    dsSetEventItemValueEx(list, index, DownLink, QStringLiteral("downfile"), QStringLiteral("linkstaticdown"),
                          g_fileTransfer_file_down);
    dsSetEventItemValueEx(list, index, DownDelete, QStringLiteral("deletefile"), QStringLiteral("linkstaticdel"),
                          g_fileTransfer_file_del);
}

void CFiletransferDlg::AppendUploadRow(const SharedFileRow& row)
{
    CListCtrlEx* list = UploadList();
    const int index = list->rowCount();
    list->insertRow(index);
    m_uploads.push_back(row);
    SetCell(list, index, UpName, row.fileName);
    SetCell(list, index, UpSize, FileTransferRules::SizeText(row.fileSize));
    SetCell(list, index, UpProgress, QString());
    SetUploadLink(index);
}

void CFiletransferDlg::SetUploadLink(int index)
{
    CListCtrlEx* list = UploadList();
    SetCell(list, index, UpDelete, g_fileTransfer_file_del.trimmed());
    dsSetEventItemValueEx(list, index, UpDelete, QStringLiteral("deleteupfile"), QStringLiteral("linkstaticdelupload"),
                          g_fileTransfer_file_del);
}

void CFiletransferDlg::RetextRows()
{
    // A status in words (complete, failed) is said again in the new language;
    // an empty one and a percentage have no words.
    auto status = [](const SharedFileRow& row, const QString& shown, const QString& complete) -> QString {
        if (row.failed)
            return g_strFileTransferFailed;
        if (row.idle && !shown.isEmpty() && !shown.endsWith(QLatin1Char('%')))
            return complete.trimmed();
        return shown;
    };
    for (size_t i = 0; i < m_downloads.size(); ++i) {
        const int index = static_cast<int>(i);
        SetDownloadLinks(index);
        SetCell(DownloadList(), index, DownProgress,
                status(m_downloads[i], CellText(IDC_DOWNLOAD_LIST, index, DownProgress), g_fileTransfer_downloadcomplete));
    }
    for (size_t i = 0; i < m_uploads.size(); ++i) {
        const int index = static_cast<int>(i);
        SetUploadLink(index);
        SetCell(UploadList(), index, UpProgress,
                status(m_uploads[i], CellText(IDC_UPLOAD_LIST, index, UpProgress), g_fileTransfer_uploadcomplete));
    }
}

// The one place where a row leaves, so record and table row go together. Later rows move up by
// one, and references into the vector from the removed row on are no longer valid afterwards.
void CFiletransferDlg::RemoveRow(CListCtrlEx* list, std::vector<SharedFileRow>& rows, int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    rows.erase(rows.begin() + row);
    list->removeRow(row);
}

void CFiletransferDlg::AddSharedFile(const AMFVariant& file)
{
    AppendDownloadRow(SharedFileRow::FromAnnouncement(file));
}

// Looks for the server's file id among the downloads first and turns to the uploads only if none
// has it.
void CFiletransferDlg::RemoveSharedFile(const AMFVariant& file)
{
    const int64_t id = SharedFileRow::FromAnnouncement(file).fileId;
    for (size_t i = 0; i < m_downloads.size(); ++i) {
        if (m_downloads[i].fileId == id) {
            RemoveRow(DownloadList(), m_downloads, static_cast<int>(i));
            return;
        }
    }
    // Runs from the end, so removing a row does not shift the ones still to be looked at. The
    // decrement inside the condition keeps the unsigned index from wrapping at zero.
    for (size_t i = m_uploads.size(); i-- > 0;)
        if (m_uploads[i].fileId == id)
            RemoveRow(UploadList(), m_uploads, static_cast<int>(i));
}

// Goes through receivers, file, size check and start in that order. Leaving at any step adds no
// row, so a row stands only for a transfer that was started.
void CFiletransferDlg::Upload()
{
    if (!m_hooks.upload || !m_hooks.chooseUploadFile || !m_bUploadEnabled)
        return;
    // Stays true when there is nobody to choose from, as the receiver dialog is then left out.
    bool allUsers = true;
    std::vector<uint32_t> receivers;
    // The decltype gives an empty list of the hook's own return type when the hook is not set.
    const auto participants = m_hooks.participants ? m_hooks.participants() : decltype(m_hooks.participants())();
    if (!participants.empty()) {
        CToUserDlg choose(participants, this);
        if (choose.DoModal() != IDOK)
            return;
        allUsers = choose.m_bAllUsers;
        receivers = choose.m_receivers;
    }
    const QString path = m_hooks.chooseUploadFile();
    if (path.isEmpty())
        return;
    uint64_t size = 0;
    if (!m_hooks.measure || !m_hooks.measure(path, size))
        return;
    switch (FileTransferRules::CheckUploadSize(size)) {
    case FileTransferRules::UploadSize::Fits:
        break;
    case FileTransferRules::UploadSize::Empty:
        MessageBox(this, g_fileTransfer_file_unFit, QString(), MB_OK);
        return;
    case FileTransferRules::UploadSize::TooLarge:
        MessageBox(this, g_strFileTooLarge, QString(), MB_OK);
        return;
    }
    // Zero means that no transfer was started.
    const int id = m_hooks.upload(path, size, allUsers, receivers);
    if (id == 0)
        return;
    SharedFileRow row;
    // Until the upload finishes this field holds the transfer's id; OnUploadFinished puts the
    // server's file id in its place.
    row.fileId = id;
    // Keeps what follows the last slash: "/home/a/plan.pdf" is shown as "plan.pdf".
    row.fileName = path.section(u'/', -1);
    row.sender = m_hooks.localName;
    row.fileSize = size;
    row.idle = false;
    AppendUploadRow(row);
}

// The call brings only the id; the byte counts are fetched through the progress hook, and without
// an answer the row stays as it is.
void CFiletransferDlg::UpdateUploadProgress(int transferId)
{
    uint64_t done = 0;
    uint64_t total = 0;
    if (!m_hooks.progress || !m_hooks.progress(transferId, done, total))
        return;
    for (size_t i = 0; i < m_uploads.size(); ++i)
        if (m_uploads[i].fileId == transferId && !m_uploads[i].idle)
            SetCell(UploadList(), static_cast<int>(i), UpProgress, PercentText(FileTransferRules::Percent(done, total)));
}

void CFiletransferDlg::OnUploadFinished(int transferId, const AMFVariant& file)
{
    const SharedFileRow finished = SharedFileRow::FromAnnouncement(file);
    for (size_t i = 0; i < m_uploads.size(); ++i) {
        SharedFileRow& row = m_uploads[i];
        // Idle rows hold server ids in the same field, and such an id may equal a transfer's. If a
        // finished row has file id 7 and transfer 7 ends, only the running row is meant.
        if (row.fileId != transferId || row.idle)
            continue;
        // From here on the row is the server's file.
        row.fileId = finished.fileId;
        row.fileUrl = finished.fileUrl;
        row.fileType = finished.fileType;
        row.idle = true;
        SetCell(UploadList(), static_cast<int>(i), UpProgress, g_fileTransfer_uploadcomplete.trimmed());
        return;
    }
}

// Serves one row at a time: a row that is not idle is refused until its transfer ends. Refusal, a
// cancelled save dialog and a start that returns zero all leave the record unchanged.
void CFiletransferDlg::Download(int index)
{
    if (index < 0 || index >= static_cast<int>(m_downloads.size())) {
        MessageBox(this, QStringLiteral("file error"), QString(), MB_OK);
        return;
    }
    SharedFileRow& row = m_downloads[static_cast<size_t>(index)];
    if (!row.idle) {
        MessageBox(this, QStringLiteral("此文件正在下载中!"), QString(), MB_OK);
        return;
    }
    // A peer names the path; only a plain file of this meeting's folder is fetched.
    if (!FileTransferRules::IsSafeDownloadUrl(row.fileUrl, m_hooks.meetingId)) {
        MessageBox(this, g_strFileTransferBadAddress, QString(), MB_OK);
        return;
    }
    if (!m_hooks.download || !m_hooks.chooseSavePath)
        return;
    const QString path = m_hooks.chooseSavePath(FileTransferRules::SaveName(row.fileName));
    if (path.isEmpty())
        return;
    const int id = m_hooks.download(row, path);
    if (id == 0)
        return;
    // Kept apart from fileId, which must go on naming the server's file for deletion and for
    // RemoveSharedFile.
    row.transferId = id;
    row.idle = false;
    // Clears the mark of an earlier failed try, so that a language switch does not bring the
    // failure text back.
    row.failed = false;
    // Nothing until the worker's first report.
    SetCell(DownloadList(), index, DownProgress, QString());
}

void CFiletransferDlg::UpdateDownloadProgress(int transferId)
{
    uint64_t done = 0;
    uint64_t total = 0;
    if (!m_hooks.progress || !m_hooks.progress(transferId, done, total))
        return;
    for (size_t i = 0; i < m_downloads.size(); ++i) {
        SharedFileRow& row = m_downloads[i];
        if (row.transferId != transferId || row.idle)
            continue;
        // Measured against the announced size, not the total from the hook. With 12288 announced,
        // 6144 done shows a percentage and 12288 ends the row. An announced size of zero ends it
        // at the first report.
        if (row.fileSize <= done) {
            row.idle = true;
            SetCell(DownloadList(), static_cast<int>(i), DownProgress, g_fileTransfer_downloadcomplete.trimmed());
        } else {
            SetCell(DownloadList(), static_cast<int>(i), DownProgress,
                    PercentText(FileTransferRules::Percent(done, row.fileSize)));
        }
        return;
    }
}

void CFiletransferDlg::OnDownloadFinished(int transferId)
{
    // The announced size may be rounded ("12K"): the worker's word ends the row.
    for (size_t i = 0; i < m_downloads.size(); ++i) {
        SharedFileRow& row = m_downloads[i];
        // A row that UpdateDownloadProgress has already ended is idle and is passed over.
        if (row.transferId == transferId && !row.idle) {
            row.idle = true;
            row.failed = false;
            SetCell(DownloadList(), static_cast<int>(i), DownProgress, g_fileTransfer_downloadcomplete.trimmed());
        }
    }
}

// Looks in both tables, since the id alone does not say which way the transfer went. A download
// becomes idle and can be started again; an upload stays not idle, which DeleteOwnUpload relies
// on.
void CFiletransferDlg::OnTransferFailed(int transferId)
{
    for (size_t i = 0; i < m_downloads.size(); ++i) {
        SharedFileRow& row = m_downloads[i];
        if (row.transferId == transferId && !row.idle) {
            row.idle = true;
            row.failed = true;
            SetCell(DownloadList(), static_cast<int>(i), DownProgress, g_strFileTransferFailed);
        }
    }
    for (size_t i = 0; i < m_uploads.size(); ++i) {
        SharedFileRow& row = m_uploads[i];
        // A failed upload holds no server file: its row goes on its delete
        // link without asking the server.
        if (row.fileId == transferId && !row.idle) {
            row.failed = true;
            SetCell(UploadList(), static_cast<int>(i), UpProgress, g_strFileTransferFailed);
        }
    }
}

void CFiletransferDlg::DeleteShared(int index)
{
    if (index < 0 || index >= static_cast<int>(m_downloads.size()))
        return;
    // The right is checked before the hook is called, so a refused user changes neither the server
    // nor the list.
    if (!m_bDeleteRight) {
        MessageBox(this, g_fileTransfer_deletefile, QString(), MB_OK);
        return;
    }
    if (m_hooks.deleteShared)
        m_hooks.deleteShared(m_downloads[static_cast<size_t>(index)]);
    // The row goes at once, without waiting for an answer. If RemoveSharedFile is then called for
    // the same file, it finds no download row and goes on to the uploads.
    RemoveRow(DownloadList(), m_downloads, index);
}

// Three cases: a running upload is cancelled by its transfer id, a failed one only loses its row,
// and a finished one is deleted through the hook as a server file. The delete right is not asked
// for here.
void CFiletransferDlg::DeleteOwnUpload(int index)
{
    if (index < 0 || index >= static_cast<int>(m_uploads.size()))
        return;
    const SharedFileRow& row = m_uploads[static_cast<size_t>(index)];
    if (!row.idle) {
        // Still running (or failed): its id is the transfer's, no server file exists.
        if (m_hooks.cancel && !row.failed)
            m_hooks.cancel(static_cast<int>(row.fileId));
    } else if (m_hooks.deleteShared) {
        m_hooks.deleteShared(row);
    }
    RemoveRow(UploadList(), m_uploads, index);
}

// For the three link messages wParam carries the row index. It is passed on unchecked, as each
// handler tests the range itself. Everything else goes to the base class.
bool CFiletransferDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const int row = static_cast<int>(wParam);
    switch (message) {
    case WM_LISTEX_DOWNFILE: Download(row); break;
    case WM_LISTEX_DELETEFILE: DeleteShared(row); break;
    case WM_LISTEX_DELETEUPFILE: DeleteOwnUpload(row); break;
    default: return CDialogBase::OnMessage(message, wParam, lParam, result);
    }
    result = 0;
    return true;
}
