#pragma once
// The running processes of the machine, read from /proc.

#include <string>
#include <vector>

#include <sys/types.h>

struct ProcessEntry
{
    pid_t pid = 0;
    std::string name; // lower-cased base name of the program file
};

class ProcessSnapshot
{
public:
    // Every process whose name can be read, in /proc's order.
    static std::vector<ProcessEntry> Take(const std::string& procRoot = "/proc");
    // The lower-cased program name of one process; empty when it is gone.
    static std::string ProgramName(pid_t pid, const std::string& procRoot = "/proc");
    // The real user id of one process; -1 when it is gone.
    static long long OwnerUid(pid_t pid, const std::string& procRoot = "/proc");
    // ASCII lower case, as the watch list is compared.
    static std::string Lower(std::string text);
};
