#pragma once

#include "VoteQuestion.h"

#include <string>
#include <string_view>
#include <vector>

// The editor's question text: blocks of non-empty lines, the first line of a
// block the question and each further line one answer option; a blank line
// closes a block. CR LF, CR and LF each count as one line break, so typed and
// imported text read alike. The end of the text closes the last block (a
// question without a final line break is kept), and blank lines outside a
// block are skipped (they never store an empty question).
class VoteQuestionText {
public:
    // Longest text the parser reads; the editor never holds more.
    static constexpr size_t kMaxTextBytes = 1 << 20;

    // Questions of a UTF-8 text in order; lines are trimmed of blanks.
    static std::vector<VoteQuestion> Parse(std::string_view text);
    // The text the editor shows for stored questions: each question's line,
    // its option lines, then an empty line, all ended by CR LF.
    static std::string Format(const std::vector<VoteQuestion>& questions);
};
