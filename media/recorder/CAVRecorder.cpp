#include "CAVRecorder.h"

#include "CRecordDevice.h"
#include "RecorderLog.h"

#include <cstring>

CAVRecorder::CAVRecorder(CRecordDevice& device)
    : CScreenRecorder(device)
    , m_uiAudioPacksThreshold(m_timing.audioPacksThreshold)
    , m_nSampleBytes(m_timing.sampleBytes)
    , m_audio(m_timing.sampleBytes)
{
}

CAVRecorder::~CAVRecorder()
{
    // A stop by the caller keeps the sound pushed so far: the whole packets that
    // wait for a full sample are written too, so the sound does not end early.
    if (m_device.RecordStatus() == CRecordDevice::kStatusRunning && m_bRunning) {
        std::lock_guard lock(m_audioLock);
        m_audio.Flush([this](const uint8_t* bytes, unsigned size, uint64_t time) { return QueueSound(bytes, size, time); });
    }
    // The writer thread runs this class's loop: end it while this part of the
    // object still exists.
    m_bRunning = 0;
    StopCapture();
    WakeWriter();
    if (m_hThread.joinable())
        m_hThread.join();
}

HRESULT CAVRecorder::BuildProfile(WMProfile& profile)
{
    HRESULT hr = CScreenRecorder::BuildProfile(profile);
    profile.SetName("ScreenAndAudio");
    if (SUCCEEDED(hr))
        hr = profile.AddAudioStream(2, "audio0", 16000, 1);
    return hr;
}

int CAVRecorder::StartThread()
{
    m_hThread = std::thread(&CAVRecorder::WriterLoop, this);
    return 0;
}

int CAVRecorder::OnSample(const void* data, unsigned length)
{
    if (m_device.RecordStatus() != CRecordDevice::kStatusRunning || !m_bRunning || !data)
        return 0;
    std::lock_guard lock(m_audioLock);
    m_audio.Push(static_cast<const uint8_t*>(data), length,
                 [this](const uint8_t* bytes, unsigned size, uint64_t time) { return QueueSound(bytes, size, time); });
    return 1;
}

bool CAVRecorder::QueueSound(const uint8_t* bytes, unsigned size, uint64_t time)
{
    RecordSample sample;
    if (FAILED(m_pWriter->AllocateSample(size, sample.buffer)))
        return false;
    std::memcpy(sample.buffer->Buffer(), bytes, size);
    // Sound time comes from the bytes written before it, not from the
    // video frame time: at 15 fps a sample is 60 ms of sound, not 66.
    sample.time = time;
    sample.input = 1;
    Enqueue(1, std::move(sample));
    return true;
}

void CAVRecorder::PushFrame(const void* data, unsigned length)
{
    const size_t frameBytes = static_cast<size_t>(m_nWidth) * m_nHeight * 2;
    if (m_bScreenMode || length != frameBytes) {
        qCDebug(lcRecorder, "pushed frame of %u bytes dropped (%zu expected)", length, frameBytes);
        return;
    }
    QueueVideo(static_cast<const uint8_t*>(data), length, false);
}

void CAVRecorder::WriterLoop()
{
    int passes = 0;
    while (!LoopMustEnd(passes)) {
        // The older head of the two queues goes first; an empty queue is never
        // waited on while the other has samples, so video without sound is kept.
        uint64_t videoTime = 0, audioTime = 0;
        const bool video = m_Queues[0].FrontTime(videoTime);
        const bool audio = m_Queues[1].FrontTime(audioTime);
        if (!video && !audio) {
            WaitForSamples();
            continue;
        }
        const int queue = video && (!audio || videoTime <= audioTime) ? 0 : 1;
        std::optional<RecordSample> sample = m_Queues[queue].Pop();
        if (sample && !WriteOne(*sample))
            break;
    }
    FinishWriting(true);
}
