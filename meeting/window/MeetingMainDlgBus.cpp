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
#include "CTopDlg.h"
#include "CRightsManager.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "BusSenderRules.h"
#include "RemoteMsgList.h"
#include "RequestItemRules.h"
#include "VoteController.h"

#include <QLoggingCategory>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcMeetingBus, "tessaly.meeting.bus")

using D = CMeetingMainDlg;
using Effect = void (D::*)(AMFVariant& item);

// One slot per row of kBusPublishRows, in its order; a null slot is an item
// whose effect's part of the window is not built yet.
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
    set("RequestSpeak", &D::OnRequestSpeakItem);
    set("RequestControl", &D::OnRequestControlItem);
    set("RequestOperate", &D::OnRequestOperateItem);
    set("StartAppShare", &D::OnStartAppShareItem);
    // Video watching.
    set("SyncVideoMode", &D::OnSyncVideoModeItem);
    set("SyncWatchVideo", &D::OnSyncWatchVideoItem);
    set("LiveUserChange", &D::OnLiveUserChangeItem);
    set("ShowPicture", &D::OnShowPictureItem);
    set("MainVideoId", &D::OnMainVideoIdItem);
    set("BeginBallot", &D::OnBeginBallotItem);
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
    set("RequestSpeak", &D::OnRequestSpeakDeleted);
    set("RequestControl", &D::OnRequestControlDeleted);
    set("RequestOperate", &D::OnRequestOperateDeleted);
    set("StartAppShare", &D::OnStartAppShareDeleted);
    // Video watching.
    set("SyncVideoMode", &D::OnSyncVideoModeDeleted);
    set("SyncWatchVideo", &D::OnSyncWatchVideoDeleted);
    set("LiveUserChange", &D::OnLiveUserChangeDeleted);
    set("ShowPicture", &D::OnShowPictureDeleted);
    set("MainVideoId", &D::OnMainVideoIdItem);
    set("BeginBallot", &D::OnBallotEndedItem);
    return effects;
}();

const AMFVariant& Parameter(const AMFVariant& invoke, unsigned index)
{
    return invoke["invoke"]["parameters"][index];
}

} // namespace

bool CMeetingMainDlg::BusItemAllowed(const BusItemRow& row, const AMFVariant& item) const
{
    // Replayed items are trusted as the server kept them: their sender may
    // no longer be chairman.
    if (m_bReplayingBus)
        return true;
    // The shared sender rules meetingd enforces; the row says which side.
    const bool deleted = &row >= kBusDeleteRows.data() && &row < kBusDeleteRows.data() + kBusDeleteRows.size();
    if (IsLiveBusItemAllowed(item, deleted, m_nChairmanID) && SenderHoldsItemRight(item))
        return true;
    qCDebug(lcMeetingBus).noquote() << "live item refused:" << QString::fromStdString(item["name"].AsString())
                                    << "from" << item["senderID"].AsUInt();
    return false;
}

bool CMeetingMainDlg::SenderHoldsItemRight(const AMFVariant& item) const
{
    // A vote starts and stops only by the chairman or a vote operator, as
    // this client's rights table knows the sender (meetingd refuses it too).
    const BusRightRow* row = FindBusRightRow(item["name"].AsString());
    if (!row)
        return true;
    const uint32_t sender = item["senderID"].AsUInt();
    if (sender != 0 && sender == m_nChairmanID)
        return true;
    return CRightsManager::GetInstance()->IsAllowedFor(CParticipantManager::GetInstance()->FindUser(sender), row->right);
}

void CMeetingMainDlg::OnRemoteMsg(AMFVariant& item)
{
    const int index = FindBusPublishRow(item["name"].AsString());
    bool applied = false;
    if (index >= 0) {
        const Effect effect = kPublishEffects[static_cast<size_t>(index)];
        applied = effect && BusItemAllowed(kBusPublishRows[static_cast<size_t>(index)], item);
        if (applied)
            (this->*effect)(item);
    }
    if (m_onBusItem)
        m_onBusItem(item, true, applied);
}

void CMeetingMainDlg::OnRemoteMsgDeleted(AMFVariant& item)
{
    const int index = FindBusDeleteRow(item["name"].AsString());
    bool applied = false;
    if (index >= 0) {
        const Effect effect = kDeleteEffects[static_cast<size_t>(index)];
        applied = effect && BusItemAllowed(kBusDeleteRows[static_cast<size_t>(index)], item);
        if (applied)
            (this->*effect)(item);
    }
    if (m_onBusItem)
        m_onBusItem(item, false, applied);
}

void CMeetingMainDlg::OnRemotePubMsg(AMFVariant& invoke)
{
    OnRemoteMsg(invoke["invoke"]["parameters"][1u]);
}

void CMeetingMainDlg::OnRemoteDelMsg(AMFVariant& invoke)
{
    AMFVariant item = Parameter(invoke, 1);
    OnRemoteMsgDeleted(item);
}

void CMeetingMainDlg::OnRemotePubMsgMulti(AMFVariant& invoke)
{
    const AMFVariant items = Parameter(invoke, 1);
    for (size_t i = 0; i < items.MapSize(); ++i) {
        AMFVariant item = items[static_cast<unsigned>(i)];
        OnRemoteMsg(item);
    }
}

void CMeetingMainDlg::OnRemoteDelMsgMulti(AMFVariant& invoke)
{
    const AMFVariant items = Parameter(invoke, 1);
    for (size_t i = 0; i < items.MapSize(); ++i) {
        AMFVariant item = items[static_cast<unsigned>(i)];
        OnRemoteMsgDeleted(item);
    }
}

