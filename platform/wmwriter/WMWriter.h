#pragma once
// The Windows Media writer: a profile of numbered streams, one input per
// stream in profile order, one file sink, and timed samples written into an
// ASF file (wmv1 video, wmav2 sound). Samples are encoded and written on the
// calling thread; a write error reaches the sink's status callback at once.

#include "WMAudioEncoder.h"
#include "WMInputFormat.h"
#include "WMProfile.h"
#include "WMResults.h"
#include "WMSampleBuffer.h"
#include "WMVideoEncoder.h"
#include "WMWriterFileSink.h"
#include "WMWriterTimings.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AVFormatContext;

class WMWriter
{
public:
    WMWriter() = default;
    ~WMWriter(); // ends writing when still writing
    WMWriter(const WMWriter&) = delete;
    WMWriter& operator=(const WMWriter&) = delete;

    HRESULT SetProfile(const WMProfile& profile);
    uint32_t GetInputCount() const { return static_cast<uint32_t>(m_inputs.size()); }
    // NS_E_INVALID_INPUT_FORMAT when the input's stream cannot take the format.
    HRESULT SetInputProps(uint32_t input, const WMInputFormat& format);
    // The sink is borrowed and must outlive the writing.
    HRESULT AddSink(WMWriterFileSink* sink);

    HRESULT BeginWriting();
    HRESULT AllocateSample(uint32_t size, std::unique_ptr<WMSampleBuffer>& sample);
    // time in 100-ns units from the start; flags WM_SF_CLEANPOINT or 0.
    HRESULT WriteSample(uint32_t input, uint64_t time, uint32_t flags, const WMSampleBuffer& sample);
    // Flushes the encoders, writes the trailer and closes the file. After a
    // write error the file is closed as it stands, with that error.
    HRESULT EndWriting();

    bool IsWriting() const { return m_writing; }
    const WMWriterTimings& Timings() const { return m_timings; }

private:
    struct Input {
        WMStreamConfig stream;
        WMInputFormat format;
        std::unique_ptr<WMVideoEncoder> video;
        std::unique_ptr<WMAudioEncoder> audio;
        int streamIndex = -1;
    };

    HRESULT WritePackets(std::vector<WMEncodedPacket>& packets, int streamIndex);
    void Release();

    WMProfile m_profile;
    std::vector<Input> m_inputs;
    WMWriterFileSink* m_sink = nullptr;
    AVFormatContext* m_format = nullptr;
    bool m_writing = false;
    bool m_headerWritten = false;
    HRESULT m_error = S_OK;
    WMWriterTimings m_timings;
};
