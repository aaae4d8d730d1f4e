/*
 * Owns the output file and translates libavformat errors into the writer's result codes. Code that
 * writes through Io() passes each result to CheckWrite, which keeps the first failure and tells
 * the callback. Close flushes and checks once more, and Open starts again without an error.
 */
#include "WMWriterFileSink.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <cerrno>

namespace {
HRESULT FromAvError(int error)
{
    if (error == AVERROR(ENOSPC) || error == AVERROR(EDQUOT))
        return HRESULT_DISK_FULL;
    return NS_E_FILE_WRITE;
}
}

WMWriterFileSink::~WMWriterFileSink()
{
    // Closing can still report a failure, so a registered callback must outlive an open sink.
    Close();
}

HRESULT WMWriterFileSink::SetUnbufferedIO(bool unbuffered)
{
    if (m_io)
        return NS_E_INVALID_REQUEST;
    m_unbuffered = unbuffered;
    return S_OK;
}

HRESULT WMWriterFileSink::Open(const std::string& path)
{
    if (m_io)
        return NS_E_INVALID_REQUEST;
    // "file:" keeps a name with a colon from being read as a protocol.
    const std::string url = "file:" + path;
    const int flags = AVIO_FLAG_WRITE | (m_unbuffered ? AVIO_FLAG_DIRECT : 0);
    if (avio_open(&m_io, url.c_str(), flags) < 0) {
        m_io = nullptr;
        return NS_E_FILE_OPEN_FAILED;
    }
    m_error = S_OK;
    return S_OK;
}

void WMWriterFileSink::RegisterCallback(IWMStatusCallback* callback, void* context)
{
    m_callback = callback;
    m_context = context;
}

HRESULT WMWriterFileSink::CheckWrite(int avResult)
{
    // A failure already kept is returned without calling the callback again.
    if (m_error != S_OK)
        return m_error;
    if (m_io && m_io->error < 0)
        return Report(FromAvError(m_io->error));
    if (avResult < 0)
        return Report(FromAvError(avResult));
    return S_OK;
}

HRESULT WMWriterFileSink::Report(HRESULT hr)
{
    m_error = hr;
    if (m_callback)
        m_callback->OnStatus(WMT_ERROR, hr, WMT_TYPE_DWORD, nullptr, m_context);
    return hr;
}

HRESULT WMWriterFileSink::Close()
{
    if (!m_io)
        return S_OK;
    // Buffered bytes may fail only now. The check has to come before avio_closep, which frees the
    // context holding the error.
    avio_flush(m_io);
    const HRESULT hr = CheckWrite(0);
    avio_closep(&m_io);
    return hr;
}
