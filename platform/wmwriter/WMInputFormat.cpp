/*
 * Works out the size of one packed video frame as width times height times the bytes per pixel of
 * its subtype.
 */
#include "WMInputFormat.h"

int WMInputFormat::FrameBytes() const
{
    const long long pixels = static_cast<long long>(width) * height;
    switch (subtype) {
    case WMInputSubtype::RGB32: return static_cast<int>(pixels * 4);
    case WMInputSubtype::RGB24: return static_cast<int>(pixels * 3);
    case WMInputSubtype::RGB565:
    case WMInputSubtype::YUY2: return static_cast<int>(pixels * 2);
    case WMInputSubtype::RGB8: return static_cast<int>(pixels);
    default: return 0;
    }
}
