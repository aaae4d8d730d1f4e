/*
 * Records video with two threads: the capture thread puts one timed frame per period into queue 0,
 * and the writer thread pops the frames and hands them to the Windows Media writer. Start opens
 * the source, then the writer, then the writer thread and last the clock, so no frame is queued
 * before something can take it. A recording ends when m_bRunning is cleared, which still writes
 * the waiting frames, or when the device's status leaves running, which drops them. In both cases
 * the writer thread finishes the file in FinishWriting.
 */
#include "CScreenRecorder.h"

#include "CRecordDevice.h"
#include "RecorderLog.h"
#include "RecorderSeams.h"

#include <chrono>
#include <cstring>

namespace {
// The key frame spacing the profile asks for: 8 s.
constexpr int64_t kMaxKeyFrameSpacing = 80000000;
constexpr int kQualityCodeVbr = 12;
constexpr int kVbrQuality = 100;
constexpr int kVbrBitrate = 1000000;
}

// Copies the device's settings, so later changes there do not reach this recorder. m_qwDuration
// reads m_timing and therefore has to stay declared after it.
CScreenRecorder::CScreenRecorder(CRecordDevice& device)
    : m_device(device)
    , m_nLeft(device.Left())
    , m_nTop(device.Top())
    , m_nRight(device.Right())
    , m_nBottom(device.Bottom())
    , m_nFps(device.Fps())
    , m_timing(device.Fps())
    , m_qwDuration(m_timing.frameDuration)
    , m_nDisplay(device.Display())
{
    // Code 12 selects variable bitrate with fixed values; any other code is multiplied, so 4 gives
    // 4000000.
    const int code = device.BitrateCode();
    m_bVBR = code == kQualityCodeVbr;
    m_nBitrate = m_bVBR ? kVbrBitrate : code * 1000000;
}

// The capture ends before the writer is joined, so the writer thread can empty the queues and
// leave its loop. EndWriting is needed here only when that thread did not finish the file itself,
// for example because it was never started.
CScreenRecorder::~CScreenRecorder()
{
    m_bRunning = 0;
    StopCapture();
    WakeWriter();
    if (m_hThread.joinable())
        m_hThread.join();
    if (m_pWriter && m_pWriter->IsWriting())
        m_pWriter->EndWriting();
    m_Queues[0].DropAll();
    m_Queues[1].DropAll();
}

int CScreenRecorder::Start(bool screenMode, int width, int height)
{
    m_bScreenMode = screenMode;
    if (!m_timing.valid) {
        qCDebug(lcRecorder, "frame rate %d outside 1..100", m_nFps);
        return -1;
    }
    if (screenMode) {
        if (m_Grabber.Open(m_nLeft, m_nTop, m_nRight, m_nBottom, m_nDisplay) != 0)
            return -1;
        // The size after clamping, which can be smaller than the asked rectangle; the profile and
        // the input format have to match it.
        m_nWidth = m_Grabber.Width();
        m_nHeight = m_Grabber.Height();
        m_nFrameBytes = m_Grabber.FrameBytes();
    } else {
        m_nWidth = width;
        m_nHeight = height;
    }
    if (SetUpWriter(screenMode) != 0)
        return -1;
    if (StartThread() != 0)
        return -1;
    if (!screenMode || RecorderSeams::ManualCapture())
        return 0;
    // Set before the thread starts, because CaptureLoop ends at once when it finds the flag false.
    m_bCapturing = true;
    m_captureThread = std::thread(&CScreenRecorder::CaptureLoop, this);
    return 0;
}

WMInputFormat CScreenRecorder::VideoInputFormat() const
{
    if (!m_bScreenMode)
        return WMInputFormat::Video(WMInputSubtype::YUY2, m_nWidth, m_nHeight);
    WMInputSubtype subtype = WMInputSubtype::Unset;
    switch (m_Grabber.BitsPerPixel()) {
    case 32: subtype = WMInputSubtype::RGB32; break;
    case 24: subtype = WMInputSubtype::RGB24; break;
    case 16: subtype = WMInputSubtype::RGB565; break;
    case 8: subtype = WMInputSubtype::RGB8; break;
    default: break;
    }
    WMInputFormat format = WMInputFormat::Video(subtype, m_nWidth, m_nHeight);
    format.palette = m_Grabber.PixelFormat().palette;
    return format;
}

