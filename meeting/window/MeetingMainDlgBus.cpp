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
#include "InvokeEffects.h"
#include "CRightsManager.h"
#include "CallsController.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "BusSenderRules.h"
#include "VoteController.h"
#include "MediaController.h"

#include <QLoggingCategory>

#include <array>
#include <cstdlib>
#include <vector>

using D = CMeetingMainDlg;

// The bus items' effects on the window: the handlers of the rows below (the
// window's friend, so that a row reaches what it shows).
struct BusItemEffects
{
    // Turns the two named body fields into positional arguments, the type at 0 and the value at 1,
    // for the whiteboard's OnZoomInfo. Before the data area exists the item is dropped.
    static void OnZoomInfoItem(D& window, AMFVariant& item)
    {
        AMFVariant arguments;
        arguments[0u] = item["body"]["ZoomType"];
        arguments[1u] = item["body"]["ZoomValue"];
        if (window.m_Panels.m_pDataDlg)
            window.m_Panels.m_pDataDlg->CallWhiteboard("OnZoomInfo", arguments);
    }

    // The mode is stored before Layout() runs, so the new arrangement is made with the new value
    // and not the previous one.
    static void OnLayoutModeItem(D& window, AMFVariant& item)
    {
        window.m_Session.m_nLayoutMode = item["body"].AsInt();
        // Modes 3 and 4 set no check in the top panel. With a body of 3 the mode is stored and the
        // window laid out again, while the check stays as the previous mode left it.
        if (window.m_Panels.m_pTopDlg && window.m_Session.m_nLayoutMode != 3 && window.m_Session.m_nLayoutMode != 4)
            window.m_Panels.m_pTopDlg->SetLayoutModeCheck(window.m_Session.m_nLayoutMode);
        window.Layout();
    }

    static void OnShowPageItem(D& window, AMFVariant& item)
    {
        if (!window.m_Panels.m_pDocListDlg)
            return;
        // Both numbers are read as text and parsed with atoi, so text that does not start with a
        // number becomes 0 and is passed on as such.
        const int file = std::atoi(item["body"]["m_FileID"].AsString().c_str());
        const int page = std::atoi(item["body"]["m_curPageNum"].AsString().c_str());
        window.m_Panels.m_pDocListDlg->ShowPage(file, page, false);
    }

    static void OnAutoSendItem(D& window, AMFVariant& item)
    {
        window.m_Session.m_bAutoSendQuestion = item["body"].AsBool();
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->SetAutoSendQuestionsCheck(window.m_Session.m_bAutoSendQuestion);
    }

    // The item's own content is not read: its presence on the bus means "show", its deletion means
    // "hide". The web list is requested here as well, which the deletion does not do.
    static void OnShowUserListItem(D& window, AMFVariant&)
    {
        window.m_Door.RequestWebUserList();
        window.m_Session.m_bShowUserList = true;
        // The panel takes both display flags in one call, so the people-count flag is sent along
        // unchanged.
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->SetWebUserDisplayChecks(window.m_Session.m_bShowUserList, window.m_Session.m_bShowPeopleCount);
        window.Layout();
    }

    static void OnShowUserListDeleted(D& window, AMFVariant&)
    {
        window.m_Session.m_bShowUserList = false;
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->SetWebUserDisplayChecks(window.m_Session.m_bShowUserList, window.m_Session.m_bShowPeopleCount);
        window.Layout();
    }

    // Like the user-list item, a switch by presence, but no list is requested and the window is
    // not laid out again.
    static void OnShowPeopleCountItem(D& window, AMFVariant&)
    {
        window.m_Session.m_bShowPeopleCount = true;
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->SetWebUserDisplayChecks(window.m_Session.m_bShowUserList, window.m_Session.m_bShowPeopleCount);
    }

    static void OnShowPeopleCountDeleted(D& window, AMFVariant&)
    {
        window.m_Session.m_bShowPeopleCount = false;
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->SetWebUserDisplayChecks(window.m_Session.m_bShowUserList, window.m_Session.m_bShowPeopleCount);
    }

