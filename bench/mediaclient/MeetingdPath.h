#pragma once
// The meetingd program of this build: $TESSALY_BIN_DIR/meetingd, else the
// bin folder beside the benchmark's own (build/bench -> build/bin).

#include "ChildProcess.h"
#include "TempDir.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

inline std::string MeetingdPath()
{
    if (const char* bin = std::getenv("TESSALY_BIN_DIR")) return std::string(bin) + "/meetingd";
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string("bench/x");
    folder = folder.substr(0, folder.rfind('/'));
    return folder.substr(0, folder.rfind('/')) + "/bin/meetingd";
}

// Starts this build's meetingd on a free loopback port with open media, its
// database and log in dir; 0 when it did not start.
inline uint16_t StartOpenMediaMeetingd(ChildProcess& meetingd, TempDir& dir)
{
    return meetingd.StartListening(
        MeetingdPath(),
        [&](uint16_t port) {
            return std::vector<std::string>{"--rtmp-port", std::to_string(port), "--http-port", "0", "--db",
                                            dir.File("meetingd.db").string(), "--open-media"};
        },
        dir.File("meetingd.log").string());
}
