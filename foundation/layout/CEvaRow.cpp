#include "CEvaRow.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Index of the quote that closes a cell opened by the quote at `open`, skipping
// doubled quotes; npos when the cell runs to the end of the text.
size_t FindClosingQuote(const std::string& text, size_t open)
{
    size_t pos = open + 1;
    while (true) {
        size_t quote = text.find('"', pos);
        if (quote == std::string::npos)
            return std::string::npos;
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
            pos = quote + 2;
            continue;
        }
        return quote;
    }
}

} // namespace

CEvaRow::CEvaRow(const char* text)
    : m_cells(Split(text ? std::string(text) : std::string()))
{
}

const std::string& CEvaRow::GetCell(int index) const
{
    // The shared empty cell is emptied again on every read so a caller that
    // wrote into it earlier cannot leak text into other rows.
    static std::string empty;
    if (index < 0 || index >= GetCellCount()) {
        empty.clear();
        return empty;
    }
    return m_cells[static_cast<size_t>(index)];
}

std::string CEvaRow::Unquote(const std::string& cell)
{
    std::string text = Trim(cell);
    if (text.size() < 2)
        return text;
    if (text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
            ++i;
    }
    return result;
}

std::vector<std::string> CEvaRow::Split(const std::string& text)
{
    std::vector<std::string> cells;
    std::string rest = text;
    while (true) {
        rest = Trim(rest);
        if (rest.empty())
            break;
        size_t comma = rest.find(',');
        if (comma == std::string::npos) {
            cells.push_back(Unquote(rest));
            break;
        }
        size_t quote = rest.find('"');
        if (quote == std::string::npos || comma < quote) {
            cells.push_back(Unquote(rest.substr(0, comma)));
            rest = rest.substr(comma + 1);
            continue;
        }
        size_t close = FindClosingQuote(rest, quote);
        if (close == std::string::npos) {
            cells.push_back(Unquote(rest));
            break;
        }
        cells.push_back(Unquote(rest.substr(0, close + 1)));
        rest = Trim(rest.substr(close + 1));
        if (!rest.empty() && rest.front() == ',')
            rest.erase(0, 1);
    }
    return cells;
}
