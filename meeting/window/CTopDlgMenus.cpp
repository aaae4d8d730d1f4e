// The top bar's chairman, apply-chairman and tools menus: how each is
// prepared before it opens, its commands, the setters that keep its marks
// current and the appliers that remove items by feature and product type.

#include "CTopDlg.h"

#include "CChairManDlg.h"
#include "CMeetingApp.h"
#include "IMeetingCore.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManagementDlg.h"
#include "CRightsManager.h"
#include "CSetWebBaseDlg.h"
#include "ChairBatch.h"
#include "LanguageTexts.h"
#include "MD5.h"
#include "SkinKit.h"
#include "TopBarMenus.h"

#include <QAbstractButton>
#include <QMenu>

#include <cstdlib>

namespace M = TopBarMenus;

// --- labels ---

void CTopDlg::ApplyMenuLanguage()
{
    // Captions are looked up by command id, so the order of the items in the template doesn't
    // matter here. This covers the chairman, apply-chairman and tools templates in turn.
    QMenu* chair = Menu(M::IDR_CHAIRMAN);
    SetMenuItemText(chair, M::ID_RIGHTS, g_Rights_label_RightsSet);
    // A submenu has no command id to look up, so the mode submenu is taken by its position. Adding
    // or removing an entry above index 1 would make this rename the wrong one.
    if (QMenu* mode = GetSubMenu(chair, 1)) {
        mode->setTitle(g_Top_Menu_MeetMode);
        SetMenuItemText(mode, M::ID_CHAIRMAN_MODE, g_TBM_label_speakerMode);
        SetMenuItemText(mode, M::ID_FREE_MODE, g_TBM_label_freeMode);
    }
    // Outside product type 0 with video the submenu keeps its template captions.
    if (m_pSyncVideoMenu && m_core.ProductType() == 0 && m_core.Features().video) {
        // m_pSyncVideoMenu is a QPointer, so it reads null once the menu has been deleted and the
        // block is skipped.
        m_pSyncVideoMenu->setTitle(g_Top_Menu_SyncMode);
        SetMenuItemText(m_pSyncVideoMenu, M::ID_SYNC_AUTO, g_TBM_label_phaseVideo);
        SetMenuItemText(m_pSyncVideoMenu, M::ID_SYNC_MANUAL, g_TBM_label_manualSyncVideo);
    }
    SetMenuItemText(chair, M::ID_LOCK_ROOM, g_TBM_label_lockRoom);
    SetMenuItemText(chair, M::ID_ROLL_CALL, g_TBM_label_Named);
    SetMenuItemText(chair, M::ID_SHOW_WEB_USER_LIST, g_TBM_label_ShowWebUserList);
    SetMenuItemText(chair, M::ID_SHOW_WEB_USER_COUNT, g_TBM_label_ShowWebMeetingPeopleCount);
    SetMenuItemText(chair, M::ID_SET_WEB_BASE, g_TBM_label_SetWebBaseCount);
    SetMenuItemText(chair, M::ID_AUTO_SEND_QUESTIONS, g_TBM_label_ToActiveUser);
    SetMenuItemText(chair, M::ID_INVITE, g_TBM_label_invit);
    SetMenuItemText(chair, M::ID_USER_STATUS, g_UserStatus_label);
    SetMenuItemText(chair, M::ID_PHONE_CALL, g_MakeCallDlg_Title);
    SetMenuItemText(chair, M::ID_H323_CALL, g_H323_Menu_Title);

    SetMenuItemText(Menu(M::IDR_APPLY_CHAIRMAN), M::ID_APPLY_CHAIRMAN, g_TBM_label_applyChairman);

    QMenu* tools = Menu(M::IDR_TOOLS);
    SetMenuItemText(tools, M::ID_TOP_MOST, g_UML_TopWindow);
    SetMenuItemText(tools, M::ID_EDIT_NICKNAME, g_NAME_label_EditName);
    SetMenuItemText(tools, M::ID_MEDIA_SHARE, g_Caption_MeetingDlg_ShareMedia);
    // The record and video cycle items have two captions each. Choosing by the running flags keeps
    // a language change during a recording from turning "stop" back into "start".
    SetMenuItemText(tools, M::ID_TOOLS_RECORD, m_bLocalRecording ? g_ULM_menu_record_stop : g_ULM_menu_record_start);
    SetMenuItemText(tools, M::ID_VIDEO_CYCLE, m_bVideoCycleRunning ? g_TbM_label_StopVideoCycle : g_TbM_label_VideoCycle);
    SetMenuItemText(tools, M::ID_PRIZE, g_TBM_label_GetPrize);
    SetMenuItemText(tools, M::ID_SYSTEM_BROADCAST, g_TBM_label_SystemBroadCast);
    SetMenuItemText(tools, M::ID_WORD_BROADCAST, g_TBM_label_WordBroadCast);
    SetMenuItemText(tools, M::ID_DUAL_SCREEN, g_Top_ShowMultiScreen);
}

