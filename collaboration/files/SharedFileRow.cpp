/*
 * Reads AMF records into rows and writes rows back as records. Numeric fields pass through
 * NumberOf, which takes a number or its text and limits large values instead of letting them wrap.
 * FromAnnouncement then scales a size given in kilobytes, while ToRecord writes plain bytes as a
 * number, so reading the record back does not scale it twice.
 */
#include "SharedFileRow.h"

#include <limits>

uint64_t SharedFileRow::LeadingNumber(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
        // Tested before multiplying, so the product cannot wrap. Once at kMax, the value stays
        // there for the remaining digits.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

uint64_t SharedFileRow::NumberOf(const AMFVariant& value)
{
    if (value.IsNumber()) {
        const double number = value.AsDouble();
        // NaN fails the comparison and gives 0. The cap lies just below 2^64, since converting a
        // larger double to uint64_t is undefined.
        return number > 0 ? static_cast<uint64_t>(std::min(number, 1.8e19)) : 0;
    }
    return LeadingNumber(value.AsString());
}

namespace {

SharedFileRow CommonFields(const AMFVariant& record)
{
    SharedFileRow row;
    // Limited before the cast, so a huge id cannot turn negative.
    row.fileId = static_cast<int64_t>(std::min<uint64_t>(SharedFileRow::NumberOf(record["m_FileID"]),
                                                         std::numeric_limits<int64_t>::max()));
    row.fileName = QString::fromStdString(record["m_FileName"].AsString());
    row.sender = QString::fromStdString(record["m_Sender"].AsString());
    row.fileUrl = record["m_FileUrl"].AsString();
    row.fileType = record["m_FileType"].AsString();
    return row;
}

} // namespace

SharedFileRow SharedFileRow::FromAnnouncement(const AMFVariant& record)
{
    SharedFileRow row = CommonFields(record);
    const AMFVariant& size = record["m_FileSize"];
    row.fileSize = NumberOf(size);
    // "12K" is read as 12 and becomes 12288. A size sent as a number is taken as bytes.
    if (!size.IsNumber() && size.AsString().find('K') != std::string::npos)
        row.fileSize = row.fileSize > std::numeric_limits<uint64_t>::max() / 1024 ? std::numeric_limits<uint64_t>::max()
                                                                                  : row.fileSize * 1024;
    row.idle = true;
    return row;
}

AMFVariant SharedFileRow::ToRecord() const
{
    AMFVariant record = AMFVariant::MakeObject();
    // A double holds whole numbers exactly up to 2^53; larger ids and sizes are rounded.
    record["m_FileID"] = static_cast<double>(fileId);
    record["m_FileName"] = fileName.toStdString();
    record["m_FileSize"] = static_cast<double>(fileSize);
    record["m_FileType"] = fileType;
    record["m_FileUrl"] = fileUrl;
    record["m_Sender"] = sender.toStdString();
    return record;
}
