#pragma once
// What each command of the participant list's context menu does, as a typed
// decision: the signal it raises first and what it asks of the server, for
// whom. The server door builds the records and calls from it.

#include "AMFVariant.h"

#include <cstdint>
#include <string>

struct UserCommandSubject
{
    uint32_t userId = 0;
    bool inTable = true;
    int runtimeType = 0;   // 3 telephone, 4 H.323
    std::string telNumber; // telephone and H.323 participants
    bool ownRow = false;
    // `CMeetingApp::MakeUserInfo` of the participant.
    AMFVariant userInfo;
};

struct UserCommandAction
{
    enum class Signal { None, DropOldestSpeaker, RevokeControl, ChangeChairman, PrivateChat, ShowSettings, RemoteSettings };
    // What the chairman asks of the server about the participant.
    enum class Send {
        None,
        // The floor, control and operate requests: granted (forced, with the
        // participant's summary) or taken back.
        GrantFloor,
        DropFromFloor,
        GrantControl,
        WithdrawControl,
        GrantOperate,
        WithdrawOperate,
        // A meeting participant leaves at the chairman's word.
        SendAway,
        // A telephone or H.323 callee's call ends (by its number or address).
        HangUpPhone,
        HangUpH323,
        // An H.323 callee's video is shown.
        ShowH323Video,
    };

    // The command's check mark flips (33027, 33026, 33028).
    bool toggleCheck = false;
    Signal signal = Signal::None;  // raised before anything is sent
    Send send = Send::None;
    uint32_t userId = 0;
    // The callee's number or address, for the hang-ups.
    std::string telNumber;
    // The participant's summary, for the grants.
    AMFVariant userInfo;
};

// `wasChecked`: the command's mark before the click.
UserCommandAction MapUserCommand(int command, bool wasChecked, const UserCommandSubject& subject);
