// A peer's file record is read before anything checks it; any AMF0 bytes
// read into a row whose name proposes a plain save name.
#include "AMFVariant.h"
#include "FileTransferRules.h"
#include "SharedFileRow.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AMFVariant record;
    const uint8_t* p = data;
    if (!AMFVariant::DecodeAMF0(p, data + size, record))
        return 0;
    const SharedFileRow row = SharedFileRow::FromAnnouncement(record);
    const QString name = FileTransferRules::SaveName(row.fileName);
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.size() > FileTransferRules::kMaxSaveNameLength)
        __builtin_trap();
    FileTransferRules::IsSafeDownloadUrl(row.fileUrl, "1001");
    FileTransferRules::SizeText(row.fileSize);
    SharedFileRow::FromAnnouncement(row.ToRecord());
    return 0;
}
