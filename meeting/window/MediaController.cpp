/*
 * Connects the media panel and the recorded-meeting page to the media client and the server door,
 * and switches local recording on and off. The panel's signals end in calls on the media client,
 * which is asked for anew at each use and may be null; the client's length and position reports
 * come back through the setters and are clamped to the panel's int seconds. The recorded-meeting
 * page is made late, so calls meant for it do nothing until it exists. Local recording is one
 * command with two halves, and m_bLocalRecording decides which half runs.
 */
#include "MediaController.h"

#include "CDialogBase.h"
#include "CMediaDlg.h"
#include "CRecordAddrDlg.h"
#include "CRecordDlg.h"
#include "CVodDlg.h"
#include "CWebServiceClient.h"
#include "RtmpClient.h"
#include "ServerDoor.h"
#include "WebServiceSession.h"

#include <QLoggingCategory>

#include <limits>

Q_LOGGING_CATEGORY(lcMeetingMedia, "tessaly.meeting.media")

namespace {

// The media client reports 64-bit seconds; the panel shows int seconds.
int ClampSeconds(int64_t seconds)
{
    // The range is checked before the cast, because a 64-bit value outside int would not survive
    // it: -5 gives 0, and 3000000000 gives 2147483647 where int has 32 bits.
    if (seconds < 0)
        return 0;
    return seconds > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(seconds);
}

} // namespace

// Both record dialogs run through m_runDialog, so their result comes from DoModal by way of this
// one function. The door is kept as a reference and must outlive the controller.
MediaController::MediaController(ServerDoor& door, Window window)
    : m_door(door), m_window(std::move(window)), m_runDialog([](CDialogBase& dialog) { return dialog.DoModal(); })
{
    // The panel floats over the meeting: a window of its own, made hidden
    // and shown by the top bar.
    m_pMediaDlg = std::make_unique<CMediaDlg>();
    // The panel exists from here until the controller goes, so the handlers and the two setters
    // use m_pMediaDlg without a null check.
    m_pMediaDlg->Create(m_window.owner, false);
    m_pMediaDlg->hide();
    m_pMediaDlg->m_sigStartShare.Connect(this, &MediaController::OnStartShare);
    m_pMediaDlg->m_sigPauseShare.Connect(this, &MediaController::OnPauseShare);
    m_pMediaDlg->m_sigResumeShare.Connect(this, &MediaController::OnResumeShare);
    m_pMediaDlg->m_sigStopShare.Connect(this, &MediaController::OnStopShare);
    m_pMediaDlg->m_sigSeekShare.Connect(this, &MediaController::OnSeekShare);
    m_pMediaDlg->m_sigPollShare.Connect(this, &MediaController::OnPollShare);
    m_pMediaDlg->m_sigClosed.Connect(this, &MediaController::OnPanelClosed);
}

MediaController::~MediaController() = default;

// The page is made once. Later calls return the same page and ignore their area argument.
CVodDlg* MediaController::VodPage(QWidget* area)
{
    if (!m_pVodDlg) {
        // A callback the window left unset counts as an empty text here, so the page can also be
        // made without them.
        m_pVodDlg = std::make_unique<CVodDlg>(m_window.webBaseUrl ? m_window.webBaseUrl() : std::string(),
                                              m_window.meetingId ? m_window.meetingId() : std::string());
        m_pVodDlg->m_isChairman = m_window.isChairman;
        // The page gets a function and not the token itself, so each call of it reads the token
        // the web client holds at that moment.
        m_pVodDlg->SetSessionCookie(WebServiceSession::kSessionCookieName, [] {
            return QByteArray::fromStdString(CWebServiceClient::GetInstance()->SessionToken());
        });
        m_pVodDlg->Create(area, true);
        m_pVodDlg->m_sigRequestList.Connect(this, &MediaController::OnRequestList);
        m_pVodDlg->m_sigPublishPlayer.Connect(this, &MediaController::OnPublishPlayer);
        m_pVodDlg->m_sigDeletePlayer.Connect(this, &MediaController::OnDeletePlayer);
    }
    return m_pVodDlg.get();
}

// --- media-file sharing ---

void MediaController::OnStartShare(QString path)
{
    // Two things can be missing: the callback itself, and the client it returns. Both end as a
    // null client, which takes the same way as a file that was refused.
    CRtmpClient* client = m_window.mediaClient ? m_window.mediaClient() : nullptr;
    // A file the client cannot open shares nothing: the panel says so and stays idle.
    if (!client || !client->StartMediaShare(path.toStdString()))
        m_pMediaDlg->ShareRefused(path);
}

