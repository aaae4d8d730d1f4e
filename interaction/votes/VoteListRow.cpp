/*
 * Builds the list's record from a grid row and parses its numbers from the kept texts on demand;
 * the minute word after the digits ends the parse.
 */
#include "VoteListRow.h"

#include "VoteGridRow.h"
#include "VoteNumber.h"

VoteListRow VoteListRow::FromGrid(const VoteGridRow& row, const std::string& minuteWord)
{
    return VoteListRow{row.voteId, row.status, row.expireTime + minuteWord, row.resultShow};
}

int VoteListRow::VoteId() const
{
    return VoteNumber::Leading(voteIdText);
}

int VoteListRow::Minutes() const
{
    return VoteNumber::Leading(timeLimitText);
}
