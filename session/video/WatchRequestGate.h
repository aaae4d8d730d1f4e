#pragma once

// What a watch or stop request from the user list leads to, checked in the
// order the meeting applies them: the synchronised-mode refusal, the audit,
// the follow rules of product type 1, the stop, then the open-video limit.
struct WatchRequestFacts
{
    bool syncVideoMode = false;
    bool localIsChairman = false;
    bool localIsAudit = false;
    int productType = 0;
    bool followVideo = false;
    bool cameraSyncWatched = false; // the camera carries the synchronised-watch flag
    bool participantIsLive = false;
    int action = 0;                 // the row's video status: 2 asks to stop
    int openVideos = 0;             // windows in the video panel
    int maxOpenVideos = 0;
};

class WatchRequestGate
{
public:
    enum class Outcome {
        AlertSyncMode, // message "SyscVideoModeAlert"
        Ignore,        // silent refusal
        UnWatch,
        Watch,
        AlertTooMany   // message "MAV_tooMuchPeople"
    };

    static Outcome Decide(const WatchRequestFacts& facts);
};