// --- setters ---

void CTopDlg::SetChairmanModeCheck(bool chairmanMode)
{
    // Stores and marks only. m_sigChairmanMode comes from the menu command, so the window can feed
    // the state back through here without starting a new round.
    m_bChairmanMode = chairmanMode;
    CheckMenuRadioItem(Menu(M::IDR_CHAIRMAN), chairmanMode ? M::ID_CHAIRMAN_MODE : M::ID_FREE_MODE);
}

// The bar keeps no copy of this pair. On with automatic marks the automatic item, on without it
// marks the manual one, and off clears both whatever the second argument says.
void CTopDlg::SetSyncVideoChecks(bool on, bool automatic)
{
    QMenu* chair = Menu(M::IDR_CHAIRMAN);
    CheckMenuItem(chair, M::ID_SYNC_AUTO, on && automatic);
    CheckMenuItem(chair, M::ID_SYNC_MANUAL, on && !automatic);
}

void CTopDlg::SetLockRoomCheck(bool locked)
{
    // The member is what OnChairmanButton writes into the mark at the next opening, so it has to
    // change together with the item. Neither the core nor m_sigRoomLocked is involved here; the
    // menu command does that.
    m_bRoomLocked = locked;
    CheckMenuItem(Menu(M::IDR_CHAIRMAN), M::ID_LOCK_ROOM, locked);
}

void CTopDlg::SetAutoSendQuestionsCheck(bool on)
{
    m_bAutoSendQuestions = on;
    CheckMenuItem(Menu(M::IDR_CHAIRMAN), M::ID_AUTO_SEND_QUESTIONS, on);
}

void CTopDlg::SetWebUserDisplayChecks(bool userList, bool peopleCount)
{
    m_bShowWebUserList = userList;
    m_bShowWebUserCount = peopleCount;
    CheckMenuItem(Menu(M::IDR_CHAIRMAN), M::ID_SHOW_WEB_USER_LIST, userList);
    CheckMenuItem(Menu(M::IDR_CHAIRMAN), M::ID_SHOW_WEB_USER_COUNT, peopleCount);
}

void CTopDlg::EnableWordCastItem(bool enable)
{
    // Kept apart from whether a dialog is registered. RefreshCommandItems combines the two, so the
    // permission and the dialog may arrive in either order.
    m_bWordCastItem = enable;
    RefreshCommandItems();
}

void CTopDlg::EnableBroadcastItem(bool enable)
{
    m_bBroadcastItem = enable;
    RefreshCommandItems();
}

void CTopDlg::EnablePrizeItem(bool enable)
{
    m_bPrizeItem = enable;
    RefreshCommandItems();
}

void CTopDlg::EnableVideoCycleItem(bool enable)
{
    // Set directly and not through RefreshCommandItems, because this command raises a signal and
    // depends on no registered dialog.
    m_bVideoCycleItem = enable;
    EnableMenuItem(Menu(M::IDR_TOOLS), M::ID_VIDEO_CYCLE, enable);
}

void CTopDlg::SetRecordRight(bool allowed)
{
    // Product type 0 sets the tools item's caption and grey state right here; the other types
    // leave it to RefreshRecordControls.
    m_bRecordRight = allowed;
    if (m_core.ProductType() == 0) {
        QMenu* tools = Menu(M::IDR_TOOLS);
        SetMenuItemText(tools, M::ID_TOOLS_RECORD,
                        m_bLocalRecording ? g_ULM_menu_record_stop : g_ULM_menu_record_start);
        EnableMenuItem(tools, M::ID_TOOLS_RECORD, allowed);
    } else {
        RefreshRecordControls();
    }
}

void CTopDlg::OnVideoCycleStarted()
{
    // The flag picks the caption and is also the value the video cycle command emits: true while a
    // cycle runs. That command doesn't change the flag itself; only this method and
    // OnVideoCycleStopped do.
    m_bVideoCycleRunning = true;
    SetMenuItemText(Menu(M::IDR_TOOLS), M::ID_VIDEO_CYCLE, g_TbM_label_StopVideoCycle);
}

