// The message bus, receive side: single items, batches, the replay at join
// and the user-list answer of audit participants.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "BusItemTables.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "DataAreaController.h"
#include "LiveMeetingController.h"
#include "CTopDlg.h"
#include "CRightsManager.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "BusSenderRules.h"
#include "VoteController.h"
#include "MediaController.h"

#include <QLoggingCategory>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

using D = CMeetingMainDlg;
using Effect = void (D::*)(AMFVariant& item);

// One slot per row of kBusPublishRows, in its order; a null slot is an item
// whose effect's part of the window is not built yet, or whose effect is the
// session's (the request machines).
constexpr std::array<Effect, kBusPublishRows.size()> kPublishEffects = [] {
    std::array<Effect, kBusPublishRows.size()> effects{};
    auto set = [&](std::string_view name, Effect effect) {
        for (size_t i = 0; i < kBusPublishRows.size(); ++i) {
            if (kBusPublishRows[i].name == name)
                effects[i] = effect;
        }
    };
    set("ZoomInfo", &D::OnZoomInfoItem);
    set("LayoutMode", &D::OnLayoutModeItem);
    set("ShowPage", &D::OnShowPageItem);
    set("WordBroadCast", &D::OnNoEffectItem);
    set("AutoSendProblemToActiveUser", &D::OnAutoSendItem);
    set("ShowUserList", &D::OnShowUserListItem);
    set("ShowMeetingPeopleCount", &D::OnShowPeopleCountItem);
    set("StartLiveMeeting", &D::OnStartLiveMeetingItem);
    set("StartRecording", &D::OnStartRecordingItem);
    set("PublishAQ", &D::OnNoEffectItem);
    set("AssignUser", &D::OnAssignUserItem);
    set("gotoStep", &D::OnGotoStepItem);
    set("playBKMusic", &D::OnPlayBkMusicItem);
    set("SystemBroadCast", &D::OnSystemBroadCastItem);
    set("SetFlashFilePlayState", &D::OnFlashFilePlayStateItem);
    // Chair, modes, lock, rights and requests.
    set("ChairmanChange", &D::OnChairmanChangeItem);
    set("ChairmanMode", &D::OnChairmanModeItem);
    set("LockRoom", &D::OnLockRoomItem);
    for (const BusRuleRow& rule : kBusRuleRows) {
        if (rule.name.starts_with("Allow"))
            set(rule.name, &D::OnRightItem);
    }
    set("StartAppShare", &D::OnStartAppShareItem);
    // Video watching.
    set("SyncVideoMode", &D::OnSyncVideoModeItem);
    set("SyncWatchVideo", &D::OnSyncWatchVideoItem);
    set("LiveUserChange", &D::OnLiveUserChangeItem);
    set("ShowPicture", &D::OnShowPictureItem);
    set("MainVideoId", &D::OnMainVideoIdItem);
    // The data area.
    set("ShareIE", &D::OnShareIEItem);
    set("DataCurSel", &D::OnDataCurSelItem);
    set("BeginBallot", &D::OnBeginBallotItem);
    // Roll call.
    set("NamedMeetingUser", &D::OnNamedMeetingUserItem);
    // Following the chairman.
    set("FollowLayout", &D::OnFollowLayoutItem);
    set("FollowVideo", &D::OnFollowVideoItem);
    set("VODPlayerMsg", &D::OnVodPlayerItem);
    return effects;
}();

// The same for kBusDeleteRows.
constexpr std::array<Effect, kBusDeleteRows.size()> kDeleteEffects = [] {
    std::array<Effect, kBusDeleteRows.size()> effects{};
    auto set = [&](std::string_view name, Effect effect) {
        for (size_t i = 0; i < kBusDeleteRows.size(); ++i) {
            if (kBusDeleteRows[i].name == name)
                effects[i] = effect;
        }
    };
    set("StartLiveMeeting", &D::OnStartLiveMeetingDeleted);
    set("StartRecording", &D::OnStartRecordingDeleted);
    set("PublishAQ", &D::OnNoEffectItem);
    set("ShowUserList", &D::OnShowUserListDeleted);
    set("ShowMeetingPeopleCount", &D::OnShowPeopleCountDeleted);
    set("ChairmanMode", &D::OnChairmanModeDeleted);
    set("LockRoom", &D::OnLockRoomDeleted);
    set("StartAppShare", &D::OnStartAppShareDeleted);
    // Video watching.
    set("SyncVideoMode", &D::OnSyncVideoModeDeleted);
    set("SyncWatchVideo", &D::OnSyncWatchVideoDeleted);
    set("LiveUserChange", &D::OnLiveUserChangeDeleted);
    set("ShowPicture", &D::OnShowPictureDeleted);
    set("MainVideoId", &D::OnMainVideoIdItem);
    // The data area.
    set("ShareIE", &D::OnShareIEDeleted);
    set("DataCurSel", &D::OnDataCurSelDeleted);
    set("BeginBallot", &D::OnBallotEndedItem);
    // Following the chairman.
    set("FollowLayout", &D::OnFollowLayoutDeleted);
    set("FollowVideo", &D::OnFollowVideoDeleted);
    set("VODPlayerMsg", &D::OnVodPlayerDeleted);
    return effects;
}();

