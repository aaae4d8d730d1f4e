#pragma once
// The process scan of the meeting window (timer 6): which running processes
// are on the meeting's watch list. A process matches every entry equal to its
// lower-cased program name, so a name listed twice gives two rows.

#include "ProcessSnapshot.h"

#include <QString>

#include <string>
#include <vector>

struct WatchedProcess
{
    std::string name;
    uint32_t processId = 0;
};

class ProcessScan
{
public:
    static std::vector<WatchedProcess> Match(const std::vector<ProcessEntry>& processes,
                                             const std::vector<QString>& appNames);
};
