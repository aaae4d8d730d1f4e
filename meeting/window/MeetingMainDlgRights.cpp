// The right updaters: each asks the rights table for its right and pushes the
// answer into one window. They never write to the server.

#include "CDataDlg.h"
#include "CMeetingMainDlg.h"
#include "CRightsManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CExchangeAreaDlg.h"

namespace {
// Every updater gets its answer through this lookup and passes it on to the panels concerned.
// ApplyAllRights runs the whole set, as the admission does after trimming the table; an updater
// can also run alone. None of them keeps the answer, so a change in the table shows only after the
// updater has run again. A panel that does not exist is skipped.
bool Allowed(const char* key)
{
    return CRightsManager::GetInstance()->IsAllowed(key);
}
} // namespace

void CMeetingMainDlg::ApplyAllRights()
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

void CMeetingMainDlg::UpdateOpenAudioRight()
{
    if (m_pTopDlg)
        m_pTopDlg->EnableSpeakButton(Allowed("AllowOpenAudio"));
}

void CMeetingMainDlg::UpdateUpLoadDocRight()
{
    // One upload at a time, the chairman's too.
    const bool allowed = Allowed("AllowUpLoadDoc") && !m_Session.m_bUploadingDoc;
    if (m_pDataDlg) {
        // The whiteboard takes its arguments by position, the flag in slot 0. An upload that
        // starts or ends changes the answer too, so this has to run again then.
        AMFVariant arguments;
        arguments[0u] = allowed;
        m_pDataDlg->CallWhiteboard("enableOpenFile", arguments);
    }
}

void CMeetingMainDlg::UpdatePublicChatRight()
{
    if (m_pExchangeAreaDlg)
        m_pExchangeAreaDlg->EnablePublicChat(Allowed("AllowPublicChat"));
}

void CMeetingMainDlg::UpdatePrivateChatRight()
{
    // Asked once for both windows, so the user list and the chat area get the same answer.
    const bool allowed = Allowed("AllowPriavteChat");
    if (m_pUserListDlg)
        m_pUserListDlg->SetPrivateChatAllowed(allowed);
    if (m_pExchangeAreaDlg)
        m_pExchangeAreaDlg->EnablePrivateChat(allowed);
}

void CMeetingMainDlg::UpdateQuestionRights()
{
    if (m_pDataDlg)
        m_pDataDlg->SetQARights(Allowed("AllowOperateQuestion"), Allowed("AllowAnswer"));
}

void CMeetingMainDlg::UpdateVoteRights()
{
    if (m_pDataDlg)
        m_pDataDlg->SetVoteRights(Allowed("AllowOperateVote"), Allowed("AllowViewVote"));
}

void CMeetingMainDlg::UpdateWordCastRight()
{
    if (m_pTopDlg)
        m_pTopDlg->EnableWordCastItem(Allowed("AllowWordCast"));
}

void CMeetingMainDlg::UpdateBroadCastRight()
{
    if (m_pTopDlg)
        m_pTopDlg->EnableBroadcastItem(Allowed("AllowBroadCast"));
}

void CMeetingMainDlg::UpdatePrizeRight()
{
    if (m_pTopDlg)
        m_pTopDlg->EnablePrizeItem(Allowed("AllowOperatePrize"));
}

void CMeetingMainDlg::UpdateRecordRight()
{
    if (m_pTopDlg)
        m_pTopDlg->SetRecordRight(Allowed("AllowRecord"));
}

void CMeetingMainDlg::UpdateRotationRight()
{
    if (!Allowed("AllowRotation")) {
        // Losing the right also stops a cycle that is already running, even without a top bar.
        // With the right, the item is enabled only outside synchronised video; in that mode it is
        // left as it is.
        StopVideoCycle();
        if (m_pTopDlg)
            m_pTopDlg->EnableVideoCycleItem(false);
    } else if (!m_Session.m_bSyncVideoMode && m_pTopDlg) {
        m_pTopDlg->EnableVideoCycleItem(true);
    }
}
