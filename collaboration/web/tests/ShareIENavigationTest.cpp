/*
 * Checks the two navigation rules as plain functions, with no browser or dialog: each test walks a
 * table of inputs and expected answers and prints the failing row. Flags matter to Decide only as
 * zero or nonzero, while the new-window rule wants one exact value.
 */
#include "ShareIENavigation.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using A = ShareIENavigation::NavigationAction;

TEST(ShareIENavigationTest, FollowersLoadOnlyWhatThePanelAskedForAndDriversShareTopLevelPages) {
    struct Case {
        const char* what;
        bool operate;
        int flags;
        bool top;
        A action;
    };
    // The different nonzero flags all have to end in the same rule: 0x01, 0x02, 0x04 and 0x10 in a
    // follower's top-level page each give Cancel.
    constexpr std::array kCases = {
        Case{"following: the published page", false, 0, true, A::Allow},
        Case{"following: the published page's frame", false, 0, false, A::Allow},
        Case{"following: a link click", false, 0x01, true, A::Cancel},
        Case{"following: a form", false, 0x02, true, A::Cancel},
        Case{"following: a script", false, 0x10, true, A::Cancel},
        Case{"following: a script in a frame", false, 0x10, false, A::Cancel},
        Case{"following: back", false, 0x04, true, A::Cancel},
        Case{"driving: the typed page", true, 0, true, A::AllowAndPublish},
        Case{"driving: a link click", true, 0x01, true, A::AllowAndPublish},
        Case{"driving: a script", true, 0x10, true, A::AllowAndPublish},
        Case{"driving: a frame", true, 0, false, A::Allow},
        Case{"driving: a link in a frame", true, 0x01, false, A::Allow},
    };
    for (const Case& c : kCases) EXPECT_EQ(ShareIENavigation::Decide(c.operate, c.flags, c.top), c.action) << c.what;
}

TEST(ShareIENavigationTest, OnlyTheDriversOwnClickOpensANewWindowsAddressInThePanel) {
    struct Case {
        bool operate;
        int flags;
        bool open;
    };
    // The flags are compared as a whole, not as a mask: 2 and 4 hold only part of 6 and 7 holds
    // one bit more, so all three are refused.
    constexpr std::array kCases = {
        Case{true, 6, true},  Case{true, 0, false}, Case{true, 2, false}, Case{true, 4, false},
        Case{true, 7, false}, Case{false, 6, false}, Case{false, 0, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ShareIENavigation::OpenNewWindowInPanel(c.operate, c.flags), c.open)
            << "operate " << c.operate << " flags " << c.flags;
}

}  // namespace
