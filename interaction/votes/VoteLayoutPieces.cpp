/*
 * Writes the vote page's grid layout as four text rows. The result view has a fixed set of rows
 * with only the close button's width filled in. The list view starts from the two permanent
 * buttons and appends the columns of the piece whose status matches the selected row. Widths and
 * cell names are appended separately, so they must agree column by column.
 */
#include "VoteLayoutPieces.h"

namespace {

enum Width : unsigned char { kStart, kDelete, kChange, kStop, kView, kRelease, kCountdown, kNone };

// Each string must hold one cell per width plus one for the X column: status 2 has stop, X and
// countdown, so three cells in both rows.
struct StatusPiece {
    int status;
    Width widths[5]; // in column order, ended by kNone; the X column sits before the countdown
    const char* firstRow;
    const char* secondRow;
};

// Status 0 is "nothing selected"; a status missing here adds no piece.
constexpr StatusPiece kPieces[] = {
    {0, {kCountdown, kNone}, ",,VoteTime", ",-,-"},
    {1, {kStart, kDelete, kChange, kCountdown, kNone}, ",StartVote,DelVote,RepairVote,,VoteTime", ",-,-,-,-,-"},
    {2, {kStop, kCountdown, kNone}, ",StopVote,,VoteTime", ",-,-,-"},
    {3, {kDelete, kView, kRelease, kCountdown, kNone}, ",DelVote,ViewVote,ReleaseResBtn,,VoteTime", ",-,-,-,-,-"},
};

int WidthOf(Width width, const VoteButtonWidths& widths)
{
    switch (width) {
    case kStart: return widths.start;
    case kDelete: return widths.remove;
    case kChange: return widths.change;
    case kStop: return widths.stop;
    case kView: return widths.view;
    case kRelease: return widths.release;
    case kCountdown: return VoteLayoutPieces::kCountdownWidth;
    case kNone: break;
    }
    return 0;
}

} // namespace

std::vector<std::string> VoteLayoutPieces::Rows(bool resultView, int selectedStatus, const VoteButtonWidths& widths)
{
    if (resultView)
        return {kHeader, "zzz,X," + std::to_string(widths.close), "25,,CloseVoteResultDlg", "X,MyVoteIE,-"};
    std::string widthRow = "zzz," + std::to_string(widths.create) + ',' + std::to_string(widths.otherVote);
    std::string firstRow = "25,VoteBtn,OtherVoteBtn";
    std::string secondRow = "X,VoteList,-";
    for (const StatusPiece& piece : kPieces) {
        if (piece.status != selectedStatus)
            continue;
        for (const Width width : piece.widths) {
            if (width == kNone)
                break;
            // X precedes the countdown, matching the empty cell before VoteTime in firstRow.
            if (width == kCountdown)
                widthRow += ",X";
            widthRow += ',' + std::to_string(WidthOf(width, widths));
        }
        firstRow += piece.firstRow;
        secondRow += piece.secondRow;
    }
    // With widths create 80, otherVote 90 and stop 70, status 2 gives "zzz,80,90,70,X,120" over
    // "25,VoteBtn,OtherVoteBtn,StopVote,,VoteTime".
    return {kHeader, widthRow, firstRow, secondRow};
}
