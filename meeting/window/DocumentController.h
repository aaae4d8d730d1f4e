#pragma once
// The window's document uploads: asking for the file, the size checks, the
// hand-over to the upload worker or the presentation queue, the progress and
// conversion messages, and what a finished upload builds (a document shown or
// preloaded and sent to everybody, a shared file offered, the own picture
// announced). The window owns one and forwards its messages; everything it
// touches on screen or on the wire goes through Actions, so tests drive it
// without a window.

#include "AMFVariant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class DocumentController
{
public:
    struct Actions
    {
        // The open-file dialog (title, filter); empty when cancelled.
        std::function<QString(const QString& title, const QString& filter)> askForFile;
        std::function<void(const QString& text, const QString& caption)> messageBox;
        std::function<void(const QString& text)> setStatusText;      // bottom bar
        std::function<void(int transferId)> showUploadProgress;      // bottom bar
        std::function<void(int transferId)> updateFileProgress;      // shared-files page
        std::function<void(int transferId, const AMFVariant& file)> fileUploaded; // shared-files page
        // m_bUploadingDoc and the upload right that follows it.
        std::function<void(bool uploading)> setUploadingDoc;
        std::function<bool(int transferId, const QString& path, const AMFVariant& fields)> postUpload;
        std::function<void(int jobId, const QString& path, const AMFVariant& fields)> queuePresentation;
        std::function<void(const AMFVariant& document)> addDocument; // document list
        std::function<void(const std::string& function, const AMFVariant& argument)> callWhiteboard;
        std::function<void(const QString& title)> setWhiteboardTabTitle;
        std::function<void(const AMFVariant& document)> sendWhiteboardChange; // "ServerFunc_WBChange"
        std::function<void(const AMFVariant& body)> publishShowPage;          // bus item "ShowPage"
        std::function<void(uint32_t target, const AMFVariant& file)> offerFile; // "ClientFunc_AddNewFile"
        // Whether the sharer deleted the upload's row while it ran (asked once).
        std::function<bool(int transferId)> uploadStopped;
        // Takes a file the server stored although its upload was stopped.
        std::function<void(const AMFVariant& file)> withdrawStoppedFile;
        std::function<void(const AMFVariant& picture)> showPicture;
        std::function<void(int slide, const std::string& reply)> preloadSlide;
        // The local participant controls the data area.
        std::function<bool()> controlsDataArea;
        std::function<std::string()> localNameUtf8;
        std::function<std::string()> meetingId;
    };

    explicit DocumentController(Actions actions);

    // Row 38: the data area's upload command.
    void UploadDocument();
    // Starts a document upload of `path` as if it had been chosen.
    void UploadDocumentFile(const QString& path);
    void PostDocumentUpload(int id, const QString& path, const AMFVariant& fields);

    void OnUploadProgressMsg(int id, int bytes);
    void OnUploadFinishedMsg(const std::string& reply, int id);
    void OnPptConvertProgressMsg(int job, int64_t lParam);
    void OnPptConvertCompleteMsg(int job, const std::string* reply);
    // record: the job's presentation path and upload fields, or null.
    void OnPptConvertFailedMsg(int job, const AMFVariant* record);
    void OnPptSlideUploadedMsg(int slide, const std::string& reply);

    void OnDocumentUploaded(int id, const std::string& reply, bool animated);
    void OnSharedFileUploaded(int id, const std::string& reply);
    void OnPictureUploaded(int id, const std::string& reply);

    bool IsConverting() const { return m_bConverting; }

    // Answers the open-file dialog from now on (a test host's chosen file).
    void SetFileAsker(std::function<QString(const QString& title, const QString& filter)> ask)
    {
        m_actions.askForFile = std::move(ask);
    }

    // The open-file dialog's filter (four pairs of text and patterns).
    static QString FileFilter();

private:
    Actions m_actions;
    bool m_bConverting = false;
};
