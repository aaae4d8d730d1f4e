// Gallery pages of the shared-files page, with rows in every state, and of
// the receivers dialog.
#include "CFiletransferDlg.h"
#include "CToUserDlg.h"
#include "GalleryRegistry.h"

#include <map>

namespace {

// Id and size go in as text, so reading them takes the LeadingNumber path, including the "K"
// suffix.
AMFVariant File(int id, const QString& name, const char* size, const char* url)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["m_FileID"] = std::to_string(id);
    record["m_FileName"] = name.toStdString();
    record["m_FileSize"] = size;
    record["m_FileType"] = "pdf";
    record["m_FileUrl"] = url;
    record["m_Sender"] = "Ann";
    return record;
}

} // namespace

GALLERY_PAGE("files-page")
{
    // The hooks capture transfers and next by reference, so both are declared before the page and
    // outlive it.
    std::map<int, std::pair<uint64_t, uint64_t>> transfers;
    int next = 100;
    FileTransferHooks hooks;
    hooks.meetingId = "1001";
    hooks.localName = QStringLiteral("Bea");
    hooks.upload = [&](const QString&, uint64_t size, bool, const std::vector<uint32_t>&) {
        // The id is raised before use, so the first transfer is 101. It starts a third done:
        // 1000000 of the 3000000 bytes that measure reports.
        transfers[++next] = {size / 3, size};
        return next;
    };
    hooks.download = [&](const SharedFileRow& row, const QString&) {
        transfers[++next] = {row.fileSize / 2, row.fileSize};
        return next;
    };
    hooks.progress = [&](int id, uint64_t& done, uint64_t& total) {
        // operator[] adds an entry of 0 of 0 for an unknown id, so the hook still answers true.
        done = transfers[id].first;
        total = transfers[id].second;
        return true;
    };
    hooks.chooseUploadFile = [] { return QStringLiteral("/home/bea/plan.pdf"); };
    hooks.chooseSavePath = [](const QString& name) { return QStringLiteral("/tmp/") + name; };
    hooks.measure = [](const QString&, uint64_t& size) {
        size = 3000000;
        return true;
    };
    CFiletransferDlg page;
    page.SetHooks(hooks);
    page.Create(nullptr, false);
    page.resize(640, 420);
    // The four sizes reach each branch of SizeText: 12288 gives "12 K", 2048000 gives "1 M", 900
    // stays "900" and 5000 gives "4 K".
    page.AddSharedFile(File(7, context.Text(QStringLiteral("agenda.pdf"), QStringLiteral("议程.pdf")), "12K",
                            "/uploads/1001/agenda.pdf"));
    page.AddSharedFile(File(8, context.Text(QStringLiteral("minutes.docx"), QStringLiteral("纪要.docx")), "2048000",
                            "/uploads/1001/minutes.docx"));
    page.AddSharedFile(File(9, QStringLiteral("budget.xlsx"), "900", "/uploads/1001/budget.xlsx"));
    page.AddSharedFile(File(10, QStringLiteral("photo.png"), "5000", "/uploads/1001/photo.png"));
    context.Shot(QStringLiteral("listed"), page);
    // Downloading, done, failed; an upload running and one finished.
    page.Download(0);
    page.UpdateDownloadProgress(page.Downloads()[0].transferId);
    page.Download(1);
    // Raises the done count to the full size announced for the second file, so that the progress
    // hook reports a complete transfer.
    transfers[page.Downloads()[1].transferId].first = 2048000;
    page.UpdateDownloadProgress(page.Downloads()[1].transferId);
    page.Download(2);
    page.OnTransferFailed(page.Downloads()[2].transferId);
    page.Upload();
    // A running upload has no server id yet, so its row carries the transfer id in fileId.
    page.UpdateUploadProgress(static_cast<int>(page.Uploads()[0].fileId));
    page.Upload();
    // The finished upload gets a record with server id 11 in place of its transfer id. "2930K"
    // reads as 3000320 bytes, close to the measured 3000000.
    page.OnUploadFinished(static_cast<int>(page.Uploads()[1].fileId), File(11, QStringLiteral("plan.pdf"), "2930K",
                                                                          "/uploads/1001/plan.pdf"));
    context.Shot(QStringLiteral("transfers"), page);
}

GALLERY_PAGE("dialog-touser")
{
    CToUserDlg dialog({{3, QStringLiteral("Carl")}, {4, context.Text(QStringLiteral("Dora"), QStringLiteral("朵拉"))},
                       {5, QStringLiteral("Eve")}});
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("opened"), dialog);
    // SetTicked needs the rows and connections that OnInitDialog makes, so it comes after Create.
    // Clearing 3 and 5 leaves just Dora ticked: "all" goes clear while OK stays enabled.
    dialog.SetTicked(3, false);
    dialog.SetTicked(5, false);
    context.Shot(QStringLiteral("chosen"), dialog);
}
