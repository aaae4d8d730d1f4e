#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Who one web session is in one meeting, as the meeting's roster holds it:
// the participant its media connection is (admitted, still connected),
// whether the roster holds that participant as chairman, whether it holds the
// right asked about.
struct MeetingStanding {
    uint32_t participantId = 0; // 0: no connection of the session is in the meeting
    int64_t meetingId = 0;
    bool chairman = false;
    bool holdsRight = false;
    std::string nickname;

    bool InMeeting() const { return participantId != 0; }
};

// What the web service asks about a caller; the media application's room answers.
struct StandingQuestion {
    int64_t meetingId = 0;
    std::string session;
    std::string_view right;
    // With meetingId 0: the meeting this participant is in.
    uint32_t participantId = 0;
};
using MeetingStandingLookup = std::function<MeetingStanding(const StandingQuestion& question)>;
