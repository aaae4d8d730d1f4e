// The window's side of the user list: what the meeting's features take away,
// and the local participant's own name (top bar row 18). Also the data area's
// tabs the features take away.

#include "CEditNameDlg.h"
#include "CMeetingApp.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CMeetingMainDlg.h"
#include "CUserListDlg.h"
#include "FeatureString.h"
#include "UserListCommands.h"

void CMeetingMainDlg::ApplyUserListFeatures()
{
    if (!m_Panels.m_pUserListDlg)
        return;
    for (const FeatureString::Removal& removal : FeatureString::RemovalsFor(theApp)) {
        if (removal.target != FeatureString::Target::UserListMenuItem)
            continue;
        switch (removal.id) {
        case ID_USERLIST_SPEAK: m_Panels.m_pUserListDlg->RemoveSpeakItem(); break;
        case ID_USERLIST_WHISPER: m_Panels.m_pUserListDlg->RemovePrivateChatItem(); break;
        case ID_USERLIST_SETTINGS: m_Panels.m_pUserListDlg->RemoveSettingsItem(); break;
        default: break;
        }
    }
}

// The removal table's tab rows, in its order; each applier tests its own flag
// again and removes nothing twice.
void CMeetingMainDlg::ApplyDataAreaFeatures()
{
    if (!m_Panels.m_pDataDlg)
        return;
    using Target = FeatureString::Target;
    struct TabRow {
        Target target;
        void (CDataDlg::*apply)();
    };
    static constexpr TabRow kTabRows[] = {
        {Target::WhiteboardTab, &CDataDlg::ApplyWhiteboardFeature},
        {Target::AppShareTab, &CDataDlg::ApplyAppShareFeature},
        {Target::FileTab, &CDataDlg::ApplyFileTransferFeature},
        {Target::VoteTab, &CDataDlg::ApplyVoteFeature},
        {Target::QATab, &CDataDlg::ApplyQAFeature},
    };
    for (const FeatureString::Removal& removal : FeatureString::RemovalsFor(theApp)) {
        for (const TabRow& row : kTabRows) {
            if (row.target == removal.target)
                (m_Panels.m_pDataDlg.get()->*row.apply)();
        }
        // Without the whiteboard its document row would open nothing.
        if (removal.target == Target::WhiteboardTab && !theApp.m_bUseWhiteboard && m_Panels.m_pDocListDlg)
            m_Panels.m_pDocListDlg->DropWhiteboard();
    }
}

void CMeetingMainDlg::ChangeNickName()
{
    CEditNameDlg dialog(nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
    if (!local)
        return;
    local->SetNickName(dialog.m_strName);
    if (m_Panels.m_pUserListDlg)
        m_Panels.m_pUserListDlg->UpdateUser(local->GetMeetBuddyID(), 0);
    m_Door.AnnounceNickName(dialog.m_strName.toStdString());
}
