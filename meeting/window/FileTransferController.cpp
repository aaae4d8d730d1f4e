/*
 * Connects the shared-files page to the transfer worker, the web service and the server door.
 * MeetingHooks gives the page its actions as callbacks; uploads and downloads started there are
 * entered in theApp's transfer table, where the page reads their progress. Download signals arrive
 * on the worker's thread and are queued over to the page's thread. Files announced or withdrawn by
 * others come in through OnAddNewFile and OnDelNewFile, which keep the list and the record of who
 * announced what in step. A stopped upload is remembered by id until TakeStoppedUpload asks for
 * it.
 */
#include "FileTransferController.h"

#include "CFiletransferDlg.h"
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "LanguageTexts.h"
#include "RelayedInvokeRules.h"
#include "ServerDoor.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <utility>

Q_LOGGING_CATEGORY(lcFileTransfer, "tessaly.meeting.files")

namespace {

// The open dialog's filter, each group after a tab as the program has always listed them.
const QString kUploadFilter = QStringLiteral(
    "All Files (*.*);;\t\tMicrosoft Files (*.xls *.xlsx *.ppt *.pptx *.doc *.docx *.txt *.rtf);;"
    "\t\tAdobe Files(*.pdf);;\t\tImages (*.bmp *.jpg *.jpeg *.gif *.png);;\t\tMedia Files (*.flv *.mp4 *.mp3)");

// The transfer table counts in int, so larger sizes are capped: 3,000,000,000 bytes are entered as
// 2,147,483,647.
int ClampSizeToInt(uint64_t value)
{
    return value > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(value);
}

// The meeting id and local name in the hooks are read once, here, while the upload and download
// callbacks ask theApp again each time. The door is captured by reference and must outlive the
// page that holds these hooks.
FileTransferHooks MeetingHooks(QWidget* page, ServerDoor& door, std::function<void()> beforeDownload,
                               std::function<void(int)> uploadStopped)
{
    FileTransferHooks hooks;
    hooks.meetingId = theApp.GetMeetingID();
    hooks.localName = QString::fromStdString(theApp.GetLocalNickNameUtf8());
    hooks.participants = [] {
        std::vector<std::pair<uint32_t, QString>> people;
        const uint32_t local = theApp.GetLocalUserID();
        for (const CParticipant* participant : CParticipantManager::GetInstance()->GetUsers())
            if (participant->GetMeetBuddyID() != local)
                people.emplace_back(participant->GetMeetBuddyID(), participant->GetNickName());
        return people;
    };
    hooks.upload = [](const QString& path, uint64_t size, bool allUsers, const std::vector<uint32_t>& receivers) {
        CHttpTransfer* transfer = CHttpTransfer::GetInstance();
        if (!transfer)
            return 0;
        // The table entry and its receivers are complete before PostUpload, because the worker may
        // report on the id as soon as it has the job. An id of 0 tells the page that nothing was
        // started.
        const int id = theApp.NextTransferID();
        CTransferInfo* info =
            theApp.AddTransfer(id, path, ClampSizeToInt(size), CTransferInfo::kSharedFileUpload, allUsers, static_cast<int>(receivers.size()));
        // The finished upload is offered to exactly these.
        info->m_vecReceivers.assign(receivers.begin(), receivers.end());
        AMFVariant fields = AMFVariant::MakeObject();
        fields["meetingid"] = theApp.GetMeetingID();
        fields["sender"] = theApp.GetLocalNickNameUtf8();
        fields["conversion"] = "0";
        fields["fileOldname"] = QFileInfo(path).fileName().toStdString();
        fields["alluser"] = allUsers ? "1" : "0";
        transfer->PostUpload(id, path.toStdWString(), fields);
        return id;
    };
    hooks.download = [beforeDownload](const SharedFileRow& row, const QString& path) {
        CHttpTransfer* transfer = CHttpTransfer::GetInstance();
        if (!transfer)
            return 0;
        // Runs after the null check, since it uses the worker without checking again, and before
        // PostDownload, so that even a download that ends at once finds its listeners connected.
        beforeDownload();
        const int id = theApp.NextTransferID();
        theApp.AddTransfer(id, path, ClampSizeToInt(row.fileSize), CTransferInfo::kSharedFileDownload, true, 0);
        transfer->PostDownload(id, row.fileUrl, path.toStdWString(), theApp.GetMeetingID());
        return id;
    };
    // Deletes the file at the web service by its id, then announces the row's record through the
    // door so the others can drop it from their lists.
    hooks.deleteShared = [&door](const SharedFileRow& row) {
        const AMFVariant record = row.ToRecord();
        theApp.CallWebServiceBase2(0, "Meeting", "DeleteUploadFile", AMFVariant(static_cast<double>(row.fileId)));
        door.AnnounceFileDeleted(record);
    };
    hooks.cancel = [uploadStopped](int id) {
        // The worker stops at its next progress report; an upload whose last
        // byte has left by then still ends, and is withdrawn then.
        uploadStopped(id);
        if (CHttpTransfer* transfer = CHttpTransfer::GetInstance())
            transfer->Cancel(id);
    };
    hooks.progress = [](int id, uint64_t& done, uint64_t& total) {
        const CTransferInfo* info = theApp.FindTransfer(id);
        if (!info)
            return false;
        // A negative count is raised to 0 before the cast; -1 would otherwise turn into an
        // enormous unsigned number. When the id is not in the table, done and total are left
        // untouched.
        done = static_cast<uint64_t>(std::max(0, info->m_nDone));
        total = static_cast<uint64_t>(std::max(0, info->m_nTotal));
        return true;
    };
    hooks.chooseUploadFile = [page] {
        return QFileDialog::getOpenFileName(page, g_FileDialog_Title_UpLoad, QString(), kUploadFilter);
    };
    // Qt's save dialog asks before it overwrites a file.
    hooks.chooseSavePath = [page](const QString& proposed) {
        return QFileDialog::getSaveFileName(page, g_FileDialog_Title_UpLoad, proposed, QStringLiteral("All Files (*.*)"));
    };
    hooks.measure = [](const QString& path, uint64_t& size) {
        const int64_t measured = CMeetingApp::GetFileSize64(path);
        // Only a negative size counts as a failure here. An empty file measures as 0 and is
        // reported as such, leaving the decision to the page.
        if (measured < 0)
            return false;
        size = static_cast<uint64_t>(measured);
        return true;
    };
    return hooks;
}

} // namespace

