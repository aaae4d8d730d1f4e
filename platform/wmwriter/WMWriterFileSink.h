#pragma once
// The writer's output file. Write failures reach the registered status callback
// as WMT_ERROR, once, on the thread that wrote.

#include "IWMStatusCallback.h"
#include "WMResults.h"

#include <string>

struct AVIOContext;

class WMWriterFileSink
{
public:
    WMWriterFileSink() = default;
    ~WMWriterFileSink();
    WMWriterFileSink(const WMWriterFileSink&) = delete;
    WMWriterFileSink& operator=(const WMWriterFileSink&) = delete;

    // Unbuffered: every write goes to the file at once, so a full volume shows
    // at the packet that hits it. Set before Open.
    HRESULT SetUnbufferedIO(bool unbuffered);
    // Creates or truncates the file; NS_E_FILE_OPEN_FAILED when it cannot be written.
    HRESULT Open(const std::string& path);
    void RegisterCallback(IWMStatusCallback* callback, void* context);

    AVIOContext* Io() const { return m_io; }
    // The result of a write, taking the I/O context's own error into account
    // (libavformat keeps a failed flush there). Reports the first failure.
    HRESULT CheckWrite(int avResult);
    HRESULT Close();

private:
    HRESULT Report(HRESULT hr);

    AVIOContext* m_io = nullptr;
    bool m_unbuffered = false;
    IWMStatusCallback* m_callback = nullptr;
    void* m_context = nullptr;
    HRESULT m_error = S_OK;
};
