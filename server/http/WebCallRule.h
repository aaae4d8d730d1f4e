#pragma once

#include <string_view>

// Who may call a web-service method, asked of the meeting the call acts on
// (the one it names, or the one its question, vote or file belongs to). The
// caller is known by its web session: the media connection linked to it and
// what the meeting's roster holds of that connection.
enum class WebCallRule {
    Anyone,
    // A participant of the meeting (the session's connection is in it).
    Participant,
    // The participant the roster holds as chairman.
    Chairman,
    // The chairman, or a participant the right names (as the chairman set it).
    ChairmanOrRight,
    // The chairman, or a participant whose session (or logged-in account)
    // stored the shared file.
    ChairmanOrOwner,
};

struct WebCallPermission {
    WebCallRule rule = WebCallRule::Anyone;
    std::string_view right = {};
};
