/*
 * Looks the rate up in a fixed table and returns its position counted from 1: 256 gives 3.
 */
#include "BandwidthIndex.h"

unsigned BandwidthToIndex(unsigned kbps)
{
    static const unsigned rates[] = {56, 128, 256, 384, 512, 1024, 1536, 2048, 3072, 4096};
    for (unsigned i = 0; i < sizeof rates / sizeof rates[0]; ++i)
        if (rates[i] == kbps)
            return i + 1;
    return kbps;
}
