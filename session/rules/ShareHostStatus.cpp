/*
 * Maps the sharing host's answers to a step and an optional message. Start statuses go through a
 * table, the connection result through a plain branch, and neither keeps state.
 */
#include "ShareHostStatus.h"

#include "LanguageTexts.h"

#include <array>

namespace {

// Holds the address of a language text, not a copy, so the table does not depend on when the text
// is filled in.
struct StatusRow
{
    const char* status;
    ShareHostStep step;
    const QString* message;
};

// "..Exception" with two dots is what the host sends.
const std::array kStartHostRows = {
    StatusRow{"NetConnection.StartHost.Success", ShareHostStep::PublishHostShare, nullptr},
    StatusRow{"NetConnection.StartHost.Fail", ShareHostStep::ShareStopped, &g_MRC_APP_alert_connectFail},
    StatusRow{"NetConnection.StartHost..Exception", ShareHostStep::ShareStopped, &g_MRC_APP_alert_connectRetry},
};

} // namespace

ShareHostAction ShareHostStatus::ForStartHostStatus(const std::string& status)
{
    for (const StatusRow& row : kStartHostRows) {
        if (status == row.status)
            return {row.step, row.message};
    }
    // An unlisted status gives step None and no message.
    return {};
}

ShareHostAction ShareHostStatus::ForShareHostConnected(bool connected, int osVersion)
{
    if (connected)
        return {ShareHostStep::PublishDesktopShare, nullptr};
    return {ShareHostStep::ShareStopped, osVersion == 6 ? &g_APP_SHARE_ALERT : &g_MRC_APP_alert_connectFail};
}