void CTopDlg::OnVideoCycleStopped()
{
    m_bVideoCycleRunning = false;
    SetMenuItemText(Menu(M::IDR_TOOLS), M::ID_VIDEO_CYCLE, g_TbM_label_VideoCycle);
}

void CTopDlg::SetCommandDialog(int command, CommandDialog dialog)
{
    // An empty std::function tests false and removes the entry, so whatever is in the map can be
    // called. RunCommandDialog relies on that.
    if (dialog)
        m_CommandDialogs[command] = std::move(dialog);
    else
        m_CommandDialogs.erase(command);
    RefreshCommandItems();
}

bool CTopDlg::HasCommandDialog(int command) const
{
    return m_CommandDialogs.count(command) != 0;
}

// Commands whose dialog another part of the program provides are grey
// until it is there; the rights, where they apply, come on top.
void CTopDlg::RefreshCommandItems()
{
    // Both conditions must hold for the next three items: with the right granted but no dialog
    // registered, the item stays grey. Media sharing is only ever greyed in this method, never
    // enabled; OnToolsButton does the enabling.
    QMenu* tools = Menu(M::IDR_TOOLS);
    EnableMenuItem(tools, M::ID_WORD_BROADCAST, m_bWordCastItem && HasCommandDialog(M::ID_WORD_BROADCAST));
    EnableMenuItem(tools, M::ID_SYSTEM_BROADCAST, m_bBroadcastItem && HasCommandDialog(M::ID_SYSTEM_BROADCAST));
    EnableMenuItem(tools, M::ID_PRIZE, m_bPrizeItem && HasCommandDialog(M::ID_PRIZE));
    // Media sharing needs its panel; the tools button adds the picture rule.
    if (!m_pMediaDlg)
        EnableMenuItem(tools, M::ID_MEDIA_SHARE, false);
    QMenu* chair = Menu(M::IDR_CHAIRMAN);
    // Roll call and user status have no permission flag in the bar, so a registered dialog alone
    // decides.
    EnableMenuItem(chair, M::ID_ROLL_CALL, HasCommandDialog(M::ID_ROLL_CALL));
    EnableMenuItem(chair, M::ID_USER_STATUS, HasCommandDialog(M::ID_USER_STATUS));
}

// --- buttons ---

void CTopDlg::OnChairmanButton()
{
    // The marks are written again from the members before each opening, so the menu shows the
    // stored state even if an item was changed some other way. Only the sync pair comes from the
    // core, as the bar holds no member for it.
    if (m_bChairman) {
        SetChairmanModeCheck(m_bChairmanMode);
        SetSyncVideoChecks(m_core.SyncVideoMode(), m_core.SyncVideoAuto());
        SetLockRoomCheck(m_bRoomLocked);
        SetAutoSendQuestionsCheck(m_bAutoSendQuestions);
        SetWebUserDisplayChecks(m_bShowWebUserList, m_bShowWebUserCount);
        ShowMenu(IDC_CHAIRMAN, M::IDR_CHAIRMAN);
    } else {
        ShowMenu(IDC_CHAIRMAN, M::IDR_APPLY_CHAIRMAN);
    }
}

void CTopDlg::OnToolsButton()
{
    QMenu* tools = Menu(M::IDR_TOOLS);
    // The state is collected anew at every opening, so a changed right shows the next time the
    // menu opens without anyone having to notify the bar.
    CheckMenuItem(tools, M::ID_TOP_MOST, m_bTopMost);
    const CRightsManager* rights = CRightsManager::GetInstance();
    EnableWordCastItem(rights->IsAllowed("AllowWordCast"));
    EnableBroadcastItem(rights->IsAllowed("AllowBroadCast"));
    EnablePrizeItem(rights->IsAllowed("AllowOperatePrize"));
    // Two separate ways to enable the item. The rotation right counts only while sync video is
    // off; a chairman gets the item under automatic sync even without that right. With sync on but
    // not automatic, it is grey for everyone, chairman included.
    EnableVideoCycleItem((rights->IsAllowed("AllowRotation") && !m_core.SyncVideoMode()) ||
                         (m_bChairman && m_core.SyncVideoAuto()));
    SetRecordRight(rights->IsAllowed("AllowRecord"));
    // Media sharing needs its panel, and no picture shown in place of the camera.
    const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    // A missing local participant counts as having no picture, so the pointer is never followed
    // when null and the item then depends on the panel alone.
    const bool noPicture = !local || local->GetPictureName().isEmpty();
    // Must come after the Enable calls above: each of those runs RefreshCommandItems, which also
    // touches this item when there is no panel.
    EnableMenuItem(tools, M::ID_MEDIA_SHARE, m_pMediaDlg != nullptr && noPicture);
    ShowMenu(IDC_TOOLS, M::IDR_TOOLS);
}