    // The state is kept in the session even when there is no live controller yet; the controller
    // is then handed the stored value, not the raw item.
    static void OnStartLiveMeetingItem(D& window, AMFVariant& item)
    {
        window.m_Session.m_nLiveMeetingState = static_cast<int>(item["body"].AsUInt());
        if (window.m_pLive)
            window.m_pLive->ShowLiveState(window.m_Session.m_nLiveMeetingState);
    }

    // Works on the two panels directly and not through m_pLive, so state 0 is shown even without a
    // live controller. The closing message is deferred, because a modal box here would hold up the
    // delivery of further items.
    static void OnStartLiveMeetingDeleted(D& window, AMFVariant&)
    {
        window.m_Session.m_nLiveMeetingState = 0;
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->SetLiveState(0);
        if (window.m_Panels.m_pBottomDlg)
            window.m_Panels.m_pBottomDlg->SetLiveState(0);
        // Shown after the hand-over: the client's thread keeps delivering.
        window.Defer([&window] { MessageBox(&window, g_Allert_MeetingEnd, QString(), MB_OK); });
    }

    // The body holds the recording state as a number, passed to the top panel as it came; deleting
    // the item is what brings it back to 0.
    static void OnStartRecordingItem(D& window, AMFVariant& item)
    {
        window.m_Session.m_nRecordingState = static_cast<int>(item["body"].AsUInt());
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->SetServerRecordState(window.m_Session.m_nRecordingState);
    }

    // The state is reset and shown as 0 before the media controller hears of the end, so whatever
    // it does then finds the session already out of recording.
    static void OnStartRecordingDeleted(D& window, AMFVariant&)
    {
        window.m_Session.m_nRecordingState = 0;
        if (window.m_Panels.m_pTopDlg)
            window.m_Panels.m_pTopDlg->SetServerRecordState(0);
        if (window.m_pMedia)
            window.m_pMedia->OnServerRecordingEnded();
    }

    static void OnGotoStepItem(D& window, AMFVariant& item)
    {
        AMFVariant step = AMFVariant::MakeObject();
        // Tells the whiteboard whether the step is part of the replay at join (true) or has just
        // been made in the meeting (false). The step goes as one object at argument 0, not as
        // separate arguments.
        step["asyncStep"] = window.m_Session.m_bReplayingBus;
        step["dir"] = item["body"]["dir"];
        step["idx"] = item["body"]["idx"];
        AMFVariant arguments;
        arguments[0u] = step;
        if (window.m_Panels.m_pDataDlg)
            window.m_Panels.m_pDataDlg->CallWhiteboard("gotoStep", arguments);
    }

    static void OnPlayBkMusicItem(D& window, AMFVariant& item)
    {
        // Played as any change; a value just received is not published again,
        // so the chairman's own item coming back ends here.
        const bool on = item["body"].AsBool();
        // Must come before PlayBackgroundMusic, which asks this same rule whether to publish. The
        // other way round, the chairman's client would ask before the value was noted as received
        // and could send it out again.
        window.m_Session.m_BkMusicRule.Received(on);
        window.PlayBackgroundMusic(on);
    }

