#pragma once
// What each command of the participant list's context menu does, as data:
// the signal it raises first and the bus record or server call it sends.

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
    enum class Send { None, PubMsg, DelMsg, ClientFunc, ServerCall };

    // The command's check mark flips (33027, 33026, 33028).
    bool toggleCheck = false;
    Signal signal = Signal::None;  // raised before anything is sent
    Send send = Send::None;
    // Bus item name, client function or server function.
    std::string name;
    // Bus records: toID, associatedUserID, body and id. Client functions:
    // the target in associatedUserID and the payload in body.
    uint32_t toID = 0xFFFFFFFF;
    uint32_t associatedUserID = 0;
    AMFVariant body;
    std::string id;
    // Server calls: the whole parameter array, the leading null included.
    AMFVariant parameters;
};

// `wasChecked`: the command's mark before the click.
UserCommandAction MapUserCommand(int command, bool wasChecked, const UserCommandSubject& subject);
