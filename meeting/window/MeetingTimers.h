#pragma once
// The meeting window's timers: their ids and periods. Timers 2-7 are served
// in MeetingMainDlgTimers.cpp.

struct MeetingTimers
{
    static constexpr int TIMER_HEARTBEAT = 1;
    static constexpr int kHeartbeatMs = 15000;
    static constexpr int TIMER_VIDEO_CYCLE = 2;
    static constexpr int TIMER_MEETING_CLOCK = 3;
    static constexpr int TIMER_VOTE_COUNTDOWN = 4;
    static constexpr int TIMER_ROLL_CALL = 5;
    static constexpr int TIMER_PROCESS_SCAN = 6;
    static constexpr int kProcessScanMs = 5000;
    static constexpr int TIMER_PAGE_QUEUE = 7;
    static constexpr int kPageQueueMs = 500;
};
