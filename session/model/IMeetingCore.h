#pragma once
// The meeting window as the panels see it. The panels (avpanels/,
// collaboration/, interaction/) sit below the window and never include it;
// the window implements this interface and hands itself to the panels it
// creates. Every operation runs on the UI thread.

#include "AMFVariant.h"

#include <QString>

#include <cstdint>
#include <string>

class IMeetingCore
{
public:
    // --- sharing, documents and the whiteboard ---

    // true: choose and start a share; false: stop the local share.
    virtual void ToggleAppShare(bool start) = 0;
    // The whiteboard movie paged past a document's end ("OnPageDown").
    virtual void AddWhiteboardDocument(const AMFVariant& document) = 0;
    // The whiteboard's open-file request: choose, convert or upload a document.
    virtual void UploadDocument() = 0;
    // A document page picked in the document list; publish it as "ShowPage" when asked.
    virtual void OnDocumentSelected(const AMFVariant& document, bool publish) = 0;
    // Publishes or withdraws the local participant's operate request.
    virtual void SendOperateRequest() = 0;

    // --- chat and questions ---

    // A chat pane's line {"nickname", "message", "messageformat", "messagetype", "toID"}.
    virtual void SendChatMessage(const AMFVariant& chat) = 0;
    // A question (UTF-8) for the web service.
    virtual void SendQuestion(const std::string& question) = 0;
    // A local notice line in the public chat pane; nothing is sent.
    virtual void ShowLocalNotice(const QString& text) = 0;

    // --- video ---

    virtual void WatchVideo(uint32_t userId, int camera) = 0;
    virtual void UnWatchVideo(int userId, int camera) = 0;
    // A video window's live or synchronise request.
    virtual void ChangeLiveUser(bool on, int userId, int camera) = 0;
    // true ends the video rotation; false asks for its settings and starts it.
    virtual void StartVideoCycle(bool stop) = 0;
    virtual void ShowSettings() = 0;
    virtual void ShowVideoSettingDlg() = 0;

    // --- meeting window ---

    // Lays the main window out again.
    virtual void Layout() = 0;
    virtual void StartRollCall(int seconds) = 0;
    virtual void Invite() = 0;
    virtual void LocalRecord() = 0;
    virtual void ShowMakeCallDlg() = 0;
    virtual void ShowH323Dlg() = 0;

protected:
    ~IMeetingCore() = default;
};
