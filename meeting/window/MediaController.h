#pragma once
// The window's side of media-file sharing, the recorded-meeting page and
// local recording. It owns the media panel (made hidden; the top bar shows
// and hides it with 33005) and hands the panel's intents to the media
// client; it owns the recorded-meeting page of the data area and sends its
// start and stop through the server door; it runs the two record dialogs
// for the record commands (32989, 32993) and keeps whether the meeting is
// being recorded here and where to. The window forwards the media client's
// length and position reports, the bus item "VODPlayerMsg", the
// "GetMeetingRecord" reply and the record command to it.

#include "CSignalReceiver.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AMFVariant;
class CDialogBase;
class CMediaDlg;
class CRecordAddrDlg;
class CRecordDlg;
class CRtmpClient;
class CVodDlg;
class QWidget;
class ServerDoor;

class MediaController : public QObject, public CSignalReceiver
{
public:
    // What the controller reads from and asks of the window.
    struct Window
    {
        QWidget* owner = nullptr;                    // parents the record dialogs
        std::function<CRtmpClient*()> mediaClient;   // null: nothing is asked of it
        std::function<bool()> isChairman;
        std::function<std::string()> webBaseUrl;     // no trailing "/"
        std::function<std::string()> meetingId;
        std::function<void(bool recording)> showRecording; // the top bar's mark
        std::function<void()> requestRecordList;     // "Record"."GetMeetingRecord"
    };
    // Runs a modal dialog to its result.
    using DialogRunner = std::function<int(CDialogBase& dialog)>;

    MediaController(ServerDoor& door, Window window);
    ~MediaController() override;

    CMediaDlg* MediaPanel() const { return m_pMediaDlg.get(); }
    // Made at the first call, as a child page of `area`.
    CVodDlg* VodPage(QWidget* area);
    CVodDlg* VodPage() const { return m_pVodDlg.get(); }

    // The media client's reports (seconds).
    void SetMediaDuration(int64_t seconds);
    void SetMediaPosition(int64_t seconds);

    // Bus item "VODPlayerMsg": its body when published, 0 when deleted.
    void OnPlayerItem(int recordId);
    void OnRecordListFailed();
    // A server recording ended (its bus item went): the page lists it
    // without waiting for Refresh.
    void OnServerRecordingEnded();

    // The record command: not recording, asks where and starts; recording,
    // stops and shows the file.
    void LocalRecord();
    bool IsLocalRecording() const { return m_bLocalRecording; }
    const QString& LocalRecordPath() const { return m_strLocalRecordPath; }

    // Tests and the test host prepare the record dialogs before they run.
    std::function<void(CRecordDlg&)> m_prepareRecordDlg;
    std::function<void(CRecordAddrDlg&)> m_prepareRecordAddrDlg;

private:
    void OnStartShare(QString path);
    void OnPauseShare();
    void OnResumeShare();
    void OnStopShare();
    void OnSeekShare(int seconds);
    void OnPollShare();
    void OnPanelClosed();
    void OnRequestList();
    void OnPublishPlayer(int recordId);
    void OnDeletePlayer();

    ServerDoor& m_door;
    Window m_window;
    DialogRunner m_runDialog;
    std::unique_ptr<CMediaDlg> m_pMediaDlg;
    std::unique_ptr<CVodDlg> m_pVodDlg;
    bool m_bLocalRecording = false;
    QString m_strLocalRecordPath;
};
