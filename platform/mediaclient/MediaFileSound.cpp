/*
 * Turns a file's sound track into mono 16-bit frames that follow a clock given by the caller.
 * ReadAt compares that clock with m_positionUs, the file time of the first buffered sample, and
 * plays on, drops samples, stays silent or seeks. DecodeMore fills m_samples from the stream
 * through the resampler; Reposition empties both for a new place. Whatever takes samples from the
 * front must move m_positionUs along.
 */
#include "MediaFileSound.h"

#include "AudioFormat.h"
#include "MediaFileStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace {

constexpr int64_t kFrameUs = int64_t(AudioFormat::kFrameMs) * 1000;
// Within this of the clock the sound plays on unbroken: the microphone's
// thread and the file's clock tick apart by a few milliseconds.
constexpr int64_t kToleranceUs = 60000;
// Further away than this (a resume far off, a clock that ran ahead of a
// slow decoder) the file seeks instead of decoding its way there.
constexpr int64_t kJumpUs = 500000;

int64_t SamplesToUs(size_t samples) { return int64_t(samples) * 1000000 / AudioFormat::kSampleRate; }
size_t UsToSamples(int64_t us) { return size_t(us * AudioFormat::kSampleRate / 1000000); }

} // namespace

struct MediaFileSound::Decoder {
    MediaFileStream stream;
    SwrContext* resample = nullptr;
    // What the resampler was made for; a change remakes it.
    int inRate = 0;
    int inFormat = -1;
    int inChannels = 0;
    std::vector<int16_t> converted;

    ~Decoder() { swr_free(&resample); }

    bool Resampler(const AVFrame& input)
    {
        // Checked for each decoded frame, as rate, format or channel count may change in
        // mid-stream.
        if (resample && input.sample_rate == inRate && input.format == inFormat &&
            input.ch_layout.nb_channels == inChannels)
            return true;
        swr_free(&resample);
        AVChannelLayout in{};
        // A layout that names no speakers, or is invalid, is replaced by the usual one for its
        // channel count, so the resampler knows how to mix down to mono.
        if (input.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&input.ch_layout) == 0)
            av_channel_layout_default(&in, input.ch_layout.nb_channels);
        else if (av_channel_layout_copy(&in, &input.ch_layout) < 0)
            return false;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        const bool made = swr_alloc_set_opts2(&resample, &mono, AV_SAMPLE_FMT_S16, AudioFormat::kSampleRate, &in,
                                              AVSampleFormat(input.format), input.sample_rate, 0, nullptr) == 0 &&
                          swr_init(resample) == 0;
        av_channel_layout_uninit(&in);
        if (!made) {
            swr_free(&resample);
            return false;
        }
        inRate = input.sample_rate;
        inFormat = input.format;
        inChannels = input.ch_layout.nb_channels;
        return true;
    }
};

MediaFileSound::MediaFileSound() = default;
MediaFileSound::~MediaFileSound() = default;

bool MediaFileSound::Open(const std::string& path)
{
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->stream.Open(path, AVMEDIA_TYPE_AUDIO)) return false;
    m_durationUs = decoder->stream.DurationUs();
    m_decoder = std::move(decoder);
    m_positionUs = -1;
    m_samples.clear();
    return true;
}

void MediaFileSound::Reposition(int64_t nowUs)
{
    m_decoder->stream.Seek(nowUs);
    // swr_free also nulls the pointer, which makes the next Resampler call build a fresh one.
    swr_free(&m_decoder->resample); // nothing of the old place stays in it
    m_samples.clear();
    m_positionUs = -1;
}

bool MediaFileSound::DecodeMore()
{
    Decoder& d = *m_decoder;
    while (d.stream.NextFrame()) {
        const AVFrame& frame = *d.stream.Frame();
        if (frame.nb_samples <= 0 || frame.sample_rate <= 0 || !d.Resampler(frame)) continue;
        // The frame's own time is used just for the first samples after a seek; from then on the
        // position advances by the samples taken out.
        if (m_samples.empty() && m_positionUs < 0) m_positionUs = d.stream.FrameUs();
        // An upper bound that counts what the resampler still holds; swr_convert returns the true
        // number, which may be 0 while it gathers input.
        const int room = swr_get_out_samples(d.resample, frame.nb_samples);
        if (room <= 0) continue;
        d.converted.resize(size_t(room));
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(d.converted.data())};
        const int made = swr_convert(d.resample, planes, room, const_cast<const uint8_t**>(frame.extended_data),
                                     frame.nb_samples);
        if (made <= 0) continue;
        m_samples.insert(m_samples.end(), d.converted.begin(), d.converted.begin() + made);
        return true;
    }
    return false;
}

void MediaFileSound::Drop(size_t samples)
{
    // Decodes onward when the buffer is shorter than the stretch to skip, and gives up at the end
    // of the file.
    while (samples > 0) {
        if (m_samples.empty() && !DecodeMore()) return;
        const size_t count = std::min(samples, m_samples.size());
        m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(count));
        m_positionUs += SamplesToUs(count);
        samples -= count;
    }
}

// With the position at 1,000,000 us, a clock at 1,040,000 plays on unbroken, one at 1,100,000
// first drops 100 ms, and one at 1,600,000 seeks.
bool MediaFileSound::ReadAt(int64_t nowUs, int16_t* frame)
{
    if (!m_decoder) return false;
    // A clock far ahead of an ended stream is no jump: otherwise each read past the end would seek
    // again.
    const bool jumped = nowUs < m_positionUs - kJumpUs ||
                        (!m_decoder->stream.Ended() && nowUs > m_positionUs + kJumpUs);
    if (m_positionUs < 0 || jumped) {
        Reposition(nowUs);
        if (!DecodeMore()) {
            m_positionUs = nowUs; // nothing here: no seek again until the clock jumps
            return false;
        }
    }
    // This also trims the lead after a seek, which lands at or before the wanted time.
    if (m_positionUs < nowUs - kToleranceUs) Drop(UsToSamples(nowUs - m_positionUs));
    if (m_positionUs > nowUs + kToleranceUs) return false; // the sound starts later
    while (m_samples.size() < size_t(AudioFormat::kFrameSamples) && DecodeMore()) {
    }
    if (m_samples.empty()) return false;
    const size_t count = std::min(m_samples.size(), size_t(AudioFormat::kFrameSamples));
    std::copy_n(m_samples.begin(), count, frame);
    // The last samples of the file may not fill a frame; silence completes it, and the position
    // still moves by a whole frame.
    std::fill(frame + count, frame + AudioFormat::kFrameSamples, int16_t(0));
    m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(count));
    m_positionUs += kFrameUs;
    return true;
}
