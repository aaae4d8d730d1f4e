// The seams of the test build of libWistan.so (libWistanTest.so): the free-space
// reading and the capture clock, exported beside CreateRecordDevice so that the
// tests drive a library loaded exactly as a caller loads it. The shipped library
// leaves this file out.

#include "CRecordDevice.h"
#include "CScreenRecorder.h"
#include "RecorderSeams.h"
#include "WistanDevice.h"

#include <chrono>
#include <thread>

#define WISTAN_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Waits, bounded, until every recorder has written or dropped what it queued.
bool WaitDrained(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool drained = true;
        if (CRecordDevice* device = ExistingRecordDevice())
            device->ForEachRecorder([&](CScreenRecorder& recorder) { drained = drained && recorder.Drained(); });
        if (drained)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

// Replaces the free-space reading of the output folder (null: the real one).
WISTAN_TEST_EXPORT void WistanTestSetFreeSpace(long long (*reading)(const char* folder))
{
    RecorderSeams::SetFreeSpaceReading(reading);
}

// Nonzero: screen recordings started afterwards capture only on WistanTestCaptureTick.
WISTAN_TEST_EXPORT void WistanTestSetManualCapture(int manual)
{
    RecorderSeams::SetManualCapture(manual != 0);
}

// Waits until the writers have caught up, then captures one frame on each
// screen recording. Returns how many recordings captured, -1 on time-out.
WISTAN_TEST_EXPORT int WistanTestCaptureTick(int timeoutMs)
{
    if (!WaitDrained(timeoutMs))
        return -1;
    int ticked = 0;
    if (CRecordDevice* device = ExistingRecordDevice())
        device->ForEachRecorder([&](CScreenRecorder& recorder) {
            if (recorder.ScreenMode()) {
                recorder.Capture();
                ++ticked;
            }
        });
    return ticked;
}

// 0 when everything queued is written or dropped within the time, -1 otherwise.
WISTAN_TEST_EXPORT int WistanTestWaitDrained(int timeoutMs)
{
    return WaitDrained(timeoutMs) ? 0 : -1;
}

// Frames re-timed because the writer fell behind, over the running recordings.
WISTAN_TEST_EXPORT long long WistanTestRetimedFrames()
{
    long long retimed = 0;
    if (CRecordDevice* device = ExistingRecordDevice())
        device->ForEachRecorder([&](CScreenRecorder& recorder) { retimed += recorder.RetimedFrames(); });
    return retimed;
}

// The capture clock skipped so many ticks on each screen recording (a stalled machine).
WISTAN_TEST_EXPORT void WistanTestSkipTicks(int ticks)
{
    if (CRecordDevice* device = ExistingRecordDevice())
        device->ForEachRecorder([&](CScreenRecorder& recorder) {
            if (recorder.ScreenMode())
                recorder.SkipTicks(ticks);
        });
}