    // Takes one of two paths: the local user's own page coming back live is just marked as his,
    // while another sender's page, or one from the replay, must pass MayShareWebPage before it is
    // shown.
    static void OnShareIEItem(D& window, AMFVariant& item)
    {
        const uint32_t sender = item["senderID"].AsUInt();
        // The own page coming back: the driver's panel already shows it and stays
        // his to drive; the server's word makes him its sharer.
        if (sender != 0 && sender == window.m_Session.LocalUserID() && !window.m_Session.m_bReplayingBus) {
            // Sharing is recorded here, on the item's return. The early return keeps the page from
            // being opened a second time as somebody else's. A sender of 0 never gets this far, so
            // an item without a sender cannot match a local id that is still 0.
            window.m_Session.m_bSharingWeb = true;
            if (window.m_Panels.m_pDataDlg)
                window.m_Panels.m_pDataDlg->MarkOwnWebPage(sender);
            return;
        }
        const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(sender);
        // A sender who is not among the participants counts as control status 0; the rule still
        // gets the replay flag and the chairman's id to decide by.
        const int control = participant ? participant->GetControlStatus() : 0;
        if (window.m_Panels.m_pDataDlg && DataAreaController::MayShareWebPage(window.m_Session.m_bReplayingBus, sender, window.m_Session.m_nChairmanID, control))
            window.m_Panels.m_pDataDlg->ShowSharedWebPage(QString::fromStdString(item["body"].AsString()), sender);
    }

    static void OnShareIEDeleted(D& window, AMFVariant&)
    {
        if (window.m_Panels.m_pDataDlg)
            window.m_Panels.m_pDataDlg->CloseSharedWebPage();
    }

    static void OnDataCurSelItem(D& window, AMFVariant& item)
    {
        if (window.m_Panels.m_pDataDlg)
            window.m_Panels.m_pDataDlg->FollowTabSelection(item["body"].AsInt());
    }

    // The deletion names no tab to go to, so the current one is shown again instead of another
    // being selected.
    static void OnDataCurSelDeleted(D& window, AMFVariant&)
    {
        if (window.m_Panels.m_pDataDlg)
            window.m_Panels.m_pDataDlg->ReshowCurrentTab();
    }

    // The item's ts goes first and the body's number second; the deletion passes the body's number
    // alone.
    static void OnBeginBallotItem(D& window, AMFVariant& item)
    {
        window.m_pVote->OnBeginBallot(item["ts"].AsUInt(), item["body"].AsUInt());
    }

    // Placed in the delete table under BeginBallot: a ballot ends when its item is taken off the
    // bus, not through an item of another name.
    static void OnBallotEndedItem(D& window, AMFVariant& item)
    {
        window.m_pVote->OnBallotEnded(item["body"].AsUInt());
    }

    static void OnVodPlayerItem(D& window, AMFVariant& item)
    {
        // The body is the record id, read as an unsigned number; one that does
        // not fit an id plays nothing.
        const uint32_t recordId = item["body"].AsUInt();
        // 2147483647 (0x7FFFFFFF) is the largest id passed on. 2147483648 would turn negative in
        // an int, so it becomes 0, the same value the item's deletion sends.
        window.m_pMedia->OnPlayerItem(recordId <= 0x7FFFFFFFu ? static_cast<int>(recordId) : 0);
    }

    static void OnVodPlayerDeleted(D& window, AMFVariant&)
    {
        window.m_pMedia->OnPlayerItem(0);
    }

    // --- the chair, its mode, the room lock and the rights ---

    static void OnChairmanChangeItem(D& window, AMFVariant& item)
    {
        // Applies when three things meet: product type 1, an item from the replay, and a local
        // user launched with the chairman's role. A live chairman change, or one for a user
        // without that role, goes on to the normal handling below.
        if (theApp.m_nProductType == 1 && window.m_Session.m_bReplayingBus && window.m_Session.m_nAddressRole == 1) {
            // A live meeting has its chairman already: say so once the replay's hand-over returns, then end.
            window.m_Session.m_nAddressRole = 0;
            // Deferred so that the box does not stop the replay halfway. The meeting is ended
            // after the box has been closed, since both calls sit in the same deferred step.
            window.Defer([&window] {
                MessageBox(&window, g_TOOLTIP_LoginTipInfo, g_Caption_MeetingDlg_Prompt, MB_OK);
                window.EndMeeting(MeetingEnd::Left);
            });
            return;
        }
        // The user in the body is added first, then the chair passes to the id in
        // associatedUserID, so the new chairman can already be known when the session changes
        // over.
        window.AddUserFromBus(item["body"]);
        window.m_Session.OnChairmanChange(item["associatedUserID"].AsUInt());
    }

