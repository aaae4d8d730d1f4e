#pragma once
// The host-to-movie calls waiting for the movie. Calls made before the movie
// reports itself ready wait here; the replay hands out one call per tick so
// the UI thread never sleeps, and a call made while the replay still runs
// joins the end, so the movie sees every call in the order it was made.

#include "AMFVariant.h"

#include <deque>
#include <string>

class WhiteboardCallQueue
{
public:
    struct Call {
        std::string name;
        AMFVariant args;
    };

    // The pause between two replayed calls.
    static constexpr int kReplayTickMs = 100;

    // True when the call may go to the movie now; otherwise it was queued
    // with a copy of its arguments.
    bool Admit(const std::string& name, const AMFVariant& args);
    // The movie is ready: the replay may start.
    void SetReady() { m_ready = true; }
    bool IsReady() const { return m_ready; }
    // The next call of the replay; false when none waits (or the movie is
    // not ready yet).
    bool TakeNext(Call& call);
    size_t Pending() const { return m_calls.size(); }

private:
    std::deque<Call> m_calls;
    bool m_ready = false;
};
