#include "TopBarCommandDialogs.h"

#include "CGetPrizeDlg.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "IMeetingCore.h"
#include "CUserStatusDlg.h"
#include "RtmpClient.h"
#include "TopBarMenus.h"

namespace {

bool RunPrizeDraw(IMeetingCore& core)
{
    CGetPrizeDlg dialog(core);
    for (const CParticipant* participant : CParticipantManager::GetInstance()->GetUsers())
        dialog.AddParticipant(participant->GetMeetBuddyID(), participant->GetNickName(), participant->GetUserType());
    dialog.DoModal();
    return false;
}

bool RunUserStatus(int&)
{
    CUserStatusDlg dialog;
    dialog.DoModal();
    return false;
}

} // namespace

void RegisterTopBarCommandDialogs(CTopDlg& topBar, IMeetingCore& core)
{
    topBar.SetCommandDialog(TopBarMenus::ID_PRIZE, [&core](int&) { return RunPrizeDraw(core); });
    topBar.SetCommandDialog(TopBarMenus::ID_USER_STATUS, &RunUserStatus);
}