    // A video cycle run by someone other than the chairman is stopped before the mode is switched
    // on. Leaving the mode does not start it again.
    static void OnChairmanModeItem(D& window, AMFVariant&)
    {
        if (!window.m_Session.IsLocalChairman() && window.m_Session.m_bVideoCycle)
            window.m_Video.m_Cycle.StopVideoCycle();
        window.SetChairmanMode(1);
    }

    static void OnChairmanModeDeleted(D& window, AMFVariant&) { window.SetChairmanMode(0); }

    static void OnLockRoomItem(D& window, AMFVariant&) { window.SetLockRoom(true); }

    static void OnLockRoomDeleted(D& window, AMFVariant&) { window.SetLockRoom(false); }

    // One handler serves the whole family of rights: the item's name is the key and its body the
    // value. The value is stored before OnRightChanged runs, because that call is given the key
    // alone.
    static void OnRightItem(D& window, AMFVariant& item)
    {
        const std::string key = item["name"].AsString();
        CRightsManager::GetInstance()->UpdateRight(key, item["body"]);
        window.m_Rights.OnRightChanged(key);
    }
};

namespace {

using Effect = void (*)(D& window, AMFVariant& item);
using E = BusItemEffects;

// An item that only the session's bookkeeping needs.
constexpr Effect kNoEffect = [](D&, AMFVariant&) {};

// An effect of the window's video object, or of one of its parts.
template <void (VideoWatching::*Effect)(AMFVariant&)>
void VideoEffect(D& window, AMFVariant& item)
{
    (window.m_Video.*Effect)(item);
}

// Part picks a member object of m_Video and Effect a method of it, both fixed at compile time, so
// the result is a plain function that fits a table slot. The SyncVideoMode row, for example, calls
// window.m_Video.m_Sync.OnSyncVideoModeItem(item). Inside the template, Effect means this
// parameter and not the alias above.
template <auto Part, auto Effect>
void VideoPart(D& window, AMFVariant& item)
{
    ((window.m_Video.*Part).*Effect)(item);
}

// One slot per row of kBusPublishRows, in its order; a null slot is an item
// whose effect's part of the window is not built yet, or whose effect is the
// session's (the request machines).
constexpr std::array<Effect, kBusPublishRows.size()> kPublishEffects = [] {
    // The braces start the slots as null, so a row that no set() call names stays null and
    // ShowBusItem answers false for it.
    std::array<Effect, kBusPublishRows.size()> effects{};
    // Slots are found by name, so reordering the rows does no harm. A name that matches no row is
    // passed over without an error, so a misspelt one leaves its slot null. A later call for the
    // same name replaces the earlier effect.
    auto set = [&](std::string_view name, Effect effect) {
        for (size_t i = 0; i < kBusPublishRows.size(); ++i) {
            if (kBusPublishRows[i].name == name)
                effects[i] = effect;
        }
    };
    set("ZoomInfo", &E::OnZoomInfoItem);
    set("LayoutMode", &E::OnLayoutModeItem);
    set("ShowPage", &E::OnShowPageItem);
    set("WordBroadCast", kNoEffect);
    set("AutoSendProblemToActiveUser", &E::OnAutoSendItem);
    set("ShowUserList", &E::OnShowUserListItem);
    set("ShowMeetingPeopleCount", &E::OnShowPeopleCountItem);
    set("StartLiveMeeting", &E::OnStartLiveMeetingItem);
    set("StartRecording", &E::OnStartRecordingItem);
    set("PublishAQ", kNoEffect);
    set("AssignUser", &InvokeEffects::OnAssignUserItem);
    set("gotoStep", &E::OnGotoStepItem);
    set("playBKMusic", &E::OnPlayBkMusicItem);
    set("SystemBroadCast", &InvokeEffects::OnSystemBroadCastItem);
    set("SetFlashFilePlayState", &InvokeEffects::OnFlashFilePlayStateItem);
    // Chair, modes, lock, rights and requests.
    set("ChairmanChange", &E::OnChairmanChangeItem);
    set("ChairmanMode", &E::OnChairmanModeItem);
    set("LockRoom", &E::OnLockRoomItem);
    // Rights are taken from the rule table by their "Allow" prefix, so a new one needs no line
    // here, provided it also has a publish row; without one, set() finds nothing to fill.
    for (const BusRuleRow& rule : kBusRuleRows) {
        if (rule.name.starts_with("Allow"))
            set(rule.name, &E::OnRightItem);
    }
    set("StartAppShare", [](D& window, AMFVariant& item) { window.m_Floor.OnStartAppShareItem(item); });
    // Video watching.
    set("SyncVideoMode", &VideoPart<&VideoWatching::m_Sync, &SyncVideoController::OnSyncVideoModeItem>);
    set("SyncWatchVideo", &VideoPart<&VideoWatching::m_Sync, &SyncVideoController::OnSyncWatchVideoItem>);
    set("LiveUserChange", &VideoPart<&VideoWatching::m_Sync, &SyncVideoController::OnLiveUserChangeItem>);
    set("ShowPicture", &VideoEffect<&VideoWatching::OnShowPictureItem>);
    set("MainVideoId", &VideoPart<&VideoWatching::m_Sync, &SyncVideoController::OnMainVideoIdItem>);
    // The data area.
    set("ShareIE", &E::OnShareIEItem);
    set("DataCurSel", &E::OnDataCurSelItem);
    set("BeginBallot", &E::OnBeginBallotItem);
    // Roll call.
    set("NamedMeetingUser", [](D& window, AMFVariant& item) { window.m_pCalls->OnRollCallItem(item); });
    // Following the chairman.
    set("FollowLayout", [](D& window, AMFVariant&) {
        // The live controller may not exist yet; the item then changes nothing here, but
        // ShowBusItem still reports it as handled.
        if (window.m_pLive)
            window.m_pLive->OnFollowLayout(true);
    });
    set("FollowVideo", [](D& window, AMFVariant&) {
        if (window.m_pLive)
            window.m_pLive->OnFollowVideo(true);
    });
    set("VODPlayerMsg", &E::OnVodPlayerItem);
    return effects;
}();

// The same for kBusDeleteRows.
constexpr std::array<Effect, kBusDeleteRows.size()> kDeleteEffects = [] {
    // Sized and indexed by the delete rows, not the publish rows, so an index from one table must
    // not be used in the other. MainVideoId has the same handler in both tables.
    std::array<Effect, kBusDeleteRows.size()> effects{};
    auto set = [&](std::string_view name, Effect effect) {
        for (size_t i = 0; i < kBusDeleteRows.size(); ++i) {
            if (kBusDeleteRows[i].name == name)
                effects[i] = effect;
        }
    };
    set("StartLiveMeeting", &E::OnStartLiveMeetingDeleted);
    set("StartRecording", &E::OnStartRecordingDeleted);
    set("PublishAQ", kNoEffect);
    set("ShowUserList", &E::OnShowUserListDeleted);
    set("ShowMeetingPeopleCount", &E::OnShowPeopleCountDeleted);
    set("ChairmanMode", &E::OnChairmanModeDeleted);
    set("LockRoom", &E::OnLockRoomDeleted);
    set("StartAppShare", [](D& window, AMFVariant& item) { window.m_Floor.OnStartAppShareDeleted(item); });
    // Video watching.
    set("SyncVideoMode", &VideoPart<&VideoWatching::m_Sync, &SyncVideoController::OnSyncVideoModeDeleted>);
    set("SyncWatchVideo", &VideoPart<&VideoWatching::m_Sync, &SyncVideoController::OnSyncWatchVideoDeleted>);
    set("LiveUserChange", &VideoPart<&VideoWatching::m_Sync, &SyncVideoController::OnLiveUserChangeDeleted>);
    set("ShowPicture", &VideoEffect<&VideoWatching::OnShowPictureDeleted>);
    set("MainVideoId", &VideoPart<&VideoWatching::m_Sync, &SyncVideoController::OnMainVideoIdItem>);
    // The data area.
    set("ShareIE", &E::OnShareIEDeleted);
    set("DataCurSel", &E::OnDataCurSelDeleted);
    set("BeginBallot", &E::OnBallotEndedItem);
    // Following the chairman.
    set("FollowLayout", [](D& window, AMFVariant&) {
        if (window.m_pLive)
            window.m_pLive->OnFollowLayout(false);
    });
    set("FollowVideo", [](D& window, AMFVariant&) {
        if (window.m_pLive)
            window.m_pLive->OnFollowVideo(false);
    });
    set("VODPlayerMsg", &E::OnVodPlayerDeleted);
    return effects;
}();

} // namespace

