#pragma once
// Converted slides waiting to be announced (timer 7): a slide goes out once
// it is older than 1200 ms, so the document server has it when the other
// participants ask; everything younger waits behind the oldest entry.

#include "AMFVariant.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class SlidePreloadQueue
{
public:
    static constexpr uint32_t kMinAgeMs = 1200;

    // reply: the upload's reply text (UTF-8), owned by the queue; null when none.
    void Enqueue(int slide, std::unique_ptr<std::string> reply, uint32_t now);
    // The page records of the entries old enough, oldest first; entries
    // without a reply or whose reply is not five "|" pieces are dropped.
    // The tick count may wrap: ages are unsigned differences.
    std::vector<AMFVariant> TakeDue(uint32_t now);

    // The window's GetTickCount: milliseconds of a monotonic clock, which
    // tests replace (null restores it). The program links no thread-message
    // library for it, so it starts even where that library is missing.
    static uint32_t GetTickCount();
    static void SetTickCountSource(uint32_t (*source)());

private:
    struct Entry
    {
        int slide = 0;
        std::unique_ptr<std::string> reply;
        uint32_t enqueued = 0;
    };
    std::deque<Entry> m_entries;
};
