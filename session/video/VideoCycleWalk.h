#pragma once

#include <vector>

// One row of the user list as the video cycle sees it.
struct CycleRow
{
    bool hasData = true;
    unsigned userId = 0;
    int camera = 0;
    int cameraStatus = 0; // 0 no camera
    int role = 0;         // 2 audit
    bool isLocal = false;
};

struct CycleStep
{
    struct Pair { unsigned userId; int camera; };
    std::vector<Pair> open; // in the order to watch
    int nextPos = 0;        // where the next step continues
};

// One step of the video cycle: from `pos`, walk at most all rows (wrapping
// at the end) until `count` cameras were chosen; camera-less rows, audits and,
// unless included, the own row are skipped.
class VideoCycleWalk
{
public:
    static CycleStep Step(const std::vector<CycleRow>& rows, int pos, int count, bool includeSelf);
};