FileTransferController::FileTransferController(ServerDoor& door) : m_pPage(std::make_unique<CFiletransferDlg>())
{
    // The worker is listened to from the first download on; the window
    // starts it only when the meeting needs it.
    m_pPage->SetHooks(MeetingHooks(m_pPage.get(), door, [this] {
        // The exchange returns the old value, so the first download connects the three signals and
        // later ones return at once. Connecting again could deliver each signal more than once.
        // The destructor relies on the same flag to know whether there is anything to disconnect.
        if (std::exchange(m_bListening, true))
            return;
        CHttpTransfer* transfer = CHttpTransfer::GetInstance();
        transfer->m_sigDownloadFailed.Connect(this, &FileTransferController::OnDownloadFailed);
        transfer->m_sigDownloadFinished.Connect(this, &FileTransferController::OnDownloadFinished);
        transfer->m_sigDownloadProgress.Connect(this, &FileTransferController::OnDownloadProgress);
    }, [this](int id) { m_stoppedUploads.insert(id); }));
}

FileTransferController::~FileTransferController()
{
    // Raised on the worker thread: leave before the page goes.
    if (m_bListening) {
        CHttpTransfer* transfer = CHttpTransfer::GetInstance();
        transfer->m_sigDownloadFailed.Disconnect(this);
        transfer->m_sigDownloadFinished.Disconnect(this);
        transfer->m_sigDownloadProgress.Disconnect(this);
    }
}

