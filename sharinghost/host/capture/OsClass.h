#pragma once

// The two OS classifications the capture and the input rules branch on, as pure
// functions of the version numbers, and the answer on this platform.
namespace OsClass {

// Platform ids as the version query reports them.
constexpr int kPlatformWin9x = 1;
constexpr int kPlatformNt = 2;

// 6 major version 6; 1 NT 5.0-5.2; 3 NT 4 and older; 5 or 4 by the minor version
// for 9x and for NT past 6 or past 5.2; 0 any other platform.
int FromVersion(int platformId, int major, int minor);
// 6 NT 6.0 and 6.1; 7 NT 5.2 workstation on AMD64; 5 other NT 5.x; 4 otherwise.
int DriverFromVersion(int platformId, int major, int minor, bool workstation, bool amd64);

// Linux counts as the newest class for both: layered windows are captured, no
// watch thread waits for a driver event, and key injection uses left and right Shift.
constexpr int kThisPlatform = 6;
constexpr int kThisPlatformDriver = 6;

} // namespace OsClass