// Each step runs only if the earlier ones succeeded, so the first failure falls through to the one
// exit that closes the sink.
int CScreenRecorder::SetUpWriter(bool screenMode)
{
    (void)screenMode;
    m_pWriter = std::make_unique<WMWriter>();
    WMProfile profile;
    HRESULT hr = BuildProfile(profile);
    if (SUCCEEDED(hr))
        hr = m_pWriter->SetProfile(profile);
    if (SUCCEEDED(hr))
        hr = m_pWriter->SetInputProps(0, VideoInputFormat());
    // A second input exists only when an overriding BuildProfile adds sound; the profile built
    // here has video alone.
    if (SUCCEEDED(hr) && m_pWriter->GetInputCount() > 1)
        hr = m_pWriter->SetInputProps(1, WMInputFormat::Pcm(16000, 1, 16));
    if (SUCCEEDED(hr))
        hr = m_sink.SetUnbufferedIO(true);
    if (SUCCEEDED(hr))
        hr = m_sink.Open(m_device.OutputPath());
    if (SUCCEEDED(hr)) {
        m_sink.RegisterCallback(m_device.StatusCallback(), nullptr);
        hr = m_pWriter->AddSink(&m_sink);
    }
    if (SUCCEEDED(hr))
        hr = m_pWriter->BeginWriting();
    if (FAILED(hr)) {
        qCDebug(lcRecorder, "writer set-up failed: %x", static_cast<unsigned>(hr));
        m_sink.Close();
        return -1;
    }
    return 0;
}

HRESULT CScreenRecorder::BuildProfile(WMProfile& profile)
{
    profile.SetName("screen");
    return profile.AddVideoStream(1, "video0", m_nBitrate, m_bVBR != 0, kVbrQuality, m_nWidth, m_nHeight, m_nFps,
                                  kMaxKeyFrameSpacing);
}

int CScreenRecorder::StartThread()
{
    m_hThread = std::thread(&CScreenRecorder::WriterLoop, this);
    return 0;
}

void CScreenRecorder::CaptureLoop()
{
    // Each tick is due a whole number of periods after the start, so a late
    // tick does not push the later ones back.
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(m_timing.periodMs);
    auto due = Clock::now();
    std::unique_lock lock(m_clockLock);
    while (m_bCapturing) {
        // Unlocked during the grab, so StopCapture can clear the flag without waiting for a frame
        // to finish.
        lock.unlock();
        Capture();
        lock.lock();
        due += period;
        const auto now = Clock::now();
        // Far behind (a stalled machine): the missed ticks are skipped.
        const int64_t missed = RecordTiming::TicksToSkip(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - due).count(), m_timing.periodMs);
        // With a 100 ms period and a first capture of 250 ms, due is 100 and the tick 150 ms late:
        // one tick is skipped, due becomes 200, and the next capture runs at once.
        if (missed > 0) {
            due += missed * period;
            lock.unlock();
            SkipTicks(missed);
            lock.lock();
        }
        m_clockEvent.wait_until(lock, due, [this] { return !m_bCapturing; });
    }
}

// The flag changes under the clock lock, so the notification cannot fall between the clock
// thread's check and its sleep. The first caller joins; a later one finds the thread no longer
// joinable.
void CScreenRecorder::StopCapture()
{
    {
        std::lock_guard lock(m_clockLock);
        m_bCapturing = false;
    }
    m_clockEvent.notify_all();
    // Two threads joining one std::thread at once is undefined (it hung a stop for good).
    std::lock_guard join(m_captureJoinLock);
    if (m_captureThread.joinable() && m_captureThread.get_id() != std::this_thread::get_id())
        m_captureThread.join();
}

void CScreenRecorder::Capture()
{
    if (!m_bScreenMode)
        return;
    QueueVideo(nullptr, m_nFrameBytes, true);
}

void CScreenRecorder::SkipTicks(int64_t ticks)
{
    if (ticks <= 0)
        return;
    // QueueVideo moves the same time stamp under this lock. At 10 fps one skipped tick adds
    // 1000000 units, which is 100 ms.
    std::lock_guard capture(m_captureLock);
    m_qwVideoTimeStamp += static_cast<uint64_t>(ticks) * m_qwDuration;
    m_nSkippedTicks += ticks;
    qCDebug(lcRecorder, "%lld capture ticks skipped", static_cast<long long>(ticks));
}

void CScreenRecorder::QueueVideo(const uint8_t* data, size_t length, bool grab)
{
    std::lock_guard capture(m_captureLock);
    if (m_device.RecordStatus() != CRecordDevice::kStatusRunning || !m_bRunning)
        return;
    // With five frames waiting no new picture is taken: the newest one gets the current time and
    // the clock still advances, so a slow writer costs pictures but not timing.
    if (m_Queues[0].RetimeNewestWhenFull(kMaxWaitingVideo, m_qwVideoTimeStamp)) {
        m_qwVideoTimeStamp += m_qwDuration;
        ++m_nRetimed;
        qCDebug(lcRecorder, "Change Video Sample TimeStamp");
        return;
    }
    RecordSample sample;
    if (FAILED(m_pWriter->AllocateSample(static_cast<uint32_t>(length), sample.buffer)))
        return;
    if (grab) {
        const int64_t started = ThreadCpuNs();
        // A failed grab keeps the previous picture.
        m_Grabber.Grab();
        std::memcpy(sample.buffer->Buffer(), m_Grabber.Bits(), length);
        m_nGrabNs += ThreadCpuNs() - started;
    } else {
        std::memcpy(sample.buffer->Buffer(), data, length);
    }
    sample.time = m_qwVideoTimeStamp;
    sample.input = 0;
    m_qwVideoTimeStamp += m_qwDuration;
    Enqueue(0, std::move(sample));
}

