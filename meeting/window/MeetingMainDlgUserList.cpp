// The window's side of the user list: what the meeting's features take away.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CUserListDlg.h"
#include "FeatureString.h"
#include "UserListCommands.h"

void CMeetingMainDlg::ApplyUserListFeatures()
{
    if (!m_pUserListDlg)
        return;
    for (const FeatureString::Removal& removal : FeatureString::RemovalsFor(theApp)) {
        if (removal.target != FeatureString::Target::UserListMenuItem)
            continue;
        switch (removal.id) {
        case ID_USERLIST_SPEAK: m_pUserListDlg->RemoveSpeakItem(); break;
        case ID_USERLIST_WHISPER: m_pUserListDlg->RemovePrivateChatItem(); break;
        case ID_USERLIST_SETTINGS: m_pUserListDlg->RemoveSettingsItem(); break;
        default: break;
        }
    }
}
