#pragma once
// The meetingd program of this build: $TESSALY_BIN_DIR/meetingd, else the
// bin folder beside the benchmark's own (build/bench -> build/bin).

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

inline std::string MeetingdPath()
{
    if (const char* bin = std::getenv("TESSALY_BIN_DIR")) return std::string(bin) + "/meetingd";
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string("bench/x");
    folder = folder.substr(0, folder.rfind('/'));
    return folder.substr(0, folder.rfind('/')) + "/bin/meetingd";
}
