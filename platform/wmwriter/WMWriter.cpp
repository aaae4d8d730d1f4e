/*
 * Turns timed picture and sound samples into one ASF file. BeginWriting builds a muxer and an
 * encoder for each input, WriteSample encodes a sample and passes its packets to the muxer, and
 * EndWriting drains the encoders, writes the trailer and closes the sink. The profile, the input
 * formats and an open sink have to be in place first, and none of them can be changed while
 * writing. The first muxing or file error stays in m_error: later samples are then refused and the
 * trailer is left out.
 */
#include "WMWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <ctime>

// Time spent blocked, for example on the disk, does not count, so a difference of two readings is
// work done and not time elapsed. Both readings must come from the same thread.
int64_t ThreadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {
// The container counts milliseconds.
constexpr AVRational kAsfTimeBase {1, 1000};
// How far one stream may run ahead of another in the muxer before packets go
// out anyway: short, so a recording without sound still reaches the disk
// (and a full disk shows) within half a second.
constexpr int64_t kMaxInterleaveDeltaUs = 500000;
}

WMWriter::~WMWriter()
{
    // The result is dropped here, so a caller who needs the last write error calls EndWriting
    // first. The sink is still used at this point.
    if (m_writing)
        EndWriting();
    Release();
}

// Keeps each input's stream and format and the sink pointer. Repeated calls do no harm, since
// avformat_free_context accepts null and the encoders are reset to null.
void WMWriter::Release()
{
    avformat_free_context(m_format);
    m_format = nullptr;
    for (Input& input : m_inputs) {
        input.video.reset();
        input.audio.reset();
    }
}

HRESULT WMWriter::SetProfile(const WMProfile& profile)
{
    if (m_writing)
        return NS_E_INVALID_REQUEST;
    if (profile.Streams().empty())
        return E_INVALIDARG;
    m_profile = profile;
    // The inputs are rebuilt from the profile, so formats set earlier are lost: SetInputProps has
    // to follow SetProfile.
    m_inputs.clear();
    for (const WMStreamConfig& stream : profile.Streams()) {
        Input input;
        input.stream = stream;
        m_inputs.push_back(std::move(input));
    }
    return S_OK;
}

HRESULT WMWriter::SetInputProps(uint32_t input, const WMInputFormat& format)
{
    if (m_writing)
        return NS_E_INVALID_REQUEST;
    if (input >= m_inputs.size())
        return E_INVALIDARG;
    Input& target = m_inputs[input];
    // The input may be one pixel larger than an even stream size. For a stream 320 wide, 320 | 1
    // is 321, so widths 320 and 321 pass while 319 and 322 are refused.
    const bool accepted = target.stream.kind == WMStreamKind::Video
        ? WMVideoEncoder::Accepts(format) && format.width >= target.stream.width
            && format.height >= target.stream.height && format.width <= (target.stream.width | 1)
            && format.height <= (target.stream.height | 1)
        : WMAudioEncoder::Accepts(target.stream, format);
    if (!accepted)
        return NS_E_INVALID_INPUT_FORMAT;
    target.format = format;
    return S_OK;
}

HRESULT WMWriter::AddSink(WMWriterFileSink* sink)
{
    if (m_writing)
        return NS_E_INVALID_REQUEST;
    // Io() is null until the sink has been opened, so Open comes before AddSink.
    if (!sink || !sink->Io())
        return E_INVALIDARG;
    m_sink = sink;
    return S_OK;
}

HRESULT WMWriter::BeginWriting()
{
    if (m_writing)
        return NS_E_INVALID_REQUEST;
    if (m_inputs.empty() || !m_sink)
        return NS_E_INVALID_REQUEST;
    for (const Input& input : m_inputs)
        if (input.format.subtype == WMInputSubtype::Unset)
            return NS_E_INVALID_INPUT_FORMAT;

    Release();
    if (avformat_alloc_output_context2(&m_format, nullptr, "asf", nullptr) < 0 || !m_format)
        return E_FAIL;
    m_format->pb = m_sink->Io();
    m_format->max_interleave_delta = kMaxInterleaveDeltaUs;
    if (!m_profile.Name().empty())
        av_dict_set(&m_format->metadata, "title", m_profile.Name().c_str(), 0);

    for (Input& input : m_inputs) {
        HRESULT hr;
        const AVCodecContext* codec;
        if (input.stream.kind == WMStreamKind::Video) {
            input.video = std::make_unique<WMVideoEncoder>();
            hr = input.video->Open(input.stream, input.format);
            codec = input.video->Context();
        } else {
            input.audio = std::make_unique<WMAudioEncoder>();
            hr = input.audio->Open(input.stream, input.format);
            codec = input.audio->Context();
        }
        // m_writing is still false on this path, so the caller can correct the format and begin
        // again; the sink stays open.
        if (FAILED(hr)) {
            Release();
            return hr;
        }
        AVStream* stream = avformat_new_stream(m_format, nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
            Release();
            return E_OUTOFMEMORY;
        }
        stream->id = input.stream.streamNumber;
        // This is a request only: avformat_write_header may choose another time base, which is why
        // WritePackets reads it back from the stream.
        stream->time_base = kAsfTimeBase;
        if (input.stream.kind == WMStreamKind::Video)
            stream->avg_frame_rate = stream->r_frame_rate = AVRational {input.stream.fps, 1};
        input.streamIndex = stream->index;
    }

    m_timings = {};
    m_error = S_OK;
    m_headerWritten = avformat_write_header(m_format, nullptr) >= 0;
    // Only a failure without an I/O error ends the attempt here. With one, S_OK is returned and
    // m_headerWritten stays false.
    if (!m_headerWritten && !(m_format->pb && m_format->pb->error < 0)) {
        Release();
        return E_FAIL;
    }
    // A header that did not reach the file is a write error: the writing has
    // begun and the first sample reports it, as a later full disk would be.
    m_writing = true;
    return S_OK;
}

