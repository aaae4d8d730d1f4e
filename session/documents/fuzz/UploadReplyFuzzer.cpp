#include "UploadReply.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Finish texts come from the upload server: any bytes must give a record or a
// failure, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    AMFVariant record;
    UploadReply::Document(reply, (size & 1) != 0, (size & 2) != 0, &record);
    UploadReply::SharedFile(reply, "Test", int64_t(size), &record);
    UploadReply::Picture(reply, &record);
    UploadReply::ConvertProgressText(size >= 4 ? int64_t(data[0]) << 24 | int64_t(data[1]) << 16 | data[2] << 8 | data[3] : 0,
        QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("g"));
    return 0;
}
