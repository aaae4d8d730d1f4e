/*
 * Turns the rights mode, the selected status and two conditions into a full set of button states
 * by looking them up in a constant table. For sets create and otherVote from the rights mode
 * alone, then passes each cell of the matching row through Resolve.
 */
#include "VoteButtonMatrix.h"

namespace {

enum Cell : unsigned char {
    Off,
    On,
    WhenNoVoteRuns,   // one vote runs at a time in one client
    WhenMayView,      // the right "AllowViewVote"
};

// operate and status form the lookup key. The rows are filled by position, so a change in field
// order must be made in kMatrix too.
struct MatrixRow {
    bool operate;
    int status;
    Cell remove, start, stop, change, view, release;
};

// Status 1 created, 2 running, 3 ended; any status missing here (none
// selected, unknown) leaves every per-vote button off.
constexpr MatrixRow kMatrix[] = {
    {true, 1, On, WhenNoVoteRuns, Off, On, Off, Off},
    {true, 2, Off, Off, On, Off, Off, Off},
    {true, 3, On, Off, Off, Off, WhenMayView, WhenMayView},
    {false, 3, Off, Off, Off, Off, WhenMayView, WhenMayView},
};

bool Resolve(Cell cell, int voteActive, bool mayView)
{
    switch (cell) {
    case On: return true;
    case WhenNoVoteRuns: return voteActive == 0;
    case WhenMayView: return mayView;
    case Off: break;
    }
    return false;
}

} // namespace

VoteButtons VoteButtonMatrix::For(int rightsMode, int selectedStatus, int voteActive, bool mayViewResults)
{
    const bool operate = rightsMode == kModeOperate;
    VoteButtons buttons;
    buttons.create = operate;
    buttons.otherVote = operate;
    // The keys are distinct, so at most one row applies. Mode 1, status 1 and voteActive 0 enable
    // remove, start and change; with voteActive 1, start goes off.
    for (const MatrixRow& row : kMatrix) {
        if (row.operate != operate || row.status != selectedStatus)
            continue;
        buttons.remove = Resolve(row.remove, voteActive, mayViewResults);
        buttons.start = Resolve(row.start, voteActive, mayViewResults);
        buttons.stop = Resolve(row.stop, voteActive, mayViewResults);
        buttons.change = Resolve(row.change, voteActive, mayViewResults);
        buttons.view = Resolve(row.view, voteActive, mayViewResults);
        buttons.release = Resolve(row.release, voteActive, mayViewResults);
    }
    return buttons;
}
