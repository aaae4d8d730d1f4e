#pragma once
// The test build of the recorder library (libWistanTest.so: libWistan.so's
// code plus the test seams) loaded with dlopen, as an outside caller loads the
// shipped one, with its entry point and seams looked up by name.

#include "IRecordDevice.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class WistanLibrary
{
public:
    WistanLibrary();
    ~WistanLibrary();

    bool Loaded() const { return m_handle && CreateRecordDevice && SetFreeSpace && SetManualCapture && CaptureTick
                                 && WaitDrained && RetimedFrames && SkipTicks; }
    const std::string& Error() const { return m_error; }

    IRecordDevice* (*CreateRecordDevice)() = nullptr;
    void (*SetFreeSpace)(long long (*)(const char*)) = nullptr;
    void (*SetManualCapture)(int) = nullptr;
    int (*CaptureTick)(int) = nullptr;
    int (*WaitDrained)(int) = nullptr;
    long long (*RetimedFrames)() = nullptr;
    void (*SkipTicks)(int) = nullptr;

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// Collects the statuses a recording reports, from whichever thread.
class RecordStatusLog : public IRecordCallback
{
public:
    void OnRecordStatus(int status) override;
    // Waits (bounded) until count statuses arrived.
    bool WaitFor(size_t count, int timeoutMs = 10000);
    std::vector<int> Statuses();

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<int> m_statuses;
};
