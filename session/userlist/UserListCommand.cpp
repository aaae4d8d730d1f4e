#include "UserListCommand.h"

#include "RtmpCommand.h"
#include "UserListCommands.h"

namespace {

using Signal = UserCommandAction::Signal;
using Send = UserCommandAction::Send;

// The floor, control and operate rights: one request item per participant,
// withdrawn by deleting it, given by publishing it forced.
struct RightCommand
{
    int command;
    const char* name;
    Signal before;       // raised before the right is given
    bool withdrawnBody;  // the delete's boolean body
    bool statusInBody;   // the grant's body carries "status": 1
};

constexpr RightCommand kRights[] = {
    {ID_USERLIST_SPEAK, "RequestSpeak", Signal::DropOldestSpeaker, true, false},
    {ID_USERLIST_CONTROL, "RequestControl", Signal::RevokeControl, false, true},
    {ID_USERLIST_OPERATE, "RequestOperate", Signal::None, false, true},
};

} // namespace

UserCommandAction MapUserCommand(int command, bool wasChecked, const UserCommandSubject& subject)
{
    UserCommandAction action;
    const uint32_t id = subject.userId;
    for (const RightCommand& right : kRights) {
        if (right.command != command)
            continue;
        action.toggleCheck = true;
        action.name = right.name;
        action.associatedUserID = id;
        action.id = std::string(right.name) + std::to_string(id);
        if (wasChecked) {
            action.send = Send::DelMsg;
            action.body = AMFVariant(right.withdrawnBody);
        } else {
            action.signal = right.before;
            action.send = Send::PubMsg;
            action.body = AMFVariant::MakeObject();
            if (right.statusInBody)
                action.body["status"] = 1;
            action.body["force"] = true;
            action.body["userInfo"] = subject.userInfo;
        }
        return action;
    }
    switch (command) {
    case ID_USERLIST_CHANGE_CHAIRMAN:
        action.signal = Signal::ChangeChairman;
        break;
    case ID_USERLIST_KICKOUT:
        if (!subject.inTable)
            break;
        if (subject.runtimeType == 3 || subject.runtimeType == 4) {
            action.send = Send::ServerCall;
            action.name = subject.runtimeType == 3 ? "ServerFunc_HangUp" : "ServerFunc_HangUpH323";
            action.parameters = MakeCallParameters({subject.telNumber});
        } else {
            action.send = Send::ClientFunc;
            action.name = "ClientFunc_ChairmanKickOut";
            action.associatedUserID = id;
            action.body = AMFVariant(1);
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
        action.send = Send::ServerCall;
        action.name = "ServerFunc_SetH323Video";
        action.parameters = MakeCallParameters({id});
        break;
    default:
        break;
    }
    return action;
}
