#pragma once
// A recorder's queue of samples waiting for the writer thread, oldest first,
// with its own lock. Held only to append, pop, re-time or drop.

#include "RecordSample.h"

#include <deque>
#include <mutex>
#include <optional>

class SampleQueue
{
public:
    void Append(RecordSample sample);
    // The oldest sample; empty when none waits.
    std::optional<RecordSample> Pop();
    // Time of the oldest sample; false when none waits.
    bool FrontTime(uint64_t& time) const;
    // When at least limit samples wait: the newest takes the given time and
    // true is returned (the caller drops its new sample instead of queueing it).
    bool RetimeNewestWhenFull(size_t limit, uint64_t time);
    size_t Size() const;
    // Removes everything; returns how many samples were dropped.
    size_t DropAll();

private:
    mutable std::mutex m_lock;
    std::deque<RecordSample> m_samples;
};
