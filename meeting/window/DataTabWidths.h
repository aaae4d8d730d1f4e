#pragma once
// The widths of the data area's tabs in their strip. With room enough each
// tab is as wide as it asks (its bitmap, at least 100 pixels, or its whole
// caption), and the tab naming a document takes the room the others leave.
// A strip too short for that (the Data and Video layout at the window's
// smaller sizes, with the shared web page's or the recordings' tab) does not
// hide its last tabs behind scroll arrows: a document's name asks no more
// than 100 pixels, and every tab gives up the same share of what it asks
// beyond the least its whole caption needs. Only when the captions cannot
// all be whole is a document's name cut further, and only when even that
// does not fit does the strip scroll.

#include <vector>

struct DataTabWish {
    int wanted = 0; // as wide as it asks with room enough
    int least = 0;  // the caption whole
    bool document = false;
};

class DataTabWidths
{
public:
    // A document tab never takes less than this with room to spare.
    static constexpr int kMinTabWidth = 100;
    // Nor, when no room is left for the captions, less than this.
    static constexpr int kLeastDocumentWidth = 60;

    // One width per wish, for a strip `room` pixels wide.
    static std::vector<int> Fit(const std::vector<DataTabWish>& tabs, int room);
};
