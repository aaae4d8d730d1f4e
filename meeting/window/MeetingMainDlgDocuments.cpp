// The window's side of document uploads: it builds the documents controller
// over its panels and the wire, and forwards the data area's upload command
// and the upload and conversion messages to it. Also the own picture and the
// window's place above others (top bar row 14).

#include "CMeetingMainDlg.h"

#include "CBottomDlg.h"
#include "CCatchScreenDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CHttpTransfer.h"
#include "CMeetingApp.h"
#include "DataAreaController.h"
#include "CPptConverter.h"
#include "DocumentController.h"
#include "FileTransferController.h"
#include "LanguageTexts.h"
#include "MeetingMessages.h"
#include "RtmpCommand.h"
#include "ShellFolders.h"
#include "UploadReply.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>

namespace {

// The file dialog's "text|patterns|...||" filter in Qt's form: "text (patterns)" joined by ";;".
QString QtFilter(const QString& filter)
{
    const QStringList pieces = filter.split(u'|', Qt::SkipEmptyParts);
    QStringList entries;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
        entries.append(pieces[i].trimmed().section(u'(', 0, 0).trimmed() + QStringLiteral(" (")
            + pieces[i + 1].trimmed().replace(u';', u' ') + u')');
    return entries.join(QStringLiteral(";;"));
}

} // namespace

void CMeetingMainDlg::CreateDocumentController()
{
    DocumentController::Actions a;
    a.askForFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), QtFilter(filter));
    };
    a.messageBox = [this](const QString& text, const QString& caption) {
        QMessageBox::information(this, caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text);
    };
    a.setStatusText = [this](const QString& text) {
        if (m_Panels.m_pBottomDlg)
            m_Panels.m_pBottomDlg->SetStatusText(text);
    };
    a.showUploadProgress = [this](int id) {
        if (m_Panels.m_pBottomDlg)
            m_Panels.m_pBottomDlg->ShowUploadProgress(id);
    };
    // The files page finds its row by the transfer id and reads the
    // percentage from the transfer itself.
    a.updateFileProgress = [this](int id) {
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->UpdateUploadProgress(id);
    };
    a.fileUploaded = [this](int id, const AMFVariant& file) {
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->OnUploadFinished(id, file);
    };
    a.setUploadingDoc = [this](bool uploading) {
        m_Session.m_bUploadingDoc = uploading;
        m_Rights.UpdateUpLoadDocRight();
    };
    a.postUpload = [](int id, const QString& path, const AMFVariant& fields) {
        return CHttpTransfer::GetInstance()->PostUpload(id, path.toStdWString(), fields) == S_OK;
    };
    a.queuePresentation = [this](int job, const QString& path, const AMFVariant& fields) {
        CPptConverter* converter = CPptConverter::GetInstance();
        converter->SetNotifyWindow(this);
        converter->SetQuestion([this] {
            return QMessageBox::question(this, g_Caption_MeetingDlg_Prompt, g_fileTransfer_openasanimatedppt,
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        });
        if (!converter->AddJob(job, path, fields))
            m_pDocuments->OnPptConvertFailedMsg(job, nullptr);
    };
    a.addDocument = [this](const AMFVariant& document) {
        if (m_Panels.m_pDocListDlg)
            m_Panels.m_pDocListDlg->AddDocument(document);
    };
    a.callWhiteboard = [this](const std::string& function, const AMFVariant& argument) {
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->CallWhiteboard(function, argument);
    };
    a.setWhiteboardTabTitle = [this](const QString& title) {
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->SetWhiteboardTabTitle(title);
    };
    a.sendWhiteboardChange = [this](const AMFVariant& document) { m_Door.SendWhiteboardChange(document); };
    a.publishShowPage = [this](const AMFVariant& body) {
        m_Door.ShowUploadedPage(body);
    };
    a.offerFile = [this](uint32_t target, const AMFVariant& file) { m_Door.OfferFile(target, file); };
    a.uploadStopped = [this](int id) { return m_pFileTransfer && m_pFileTransfer->TakeStoppedUpload(id); };
    a.withdrawStoppedFile = [this](const AMFVariant& file) {
        if (m_pFileTransfer)
            m_pFileTransfer->WithdrawStoppedUpload(file);
    };
    a.showPicture = [this](const AMFVariant& picture) { ShowPicture(picture); };
    a.preloadSlide = [this](int slide, const std::string& reply) { EnqueuePreloadSlide(slide, std::make_unique<std::string>(reply)); };
    a.controlsDataArea = [this] { return UploadReply::ControlsDataArea(m_Session.m_nControlHolderID, m_Session.LocalUserID(), m_Session.IsLocalChairman()); };
    a.localNameUtf8 = [] { return theApp.GetLocalNickNameUtf8(); };
    a.meetingId = [this] { return m_Session.m_Join.m_strMeetingID; };
    m_pDocuments = std::make_unique<DocumentController>(std::move(a));
    if (m_pDataArea)
        m_pDataArea->SetScreenshotTool([this] { return m_Rights.MayUploadDocument(); }, [this] { RunScreenshotTool(); });
}

