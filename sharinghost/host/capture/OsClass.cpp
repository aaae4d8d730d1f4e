/*
 * Maps version numbers to the class codes through ordered tests, where each return narrows what
 * the later ones see.
 */
#include "OsClass.h"

namespace OsClass {

int FromVersion(int platformId, int major, int minor)
{
    if (major == 6)
        return 6;
    if (platformId == kPlatformNt) {
        if (major == 5 && minor <= 2)
            return 1;
        if (major <= 4)
            return 3;
        // Reached by NT 5.3 and up and by majors from 7: 10.0 gives 5, 5.3 gives 4.
        return minor == 0 ? 5 : 4;
    }
    if (platformId == kPlatformWin9x)
        return minor == 0 ? 5 : 4;
    return 0;
}

int DriverFromVersion(int platformId, int major, int minor, bool workstation, bool amd64)
{
    if (platformId != kPlatformNt)
        return 4;
    if (major == 6 && (minor == 0 || minor == 1))
        return 6;
    if (major == 5 && minor == 2 && workstation && amd64)
        return 7;
    if (major == 5 && minor <= 2)
        return 5;
    return 4;
}

} // namespace OsClass
