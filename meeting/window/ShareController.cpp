#include "ShareController.h"

#include "AppShareAreaRules.h"
#include "CAppShareAreaDlg.h"
#include "CAppshareDlg.h"
#include "CCapDlg.h"
#include "CDataDlg.h"
#include "CSelectUserDlg.h"
#include "RtmpClient.h"
#include "ServerDoor.h"

#include <QLoggingCategory>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcShare, "tessaly.meeting.share")

namespace {

constexpr int kCaptureMode = 3;
constexpr int kHoldsControlRight = 1;

} // namespace

ShareController::ShareController(CRtmpClient* client, ServerDoor& door, Meeting meeting, QWidget* owner)
    : m_pClient(client), m_door(door), m_meeting(std::move(meeting)), m_pOwner(owner),
      m_pPage(std::make_unique<CAppShareAreaDlg>(client))
{
    m_pPage->m_localUserId = m_meeting.localUserId;
    SetUserPicker([](QWidget* owner) -> uint32_t {
        CSelectUserDlg picker(owner);
        return picker.DoModal() == IDOK ? picker.m_nSelectedUserID : 0;
    });
    m_pPage->m_sigRemoteControl.Connect(this, &ShareController::OnRemoteControl);
    m_chooser = [this](Choice& choice) {
        CAppshareDlg chooser(m_pClient, m_pOwner);
        if (chooser.DoModal() != IDOK)
            return false;
        choice.kind = chooser.m_nShareKind;
        choice.window = chooser.m_hShareWnd;
        choice.name = chooser.m_strShareName;
        return true;
    };
}

ShareController::~ShareController()
{
    m_pPage->m_sigRemoteControl.Disconnect(this);
}

void ShareController::Attach(CDataDlg& area)
{
    // Created now, not when its tab is first shown: an announcement that
    // comes while another tab shows must find the viewer frame whose window
    // the media client paints into (without it the frames went nowhere and
    // the viewer stayed white), and the page must be sized by the area's
    // layout, not by its template on first showing.
    m_pPage->Create(&area, true);
    area.SetPage(DataPage::AppShare, m_pPage.get());
}

void ShareController::SetUserPicker(UserPicker picker)
{
    m_pPage->m_pickUser = std::move(picker);
}

std::string ShareController::DesktopStreamName() const
{
    const uint32_t self = m_meeting.localUserId ? m_meeting.localUserId() : 0;
    return "liveV" + std::to_string(self) + "-" + std::to_string(kDesktopStreamIndex);
}

void ShareController::ToggleAppShare(bool start)
{
    if (!start) {
        StopOwnShare();
        return;
    }
    Choice choice;
    if (!m_chooser || !m_chooser(choice)) {
        m_pPage->SetLocalShare(QString(), -1);
        return;
    }
    if (choice.kind == kShareProgramLow) {
        if (m_pClient)
            m_pClient->StartAppShareHost(choice.window, std::atoi(m_meeting.meetingId().c_str()), m_meeting.localUserId(),
                                         m_meeting.sharingHost(), std::atoi(m_meeting.sharingPort().c_str()));
        m_nShareType = 1;
    } else {
        if (choice.kind == kShareRegion) {
            if (!m_pCapFrame) {
                m_pCapFrame = std::make_unique<CCapDlg>(m_pOwner);
                m_pCapFrame->Create(m_pOwner, false);
            }
            m_pCapFrame->ShowFrame();
            choice.window = uint32_t(m_pCapFrame->winId());
            choice.kind = 0;
        }
        if (m_pClient)
            m_pClient->StartScreenCapture(kCaptureMode, choice.window, 0);
        // Stopping before the capture reports must stop the capture.
        m_nShareType = 0;
    }
    m_bAppShareActive = true;
    m_pPage->SetLocalShare(choice.name, choice.kind);
}

void ShareController::StopOwnShare()
{
    // The page knows the kind of its own share however it began: the desktop
    // button starts its capture without the chooser.
    m_nShareType = m_pPage->m_nShareType;
    m_bAppShareActive = false;
    m_door.WithdrawAppShare(m_meeting.localUserId());
    m_bAnnounced = false;
    if (m_pClient) {
        if (m_nShareType == 1) {
            m_pClient->StopAppShareHost();
        } else {
            m_pClient->StopScreenCapture();
            m_pClient->UnpublishVideo(DesktopStreamName(), kDesktopStreamIndex);
        }
    }
    m_pCapFrame.reset();
}

void ShareController::OnHostStarted()
{
    PublishAppShareStart(1);
}

void ShareController::OnCaptureConnected()
{
    if (m_pClient)
        m_pClient->PublishVideo(DesktopStreamName(), kDesktopStreamIndex, 0);
    PublishAppShareStart(0);
}

void ShareController::PublishAppShareStart(int shareType)
{
    m_bAppShareActive = true;
    m_nShareType = shareType;
    AMFVariant body = AMFVariant::MakeObject();
    body["m_host"] = m_meeting.sharingHost();
    body["m_port"] = std::atoi(m_meeting.sharingPort().c_str());
    body["m_HostID"] = m_meeting.localUserId();
    body["m_SessionID"] = m_meeting.meetingId();
    body["m_ShareType"] = uint32_t(shareType);
    m_door.AnnounceAppShare(m_meeting.localUserId(), body);
    m_bAnnounced = true;
    if (m_meeting.controlStatus && m_meeting.controlStatus() == kHoldsControlRight)
        m_pPage->EnableShareButtons(true);
}

void ShareController::OnAppShareStopped()
{
    m_bAppShareActive = false;
    m_pPage->OnLocalShareStopped();
    // A share that ended by itself after it was announced leaves no item
    // behind: viewers would stay on a share that is gone, and a late joiner
    // would join it.
    if (m_bAnnounced) {
        m_door.WithdrawAppShare(m_meeting.localUserId());
        m_bAnnounced = false;
        if (m_pClient && m_nShareType == 0)
            m_pClient->UnpublishVideo(DesktopStreamName(), kDesktopStreamIndex);
    }
    m_pCapFrame.reset();
}

void ShareController::OnRemoteControl(uint32_t userId, bool locked)
{
    if (userId != 0)
        m_door.RelayRemoteControl(userId, locked);
}

bool ShareController::AcceptsAnnouncement(const AMFVariant& item) const
{
    const uint32_t self = m_meeting.localUserId ? m_meeting.localUserId() : 0;
    if (IsWatchableAnnouncement(item, self))
        return true;
    // The server sends the sharer's own item back to him: nothing to watch,
    // and no sign of a forged item, which the second line is.
    if (self != 0 && item["senderID"].AsUInt() == self && item["body"]["m_HostID"].AsUInt() == self)
        qCDebug(lcShare) << "the own share's announcement: nothing to watch";
    else
        qCDebug(lcShare) << "share announcement not watched: not its sender's own";
    return false;
}