void MediaController::OnPauseShare()
{
    if (CRtmpClient* client = m_window.mediaClient ? m_window.mediaClient() : nullptr)
        client->PauseMediaShare();
}

void MediaController::OnResumeShare()
{
    if (CRtmpClient* client = m_window.mediaClient ? m_window.mediaClient() : nullptr)
        client->ResumeMediaShare();
}

void MediaController::OnStopShare()
{
    // Only the client is told; the panel is neither hidden nor reset here.
    if (CRtmpClient* client = m_window.mediaClient ? m_window.mediaClient() : nullptr)
        client->StopMediaShare();
}

void MediaController::OnSeekShare(int seconds)
{
    if (CRtmpClient* client = m_window.mediaClient ? m_window.mediaClient() : nullptr)
        client->SeekMediaShare(seconds);
}

void MediaController::OnPollShare()
{
    if (CRtmpClient* client = m_window.mediaClient ? m_window.mediaClient() : nullptr)
        client->PollMediaShare();
}

void MediaController::OnPanelClosed()
{
    // Closing hides the panel; the file stays shared until Stop.
    m_pMediaDlg->hide();
}

void MediaController::SetMediaDuration(int64_t seconds)
{
    // The panel takes int seconds, so the 64-bit length goes through ClampSeconds first, as the
    // position does below.
    m_pMediaDlg->SetDuration(ClampSeconds(seconds));
}

void MediaController::SetMediaPosition(int64_t seconds)
{
    m_pMediaDlg->SetPosition(ClampSeconds(seconds));
}

// --- the recorded-meeting page ---

void MediaController::OnPlayerItem(int recordId)
{
    // Without a page the item is dropped, not kept for a page made later. The 0 of a deleted item
    // is passed on like any other id.
    if (!m_pVodDlg)
        return;
    m_pVodDlg->PlayRecord(recordId);
}

void MediaController::OnRecordListFailed()
{
    if (m_pVodDlg)
        m_pVodDlg->OnRecordListFailed();
}

void MediaController::OnServerRecordingEnded()
{
    // The server lists the recording as it takes the stop, which the
    // chairman sends right after deleting the item.
    if (m_pVodDlg)
        m_pVodDlg->Refresh();
}

void MediaController::OnRequestList()
{
    if (m_window.requestRecordList)
        m_window.requestRecordList();
}

void MediaController::OnPublishPlayer(int recordId)
{
    // This only asks the server. The page's PlayRecord is called from OnPlayerItem, when the
    // published item arrives.
    m_door.PlayRecording(recordId);
}

void MediaController::OnDeletePlayer()
{
    m_door.StopRecordingPlayer();
}

// --- local recording ---

void MediaController::LocalRecord()
{
    CRtmpClient* client = m_window.mediaClient ? m_window.mediaClient() : nullptr;
    // The flag, not the client, decides between stop and start. With the client gone, the stop
    // still clears the flag and the top bar's mark and shows the file's path.
    if (m_bLocalRecording) {
        if (client)
            client->StopLocalRecording();
        m_bLocalRecording = false;
        if (m_window.showRecording)
            m_window.showRecording(false);
        CRecordAddrDlg dialog(m_window.owner);
        dialog.SetContent(0, m_strLocalRecordPath);
        // The hook runs after SetContent, so what it sets is what the dialog opens with.
        if (m_prepareRecordAddrDlg)
            m_prepareRecordAddrDlg(dialog);
        m_runDialog(dialog);
        return;
    }
    CRecordDlg dialog(m_window.owner);
    if (m_prepareRecordDlg)
        m_prepareRecordDlg(dialog);
    // Any result but IDOK leaves the flag, the stored path and the top bar as they were.
    if (m_runDialog(dialog) != IDOK)
        return;
    // The recording only counts once the media client has started it: a
    // display or a recorder that is missing leaves the command at "start".
    if (!client || !client->StartLocalRecording(dialog.m_nFluency, dialog.m_nClarity, dialog.m_strFolder.toStdString(),
                                                dialog.m_strFileName.toStdString())) {
        qCWarning(lcMeetingMedia) << "local recording did not start:" << dialog.m_strFolder << dialog.m_strFileName;
        return;
    }
    m_bLocalRecording = true;
    // The path is kept for the dialog shown at the stop: folder "C:/rec" and file "a.mp4" give
    // "C:/rec/a.mp4". It is written only after a successful start, so a failed one keeps the
    // earlier path.
    m_strLocalRecordPath = dialog.m_strFolder + QLatin1Char('/') + dialog.m_strFileName;
    if (m_window.showRecording)
        m_window.showRecording(true);
}
