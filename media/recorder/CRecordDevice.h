#pragma once
// The process-wide record device: starts and stops the screen recorder and the
// audio+video recorder, hands them the pushed sound and frames, and tells the
// caller when a recording stops by itself.

#include "CWriterStatusCallback.h"
#include "IRecordDevice.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CAVRecorder;
class CScreenRecorder;

class CRecordDevice final : public IRecordDevice
{
public:
    // m_nStatus values.
    static constexpr int kStatusRunning = 0;
    static constexpr int kStatusDiskFull = 1;
    static constexpr int kStatusWriteError = -1;
    // Free bytes below which a recording stops.
    static constexpr long long kMinFreeBytes = 20000000;

    CRecordDevice();
    ~CRecordDevice() override;

    int StartRecord(const std::wstring& dir, const std::wstring& file, IRecordCallback* cb, int width,
                    int height) override;
    int StartScreenRecord(int left, int top, int right, int bottom, int fps, int bitrateCode, int display,
                          const std::wstring& dir, const std::wstring& file, IRecordCallback* cb,
                          bool withAudio) override;
    int PushAudio(const void* data, int length) override;
    int PushVideo(const void* data, int length, int, int, int, int) override;
    int StopRecord() override;

    // Stores what a screen recording starts with; recorders created afterwards read it.
    void StoreScreenSettings(int left, int top, int right, int bottom, int fps, int bitrateCode, int display);

    // Read by the recorders when they are created.
    int Left() const { return m_nLeft; }
    int Top() const { return m_nTop; }
    int Right() const { return m_nRight; }
    int Bottom() const { return m_nBottom; }
    int Fps() const { return m_nFps; }
    int BitrateCode() const { return m_nBitrateCode; }
    int Display() const { return m_nDisplay; }
    // folder + "/" + file, UTF-8.
    std::string OutputPath() const;
    std::string OutputFolder() const;
    CWriterStatusCallback* StatusCallback() { return m_pStatusCallback.get(); }

    // Read by the recorders while they run.
    int RecordStatus() const { return m_nStatus; }
    // Moves the status from running to a stop; true for the one caller that
    // did, which then reports it (so each stop is reported once).
    bool StopByItself(int status);
    // Tells the caller: status 1 as -1, -1 as -2. Nothing without a callback.
    void Report(int status);

    // For tests and benchmarks: each running recorder, under the device's lock.
    void ForEachRecorder(const std::function<void(CScreenRecorder&)>& visit);

private:
    // Starts a recorder made by make; a failed start deletes it.
    template <typename Recorder>
    int Start(std::unique_ptr<Recorder>& slot, bool screenMode, int width, int height);

    std::unique_ptr<CAVRecorder> m_pAVRecorder;
    std::unique_ptr<CScreenRecorder> m_pScreenRecorder;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    int m_nFps = 10;
    int m_nBitrateCode = 12;
    int m_nDisplay = 0;
    std::wstring m_strDir;
    std::wstring m_strFile;
    std::unique_ptr<CWriterStatusCallback> m_pStatusCallback;
    std::atomic<int> m_nStatus {kStatusRunning};
    std::atomic<IRecordCallback*> m_pCallback {nullptr};
    // Starts, stops and pushes from different threads never meet a recorder
    // being deleted.
    std::recursive_mutex m_lock;
};
