// The data area's tab widths without a strip: as asked with room, narrower
// with their captions whole when the strip is short, a document's name cut
// last.

#include "DataTabWidths.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(DataTabWidthsTest, TabsNarrowToTheirCaptionsBeforeAnyHidesBehindTheArrows)
{
    // Seven tabs of 100 pixels whose captions need 50 to 90, the first
    // naming a document.
    const DataTabWish board{100, 80, true};
    const DataTabWish longName{400, 380, true};
    const std::vector<DataTabWish> tabs = {board, {100, 90}, {100, 50}, {100, 55}, {100, 50}, {100, 85}, {120, 110}};
    std::vector<DataTabWish> named = tabs;
    named[0] = longName;
    const struct {
        const char* name;
        const std::vector<DataTabWish>& tabs;
        int room;
        std::vector<int> widths;
    } cases[] = {
        {"room enough: as asked", tabs, 900, {100, 100, 100, 100, 100, 100, 120}},
        {"a long name takes the room left", named, 900, {280, 100, 100, 100, 100, 100, 120}},
        {"a long name at 100 pixels with just room for that", named, 720, {100, 100, 100, 100, 100, 100, 120}},
        // Floors 80+90+50+55+50+85+110 = 520; 120 to share of 200 asked beyond them.
        {"short: the same share beyond each caption", tabs, 640, {92, 96, 80, 82, 80, 94, 116}},
        {"a long name asks no more than 100 then", named, 640, {100, 95, 77, 80, 77, 93, 115}},
        {"captions just fit", tabs, 520, {80, 90, 50, 55, 50, 85, 110}},
        {"no room for the captions: the name is cut", named, 500, {60, 90, 50, 55, 50, 85, 110}},
        {"not even then: the strip scrolls", named, 300, {60, 90, 50, 55, 50, 85, 110}},
    };
    for (const auto& c : cases) {
        const std::vector<int> widths = DataTabWidths::Fit(c.tabs, c.room);
        EXPECT_EQ(widths, c.widths) << c.name;
        if (c.room >= 500)
            EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), c.room) << c.name;
    }
}

} // namespace