void CMeetingMainDlg::OnRemoteMsgList(AMFVariant& invoke)
{
    // The invoke is this handler's own: the replay's thousands of items move
    // out of it instead of being copied.
    AMFVariant& parameters = invoke["invoke"]["parameters"];
    std::vector<AMFVariant> items;
    if (parameters.IsArray() && parameters.MapSize() > 1)
        items = OrderRemoteMsgList(std::move(parameters[1u]));
    m_bReplayingBus = true;
    for (AMFVariant& item : items)
        OnRemoteMsg(item);
    m_bReplayingBus = false;
    // Alone in the meeting: the music starts, and the item tells later joiners.
    if (CParticipantManager::GetInstance()->GetUserCount() == 1 && !m_bBkMusicOn && theApp.m_bUseBkMusic) {
        m_bBkMusicOn = true;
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
    if (m_nAddressRole == 1 && LocalUserID() != 0)
        HandOverChair(LocalUserID());
}

void CMeetingMainDlg::OnRemoteGetUserList(AMFVariant& invoke)
{
    if (m_nAddressRole != 2)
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
    m_nLayoutMode = item["body"].AsInt();
    if (m_pTopDlg && m_nLayoutMode != 3 && m_nLayoutMode != 4)
        m_pTopDlg->SetLayoutModeCheck(m_nLayoutMode);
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
    m_bAutoSendQuestion = item["body"].AsBool();
    if (m_pTopDlg)
        m_pTopDlg->SetAutoSendQuestionsCheck(m_bAutoSendQuestion);
}

void CMeetingMainDlg::OnShowUserListItem(AMFVariant&)
{
    if (CRtmpClient* client = theApp.GetRtmpClient()) {
        AMFVariant parameters;
        parameters[0u] = AMFVariant();
        parameters[1u] = 1;
        client->Call("Remote_GetUserList", parameters);
    }
    m_bShowUserList = true;
    if (m_pTopDlg)
        m_pTopDlg->SetWebUserDisplayChecks(m_bShowUserList, m_bShowPeopleCount);
    Layout();
}

void CMeetingMainDlg::OnShowUserListDeleted(AMFVariant&)
{
    m_bShowUserList = false;
    if (m_pTopDlg)
        m_pTopDlg->SetWebUserDisplayChecks(m_bShowUserList, m_bShowPeopleCount);
    Layout();
}

void CMeetingMainDlg::OnShowPeopleCountItem(AMFVariant&)
{
    m_bShowPeopleCount = true;
    if (m_pTopDlg)
        m_pTopDlg->SetWebUserDisplayChecks(m_bShowUserList, m_bShowPeopleCount);
}

void CMeetingMainDlg::OnShowPeopleCountDeleted(AMFVariant&)
{
    m_bShowPeopleCount = false;
    if (m_pTopDlg)
        m_pTopDlg->SetWebUserDisplayChecks(m_bShowUserList, m_bShowPeopleCount);
}

void CMeetingMainDlg::OnStartLiveMeetingItem(AMFVariant& item)
{
    m_nLiveMeetingState = static_cast<int>(item["body"].AsUInt());
    if (m_pTopDlg)
        m_pTopDlg->SetLiveState(m_nLiveMeetingState);
    if (m_pBottomDlg)
        m_pBottomDlg->SetLiveState(m_nLiveMeetingState);
}

void CMeetingMainDlg::OnStartLiveMeetingDeleted(AMFVariant&)
{
    m_nLiveMeetingState = 0;
    if (m_pTopDlg)
        m_pTopDlg->SetLiveState(0);
    if (m_pBottomDlg)
        m_pBottomDlg->SetLiveState(0);
    // Shown after the hand-over: the client's thread keeps delivering.
    Defer([this] { MessageBox(this, g_Allert_MeetingEnd, QString(), MB_OK); });
}

void CMeetingMainDlg::OnStartRecordingItem(AMFVariant& item)
{
    m_nRecordingState = static_cast<int>(item["body"].AsUInt());
    if (m_pTopDlg)
        m_pTopDlg->SetServerRecordState(m_nRecordingState);
}

void CMeetingMainDlg::OnStartRecordingDeleted(AMFVariant&)
{
    m_nRecordingState = 0;
    if (m_pTopDlg)
        m_pTopDlg->SetServerRecordState(0);
}

void CMeetingMainDlg::OnGotoStepItem(AMFVariant& item)
{
    AMFVariant step = AMFVariant::MakeObject();
    step["asyncStep"] = m_bReplayingBus;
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
    m_BkMusicRule.Received(on);
    PlayBackgroundMusic(on);
}

void CMeetingMainDlg::PlayBackgroundMusic(bool on)
{
    m_bBkMusicOn = on;
    if (m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = on;
        m_pDataDlg->CallWhiteboard("playBKMusic", arguments);
    }
    if (m_pTopDlg)
        m_pTopDlg->SetBackgroundMusicState(on);
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (m_BkMusicRule.ShouldPublish(on, local && local->IsChairman()))
        m_Door.Publish({"playBKMusic", 0, 0, AMFVariant(on), "playBKMusic", ""});
}

void CMeetingMainDlg::OnBeginBallotItem(AMFVariant& item)
{
    m_pVote->OnBeginBallot(item["ts"].AsUInt(), item["body"].AsUInt());
}

void CMeetingMainDlg::OnBallotEndedItem(AMFVariant& item)
{
    m_pVote->OnBallotEnded(item["body"].AsUInt());
}
