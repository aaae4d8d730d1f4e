/*
 * Turns the loosely typed reply about a vote into plain structs. The vote's own fields are read
 * first, then each usable list entry becomes a theme, so a reply without a proper list still
 * yields the name, id and times.
 */
#include "BallotInfo.h"

#include "AMFVariant.h"
#include "VoteNumber.h"

#include <charconv>

namespace {

// Reads the whole number at the start of a text, after blanks: " 1700.5" gives 1700. No digits,
// zero, a negative or an overflowing number give 0.
int64_t LeadingSeconds(const std::string& text)
{
    int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && *first == ' ')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && value > 0 ? value : 0;
}

} // namespace

BallotInfo BallotInfo::Read(const AMFVariant& info)
{
    BallotInfo read;
    read.name = info["m_BallotName"].AsString();
    read.ballotType = info["m_BallotType"].AsString();
    read.ballotId = info["m_BallotID"].AsString();
    read.elapseTime = info["m_ElapseTime"].AsString();
    read.beginVoteTime = LeadingSeconds(info["beginvotetime"].AsString());
    const int ballotType = VoteNumber::Leading(read.ballotType);
    const AMFVariant& list = info["m_BallotThemeList"];
    if (!list.IsArray())
        return read;
    // Skipped entries do not use up the limit, which counts stored themes only.
    for (size_t index = 0; index < list.MapSize() && read.themes.size() < kMaxThemes; ++index) {
        const AMFVariant& entry = list[index];
        // A null entry (an empty line the editor stored as a question) is no
        // question: it would make a page without a text or an option.
        if (entry.Type() != VT_Object || entry.IsArray())
            continue;
        BallotTheme theme;
        theme.name = entry["m_ThemeName"].AsString();
        theme.id = VoteNumber::Of(entry["m_ThemeID"]);
        theme.solution = entry["m_ThemeSolution"].AsString();
        theme.type = VoteNumber::Of(entry["m_ThemeType"]);
        // The vote-wide type is copied into each theme, so a question can be handled without the
        // vote.
        theme.ballotType = ballotType;
        read.themes.push_back(std::move(theme));
    }
    return read;
}
