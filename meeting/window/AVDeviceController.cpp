/*
 * Applies the saved audio and video settings to the media client, announces the local devices to
 * the meeting, and carries the exchange in which the chairman reads or changes a participant's
 * devices. Outgoing requests and answers leave through the window's m_Door; incoming ones bring
 * the sender in parameter 1 and, where there is a payload, in parameter 2, and the sender passes
 * AVPropGate before devices or dialogs are touched. One settings dialog serves both the local user
 * and a remote report, so it is initialised again at each showing. Both dialogs are kept for reuse
 * once made.
 */
#include "AVDeviceController.h"

#include "AVPropExchange.h"
#include "AVSetting.h"
#include "AVSettingsHost.h"
#include "CMediaDevices.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRtmpAudioDevice.h"
#include "CRtmpVideoDevice.h"
#include "CSetDlg.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoSetingDlg.h"
#include "DeviceConfig.h"
#include "InvokeParameter.h"
#include "ProfileStore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMeetingAVProp, "tessaly.meeting.avprop")

namespace {

// Shown, centred over the meeting window and on top.
void ShowCentred(QWidget& dialog, const QWidget& owner)
{
    // Qt can count the title bar and borders in frameGeometry only once the window has been shown,
    // so this must come before the centring.
    dialog.show();
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(owner.frameGeometry().center());
    dialog.move(frame.topLeft());
    dialog.raise();
}

} // namespace

AVDeviceController::AVDeviceController(CMeetingMainDlg& window)
    : m_window(window)
{
}

AVDeviceController::~AVDeviceController() = default;

// Config1 holds the picture and device choices, Config2 the transport. Each is applied only if it
// was stored, so without a saved profile the client stays as it is. Within Config1, video and
// audio are applied independently, each under its own application flag.
void AVDeviceController::ApplySavedAVSettings()
{
    MeetingSession& session = m_window.m_Session;
    if (!theApp.m_bUseAudio && !theApp.m_bUseVideo)
        return;
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client)
        return;
    const AMFVariant saved = AVSetting::Load(ProfileStore::ForUser());
    if (saved.HasKey("Config1")) {
        const AMFVariant& stored = saved["Config1"];
        const DeviceConfig config = DeviceConfig::FromVariant(stored);
        CRtmpVideoDevice* video = client->GetVideoDevice();
        CRtmpAudioDevice* audio = client->GetAudioDevice();
        if (theApp.m_bUseVideo && config.m_bVideoPicture) {
            const std::string camera = video ? video->GetCameraName(config.cameraIndex) : std::string();
            // The two modes fill the last arguments differently. With cameraIndex 2, single-stream
            // mode passes the converted bandwidth and index 0, while multi-stream mode passes
            // bandwidth 0 and index 2.
            if (!theApp.m_bMultiStream) {
                client->ApplyVideoSettings(config.videoSize, config.videoFps,
                                           CMeetingApp::BandwidthToKbps(config.bw), camera, 0);
            } else {
                // Tested on the raw variant, so that a profile stored without sizes per camera
                // leaves the sizes untouched instead of setting each one to the fallback below.
                if (video && stored.HasKey("VideoSizeValue")) {
                    const int cameras = video->GetCameraCount();
                    for (int i = 0; i < cameras; ++i) {
                        // The loop runs over the cameras present now, not over the stored entries.
                        // With three cameras and entries for 0 and 2, camera 1 gets the fallback
                        // 2; an entry for a camera no longer there is ignored.
                        const auto found = config.videoSizeValue.find(i);
                        video->SetCameraSizeValue(found != config.videoSizeValue.end() ? found->second : 2, i);
                    }
                }
                client->ApplyVideoSettings(config.videoSize, config.videoFps, 0, camera, config.cameraIndex);
            }
        }
        if (theApp.m_bUseVideo && config.m_nDeviceType > 0) {
            // Closed first, so that a control opened earlier with another type or port does not
            // stay in use. The stored port counts from zero: a stored 0 is opened as 1.
            client->CloseCameraControl();
            client->OpenCameraControl(config.m_nDeviceType, config.m_nPort + 1);
            if (session.m_pLocalUser)
                session.m_pLocalUser->SetVideoPicture(true);
        }
        if (theApp.m_bUseAudio) {
            // The saved indexes are turned into names against the device lists of this moment,
            // because the client takes devices by name.
            client->ApplyAudioDevices(audio ? audio->GetInputName(config.ainIndex) : std::string(),
                                      audio ? audio->GetOutputName(config.aoutIndex) : std::string());
            client->SetAudioProcessing(config.m_bCheckAgc, config.m_bCheckAec);
        }
    }
    if (saved.HasKey("Config2") && saved["Config2"].HasKey("bTcp"))
        client->SetTransportTcp(saved["Config2"]["bTcp"].AsBool());
}

