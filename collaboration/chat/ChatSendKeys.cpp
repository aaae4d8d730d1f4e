/*
 * Looks Enter up in a table with a row for each pairing of mode 0 or not with modifier or not, so
 * any mode other than 0, even a negative one, shares the same two rows.
 */
#include "ChatSendKeys.h"

#include <array>

namespace {

struct EnterRule
{
    bool plainEnterMode; // send-key mode 0
    bool ctrlOrShift;
    ChatSendKeys::Action action;
};

constexpr std::array kEnterRules = {
    EnterRule{true, false, ChatSendKeys::Action::Send},
    EnterRule{true, true, ChatSendKeys::Action::LineBreak},
    EnterRule{false, false, ChatSendKeys::Action::LineBreak},
    EnterRule{false, true, ChatSendKeys::Action::Send},
};

} // namespace

ChatSendKeys::Action ChatSendKeys::EnterAction(int sendKeyMode, bool ctrlOrShift)
{
    for (const EnterRule& rule : kEnterRules)
        if (rule.plainEnterMode == (sendKeyMode == 0) && rule.ctrlOrShift == ctrlOrShift)
            return rule.action;
    // The four rows cover both values of both flags, so a row is found before this point.
    return Action::LineBreak;
}