// --- commands ---

void CTopDlg::RunCommandDialog(int command)
{
    const auto found = m_CommandDialogs.find(command);
    // The command can arrive without a registered dialog, since grey state belongs to the menu
    // item and is not checked here.
    if (found == m_CommandDialogs.end())
        return;
    // A copy: the dialog may replace its own entry while it runs.
    const CommandDialog dialog = found->second;
    // Starts at 0, so a dialog that accepts without filling it in yields 0. A roll call dialog
    // that sets 30 and returns true leads to m_sigRollCall with 30.
    int value = 0;
    if (!dialog(value))
        return;
    // Only these two commands have something to announce afterwards. For the word broadcast, prize
    // and user status commands the dialog does all the work and its value is dropped.
    if (command == M::ID_SYSTEM_BROADCAST)
        m_sigLocalNotice.Emit(g_Allert_SysBroadEvent);
    else if (command == M::ID_ROLL_CALL)
        m_sigRollCall.Emit(value);
}

void CTopDlg::ToggleWebUserDisplay(int command)
{
    // ToggleMenuCheck flips the mark and returns the one from before, so the new state is the
    // negation: an unchecked item returns false and the core is told true. The other toggling
    // commands below read it the same way.
    const bool wasChecked = CMeetingApp::ToggleMenuCheck(Menu(M::IDR_CHAIRMAN), command);
    if (command == M::ID_SHOW_WEB_USER_LIST)
        m_core.ShowWebUserList(!wasChecked);
    else
        m_core.ShowMeetingPeopleCount(!wasChecked);
    // Without this copy the next opening of the chairman menu would put the old mark back.
    if (command == M::ID_SHOW_WEB_USER_LIST)
        m_bShowWebUserList = !wasChecked;
    else
        m_bShowWebUserCount = !wasChecked;
}

