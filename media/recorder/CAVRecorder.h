#pragma once
// Records video and sound: the screen rectangle or YUY2 frames the caller
// pushes, with 16-bit mono PCM at 16 kHz that the caller pushes. The writer
// thread writes both queues in time order.

#include "AudioAccumulator.h"
#include "CScreenRecorder.h"

class CAVRecorder final : public CScreenRecorder
{
public:
    explicit CAVRecorder(CRecordDevice& device);
    ~CAVRecorder() override;

    int StartThread() override;
    HRESULT BuildProfile(WMProfile& profile) override;
    // Sound of any length; whole samples go to the queue as they complete.
    // 1 taken, 0 dropped (the recording has stopped).
    virtual int OnSample(const void* data, unsigned length);
    // One YUY2 frame of the started size; anything else is dropped, as are
    // frames pushed to a screen recording.
    void PushFrame(const void* data, unsigned length);

    unsigned AudioPacksThreshold() const { return m_uiAudioPacksThreshold; }
    unsigned SampleBytes() const { return m_nSampleBytes; }
    unsigned AudioBufferBytes() const { return m_timing.audioBufferBytes; }

private:
    void WriterLoop();
    // Queues sound as one sample; false when it could not be allocated.
    bool QueueSound(const uint8_t* bytes, unsigned size, uint64_t time);

    unsigned m_uiAudioPacksThreshold;
    unsigned m_nSampleBytes;
    std::mutex m_audioLock; // pushes may come from more than one thread
    AudioAccumulator m_audio;
};
