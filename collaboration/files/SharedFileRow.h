#pragma once
// One row of the shared-files page: a file somebody shared in the meeting, or
// an own upload. Read once from the file record at the edge (a peer's
// announcement, the meeting's file list, the answer to an own upload) with
// its sizes in 64 bits, and written back as the record the delete
// announcement carries.

#include "AMFVariant.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

struct SharedFileRow
{
    int64_t fileId = 0;   // the server's id; an own running upload's transfer id
    QString fileName;
    std::string fileUrl;
    QString sender;
    uint64_t fileSize = 0; // bytes
    std::string fileType;
    int transferId = 0;    // the running download's (download list)
    bool idle = true;      // no transfer runs for the row
    bool failed = false;   // the last transfer failed; the row can be used again

    // A peer's announcement or the file list's entry: a size text holding a
    // capital K anywhere counts kilobytes.
    static SharedFileRow FromAnnouncement(const AMFVariant& record);
    // {"m_FileID", "m_FileSize" as numbers, name and sender UTF-8, URL and type}.
    AMFVariant ToRecord() const;

    // The leading decimal number of a text (blanks first, digits until the
    // first other character), saturating at the 64-bit maximum.
    static uint64_t LeadingNumber(std::string_view text);
    // A field that may come as a number or as the text of one.
    static uint64_t NumberOf(const AMFVariant& value);
};
