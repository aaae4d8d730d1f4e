/*
 * Connects top bar commands to the modal dialogs that carry them out. Each runner builds its
 * dialog, blocks until it closes and returns whether the command was confirmed; dialogs that do
 * all their work themselves return false. What a dialog sends goes through the core or the door it
 * was given.
 */
#include "TopBarCommandDialogs.h"

#include "CGetPrizeDlg.h"
#include "CNamedDlg.h"
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "IMeetingCore.h"
#include "CUserStatusDlg.h"
#include "RtmpClient.h"
#include "ServerDoor.h"
#include "SysbroadCastDlg.h"
#include "WordCastDlg.h"
#include "TopBarMenus.h"

namespace {

bool RunPrizeDraw(IMeetingCore& core)
{
    CGetPrizeDlg dialog(core);
    // The list is filled once before the dialog opens; this code adds nobody who joins while it is
    // up.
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

// The chairman's reply time; OK starts the roll call with it.
bool RunRollCallSetUp(int& seconds)
{
    CNamedDlg dialog;
    dialog.SetMode(CNamedDlg::kSetUp, 0);
    if (dialog.DoModal() != IDOK)
        return false;
    // Written only after OK, so a cancel leaves the caller's value as it was.
    seconds = dialog.m_nSeconds;
    return true;
}

bool RunSystemBroadcast(ServerDoor& door)
{
    SysbroadCastDlg dialog;
    // The text goes out through this callback; the result of DoModal only tells the caller how the
    // dialog closed.
    dialog.SetSender([&door](const std::string& text, bool keep) { door.SystemBroadcast(text, keep); });
    return dialog.DoModal() == IDOK;
}

bool RunWordBroadcast(ServerDoor& door)
{
    WordCastDlg dialog;
    dialog.SetSender([&door](const std::string& line) { door.WordBroadcast(line); });
    dialog.DoModal();
    return false;
}

} // namespace

// The lambdas hold core and door by reference, so both must live as long as the top bar can run
// these commands.
void RegisterTopBarCommandDialogs(CTopDlg& topBar, IMeetingCore& core, ServerDoor& door)
{
    topBar.SetCommandDialog(TopBarMenus::ID_PRIZE, [&core](int&) { return RunPrizeDraw(core); });
    topBar.SetCommandDialog(TopBarMenus::ID_USER_STATUS, &RunUserStatus);
    topBar.SetCommandDialog(TopBarMenus::ID_SYSTEM_BROADCAST, [&door](int&) { return RunSystemBroadcast(door); });
    topBar.SetCommandDialog(TopBarMenus::ID_WORD_BROADCAST, [&door](int&) { return RunWordBroadcast(door); });
    topBar.SetCommandDialog(TopBarMenus::ID_ROLL_CALL, &RunRollCallSetUp);
}
