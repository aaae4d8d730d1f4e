#pragma once
// The panel's record of one shown question: what its entry says and the
// states the context menu reads. The line texts are kept here too, so that the
// entry (a CQAWnd) is only a picture of this record.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

struct QAViewItem
{
    uint32_t id = 0;
    std::string name;    // the asker's, UTF-8
    std::string message; // the question, UTF-8
    bool published = false;
    bool voice = false;
    // The asker's id at first, the assigned answerer's after an assignment.
    int answererId = 0;
    bool pushed = false;
    // The running number its header shows (the store's serial).
    int serial = 0;
    // Line 0 is the header, line 1 the question, then one line per answer.
    std::vector<QString> lines;
    int LineCount() const { return static_cast<int>(lines.size()); }
};
