/*
 * Runs arbitrary bytes through the request body parser; its outcome is ignored, so just crashes
 * count.
 */
#include "RequestBody.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QJsonArray arguments;
    QString error;
    RequestBody::Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &arguments, &error);
    return 0;
}
