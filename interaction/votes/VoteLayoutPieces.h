#pragma once

#include <string>
#include <vector>

// Caption widths of the vote page's buttons (caption in the skin font plus
// 12 pixels), the numbers the layout rows are written with.
struct VoteButtonWidths {
    int create = 0;
    int otherVote = 0;
    int start = 0;
    int remove = 0;
    int change = 0;
    int stop = 0;
    int view = 0;
    int release = 0;
    int close = 0;
};

// The grid-layout rows of the vote page: the list with the buttons that fit
// the selected row's status, or the result view.
class VoteLayoutPieces {
public:
    static constexpr int kCountdownWidth = 120;
    static constexpr char kHeader[] = "EvaLayout, 4, 4, 4, 4";

    // The four rows: header, widths, first row, second row.
    static std::vector<std::string> Rows(bool resultView, int selectedStatus, const VoteButtonWidths& widths);
};