const AMFVariant& Parameter(const AMFVariant& invoke, unsigned index)
{
    return invoke["invoke"]["parameters"][index];
}

} // namespace

bool CMeetingMainDlg::ShowBusItem(std::string_view name, bool deleted, AMFVariant& item)
{
    const int index = deleted ? FindBusDeleteRow(name) : FindBusPublishRow(name);
    if (index < 0)
        return false;
    const Effect effect = deleted ? kDeleteEffects[static_cast<size_t>(index)] : kPublishEffects[static_cast<size_t>(index)];
    if (!effect)
        return false;
    (this->*effect)(item);
    return true;
}

void CMeetingMainDlg::OnBusReplayed()
{
    // Alone in the meeting: the music starts, and the item tells later joiners.
    if (CParticipantManager::GetInstance()->GetUserCount() == 1 && !m_Session.m_bBkMusicOn && theApp.m_bUseBkMusic) {
        m_Session.m_bBkMusicOn = true;
        if (m_pDataDlg) {
            AMFVariant arguments;
            arguments[0u] = true;
            m_pDataDlg->CallWhiteboard("playBKMusic", arguments);
        }
        if (m_pTopDlg)
            m_pTopDlg->SetBackgroundMusicState(true);
        m_Door.Publish({"playBKMusic", 0, 0, AMFVariant(true), "playBKMusic", ""});
    }
    // Launched with the chairman's role: take the chair once the replay is applied.
    if (m_Session.m_nAddressRole == 1 && m_Session.LocalUserID() != 0)
        HandOverChair(m_Session.LocalUserID());
}

void CMeetingMainDlg::OnRemoteGetUserList(AMFVariant& invoke)
{
    if (m_Session.m_nAddressRole != 2)
        return;
    const AMFVariant users = Parameter(invoke, 1);
    for (size_t i = 0; i < users.MapSize(); ++i)
        AddUserFromBus(users[static_cast<unsigned>(i)]);
}

// --- effects ---

void CMeetingMainDlg::OnNoEffectItem(AMFVariant&) {}

void CMeetingMainDlg::OnZoomInfoItem(AMFVariant& item)
{
    AMFVariant arguments;
    arguments[0u] = item["body"]["ZoomType"];
    arguments[1u] = item["body"]["ZoomValue"];
    if (m_pDataDlg)
        m_pDataDlg->CallWhiteboard("OnZoomInfo", arguments);
}

void CMeetingMainDlg::OnLayoutModeItem(AMFVariant& item)
{
    m_Session.m_nLayoutMode = item["body"].AsInt();
    if (m_pTopDlg && m_Session.m_nLayoutMode != 3 && m_Session.m_nLayoutMode != 4)
        m_pTopDlg->SetLayoutModeCheck(m_Session.m_nLayoutMode);
    Layout();
}

void CMeetingMainDlg::OnShowPageItem(AMFVariant& item)
{
    if (!m_pDocListDlg)
        return;
    const int file = std::atoi(item["body"]["m_FileID"].AsString().c_str());
    const int page = std::atoi(item["body"]["m_curPageNum"].AsString().c_str());
    m_pDocListDlg->ShowPage(file, page, false);
}

void CMeetingMainDlg::OnAutoSendItem(AMFVariant& item)
{
    m_Session.m_bAutoSendQuestion = item["body"].AsBool();
    if (m_pTopDlg)
        m_pTopDlg->SetAutoSendQuestionsCheck(m_Session.m_bAutoSendQuestion);
}

void CMeetingMainDlg::OnShowUserListItem(AMFVariant&)
{
    if (CRtmpClient* client = theApp.GetRtmpClient()) {
        AMFVariant parameters;
        parameters[0u] = AMFVariant();
        parameters[1u] = 1;
        client->Call("Remote_GetUserList", parameters);
    }
    m_Session.m_bShowUserList = true;
    if (m_pTopDlg)
        m_pTopDlg->SetWebUserDisplayChecks(m_Session.m_bShowUserList, m_Session.m_bShowPeopleCount);
    Layout();
}

void CMeetingMainDlg::OnShowUserListDeleted(AMFVariant&)
{
    m_Session.m_bShowUserList = false;
    if (m_pTopDlg)
        m_pTopDlg->SetWebUserDisplayChecks(m_Session.m_bShowUserList, m_Session.m_bShowPeopleCount);
    Layout();
}

void CMeetingMainDlg::OnShowPeopleCountItem(AMFVariant&)
{
    m_Session.m_bShowPeopleCount = true;
    if (m_pTopDlg)
        m_pTopDlg->SetWebUserDisplayChecks(m_Session.m_bShowUserList, m_Session.m_bShowPeopleCount);
}

void CMeetingMainDlg::OnShowPeopleCountDeleted(AMFVariant&)
{
    m_Session.m_bShowPeopleCount = false;
    if (m_pTopDlg)
        m_pTopDlg->SetWebUserDisplayChecks(m_Session.m_bShowUserList, m_Session.m_bShowPeopleCount);
}

