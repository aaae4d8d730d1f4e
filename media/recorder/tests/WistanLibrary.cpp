/*
 * Loads the test build of the recorder library and collects the statuses it reports. The
 * constructor resolves the entry point and the seams by name and gathers failures in m_error, so
 * callers check Loaded() before using a pointer. RecordStatusLog lets a test thread wait for
 * statuses that arrive on another thread.
 */
#include "WistanLibrary.h"

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>

WistanLibrary::WistanLibrary()
{
    const char* folder = std::getenv("TESSALY_BIN_DIR");
    const std::string path = std::string(folder ? folder : ".") + "/libWistanTest.so";
    // Loading the same file again returns the same library, so instances in one process share one
    // device.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = dlerror();
        return;
    }
    // Looks up one symbol, casts it to the member's own pointer type, and adds each missing name
    // to m_error instead of stopping at the first.
    auto find = [this](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(m_handle, name));
        if (!entry)
            m_error += std::string("missing ") + name + "; ";
    };
    find(CreateRecordDevice, "CreateRecordDevice");
    find(SetFreeSpace, "WistanTestSetFreeSpace");
    find(SetManualCapture, "WistanTestSetManualCapture");
    find(CaptureTick, "WistanTestCaptureTick");
    find(WaitDrained, "WistanTestWaitDrained");
    find(RetimedFrames, "WistanTestRetimedFrames");
    find(SkipTicks, "WistanTestSkipTicks");
}

WistanLibrary::~WistanLibrary()
{
    // Kept loaded: the device belongs to the library for the process's life.
}

void RecordStatusLog::OnRecordStatus(int status)
{
    {
        std::lock_guard lock(m_lock);
        m_statuses.push_back(status);
    }
    m_arrived.notify_all();
}

bool RecordStatusLog::WaitFor(size_t count, int timeoutMs)
{
    std::unique_lock lock(m_lock);
    // The predicate is tested before waiting, so statuses that came earlier count too.
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_statuses.size() >= count; });
}

std::vector<int> RecordStatusLog::Statuses()
{
    std::lock_guard lock(m_lock);
    return m_statuses;
}
