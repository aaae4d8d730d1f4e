/*
 * Table tests that map version numbers to small class numbers, once for the system and once for
 * the driver, plus the fixed answers for the platform the tests run on.
 */
#include "OsClass.h"

#include <gtest/gtest.h>

namespace {

using namespace OsClass;

TEST(OsClass, FromVersion)
{
    struct Case {
        int platform, major, minor, expected;
    };
    // Major 6 gives 6 on either platform, and a platform that is neither NT nor 9x gives 0
    // whatever its version. The rows are exact matches rather than ranges: 5.2 is class 1, while
    // 5.3 falls through to 4.
    const Case cases[] = {
        { kPlatformNt, 6, 0, 6 }, { kPlatformNt, 6, 1, 6 }, { kPlatformWin9x, 6, 3, 6 },
        { kPlatformNt, 5, 0, 1 }, { kPlatformNt, 5, 1, 1 }, { kPlatformNt, 5, 2, 1 },
        { kPlatformNt, 4, 0, 3 }, { kPlatformNt, 3, 51, 3 },
        { kPlatformNt, 5, 3, 4 }, { kPlatformNt, 10, 0, 5 }, { kPlatformNt, 10, 2, 4 },
        { kPlatformWin9x, 4, 0, 5 }, { kPlatformWin9x, 4, 10, 4 }, { kPlatformWin9x, 4, 90, 4 },
        { 0, 4, 0, 0 }, { 3, 5, 1, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromVersion(c.platform, c.major, c.minor), c.expected) << c.platform << " " << c.major << "." << c.minor;
}

TEST(OsClass, DriverFromVersion)
{
    struct Case {
        int platform, major, minor;
        bool workstation, amd64;
        int expected;
    };
    // Class 7 needs NT 5.2, workstation and amd64 together; with either flag missing the same
    // version gives 5. The flags change nothing for 5.0 and 5.1.
    const Case cases[] = {
        { kPlatformNt, 6, 0, true, false, 6 }, { kPlatformNt, 6, 1, false, true, 6 },
        { kPlatformNt, 6, 2, true, true, 4 }, { kPlatformNt, 5, 2, true, true, 7 },
        { kPlatformNt, 5, 2, false, true, 5 }, { kPlatformNt, 5, 2, true, false, 5 },
        { kPlatformNt, 5, 0, true, true, 5 }, { kPlatformNt, 5, 1, true, true, 5 },
        { kPlatformWin9x, 4, 10, true, false, 4 }, { kPlatformNt, 4, 0, true, false, 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriverFromVersion(c.platform, c.major, c.minor, c.workstation, c.amd64), c.expected)
            << c.major << "." << c.minor;
}

TEST(OsClass, LinuxAnswersTheNewestClass)
{
    EXPECT_EQ(kThisPlatform, 6);
    EXPECT_EQ(kThisPlatformDriver, 6);
}

} // namespace
