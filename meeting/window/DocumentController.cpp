/*
 * Takes a chosen document up to the meeting's whiteboard and decides what each finished upload
 * becomes. UploadDocument and UploadDocumentFile check the file, enter it in theApp's transfer
 * table under a new id, and pass it either straight to PostDocumentUpload or, for a PowerPoint
 * file, to the presentation queue. Progress and finish messages come back with that id and are
 * ignored when the table no longer has it. While m_bConverting is set, a document's progress is
 * not shown and its end is left to the conversion messages. A reply from either route goes through
 * OnDocumentUploaded.
 */
#include "DocumentController.h"

#include "CMeetingApp.h"
#include "LanguageTexts.h"
#include "UploadReply.h"

#include <QFileInfo>

namespace {

struct FilterPair {
    const char* text;
    const char* patterns;
};

constexpr FilterPair kFilter[] = {
    {"Microsoft Files (*.xls;*.xlsx;*.ppt;*.pptx;*.pptm;*.ppsx;*.pps;*.ppsm;*.doc;*.docx;*.txt;*.rtf)",
        "*.xls;*.xlsx;*.ppt;*.pptx;*.pptm;*.ppsx;*.pps;*.ppsm;*.doc;*.docx;*.txt;*.rtf"},
    {"\t\tAdobe Files(*.pdf)", "*.pdf"},
    {"\t\tImages (*.bmp,*.jpg;*.jpeg;*.gif;*.png) ", " *.bmp;*.jpg;*.jpeg;*.gif;*.png"},
    {"\t\tMedia Files (*.flv;*.mp4)", " *.flv;*.mp4 "},
};

} // namespace

DocumentController::DocumentController(Actions actions)
    : m_actions(std::move(actions))
{
}

// Joins the pairs as text, bar, patterns, bar, and closes the list with one more bar: the PDF
// group becomes "Adobe Files(*.pdf)|*.pdf|" after its two tabs, and the whole string ends in two
// bars.
QString DocumentController::FileFilter()
{
    QString filter;
    for (const FilterPair& pair : kFilter)
        filter += QString::fromUtf8(pair.text) + u'|' + QString::fromUtf8(pair.patterns) + u'|';
    return filter + u'|';
}

void DocumentController::UploadDocument()
{
    const QString path = m_actions.askForFile(g_FileDialog_Title_UpLoad, FileFilter());
    if (path.isEmpty())
        return;
    UploadDocumentFile(path);
}

void DocumentController::UploadDocumentFile(const QString& path)
{
    // An empty or unreadable file stops here, before the uploading flag is set or an id is taken,
    // so there is nothing to undo.
    const int64_t size = CMeetingApp::GetFileSize64(path);
    if (size <= 0) {
        m_actions.messageBox(g_fileTransfer_file_unFit, QString());
        return;
    }
    m_actions.setUploadingDoc(true);
    const int id = theApp.NextTransferID();
    // The record's total is an int; a larger file is refused by the size check before it goes up.
    theApp.AddTransfer(id, path, static_cast<int>(std::min<int64_t>(size, INT32_MAX)), CTransferInfo::kDocumentUpload, true, 0);
    AMFVariant fields = AMFVariant::MakeObject();
    fields["meetingid"] = AMFVariant(m_actions.meetingId());
    fields["sender"] = AMFVariant(m_actions.localNameUtf8());
    fields["conversion"] = AMFVariant("1");
    fields["fileOldname"] = AMFVariant(UploadReply::OldNameField(QFileInfo(path).fileName().toStdString()));
    if (UploadReply::IsPowerPointFile(path)) {
        // Set before the job is queued, so messages for this id already count as part of a
        // conversion. Only the two messages that end a conversion clear it.
        m_bConverting = true;
        m_actions.queuePresentation(id, path, fields);
        return;
    }
    PostDocumentUpload(id, path, fields);
}

