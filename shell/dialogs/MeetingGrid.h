#pragma once
// The rows of a meeting-grid reply, as the meeting list shows and searches
// them. Rows and columns are members keyed "__index__value__<n>".

#include "AMFVariant.h"

#include <QString>

#include <array>

struct MeetingGridRow
{
    unsigned int meetingId = 0;     // column 0, the row's item data
    unsigned int meetingNumber = 0; // column 1
    QString name;                   // column 3
    unsigned int userCount = 0;     // columns 15 + 16
};

class MeetingGrid
{
public:
    // Ids below this are reserved by the server: picking one cancels the list.
    static constexpr unsigned int kFirstJoinableId = 7;

    static MeetingGridRow ReadRow(const AMFVariant& row);
    // Case-sensitive: the name contains the text, or else the decimal number does.
    static bool Matches(const MeetingGridRow& row, const QString& text);
    static bool IsJoinable(unsigned int meetingId) { return meetingId >= kFirstJoinableId; }
    // The four columns' widths: 130, 130, 130 and 75 pixels, the name column
    // wide enough for the longest name. What it needs beyond its 130 comes
    // first from the number and count columns, down to what their headers
    // and numbers need; beyond that the list scrolls.
    static std::array<int, 4> ColumnWidths(int nameNeeded, int numberNeeded, int countNeeded);
};

// The query of the meeting-grid request, taken from the login result.
AMFVariant MakeMeetingGridQuery(const AMFVariant& loginUser);