// The local participant's statuses are set first and then read back for the client properties, so
// the roster entry and what the others receive agree. Keep that order when adding a property.
void AVDeviceController::PublishLocalDevices()
{
    if (!theApp.m_bUseAudio && !theApp.m_bUseVideo)
        return;
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!local || !client)
        return;
    if (theApp.m_bUseAudio) {
        const CRtmpAudioDevice* audio = client->GetAudioDevice();
        if (audio && audio->GetInputCount() > 0) {
            local->SetAudioStatus(1);
        } else if (m_window.m_Panels.m_pTopDlg) {
            // Nothing to speak into: asking for the floor would get a silent
            // speaker, so the top bar's speak control goes grey.
            m_window.m_Panels.m_pTopDlg->EnableSpeakButton(false);
        }
        // Sent whether or not there is an input device; without one, the status goes out as it
        // stood before.
        m_window.m_Door.SetClientProperty("m_AudioStatus", AMFVariant(static_cast<uint32_t>(local->GetAudioStatus())));
    }
    if (theApp.m_bUseVideo) {
        const CRtmpVideoDevice* video = client->GetVideoDevice();
        // A status of 2 is kept. Any other value becomes 1 when at least one camera exists, and
        // this has to happen before m_VideoStatus is read below.
        if (video && video->GetCameraCount() > 0 && local->GetVideoStatus(0) != 2)
            local->SetVideoStatus(1, 0);
        AMFVariant properties = AMFVariant::MakeObject();
        properties["m_VideoStatus"] = local->GetVideoStatus(0);
        if (theApp.m_bMultiStream && video) {
            AMFVariant cameras = AMFVariant::MakeArray();
            for (const std::string& name : video->GetCameraList()) {
                AMFVariant camera = AMFVariant::MakeObject();
                camera["DeviceName"] = name;
                cameras.PushToArray(camera);
            }
            properties["m_CamList"] = cameras;
            local->SetCamList(cameras);
            // The position in the array serves as the camera index, so the order of GetCameraList
            // matters: its second name is camera 1. m_VideoStatus was filled before this loop and
            // carries camera 0 alone.
            for (size_t i = 0; i < cameras.MapSize(); ++i) {
                if (local->GetVideoStatus(static_cast<int>(i)) != 2)
                    local->SetVideoStatus(1, static_cast<int>(i));
            }
            if (m_window.m_Panels.m_pUserListDlg)
                m_window.m_Panels.m_pUserListDlg->AddCameraRows(local, cameras);
            client->SetCameraList(cameras, 0);
        }
        // One call carries the status and, in multi-stream mode, the camera list.
        m_window.m_Door.SetClientProperties(properties);
    }
    // Refreshed last, when both the audio and the video status are settled.
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->UpdateUser(local->GetMeetBuddyID(), 0);
}

// --- remote devices ---

void AVDeviceController::RequestRemoteDevices(unsigned userId)
{
    MeetingSession& session = m_window.m_Session;
    // Zero names no user, and the own devices are shown by ShowSettings without a request.
    if (userId == 0 || userId == session.LocalUserID())
        return;
    // Noted before the request is sent, so that the answer finds its entry: OnGetAVPropACK puts
    // the answering user and the time of arrival to this same gate.
    session.m_AVPropGate.NoteAsked(userId, AVPropGate::Clock::now());
    // The request carries no payload: the relay tells the target who asks.
    m_window.m_Door.RequestDeviceReport(userId);
}

namespace {

// The media client's devices when it has both a camera and a microphone
// device to report or change; null otherwise.
CMediaDevices* CompleteMediaDevices()
{
    CRtmpClient* client = theApp.GetRtmpClient();
    CMediaDevices* devices = client ? client->GetMediaDevices() : nullptr;
    // A client with only one of the two devices counts as having none; the handlers below then
    // return without a report or a change.
    return devices && devices->GetVideoDevice() && devices->GetAudioDevice() ? devices : nullptr;
}

} // namespace

void AVDeviceController::OnGetAVProp(AMFVariant& invoke)
{
    const unsigned requester = InvokeParameter(invoke, 1).AsUInt();
    // Only the chairman reads a participant's devices.
    if (!AVPropGate::AcceptFromSender(requester, m_window.m_Session.m_nChairmanID)) {
        qCInfo(lcMeetingAVProp) << "device report refused to" << requester;
        return;
    }
    CMediaDevices* devices = CompleteMediaDevices();
    if (!devices)
        return;
    m_window.m_Door.AnswerDeviceReport(requester, AVPropExchange::MakeReport(*devices).ToVariant());
}