// Serves both a plain upload and the fallback after a failed conversion, so the id must already be
// in the transfer table. Both failure exits clear the uploading flag and remove the transfer
// themselves.
void DocumentController::PostDocumentUpload(int id, const QString& path, const AMFVariant& fields)
{
    const UploadReply::SizeCheck size = UploadReply::CheckDocumentSize(CMeetingApp::GetFileSize64(path));
    if (size != UploadReply::SizeCheck::Fits) {
        m_actions.messageBox(size == UploadReply::SizeCheck::Empty ? g_fileTransfer_file_unFit : g_strFileTooLarge, QString());
        // Said already: the upload only ends.
        m_actions.setUploadingDoc(false);
        m_actions.setStatusText(g_PM_label_upload_failed);
        theApp.RemoveTransfer(id);
        return;
    }
    if (!m_actions.postUpload(id, path, fields)) {
        // OnDocumentUploaded expects a reply text, so a failure that has none is passed as
        // "false".
        OnDocumentUploaded(id, "false", false);
        theApp.RemoveTransfer(id);
    }
}

void DocumentController::OnUploadProgressMsg(int id, int bytes)
{
    CTransferInfo* transfer = theApp.FindTransfer(id);
    if (!transfer)
        return;
    transfer->m_nDone = bytes;
    // The byte count is kept in either case; during a conversion only its display is held back,
    // since the status text then shows the conversion's own progress.
    if (transfer->m_nKind == CTransferInfo::kDocumentUpload && !m_bConverting)
        m_actions.showUploadProgress(id);
    else if (transfer->m_nKind == CTransferInfo::kSharedFileUpload)
        m_actions.updateFileProgress(id);
}

void DocumentController::OnUploadFinishedMsg(const std::string& reply, int id)
{
    CTransferInfo* transfer = theApp.FindTransfer(id);
    if (!transfer)
        return;
    // Counted as complete before the handlers run, so the last progress they draw shows the full
    // total even if the final progress message fell short of it.
    transfer->m_nDone = transfer->m_nTotal;
    switch (transfer->m_nKind) {
    case CTransferInfo::kDocumentUpload:
        if (!m_bConverting) {
            m_actions.showUploadProgress(id);
            OnDocumentUploaded(id, reply, false);
        }
        break;
    case CTransferInfo::kSharedFileUpload:
        m_actions.updateFileProgress(id);
        OnSharedFileUploaded(id, reply);
        break;
    case CTransferInfo::kPictureUpload:
        OnPictureUploaded(id, reply);
        break;
    default:
        // Downloads finish with their own message.
        return;
    }
    // Removed only after the handlers: OnSharedFileUploaded looks the same id up again for its
    // total and receivers.
    theApp.RemoveTransfer(id);
}

void DocumentController::OnPptConvertProgressMsg(int, int64_t lParam)
{
    m_actions.setStatusText(UploadReply::ConvertProgressText(lParam, g_PM_label_convert_act, g_PM_label_convert_Progress,
        g_PM_label_convert_Page));
}

void DocumentController::OnPptConvertCompleteMsg(int job, const std::string* reply)
{
    // A null reply means the conversion ended without a result. It is passed on as "false" and not
    // animated; only a real reply builds an animated document.
    OnDocumentUploaded(job, reply ? *reply : std::string("false"), reply != nullptr);
    m_bConverting = false;
}

void DocumentController::OnPptConvertFailedMsg(int job, const AMFVariant* record)
{
    // Cleared first, because the whole file may now go up as a plain document: with the flag still
    // set, OnUploadFinishedMsg would drop its reply.
    m_bConverting = false;
    if (!record) {
        OnDocumentUploaded(job, "false", false);
        return;
    }
    // The presentation goes up whole and the server converts it.
    PostDocumentUpload(job, QString::fromStdString((*record)["path"].AsString()), (*record)["fields"]);
}

void DocumentController::OnPptSlideUploadedMsg(int slide, const std::string& reply)
{
    m_actions.preloadSlide(slide, reply);
}

