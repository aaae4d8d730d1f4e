#include "VideoCycleWalk.h"

#include <algorithm>

CycleStep VideoCycleWalk::Step(const std::vector<CycleRow>& rows, int pos, int count, bool includeSelf)
{
    CycleStep step;
    const int total = static_cast<int>(rows.size());
    // The own row is taken off the eligible count only when it is there.
    bool hasLocal = std::any_of(rows.begin(), rows.end(), [](const CycleRow& r) { return r.isLocal; });
    int eligible = total - (!includeSelf && hasLocal ? 1 : 0);
    int perStep = std::min(count, eligible);
    // A position outside the list (it shrank, or a step chose nothing) starts
    // at the top, so the next step never continues from outside it either.
    if (pos < 0 || pos >= total)
        pos = 0;
    for (int walked = 0; walked < total && static_cast<int>(step.open.size()) < perStep; ++walked) {
        if (pos >= total)
            pos = 0;
        const CycleRow& row = rows[static_cast<size_t>(pos)];
        ++pos;
        if (!row.hasData || row.cameraStatus == 0 || row.role == 2)
            continue;
        if (row.isLocal && !includeSelf)
            continue;
        step.open.push_back({row.userId, row.camera});
    }
    step.nextPos = pos;
    return step;
}
