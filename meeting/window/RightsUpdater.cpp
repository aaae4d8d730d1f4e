// The right updaters: each asks the rights table for its right and pushes the
// answer into one window. They never write to the server.

#include "CDataDlg.h"
#include "CMeetingMainDlg.h"
#include "RightsUpdater.h"
#include "CRightsManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CExchangeAreaDlg.h"

namespace {
// Asks the table anew on each call, so an updater pushes the state at that moment.
bool Allowed(const char* key)
{
    return CRightsManager::GetInstance()->IsAllowed(key);
}
} // namespace

// Brings every window into line at once. Paired rights need one call here, but a new updater needs
// both a line here and a row in OnRightChanged.
void RightsUpdater::ApplyAllRights()
{
    UpdateUpLoadDocRight();
    UpdatePublicChatRight();
    UpdatePrivateChatRight();
    UpdateRecordRight();
    UpdateRotationRight();
    UpdateVoteRights();
    UpdateQuestionRights();
    UpdateWordCastRight();
    UpdateBroadCastRight();
    UpdatePrizeRight();
    UpdateOpenAudioRight();
}

void RightsUpdater::UpdateOpenAudioRight()
{
    if (m_dlg.m_Panels.m_pTopDlg)
        m_dlg.m_Panels.m_pTopDlg->EnableSpeakButton(Allowed("AllowOpenAudio"));
}

// The answer depends on the session's upload flag as well as the right, so a change of that flag
// reaches the whiteboard only when UpdateUpLoadDocRight runs again.
bool RightsUpdater::MayUploadDocument() const
{
    // One upload at a time, the chairman's too.
    return Allowed("AllowUpLoadDoc") && !m_dlg.m_Session.m_bUploadingDoc;
}

void RightsUpdater::UpdateUpLoadDocRight()
{
    const bool allowed = MayUploadDocument();
    if (m_dlg.m_Panels.m_pDataDlg) {
        AMFVariant arguments;
        arguments[0u] = allowed;
        m_dlg.m_Panels.m_pDataDlg->CallWhiteboard("enableOpenFile", arguments);
    }
}

void RightsUpdater::UpdatePublicChatRight()
{
    if (m_dlg.m_Panels.m_pExchangeAreaDlg)
        m_dlg.m_Panels.m_pExchangeAreaDlg->EnablePublicChat(Allowed("AllowPublicChat"));
}

void RightsUpdater::UpdatePrivateChatRight()
{
    // Read once so that both windows get the same answer. The key's spelling has to stay the same
    // as in OnRightChanged's table.
    const bool allowed = Allowed("AllowPriavteChat");
    if (m_dlg.m_Panels.m_pUserListDlg)
        m_dlg.m_Panels.m_pUserListDlg->SetPrivateChatAllowed(allowed);
    if (m_dlg.m_Panels.m_pExchangeAreaDlg)
        m_dlg.m_Panels.m_pExchangeAreaDlg->EnablePrivateChat(allowed);
}

void RightsUpdater::UpdateQuestionRights()
{
    // Both rights go in one call, so a change of either sends the other's current value again.
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->SetQARights(Allowed("AllowOperateQuestion"), Allowed("AllowAnswer"));
}

void RightsUpdater::UpdateVoteRights()
{
    if (m_dlg.m_Panels.m_pDataDlg)
        m_dlg.m_Panels.m_pDataDlg->SetVoteRights(Allowed("AllowOperateVote"), Allowed("AllowViewVote"));
}

void RightsUpdater::UpdateWordCastRight()
{
    if (m_dlg.m_Panels.m_pTopDlg)
        m_dlg.m_Panels.m_pTopDlg->EnableWordCastItem(Allowed("AllowWordCast"));
}

void RightsUpdater::UpdateBroadCastRight()
{
    if (m_dlg.m_Panels.m_pTopDlg)
        m_dlg.m_Panels.m_pTopDlg->EnableBroadcastItem(Allowed("AllowBroadCast"));
}

void RightsUpdater::UpdatePrizeRight()
{
    if (m_dlg.m_Panels.m_pTopDlg)
        m_dlg.m_Panels.m_pTopDlg->EnablePrizeItem(Allowed("AllowOperatePrize"));
}

void RightsUpdater::UpdateRecordRight()
{
    if (m_dlg.m_Panels.m_pTopDlg)
        m_dlg.m_Panels.m_pTopDlg->SetRecordRight(Allowed("AllowRecord"));
}

void RightsUpdater::UpdateRotationRight()
{
    // Losing the right stops a running cycle even when there is no top bar. Regaining it only
    // enables the menu item and does not restart the cycle. With the right granted while
    // m_bSyncVideoMode is set, neither branch runs and the item stays as it was.
    if (!Allowed("AllowRotation")) {
        m_dlg.m_Video.m_Cycle.StopVideoCycle();
        if (m_dlg.m_Panels.m_pTopDlg)
            m_dlg.m_Panels.m_pTopDlg->EnableVideoCycleItem(false);
    } else if (!m_dlg.m_Session.m_bSyncVideoMode && m_dlg.m_Panels.m_pTopDlg) {
        m_dlg.m_Panels.m_pTopDlg->EnableVideoCycleItem(true);
    }
}

// Refreshes only what the changed right affects. The new value is not passed in: the updater reads
// it from the rights table, which therefore has to be changed before this call. A key without a
// row does nothing.
void RightsUpdater::OnRightChanged(const std::string& key)
{
    // Paired rights share one updater.
    using Updater = void (RightsUpdater::*)();
    struct Row
    {
        const char* key;
        Updater updater;
    };
    // Two keys may name the same updater: "AllowViewVote" and "AllowOperateVote" both lead to
    // UpdateVoteRights, which pushes the pair.
    static constexpr Row kUpdaters[] = {
        {"AllowUpLoadDoc", &RightsUpdater::UpdateUpLoadDocRight},
        {"AllowOpenAudio", &RightsUpdater::UpdateOpenAudioRight},
        {"AllowPublicChat", &RightsUpdater::UpdatePublicChatRight},
        {"AllowPriavteChat", &RightsUpdater::UpdatePrivateChatRight},
        {"AllowRecord", &RightsUpdater::UpdateRecordRight},
        {"AllowRotation", &RightsUpdater::UpdateRotationRight},
        {"AllowOperateVote", &RightsUpdater::UpdateVoteRights},
        {"AllowViewVote", &RightsUpdater::UpdateVoteRights},
        {"AllowAnswer", &RightsUpdater::UpdateQuestionRights},
        {"AllowOperateQuestion", &RightsUpdater::UpdateQuestionRights},
        {"AllowWordCast", &RightsUpdater::UpdateWordCastRight},
        {"AllowBroadCast", &RightsUpdater::UpdateBroadCastRight},
        {"AllowOperatePrize", &RightsUpdater::UpdatePrizeRight},
    };
    for (const Row& row : kUpdaters) {
        // With a std::string on the left this compares the text, not the pointers, and case
        // counts.
        if (key == row.key) {
            (this->*row.updater)();
            // Each key has a single row, so the search can end at the first match.
            return;
        }
    }
}
