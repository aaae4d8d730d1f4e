/*
 * Turns a menu command into a UserCommandAction and sends or raises nothing itself. The commands
 * for the three rights are looked up in a table first and return early, as toggles steered by the
 * mark before the click; the others go through the switch. An unknown command gives an action that
 * holds just the user id.
 */
#include "UserListCommand.h"

#include "UserListCommands.h"

namespace {

using Signal = UserCommandAction::Signal;
using Send = UserCommandAction::Send;

// The floor, control and operate rights: the chairman grants the request or
// takes it back.
struct RightCommand
{
    int command;
    Send grant;
    Send withdraw;
    Signal before;  // raised before the right is given
};

constexpr RightCommand kRights[] = {
    {ID_USERLIST_SPEAK, Send::GrantFloor, Send::DropFromFloor, Signal::DropOldestSpeaker},
    {ID_USERLIST_CONTROL, Send::GrantControl, Send::WithdrawControl, Signal::RevokeControl},
    {ID_USERLIST_OPERATE, Send::GrantOperate, Send::WithdrawOperate, Signal::None},
};

} // namespace

UserCommandAction MapUserCommand(int command, bool wasChecked, const UserCommandSubject& subject)
{
    UserCommandAction action;
    action.userId = subject.userId;
    for (const RightCommand& right : kRights) {
        if (right.command != command)
            continue;
        action.toggleCheck = true;
        // Unmarked, 33027 gives DropOldestSpeaker and then GrantFloor with the user info; marked,
        // it gives DropFromFloor with no signal.
        if (wasChecked) {
            action.send = right.withdraw;
        } else {
            action.signal = right.before;
            action.send = right.grant;
            action.userInfo = subject.userInfo;
        }
        return action;
    }
    switch (command) {
    case ID_USERLIST_CHANGE_CHAIRMAN:
        action.signal = Signal::ChangeChairman;
        break;
    case ID_USERLIST_KICKOUT:
        // For a participant who has left the table, signal and send both stay None.
        if (!subject.inTable)
            break;
        // Callees of kind 3 and 4 are ended by number or address, so telNumber is copied on this
        // path alone.
        if (subject.runtimeType == 3 || subject.runtimeType == 4) {
            action.send = subject.runtimeType == 3 ? Send::HangUpPhone : Send::HangUpH323;
            action.telNumber = subject.telNumber;
        } else {
            action.send = Send::SendAway;
        }
        break;
    case ID_USERLIST_WHISPER:
        action.signal = Signal::PrivateChat;
        break;
    case ID_USERLIST_SETTINGS:
        if (subject.ownRow) {
            action.signal = Signal::ShowSettings;
        } else {
            // The meeting window asks, so that it knows whose report to expect.
            action.signal = Signal::RemoteSettings;
        }
        break;
    case ID_USERLIST_H323_VIDEO:
        action.send = Send::ShowH323Video;
        break;
    default:
        break;
    }
    return action;
}