void AVDeviceController::OnGetAVPropACK(AMFVariant& invoke)
{
    const unsigned sender = InvokeParameter(invoke, 1).AsUInt();
    // Asked before the dialog is made, so that an unrequested report cannot open a window.
    if (!m_window.m_Session.m_AVPropGate.AcceptAnswer(sender, AVPropGate::Clock::now())) {
        qCInfo(lcMeetingAVProp) << "device report nobody asked for, from" << sender;
        return;
    }
    CreateSettingsDialog();
    if (!m_pSetDlg)
        return;
    // The payload passes through AVPropReport and back, so the dialog reads the form that type
    // writes and not the sender's raw variant.
    const AMFVariant report = AVPropReport::FromVariant(InvokeParameter(invoke, 2)).ToVariant();
    m_pSetDlg->InitForUser(false, sender, &report);
    // The remote view has a fixed size, lower without video; ShowSettings asks CSetDlg for its
    // size instead. The position 0,0 does not last, since ShowCentred moves the dialog.
    m_pSetDlg->setGeometry(0, 0, 425, theApp.m_bUseVideo ? 370 : 265);
    ShowCentred(*m_pSetDlg, m_window);
}

void AVDeviceController::OnSetAVProp(AMFVariant& invoke)
{
    const unsigned sender = InvokeParameter(invoke, 1).AsUInt();
    // Only the roster's chairman changes the local devices and their file.
    if (!AVPropGate::AcceptFromSender(sender, m_window.m_Session.m_nChairmanID)) {
        qCInfo(lcMeetingAVProp) << "device change refused from" << sender;
        return;
    }
    CMediaDevices* devices = CompleteMediaDevices();
    if (!devices)
        return;
    // The new settings are applied and saved in one call. A failed save is reported in the local
    // log only; this handler sends the chairman no answer.
    const ProfileStatus status =
        AVPropExchange::ApplyAndStore(*devices, InvokeParameter(invoke, 2), theApp.m_bMultiStream, ProfileStore::ForUser());
    if (status != ProfileStatus::Ok)
        qCWarning(lcMeetingAVProp) << "device settings not saved:" << ProfileStatusText(status);
}

void AVDeviceController::ApplyLanguage()
{
    if (m_pSetDlg)
        m_pSetDlg->ApplyLanguage();
    if (m_pVideoSetingDlg)
        m_pVideoSetingDlg->ApplyLanguage();
}

// --- dialogs ---

void AVDeviceController::CreateSettingsDialog()
{
    // Repeated calls keep the existing dialog. When the media devices are missing, m_pSetDlg stays
    // null, which is why callers test it afterwards; the next call tries again.
    if (m_pSetDlg)
        return;
    // Only the device container is required here, not both devices as in CompleteMediaDevices, so
    // the settings open on a machine that lacks a camera or microphone.
    CRtmpClient* client = theApp.GetRtmpClient();
    CMediaDevices* devices = client ? client->GetMediaDevices() : nullptr;
    if (!devices)
        return;
    // Made before the dialog, which is handed the host itself and no share in its ownership.
    // Replacing or resetting this member while the dialog exists would break that.
    m_pAVSettingsHost = std::make_shared<AVSettingsHost>();
    m_pAVSettingsHost->setRemoteDevices = [this](unsigned userId, const AMFVariant& request) {
        m_window.m_Door.SetRemoteDevices(userId, request);
    };
    // The picture callbacks look the local participant up at each call instead of capturing a
    // pointer, because the dialog is kept and the participant may be absent by then.
    m_pAVSettingsHost->getPictureName = [] {
        const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
        return local ? local->GetPictureName() : QString();
    };
    m_pAVSettingsHost->setPictureName = [](const QString& name) {
        if (CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser())
            local->SetPictureName(name);
    };
    m_pAVSettingsHost->setVideoPicture = [](bool cameraControl) {
        if (CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser())
            local->SetVideoPicture(cameraControl);
    };
    m_pSetDlg = std::make_shared<CSetDlg>(*devices, *m_pAVSettingsHost, &m_window);
    m_pSetDlg->Create(&m_window, false);
    m_pSetDlg->m_sigPicture.Connect(&m_window, &CMeetingMainDlg::ShowPicture);
}

void AVDeviceController::ShowSettings()
{
    CreateSettingsDialog();
    if (!m_pSetDlg)
        return;
    // Needed at every showing, as an earlier device report may have left the dialog set to another
    // participant.
    m_pSetDlg->InitForUser(true, 0, nullptr);
    const QSize size = CSetDlg::WindowSize(true, theApp.m_bUseVideo);
    m_pSetDlg->setGeometry(0, 0, size.width(), size.height());
    ShowCentred(*m_pSetDlg, m_window);
}

void AVDeviceController::ShowVideoSettingDlg()
{
    if (!m_pVideoSetingDlg) {
        m_pVideoSetingDlg = std::make_shared<CVideoSetingDlg>(m_window.m_Core, &m_window);
        m_pVideoSetingDlg->Create(&m_window, false);
        // Loaded once, at creation; later showings bring back the same dialog without reading the
        // configuration again.
        m_pVideoSetingDlg->LoadVideoConfig();
    }
    ShowCentred(*m_pVideoSetingDlg, m_window);
}