void CMeetingMainDlg::RunScreenshotTool()
{
    CCatchScreenDlg::Host host;
    host.picturesFolder = PicturesFolder();
    host.displayName = m_Session.m_strLocalNickName;
    host.userId = m_Session.LocalUserID();
    host.nextTransferId = [] { return theApp.NextTransferID(); };
    host.upload = [this](const QString& path) {
        if (m_pDocuments)
            m_pDocuments->UploadDocumentFile(path);
    };
    host.message = [this](const QString& text) { QMessageBox::warning(this, QApplication::applicationDisplayName(), text); };
    CCatchScreenDlg overlay(CCatchScreenDlg::TakeFrozenScreen(), std::move(host));
    overlay.exec();
}

void CMeetingMainDlg::UploadDocument()
{
    if (m_pDocuments)
        m_pDocuments->UploadDocument();
}

void CMeetingMainDlg::ShowPicture(AMFVariant picture)
{
    const uint32_t local = m_Session.LocalUserID();
    // Withdrawn: the own camera comes back in the own window, and the item
    // goes, so that everybody plays the camera again.
    if (!picture["bShow"].AsBool()) {
        m_Video.ShowOwnCamera();
        m_Door.WithdrawPicture(local);
        return;
    }
    // The own camera on show gives way to the picture here at once: the
    // preview stops painting, and the own window shows the picture.
    m_Video.ShowOwnPicture();
    // Published under the local user's id: everybody (and a late joiner)
    // downloads it and shows it in place of this participant's camera.
    m_Door.ShowPicture(local, picture);
}

void CMeetingMainDlg::SetTopMost(bool on)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a shown window's flags through the widget hides it, and hiding
    // the meeting dialog ends its modal run, which is the meeting: the live
    // window takes the flag instead, and the widget only records it.
    if (QWindow* window = windowHandle(); window && isVisible()) {
        const QRect geometry = this->geometry();
        overrideWindowFlags(flags);
        window->setFlags(flags);
        setGeometry(geometry);
        return;
    }
    setWindowFlags(flags);
}

bool CMeetingMainDlg::HandleDocumentMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pDocuments)
        return false;
    struct Row {
        UINT message;
        void (*handle)(DocumentController& documents, WPARAM wParam, LPARAM lParam);
    };
    static constexpr Row kRows[] = {
        {WM_UPLOAD_PROGRESS,
            [](DocumentController& d, WPARAM w, LPARAM l) { d.OnUploadProgressMsg(static_cast<int>(w), static_cast<int>(l)); }},
        {WM_UPLOAD_FINISHED,
            [](DocumentController& d, WPARAM w, LPARAM l) {
                const std::unique_ptr<std::string> reply(reinterpret_cast<std::string*>(l));
                d.OnUploadFinishedMsg(reply ? *reply : std::string(), static_cast<int>(w));
            }},
        {WM_PPT_CONVERT_PROGRESS,
            [](DocumentController& d, WPARAM w, LPARAM l) { d.OnPptConvertProgressMsg(static_cast<int>(w), static_cast<int64_t>(l)); }},
        {WM_PPT_CONVERT_COMPLETE,
            [](DocumentController& d, WPARAM w, LPARAM l) {
                const std::unique_ptr<std::string> reply(reinterpret_cast<std::string*>(l));
                d.OnPptConvertCompleteMsg(static_cast<int>(w), reply.get());
            }},
        {WM_PPT_CONVERT_FAILED,
            [](DocumentController& d, WPARAM w, LPARAM l) {
                const std::unique_ptr<AMFVariant> record(reinterpret_cast<AMFVariant*>(l));
                d.OnPptConvertFailedMsg(static_cast<int>(w), record.get());
            }},
        {WM_PPT_SLIDE_UPLOADED,
            [](DocumentController& d, WPARAM w, LPARAM l) {
                const std::unique_ptr<std::string> reply(reinterpret_cast<std::string*>(l));
                d.OnPptSlideUploadedMsg(static_cast<int>(w), reply ? *reply : std::string());
            }},
    };
    for (const Row& row : kRows) {
        if (row.message == message) {
            row.handle(*m_pDocuments, wParam, lParam);
            return true;
        }
    }
    return false;
}
