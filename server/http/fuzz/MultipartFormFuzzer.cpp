/*
 * Feeds arbitrary bytes to the multipart form parser twice, once as a whole byte array and once
 * through a read-only device, and aborts when the two readings disagree. A crash in either parse
 * and a difference between them both stop the fuzzer.
 */
#include "MultipartForm.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MultipartForm form;
    QString error;
    const bool parsed = form.Parse("multipart/form-data; boundary=XyZ", body, &error);
    // The same body read as a spooled upload is (a window at a time) reads the same.
    QBuffer device;
    device.setData(body);
    device.open(QIODevice::ReadOnly);
    MultipartForm fromDevice;
    QString deviceError;
    const bool deviceParsed = fromDevice.Parse("multipart/form-data; boundary=XyZ", device, &deviceError);
    // The error text counts too: both readings must refuse a body for the same reason.
    if (deviceParsed != parsed || deviceError != error || fromDevice.HasFile() != form.HasFile()
        || fromDevice.FileOffset() != form.FileOffset() || fromDevice.FileSize() != form.FileSize()
        || fromDevice.Field("meetingid") != form.Field("meetingid"))
        std::abort();
    return 0;
}