// Finds the row's index by name and runs the effect in the same slot of the matching table. False
// means an unknown name or a null slot; true means an effect ran, which includes kNoEffect, so
// those items count as handled although the window shows nothing.
bool CMeetingMainDlg::ShowBusItem(std::string_view name, bool deleted, AMFVariant& item)
{
    const int index = deleted ? FindBusDeleteRow(name) : FindBusPublishRow(name);
    if (index < 0)
        return false;
    // Valid as long as the Find functions return positions in the row arrays the effect tables
    // were built from; the negative answer is already out of the way, so the cast cannot wrap.
    const Effect effect = deleted ? kDeleteEffects[static_cast<size_t>(index)] : kPublishEffects[static_cast<size_t>(index)];
    if (!effect)
        return false;
    effect(*this, item);
    return true;
}

// Runs after the replayed items have had their effects, because both decisions rest on them:
// whether music is already on, and whether the chairman's role is still to be used.
void CMeetingMainDlg::OnBusReplayed()
{
    // Alone in the meeting: the music starts, and the item tells later joiners.
    if (CParticipantManager::GetInstance()->GetUserCount() == 1 && !m_Session.m_bBkMusicOn && theApp.m_bUseBkMusic) {
        // Set before the item is sent. A playBKMusic item with true in the replay has already set
        // this flag, and the block is then skipped, so the music is not started and announced
        // twice.
        m_Session.m_bBkMusicOn = true;
        if (m_Panels.m_pDataDlg) {
            AMFVariant arguments;
            arguments[0u] = true;
            m_Panels.m_pDataDlg->CallWhiteboard("playBKMusic", arguments);
        }
        if (m_Panels.m_pTopDlg)
            m_Panels.m_pTopDlg->SetBackgroundMusicState(true);
        // Published directly, without asking m_BkMusicRule: being alone in the meeting is the
        // condition here, and the local user need not be chairman yet.
        m_Door.SetBackgroundMusic(true);
    }
    // Launched with the chairman's role: take the chair once the replay is applied.
    if (m_Session.m_nAddressRole == 1 && m_Session.LocalUserID() != 0)
        HandOverChair(m_Session.LocalUserID());
}

// --- effects ---

void CMeetingMainDlg::PlayBackgroundMusic(bool on)
{
    // Shared by received items and other callers: flag, whiteboard and top panel are set first,
    // and publishing is decided last. Missing panels are skipped without stopping the rest.
    m_Session.m_bBkMusicOn = on;
    if (m_Panels.m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = on;
        m_Panels.m_pDataDlg->CallWhiteboard("playBKMusic", arguments);
    }
    if (m_Panels.m_pTopDlg)
        m_Panels.m_pTopDlg->SetBackgroundMusicState(on);
    // Without a local participant the user counts as not being the chairman. For a value that
    // OnPlayBkMusicItem has just noted as received, the rule answers no and nothing goes back to
    // the bus.
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (m_Session.m_BkMusicRule.ShouldPublish(on, local && local->IsChairman()))
        m_Door.SetBackgroundMusic(on);
}

