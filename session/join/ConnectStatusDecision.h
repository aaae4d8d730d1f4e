#pragma once
// What the meeting window does with a connection status of the media client,
// decided without touching anything, so the sink can hand the decision to
// the UI thread.

#include "AMFVariant.h"

#include <QString>

#include <string>

struct ConnectStatusDecision
{
    enum class Action {
        Connected,           // start the heartbeat, request the documents, show the notice
        Rejected,            // show the message titled, then end the window
        AskNetworkSettings,  // offer the proxy dialog; OK requests the properties again
                             // and nothing else, Cancel shows the message and ends the window
        Failed,              // show the message, then end the window
        Retry,               // any other code: show the message, then end the window
        Busy,                // the server sheds joins: say so, connect again after a pause;
                             // after kBusyRetries, `message` titled and end the window
    };
    // Refusal of a server that is busy (not a full room), and how often the
    // window tries again, the pause doubling from kBusyFirstPauseMs.
    static constexpr int kRefusedBusy = 50;
    static constexpr int kBusyRetries = 4;
    static constexpr int kBusyFirstPauseMs = 1000;

    Action action = Action::Retry;
    std::string code;
    QString message;
    // Busy: the status text shown while the window waits to try again.
    QString waiting;
    QString title; // empty: no title of the program's own
    // Connected: the chat-area notice of the server node, empty for none.
    QString notice;

    // `status` is the status invoke ({"invoke": {"parameters": [.., info]}});
    // `proxyEnabled` what CRtmpClient::IsProxyEnabled says.
    static ConnectStatusDecision Decide(const AMFVariant& status, const std::string& serverAddress, bool proxyEnabled);
    // g_ConnectServet_Text + last part + g_ConnectServet_Server when the
    // address splits at "." into exactly four parts; empty otherwise.
    static QString ConnectedServerNotice(const std::string& serverAddress);
};