void CScreenRecorder::Enqueue(int queue, RecordSample sample)
{
    // Counted before it is appended; otherwise the writer could finish the sample first and
    // Drained would compare wrong totals.
    ++m_nQueued;
    m_Queues[queue].Append(std::move(sample));
    WakeWriter();
}

// The queues and m_bRunning change outside this lock. Taking it briefly makes sure the writer is
// either still before its check or already asleep when the notification comes, so no wake-up is
// lost.
void CScreenRecorder::WakeWriter()
{
    { std::lock_guard lock(m_writeEventLock); }
    m_writeEvent.notify_all();
}

// The time limit also lets the loop notice a changed device status, for which nobody wakes it, and
// keeps the free space checks going while idle.
void CScreenRecorder::WaitForSamples()
{
    std::unique_lock lock(m_writeEventLock);
    m_writeEvent.wait_for(lock, std::chrono::milliseconds(kWriterWaitMs), [this] {
        return !m_bRunning || m_Queues[0].Size() > 0 || m_Queues[1].Size() > 0;
    });
}

bool CScreenRecorder::Drained() const
{
    return m_nDone.load() == m_nQueued.load();
}

WMWriterTimings CScreenRecorder::WriterTimings() const
{
    std::lock_guard lock(m_timingsLock);
    return m_writerTimings;
}

bool CScreenRecorder::LoopMustEnd(int& passes)
{
    if (m_device.RecordStatus() != CRecordDevice::kStatusRunning)
        return true;
    // A stop by the caller writes what is already queued (the capture has
    // ended by then); a stop by itself drops it.
    if (!m_bRunning)
        return m_Queues[0].Size() == 0 && m_Queues[1].Size() == 0;
    // An idle pass lasts up to 20 ms, so the space is read about every 400 ms then, and sooner
    // when samples flow.
    if (++passes < kFreeSpacePasses)
        return false;
    passes = 0;
    const long long free = RecorderSeams::FreeSpace(m_device.OutputFolder());
    // A negative value does not stop the recording; 19999999 bytes do, 20000000 do not.
    if (free >= 0 && free < CRecordDevice::kMinFreeBytes) {
        qCDebug(lcRecorder, "free space %lld bytes: recording stops", free);
        // Only the thread that moved the status remembers the reason, and FinishWriting reports it
        // later, once the file is finished.
        if (m_device.StopByItself(CRecordDevice::kStatusDiskFull))
            m_nOwnStop = CRecordDevice::kStatusDiskFull;
        return true;
    }
    return false;
}

bool CScreenRecorder::WriteOne(RecordSample& sample)
{
    const HRESULT hr = m_pWriter->WriteSample(sample.input, sample.time, WM_SF_CLEANPOINT, *sample.buffer);
    {
        std::lock_guard lock(m_timingsLock);
        m_writerTimings = m_pWriter->Timings();
    }
    // A failed write counts as done too, so Drained can still become true.
    ++m_nDone;
    if (SUCCEEDED(hr))
        return true;
    qCDebug(lcRecorder, "write failed: %x", static_cast<unsigned>(hr));
    if (m_device.StopByItself(CRecordDevice::kStatusWriteError))
        m_nOwnStop = CRecordDevice::kStatusWriteError;
    return false;
}

void CScreenRecorder::FinishWriting(bool logDrops)
{
    // Comes first so that the clock adds no frame after the queues are emptied.
    StopCapture();
    const char* names[2] = {"Drop Video Packet", "Drop Audio Packet"};
    for (int queue = 0; queue < 2; ++queue) {
        const size_t dropped = m_Queues[queue].DropAll();
        if (logDrops)
            for (size_t i = 0; i < dropped; ++i)
                qCDebug(lcRecorder, "%s", names[queue]);
        m_nDone += static_cast<int64_t>(dropped);
    }
    // The file is finished before the caller hears of the stop, so what was
    // written plays.
    if (m_pWriter->IsWriting())
        m_pWriter->EndWriting();
    {
        std::lock_guard lock(m_timingsLock);
        m_writerTimings = m_pWriter->Timings();
    }
    if (m_nOwnStop != 0)
        m_device.Report(m_nOwnStop);
}

// Takes samples from queue 0 only. An empty queue leads back through LoopMustEnd, so idle passes
// count towards the free space check too.
void CScreenRecorder::WriterLoop()
{
    int passes = 0;
    while (!LoopMustEnd(passes)) {
        std::optional<RecordSample> sample = m_Queues[0].Pop();
        if (!sample) {
            WaitForSamples();
            continue;
        }
        if (!WriteOne(*sample))
            break;
    }
    FinishWriting(false);
}
