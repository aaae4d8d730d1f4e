#include "TopBarCommandDialogs.h"

#include "CGetPrizeDlg.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserStatusDlg.h"
#include "RtmpClient.h"
#include "ServerDoor.h"
#include "SysbroadCastDlg.h"
#include "WordCastDlg.h"
#include "TopBarMenus.h"

namespace {

// "ServerFunc_CallClientFunc" to everybody; the draw's start carries no payload.
void SendPrizeFunction(const std::string& clientFunction, const AMFVariant& payload)
{
    if (payload.Type() != VT_Null) {
        theApp.CallClientFunc(clientFunction, 0, payload);
        return;
    }
    CRtmpClient* client = theApp.GetRtmpClient();
    if (!client)
        return;
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    parameters[1u] = clientFunction;
    parameters[2u] = 0;
    client->Call("ServerFunc_CallClientFunc", parameters);
}

bool RunPrizeDraw(int&)
{
    CGetPrizeDlg dialog;
    for (const CParticipant* participant : CParticipantManager::GetInstance()->GetUsers())
        dialog.AddParticipant(participant->GetMeetBuddyID(), participant->GetNickName(), participant->GetUserType());
    dialog.SetSender(&SendPrizeFunction);
    dialog.DoModal();
    return false;
}

bool RunUserStatus(int&)
{
    CUserStatusDlg dialog;
    dialog.DoModal();
    return false;
}

bool RunSystemBroadcast(int&)
{
    SysbroadCastDlg dialog;
    dialog.SetSender([](const std::string& text, bool keep) { ServerDoor().SystemBroadcast(text, keep); });
    return dialog.DoModal() == IDOK;
}

bool RunWordBroadcast(int&)
{
    WordCastDlg dialog;
    dialog.SetSender([](const std::string& line) { ServerDoor().WordBroadcast(line); });
    dialog.DoModal();
    return false;
}

} // namespace

void RegisterTopBarCommandDialogs(CTopDlg& topBar)
{
    topBar.SetCommandDialog(TopBarMenus::ID_PRIZE, &RunPrizeDraw);
    topBar.SetCommandDialog(TopBarMenus::ID_USER_STATUS, &RunUserStatus);
    topBar.SetCommandDialog(TopBarMenus::ID_SYSTEM_BROADCAST, &RunSystemBroadcast);
    topBar.SetCommandDialog(TopBarMenus::ID_WORD_BROADCAST, &RunWordBroadcast);
}