void DocumentController::OnDocumentUploaded(int, const std::string& reply, bool animated)
{
    // Cleared ahead of the reply's outcome, so a failed or malformed reply also ends the uploading
    // state.
    m_actions.setUploadingDoc(false);
    const bool controls = m_actions.controlsDataArea();
    AMFVariant document;
    switch (UploadReply::Document(reply, controls, animated, &document)) {
    case UploadReply::Outcome::Failed: {
        // Said, not only shown for a while in the bottom bar: the user learns
        // which file did not go up and, when the server refused it, why.
        m_actions.setStatusText(g_PM_label_upload_failed);
        // The box names the file when the reply gives a name, with separate wording for the status
        // kUnprocessableFile; without a name only the general failure text is shown.
        const UploadReply::Failure failure = UploadReply::FailureOf(reply);
        const QString name = QString::fromStdString(failure.name);
        QString said = g_PM_label_upload_failed;
        if (!name.isEmpty())
            said = (failure.status == UploadReply::kUnprocessableFile ? g_strUploadRefusedAsDamaged : g_strUploadFailedNamed).arg(name);
        m_actions.messageBox(said, g_PM_label_upload_failed);
        return;
    }
    case UploadReply::Outcome::Malformed:
        m_actions.messageBox(QString::fromStdString(reply), g_PM_label_upload_failed);
        m_actions.setStatusText(g_PM_label_upload_failed);
        return;
    case UploadReply::Outcome::Built:
        break;
    }
    m_actions.setStatusText(g_PM_label_convert_complete);
    m_actions.addDocument(document);
    AMFVariant change = document;
    // Everybody's whiteboard learns of the document through this change, whoever controls the data
    // area. Showing it is a separate step below, taken only by a participant in control; others
    // just preload it.
    change["eventType"] = AMFVariant("docAdd");
    m_actions.sendWhiteboardChange(change);
    AMFVariant argument = AMFVariant::MakeArray();
    argument.PushToArray(document);
    if (!controls) {
        m_actions.callWhiteboard("PreloadDoc", argument);
        return;
    }
    m_actions.callWhiteboard("ShowPage", argument);
    m_actions.setWhiteboardTabTitle(QString::fromStdString(document["m_DocName"].AsString()));
    // The published item carries only the file id and the current page; the document itself went
    // out with the "docAdd" change.
    AMFVariant body = AMFVariant::MakeObject();
    body["m_FileID"] = document["m_FileID"];
    body["m_curPageNum"] = document["m_curPageNum"];
    m_actions.publishShowPage(body);
}

void DocumentController::OnSharedFileUploaded(int id, const std::string& reply)
{
    const CTransferInfo* transfer = theApp.FindTransfer(id);
    if (!transfer)
        return;
    AMFVariant file;
    if (UploadReply::SharedFile(reply, m_actions.localNameUtf8(), transfer->m_nTotal, &file) != UploadReply::Outcome::Built) {
        m_actions.setStatusText(g_PM_label_upload_failed);
        return;
    }
    // A stop that came after the last byte left finds the file stored: the
    // sharer deleted it, so nobody is offered it and the server drops it.
    if (m_actions.uploadStopped && m_actions.uploadStopped(id)) {
        if (m_actions.withdrawStoppedFile)
            m_actions.withdrawStoppedFile(file);
        return;
    }
    m_actions.fileUploaded(id, file);
    // Target 0 stands for everybody and takes one offer. Otherwise each listed receiver gets its
    // own, so receivers 7 and 9 make two offers.
    if (transfer->m_bAllUser) {
        m_actions.offerFile(0, file);
        return;
    }
    for (unsigned receiver : transfer->m_vecReceivers)
        m_actions.offerFile(receiver, file);
}

void DocumentController::OnPictureUploaded(int, const std::string& reply)
{
    AMFVariant picture;
    if (UploadReply::Picture(reply, &picture) != UploadReply::Outcome::Built) {
        m_actions.setStatusText(g_PM_label_upload_failed);
        return;
    }
    m_actions.showPicture(picture);
}
