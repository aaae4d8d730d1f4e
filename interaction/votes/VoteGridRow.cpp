/*
 * Copies one reply row into a plain struct: id, title, expiry and result flag stay text, while the
 * three codes become ints, 0 when their text has no leading number.
 */
#include "VoteGridRow.h"

#include "AMFVariant.h"
#include "VoteNumber.h"

VoteGridRow VoteGridRow::Read(const AMFVariant& row)
{
    VoteGridRow read;
    read.voteId = row["voteid"].AsString();
    read.title = row["title"].AsString();
    read.status = VoteNumber::Of(row["status"]);
    read.type = VoteNumber::Of(row["type"]);
    read.mustAnswer = VoteNumber::Of(row["ismustanswer"]);
    read.expireTime = row["expiretime"].AsString();
    read.resultShow = row["isresultshow"].AsString();
    return read;
}
