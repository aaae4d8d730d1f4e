#pragma once
// The rows of the web service's "GetMeetingRecord" reply ("result": maps of
// "name", "id" and "duration" in milliseconds, numbers as decimal text).
// The reply is outside input: a row whose id or duration is not a plain
// decimal number, is negative or does not fit is left out, as is id 0
// (the bus's "nothing plays", which no row could start).

#include "VodRecordRow.h"

#include <QString>

#include <vector>

class AMFVariant;

namespace VodRecordList {

std::vector<VodRecordRow> FromReply(const AMFVariant& rows);

// "mm:ss" below an hour, else "hh:mm:ss" with hours modulo 24.
QString LengthText(int seconds);

// The list's column widths: the length and the start link as wide as what
// they show needs, the name everything else (it is what differs between
// rows, and what a narrow column cuts).
struct ColumnWidths
{
    int name = 0;
    int length = 0;
    int operate = 0;
};
ColumnWidths SplitColumns(int listWidth, int lengthNeeds, int operateNeeds);

} // namespace VodRecordList