void CTopDlg::OnMenuCommand(int command)
{
    // One row per command of the bar's menus; a command without a row does
    // nothing. The bar emits intents; the window carries them out.
    struct Row
    {
        int command;
        // A plain function pointer, which only a lambda without captures converts to. That is why
        // the bar is passed in as an argument and the table can be constexpr.
        void (*run)(CTopDlg& bar, int command);
    };
    // Named once because several rows share them; the command argument tells the rows apart.
    static constexpr auto commandDialog = [](CTopDlg& bar, int command) { bar.RunCommandDialog(command); };
    static constexpr auto webUserDisplay = [](CTopDlg& bar, int command) { bar.ToggleWebUserDisplay(command); };
    // Serves both radio items. Choosing the mode that is already marked emits the signal again.
    static constexpr auto chairMode = [](CTopDlg& bar, int command) {
        CheckMenuRadioItem(bar.Menu(M::IDR_CHAIRMAN), command);
        bar.m_bChairmanMode = command == M::ID_CHAIRMAN_MODE;
        bar.m_sigChairmanMode.Emit(bar.m_bChairmanMode);
    };
    static constexpr Row kRows[] = {
        {M::ID_TOP_MOST,
         [](CTopDlg& bar, int command) {
             // The member changes before the signal goes out, so a listener that asks TopMost()
             // gets the new value.
             bar.m_bTopMost = !CMeetingApp::ToggleMenuCheck(bar.Menu(M::IDR_TOOLS), command);
             bar.m_sigTopMost.Emit(bar.m_bTopMost);
         }},
        {M::ID_EDIT_NICKNAME, [](CTopDlg& bar, int) { bar.m_sigEditNickName.Emit(); }},
        {M::ID_MEDIA_SHARE,
         [](CTopDlg& bar, int) {
             // Guards a command that arrives while there is no panel, whatever the item looks
             // like.
             if (!bar.m_pMediaDlg)
                 return;
             if (bar.m_pMediaDlg->isVisible()) {
                 bar.m_pMediaDlg->hide();
             } else {
                 const QWidget* button = bar.GetDlgItem(IDC_CHAIRMAN);
                 // Places the panel's top left corner at the button's bottom left in screen
                 // coordinates: a button at (600, 100) with height 30 puts it at (600, 130).
                 bar.m_pMediaDlg->move(button->mapToGlobal(QPoint(0, button->height())));
                 bar.m_pMediaDlg->show();
             }
             bar.m_bMediaDlgShown = !bar.m_bMediaDlgShown;
         }},
        {M::ID_TOOLS_RECORD, [](CTopDlg& bar, int) { bar.m_sigLocalRecord.Emit(); }},
        {M::ID_VIDEO_CYCLE, [](CTopDlg& bar, int) { bar.m_sigVideoCycle.Emit(bar.m_bVideoCycleRunning); }},
        {M::ID_SYSTEM_BROADCAST, commandDialog},
        {M::ID_WORD_BROADCAST, commandDialog},
        {M::ID_PRIZE, commandDialog},
        {M::ID_ROLL_CALL, commandDialog},
        {M::ID_USER_STATUS, commandDialog},
        {M::ID_APPLY_CHAIRMAN,
         [](CTopDlg& bar, int) {
             // Cancelling sends nothing. m_bChairman is not touched here, so the chairman button
             // keeps offering the apply menu until that flag changes.
             CChairManDlg dialog;
             if (dialog.DoModal() == IDOK)
                 bar.m_core.RequestChairman(dialog.m_strPassword);
         }},
        {M::ID_DUAL_SCREEN,
         [](CTopDlg& bar, int command) {
             // The menu mark is the only record the bar keeps of the dual screen state; there is
             // no member behind it.
             bar.m_sigDualScreen.Emit(!CMeetingApp::ToggleMenuCheck(bar.Menu(M::IDR_TOOLS), command));
         }},
        {M::ID_RIGHTS,
         [](CTopDlg& bar, int) {
             CRightsManagementDlg dialog(bar.m_core);
             dialog.DoModal();
         }},
        {M::ID_LOCK_ROOM,
         [](CTopDlg& bar, int command) {
             const bool wasChecked = CMeetingApp::ToggleMenuCheck(bar.Menu(M::IDR_CHAIRMAN), command);
             // Core first, then the member, then the signal, so listeners find the new lock state
             // in both places.
             bar.m_core.SetRoomLocked(!wasChecked);
             bar.m_bRoomLocked = !wasChecked;
             bar.m_sigRoomLocked.Emit(bar.m_bRoomLocked);
         }},
        {M::ID_CHAIRMAN_MODE, chairMode},
        {M::ID_FREE_MODE, chairMode},
        {M::ID_SYNC_AUTO,
         [](CTopDlg& bar, int command) {
             QMenu* chair = bar.Menu(M::IDR_CHAIRMAN);
             // These are check items and not a radio pair, because both may be off. Exclusion is
             // therefore done by hand, and only when switching on.
             const bool on = !CMeetingApp::ToggleMenuCheck(chair, command);
             if (on)
                 CheckMenuItem(chair, M::ID_SYNC_MANUAL, false);
             // Gives (true, true) when switched on and (false, false) when switched off, so
             // "automatic" is never reported without "on".
             bar.m_sigSyncVideoMode.Emit(on, on);
         }},
        {M::ID_SYNC_MANUAL,
         [](CTopDlg& bar, int command) {
             QMenu* chair = bar.Menu(M::IDR_CHAIRMAN);
             const bool on = !CMeetingApp::ToggleMenuCheck(chair, command);
             if (on)
                 CheckMenuItem(chair, M::ID_SYNC_AUTO, false);
             // The second value is false in both cases: (true, false) means manual sync, (false,
             // false) means none.
             bar.m_sigSyncVideoMode.Emit(on, false);
         }},
        {M::ID_SHOW_WEB_USER_LIST, webUserDisplay},
        {M::ID_SHOW_WEB_USER_COUNT, webUserDisplay},
        {M::ID_AUTO_SEND_QUESTIONS,
         [](CTopDlg& bar, int command) {
             const bool on = !CMeetingApp::ToggleMenuCheck(bar.Menu(M::IDR_CHAIRMAN), command);
             // Published in both directions: off is an item with body false.
             bar.m_core.SetAutoPushQuestions(on);
             // Stored before the signal and read again by OnChairmanButton, so the mark survives
             // the next opening.
             bar.m_bAutoSendQuestions = on;
             bar.m_sigAutoSendQuestions.Emit(on);
         }},
        {M::ID_INVITE, [](CTopDlg& bar, int) { bar.m_sigInvite.Emit(); }},
        {M::ID_SET_WEB_BASE,
         [](CTopDlg& bar, int) {
             CSetWebBaseDlg dialog(bar.m_core);
             dialog.DoModal();
         }},
        {M::ID_PHONE_CALL, [](CTopDlg& bar, int) { bar.m_sigPhoneCall.Emit(); }},
        {M::ID_H323_CALL, [](CTopDlg& bar, int) { bar.m_sigH323Call.Emit(); }},
    };
    // Commands are unique in the table, and the search ends at the first match. An unknown id
    // falls out of the loop without effect.
    for (const Row& row : kRows) {
        if (row.command == command) {
            row.run(*this, command);
            return;
        }
    }
}

