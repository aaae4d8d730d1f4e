#include "MultipartForm.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MultipartForm form;
    QString error;
    form.Parse("multipart/form-data; boundary=XyZ", QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &error);
    return 0;
}
