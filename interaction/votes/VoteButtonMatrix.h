#pragma once

// Which buttons of the vote page are enabled, from the rights mode, the status
// of the selected row (0 when none), whether a vote runs in this client
// (`CMeetingApp::m_nVoteActive`) and whether results may be viewed.
struct VoteButtons {
    bool create = false;
    bool otherVote = false;
    bool remove = false;
    bool start = false;
    bool stop = false;
    bool change = false;
    bool view = false;
    bool release = false;

    bool operator==(const VoteButtons&) const = default;
};

class VoteButtonMatrix {
public:
    static constexpr int kModeOperate = 1;

    // Every combination is set in full from the table, so no button keeps the
    // state of the row selected before (release and view only ever for an
    // ended vote). Rights modes other than 1 (0, 2) may not operate votes.
    static VoteButtons For(int rightsMode, int selectedStatus, int voteActive, bool mayViewResults);
};
