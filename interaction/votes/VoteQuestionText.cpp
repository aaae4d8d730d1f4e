/*
 * Converts between plain text and questions, where a block of non-blank lines is one question
 * followed by its options. Parse scans line by line and keeps only one state, whether a block is
 * open. Format writes the same shape back.
 */
#include "VoteQuestionText.h"

namespace {

// Line breaks are not listed because Parse has already cut the line before them.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view line)
{
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

} // namespace

std::vector<VoteQuestion> VoteQuestionText::Parse(std::string_view text)
{
    if (text.size() > kMaxTextBytes)
        text = text.substr(0, kMaxTextBytes);
    std::vector<VoteQuestion> questions;
    bool inQuestion = false;
    size_t start = 0;
    // start may equal the size, as after a final line break; that pass sees an empty line and
    // leaves at the check below.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = Trimmed(text.substr(start, end - start));
        if (line.empty()) {
            inQuestion = false; // closes the open block; outside one it is skipped
        } else if (inQuestion) {
            questions.back().items.emplace_back(line);
        } else {
            // The first line of a block becomes the content. "Q1\nYes\nNo\n\nQ2" gives Q1 with two
            // options and Q2 with none.
            questions.push_back(VoteQuestion{std::string(line), {}});
            inQuestion = true;
        }
        if (end == text.size())
            break;
        // CR LF is one break; a lone CR or LF is one break too.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return questions;
}

std::string VoteQuestionText::Format(const std::vector<VoteQuestion>& questions)
{
    std::string text;
    for (const VoteQuestion& question : questions) {
        text += question.content;
        text += "\r\n";
        for (const std::string& item : question.items) {
            text += item;
            text += "\r\n";
        }
        // This blank line closes the block; without it Parse would take the next question as
        // another option.
        text += "\r\n";
    }
    return text;
}