void CMeetingMainDlg::OnStartLiveMeetingItem(AMFVariant& item)
{
    m_Session.m_nLiveMeetingState = static_cast<int>(item["body"].AsUInt());
    if (m_pLive)
        m_pLive->ShowLiveState(m_Session.m_nLiveMeetingState);
}

void CMeetingMainDlg::OnStartLiveMeetingDeleted(AMFVariant&)
{
    m_Session.m_nLiveMeetingState = 0;
    if (m_pTopDlg)
        m_pTopDlg->SetLiveState(0);
    if (m_pBottomDlg)
        m_pBottomDlg->SetLiveState(0);
    // Shown after the hand-over: the client's thread keeps delivering.
    Defer([this] { MessageBox(this, g_Allert_MeetingEnd, QString(), MB_OK); });
}

void CMeetingMainDlg::OnStartRecordingItem(AMFVariant& item)
{
    m_Session.m_nRecordingState = static_cast<int>(item["body"].AsUInt());
    if (m_pTopDlg)
        m_pTopDlg->SetServerRecordState(m_Session.m_nRecordingState);
}

void CMeetingMainDlg::OnStartRecordingDeleted(AMFVariant&)
{
    m_Session.m_nRecordingState = 0;
    if (m_pTopDlg)
        m_pTopDlg->SetServerRecordState(0);
}

void CMeetingMainDlg::OnGotoStepItem(AMFVariant& item)
{
    AMFVariant step = AMFVariant::MakeObject();
    step["asyncStep"] = m_Session.m_bReplayingBus;
    step["dir"] = item["body"]["dir"];
    step["idx"] = item["body"]["idx"];
    AMFVariant arguments;
    arguments[0u] = step;
    if (m_pDataDlg)
        m_pDataDlg->CallWhiteboard("gotoStep", arguments);
}

void CMeetingMainDlg::OnPlayBkMusicItem(AMFVariant& item)
{
    // Played as any change; a value just received is not published again,
    // so the chairman's own item coming back ends here.
    const bool on = item["body"].AsBool();
    m_Session.m_BkMusicRule.Received(on);
    PlayBackgroundMusic(on);
}

void CMeetingMainDlg::PlayBackgroundMusic(bool on)
{
    m_Session.m_bBkMusicOn = on;
    if (m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = on;
        m_pDataDlg->CallWhiteboard("playBKMusic", arguments);
    }
    if (m_pTopDlg)
        m_pTopDlg->SetBackgroundMusicState(on);
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (m_Session.m_BkMusicRule.ShouldPublish(on, local && local->IsChairman()))
        m_Door.Publish({"playBKMusic", 0, 0, AMFVariant(on), "playBKMusic", ""});
}

void CMeetingMainDlg::OnShareIEItem(AMFVariant& item)
{
    const uint32_t sender = item["senderID"].AsUInt();
    // The own page coming back: the driver's panel already shows it and stays
    // his to drive; the server's word makes him its sharer.
    if (sender != 0 && sender == m_Session.LocalUserID() && !m_Session.m_bReplayingBus) {
        m_Session.m_bSharingWeb = true;
        if (m_pDataDlg)
            m_pDataDlg->MarkOwnWebPage(sender);
        return;
    }
    const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(sender);
    const int control = participant ? participant->GetControlStatus() : 0;
    if (m_pDataDlg && DataAreaController::MayShareWebPage(m_Session.m_bReplayingBus, sender, m_Session.m_nChairmanID, control))
        m_pDataDlg->ShowSharedWebPage(QString::fromStdString(item["body"].AsString()), sender);
}

void CMeetingMainDlg::OnShareIEDeleted(AMFVariant&)
{
    if (m_pDataDlg)
        m_pDataDlg->CloseSharedWebPage();
}

void CMeetingMainDlg::OnDataCurSelItem(AMFVariant& item)
{
    if (m_pDataDlg)
        m_pDataDlg->FollowTabSelection(item["body"].AsInt());
}

void CMeetingMainDlg::OnDataCurSelDeleted(AMFVariant&)
{
    if (m_pDataDlg)
        m_pDataDlg->ReshowCurrentTab();
}

void CMeetingMainDlg::OnBeginBallotItem(AMFVariant& item)
{
    m_pVote->OnBeginBallot(item["ts"].AsUInt(), item["body"].AsUInt());
}

void CMeetingMainDlg::OnBallotEndedItem(AMFVariant& item)
{
    m_pVote->OnBallotEnded(item["body"].AsUInt());
}

void CMeetingMainDlg::OnVodPlayerItem(AMFVariant& item)
{
    // The body is the record id, read as an unsigned number; one that does
    // not fit an id plays nothing.
    const uint32_t recordId = item["body"].AsUInt();
    m_pMedia->OnPlayerItem(recordId <= 0x7FFFFFFFu ? static_cast<int>(recordId) : 0);
}

void CMeetingMainDlg::OnVodPlayerDeleted(AMFVariant&)
{
    m_pMedia->OnPlayerItem(0);
}
