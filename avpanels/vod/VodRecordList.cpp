/*
 * Turns the service's reply into rows the page can show, and works out their length text and
 * column widths. FromReply passes each id and duration through WholeNumber and drops the row if
 * either fails; the other two functions only calculate from their arguments.
 */
#include "VodRecordList.h"

#include "AMFVariant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A whole, non-negative number: decimal text of digits only, or an integral
// AMF number.
std::optional<std::int64_t> WholeNumber(const AMFVariant& value)
{
    if (value.IsNumber()) {
        const double number = value.AsDouble();
        // Written as a negation so that NaN fails too; the bound stays below 2^53, up to which a
        // double holds every whole number exactly.
        if (!(number >= 0) || number > 9.0e15 || std::floor(number) != number)
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    const std::string text = value.AsString();
    // Eighteen digits always fit in 64 bits.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // "12a" parses but stops early, so the end pointer must reach the end of the text.
    if (error != std::errc() || end != text.data() + text.size() || result < 0)
        return std::nullopt;
    return result;
}

} // namespace

std::vector<VodRecordRow> VodRecordList::FromReply(const AMFVariant& rows)
{
    std::vector<VodRecordRow> result;
    const size_t count = rows.MapSize();
    for (size_t i = 0; i < count; ++i) {
        const AMFVariant& row = rows[i];
        const std::optional<std::int64_t> id = WholeNumber(row["id"]);
        const std::optional<std::int64_t> duration = WholeNumber(row["duration"]);
        if (!id || !duration || *id == 0 || *id > std::numeric_limits<int>::max() ||
            *duration / 1000 > std::numeric_limits<int>::max())
            continue;
        result.push_back({row["name"].AsString(), static_cast<int>(*duration / 1000), static_cast<int>(*id)});
    }
    return result;
}

QString VodRecordList::LengthText(int seconds)
{
    // 3725 gives m = 62 and s = 5, then h = 1 and m = 2: "01:02:05".
    int s = seconds < 0 ? 0 : seconds;
    int m = s / 60;
    s %= 60;
    int h = m / 60;
    m %= 60;
    h %= 24;
    if (h == 0)
        return QString::asprintf("%02d:%02d", m, s);
    return QString::asprintf("%02d:%02d:%02d", h, m, s);
}

VodRecordList::ColumnWidths VodRecordList::SplitColumns(int listWidth, int lengthNeeds, int operateNeeds)
{
    ColumnWidths widths;
    widths.length = qMax(0, lengthNeeds);
    widths.operate = qMax(0, operateNeeds);
    // For 300, 76 and 45 the name gets 179; in a list too narrow it gets 0.
    widths.name = qMax(0, listWidth - widths.length - widths.operate);
    return widths;
}