void FileTransferController::OnDownloadFailed(int id)
{
    // The worker's thread: the page hears of it on its own.
    QPointer<CFiletransferDlg> page = m_pPage.get();
    QMetaObject::invokeMethod(
        m_pPage.get(),
        [page, id] {
            if (page)
                page->OnTransferFailed(id);
        },
        Qt::QueuedConnection);
}

// The text that comes with the signal is not used; the page finds its row by the id alone.
void FileTransferController::OnDownloadFinished(int id, std::string)
{
    QPointer<CFiletransferDlg> page = m_pPage.get();
    QMetaObject::invokeMethod(
        m_pPage.get(),
        [page, id] {
            if (page)
                page->OnDownloadFinished(id);
        },
        Qt::QueuedConnection);
}

void FileTransferController::OnDownloadProgress(int id, int)
{
    // The window keeps the bytes in the transfer table; the row reads them there.
    QPointer<CFiletransferDlg> page = m_pPage.get();
    QMetaObject::invokeMethod(
        m_pPage.get(),
        [page, id] {
            if (page)
                page->UpdateDownloadProgress(id);
        },
        Qt::QueuedConnection);
}

// Asking also forgets the id: after a stop of upload 12 the first call returns true and the next
// one false, so the set does not keep ids that were dealt with.
bool FileTransferController::TakeStoppedUpload(int transferId)
{
    return m_stoppedUploads.erase(transferId) > 0;
}

// Deletes the stored file at the web service without announcing it, because a stopped upload was
// never offered to anybody. A record without a positive file id is left alone.
void FileTransferController::WithdrawStoppedUpload(const AMFVariant& file)
{
    const int64_t id = SharedFileAnnouncers::FileIdOf(file);
    if (id <= 0)
        return;
    qCInfo(lcFileTransfer) << "withdrawing stopped upload" << id;
    theApp.CallWebServiceBase2(0, "Meeting", "DeleteUploadFile", AMFVariant(static_cast<double>(id)));
}

void FileTransferController::OnAddNewFile(const AMFVariant& invoke)
{
    // Parameter 1 of the invoke is the sender and parameter 2 the file record. The sender is noted
    // together with the file, so that a later withdrawal can be checked against who announced it.
    const AMFVariant& file = InvokeParameter(invoke, 2);
    m_announcers.Announced(file, InvokeParameter(invoke, 1).AsUInt());
    m_pPage->AddSharedFile(file);
}

// Gathers what is known about the withdrawal and lets MayWithdraw decide; a refused one leaves the
// list as it was. The sender's name is filled in only if that participant is still found, and the
// listed sender only if the file has a row here.
void FileTransferController::OnDelNewFile(const AMFVariant& invoke, uint32_t chairman)
{
    const AMFVariant& file = InvokeParameter(invoke, 2);
    SharedFileAnnouncers::Withdrawal withdrawal;
    withdrawal.sender = InvokeParameter(invoke, 1).AsUInt();
    withdrawal.chairman = chairman;
    if (const CParticipant* sender = CParticipantManager::GetInstance()->FindUser(withdrawal.sender))
        withdrawal.senderName = sender->GetNickName();
    const int64_t id = SharedFileAnnouncers::FileIdOf(file);
    // The first row with the file's id supplies the name the file is listed under, a second clue
    // to its owner beside the announcer's id.
    for (const SharedFileRow& row : m_pPage->Downloads())
        if (row.fileId == id) {
            withdrawal.listedSender = row.sender;
            break;
        }
    if (!m_announcers.MayWithdraw(file, withdrawal)) {
        qCDebug(lcFileTransfer) << "a shared file's withdrawal from" << withdrawal.sender << "was ignored";
        return;
    }
    m_pPage->RemoveSharedFile(file);
}