// --- the chairman request ---

std::string CTopDlg::HashPassword(const QString& password)
{
    // The digest is taken over the UTF-8 bytes, so "é" goes in as the two bytes C3 A9. Another
    // encoding would give a different digest for the same text.
    return MD5HexDigest(password.toUtf8().toStdString());
}

// --- appliers ---

void CTopDlg::ApplyMediaShareFeature()
{
    // The appliers take items out instead of greying them, and nothing here puts one back, so they
    // suit settings that stay fixed for the meeting. This item needs both features: media sharing
    // without video still removes it.
    if (!(m_core.Features().mediaShare && m_core.Features().video))
        RemoveMenuCommand(Menu(M::IDR_TOOLS), M::ID_MEDIA_SHARE);
}

void CTopDlg::ApplyRecordFeature()
{
    // Product type 1 loses the item even when the record feature is on.
    if (!m_core.Features().record || m_core.ProductType() == 1)
        RemoveMenuCommand(Menu(M::IDR_TOOLS), M::ID_TOOLS_RECORD);
}

void CTopDlg::ApplyVideoCycleFeature()
{
    if (!m_core.Features().videoCycle || !m_core.Features().video || m_core.ProductType() == 1)
        RemoveMenuCommand(Menu(M::IDR_TOOLS), M::ID_VIDEO_CYCLE);
}

void CTopDlg::ApplyInviteFeature()
{
    if (!m_core.Features().invite)
        RemoveMenuCommand(Menu(M::IDR_CHAIRMAN), M::ID_INVITE);
}

// The submenu is removed through its tracked pointer because it has no command id for
// RemoveMenuCommand.
void CTopDlg::ApplySyncVideoFeature()
{
    // By identity: a second run finds nothing and takes no neighbour.
    if (!m_core.Features().video || m_core.ProductType() == 1)
        RemoveSubMenu(Menu(M::IDR_CHAIRMAN), m_pSyncVideoMenu.data());
}

void CTopDlg::ApplyPhoneCallFeature()
{
    if (!m_core.Features().phoneCall)
        RemoveMenuCommand(Menu(M::IDR_CHAIRMAN), M::ID_PHONE_CALL);
}

void CTopDlg::ApplyH323Feature()
{
    if (!m_core.Features().h323Call)
        RemoveMenuCommand(Menu(M::IDR_CHAIRMAN), M::ID_H323_CALL);
}

void CTopDlg::ApplyProductType()
{
    // Each of these three tests for product type 1 itself, so the entries go whatever the feature
    // flags say. The remaining appliers are not called from here and need their own calls.
    if (m_core.ProductType() == 1) {
        ApplyRecordFeature();
        ApplyVideoCycleFeature();
        ApplySyncVideoFeature();
    } else {
        // An entry with id 0 and no submenu is a separator. Testing for both means that a command
        // or submenu standing at position 3 is left alone, for instance when this runs a second
        // time.
        QMenu* layout = Menu(M::IDR_LAYOUT);
        // Following the organiser exists only in product type 1.
        if (GetMenuItemID(layout, 3) == 0 && GetSubMenu(layout, 3) == nullptr)
            RemoveMenuPosition(layout, 3);
        RemoveMenuCommand(layout, M::ID_FOLLOW_LAYOUT);
        RemoveMenuCommand(layout, M::ID_FOLLOW_VIDEO);
        RemoveMenuCommand(Menu(M::IDR_CHAIRMAN), M::ID_SET_WEB_BASE);
        RemoveMenuCommand(Menu(M::IDR_CHAIRMAN), M::ID_AUTO_SEND_QUESTIONS);
        RemoveMenuCommand(Menu(M::IDR_TOOLS), M::ID_PRIZE);
    }
    // Exactly two monitors are required: with one or with three the item goes, in either product
    // type.
    if (m_core.MonitorCount() != 2)
        RemoveMenuCommand(Menu(M::IDR_TOOLS), M::ID_DUAL_SCREEN);
    LayoutButtons();
}
