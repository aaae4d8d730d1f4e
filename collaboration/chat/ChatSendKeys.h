#pragma once
// What Enter does in a send box: in mode 0 plain Enter sends and Ctrl or
// Shift with Enter breaks the line; in any other mode the other way round.

class ChatSendKeys
{
public:
    enum class Action { Send, LineBreak };
    static Action EnterAction(int sendKeyMode, bool ctrlOrShift);
};
