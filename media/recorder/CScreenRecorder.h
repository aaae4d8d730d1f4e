#pragma once
// Records video only: a screen rectangle grabbed on a drift-free clock of
// 1000/fps ms, queued as timed samples and written by a writer thread into a
// Windows Media file. CAVRecorder adds sound and pushed frames.

#include "CScreenGrabber.h"
#include "RecordTiming.h"
#include "SampleQueue.h"
#include "WMProfile.h"
#include "WMWriter.h"
#include "WMWriterFileSink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CRecordDevice;

class CScreenRecorder
{
public:
    // At most this many video samples wait for the writer.
    static constexpr size_t kMaxWaitingVideo = 5;
    // The free space is read every this many passes of the writer loop.
    static constexpr int kFreeSpacePasses = 20;
    // The writer's pause when nothing is queued.
    static constexpr int kWriterWaitMs = 20;

    explicit CScreenRecorder(CRecordDevice& device);
    virtual ~CScreenRecorder();
    CScreenRecorder(const CScreenRecorder&) = delete;
    CScreenRecorder& operator=(const CScreenRecorder&) = delete;

    // Screen mode grabs the device's rectangle; otherwise frames of width x
    // height are pushed. 0 ok, -1 failed.
    int Start(bool screenMode, int width, int height);
    virtual int StartThread();
    virtual HRESULT BuildProfile(WMProfile& profile);

    // One run of the capture routine: one frame grabbed and queued, or the
    // newest waiting frame re-timed when the queue is full.
    void Capture();
    // Ticks the clock skipped (the machine stalled): the video time moves on by
    // as many frame durations, so the pictures stay in step with the clock and
    // the sound instead of running early.
    void SkipTicks(int64_t ticks);

    // For tests and benchmarks.
    bool ScreenMode() const { return m_bScreenMode; }
    bool Drained() const; // everything queued so far is written or dropped
    size_t WaitingVideo() const { return m_Queues[0].Size(); }
    int64_t RetimedFrames() const { return m_nRetimed; }
    int64_t SkippedTicks() const { return m_nSkippedTicks; }
    int64_t GrabNs() const { return m_nGrabNs; }
    WMWriterTimings WriterTimings() const;
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    uint64_t FrameDuration() const { return m_qwDuration; }

protected:
    // Queues a video frame of the caller's bytes (or re-times when full).
    void QueueVideo(const uint8_t* data, size_t length, bool grab);
    void Enqueue(int queue, RecordSample sample);
    void WakeWriter();
    // Waits until something is queued, the recorder stops, or the pause ends.
    void WaitForSamples();
    // True when the loop must end (stopped, or the free space fell too low).
    bool LoopMustEnd(int& passes);
    // Writes one sample; false when writing failed (the status is set).
    bool WriteOne(RecordSample& sample);
    // After the writer loop: drop what waits, finish the file, tell the caller.
    void FinishWriting(bool logDrops);
    void StopCapture();
    int SetUpWriter(bool screenMode);
    WMInputFormat VideoInputFormat() const;

    CRecordDevice& m_device;
    CScreenGrabber m_Grabber;
    SampleQueue m_Queues[2];
    std::unique_ptr<WMWriter> m_pWriter;
    WMWriterFileSink m_sink;
    std::mutex m_writeEventLock;
    std::condition_variable m_writeEvent;
    // The capture clock's own, so queued samples (sound 100 times a second) never
    // wake the clock thread for nothing.
    std::mutex m_clockLock;
    std::condition_variable m_clockEvent;
    std::atomic<int> m_bRunning {1};
    int m_nLeft, m_nTop, m_nRight, m_nBottom;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_bVBR = 0;
    int m_nFps;
    int m_nBitrate = 0;
    RecordTiming m_timing;
    uint64_t m_qwDuration;
    size_t m_nFrameBytes = 0;
    bool m_bScreenMode = false;
    std::thread m_captureThread;
    // The caller's stop and the writer's own end both stop the capture: one joins, the other waits.
    std::mutex m_captureJoinLock;
    std::atomic<bool> m_bCapturing {false};
    std::mutex m_captureLock; // one capture at a time (clock thread or test tick)
    std::thread m_hThread;
    uint64_t m_qwVideoTimeStamp = 0;
    int m_nDisplay;
    std::atomic<int64_t> m_nQueued {0};
    std::atomic<int64_t> m_nDone {0};
    std::atomic<int64_t> m_nRetimed {0};
    std::atomic<int64_t> m_nSkippedTicks {0};
    std::atomic<int64_t> m_nGrabNs {0};
    mutable std::mutex m_timingsLock;
    WMWriterTimings m_writerTimings;
    // Set when this recorder's writer loop moved the device's status.
    int m_nOwnStop = 0;

private:
    void CaptureLoop();
    void WriterLoop();
};