HRESULT WMWriter::AllocateSample(uint32_t size, std::unique_ptr<WMSampleBuffer>& sample)
{
    sample.reset(new (std::nothrow) WMSampleBuffer(size));
    return sample ? S_OK : E_OUTOFMEMORY;
}

// An encoder failure is returned but not kept, so the next sample is tried as usual. A write
// failure is kept in m_error and comes back from each later call before anything is encoded.
HRESULT WMWriter::WriteSample(uint32_t input, uint64_t time, uint32_t flags, const WMSampleBuffer& sample)
{
    if (!m_writing)
        return NS_E_INVALID_REQUEST;
    if (input >= m_inputs.size())
        return E_INVALIDARG;
    if (FAILED(m_error))
        return m_error;
    // EIO is only a fallback. CheckWrite prefers the error held by the I/O context, so a full disk
    // still comes out as HRESULT_DISK_FULL.
    if (!m_headerWritten)
        return m_error = m_sink->CheckWrite(AVERROR(EIO));

    Input& target = m_inputs[input];
    std::vector<WMEncodedPacket> packets;
    const int64_t at = static_cast<int64_t>(time);
    const HRESULT hr = target.video
        ? target.video->Encode(sample.Buffer(), sample.Length(), at, flags & WM_SF_CLEANPOINT, packets, m_timings)
        : target.audio->Encode(sample.Buffer(), sample.Length(), at, packets, m_timings);
    if (FAILED(hr))
        return hr;
    // The list may be empty, as when the video encoder drops a sample whose time does not advance;
    // the result is then S_OK.
    return WritePackets(packets, target.streamIndex);
}

HRESULT WMWriter::WritePackets(std::vector<WMEncodedPacket>& packets, int streamIndex)
{
    const int64_t started = ThreadCpuNs();
    for (WMEncodedPacket& packet : packets) {
        packet->stream_index = streamIndex;
        // Sample times are in 100-ns units. With a time base of 1/1000, a time of 333333 becomes
        // 33.
        av_packet_rescale_ts(packet.get(), kHundredNanoseconds, m_format->streams[streamIndex]->time_base);
        // The muxer takes over the packet's data and may hold it until the other streams catch up,
        // so an error seen here can stem from an earlier packet.
        const int result = av_interleaved_write_frame(m_format, packet.get());
        // libavformat keeps a failed flush in the I/O context and would report
        // a full disk only at the trailer: look after each packet.
        const HRESULT hr = m_sink->CheckWrite(result);
        if (FAILED(hr)) {
            m_error = hr;
            break;
        }
    }
    m_timings.writingNs += ThreadCpuNs() - started;
    return m_error;
}

HRESULT WMWriter::EndWriting()
{
    if (!m_writing)
        return NS_E_INVALID_REQUEST;
    // Cleared before the steps that can fail, so a failed end still counts as the end and a second
    // call gets NS_E_INVALID_REQUEST.
    m_writing = false;
    if (m_headerWritten && SUCCEEDED(m_error)) {
        for (Input& input : m_inputs) {
            std::vector<WMEncodedPacket> packets;
            const HRESULT hr = input.video ? input.video->Flush(packets, m_timings)
                                           : input.audio->Flush(packets, m_timings);
            if (SUCCEEDED(hr))
                WritePackets(packets, input.streamIndex);
            if (FAILED(m_error))
                break;
        }
    }
    // Tested again because writing the flushed packets may have set m_error. A trailer needs a
    // header before it.
    if (m_headerWritten && SUCCEEDED(m_error)) {
        const int64_t started = ThreadCpuNs();
        const HRESULT hr = m_sink->CheckWrite(av_write_trailer(m_format));
        m_timings.writingNs += ThreadCpuNs() - started;
        if (FAILED(hr))
            m_error = hr;
    }
    m_format->pb = nullptr; // the sink owns the file
    const HRESULT closed = m_sink->Close();
    // An earlier error takes precedence over the one from closing.
    if (SUCCEEDED(m_error) && FAILED(closed))
        m_error = closed;
    // m_timings is not touched, so the figures can still be read after the end.
    Release();
    return m_error;
}
