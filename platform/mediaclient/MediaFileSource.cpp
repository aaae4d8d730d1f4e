/*
 * Plays a media file against a clock of its own, which Pause, Resume and Seek move and NowUs
 * reads. Pictures are decoded one ahead: DecodeNext fills m_next, and Read moves it to m_shown
 * once its time has come. Sound is pulled separately by ReadSound for the same clock, so both stay
 * together without knowing of each other. m_mutex guards the clock, the decoders and the pictures.
 */
#include "MediaFileSource.h"

#include "MediaFileSound.h"
#include "MediaFileStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>

namespace {

int64_t SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Pictures beyond this are refused: a crafted file must not make the capture
// thread allocate without bound.
constexpr int kMaxSide = 4096;

} // namespace

struct MediaFileSource::Decoder {
    MediaFileStream stream;
    SwsContext* scale = nullptr;

    ~Decoder() { sws_freeContext(scale); }
};

MediaFileSource::MediaFileSource() = default;
MediaFileSource::~MediaFileSource() = default;

bool MediaFileSource::Open(const std::string& path)
{
    // Opening and probing the file happens before the lock is taken, so the other threads go on
    // with the former file until the swap.
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->stream.Open(path, AVMEDIA_TYPE_VIDEO)) decoder.reset();
    auto sound = std::make_unique<MediaFileSound>();
    if (!sound->Open(path)) sound.reset();

    std::lock_guard lock(m_mutex);
    m_decoder = std::move(decoder);
    m_sound = std::move(sound);
    m_durationUs = 0;
    if (m_decoder) m_durationUs = m_decoder->stream.DurationUs();
    // The longer track decides: 10 s of pictures with 12 s of sound last 12 s.
    if (m_sound) m_durationUs = std::max(m_durationUs, m_sound->DurationUs());
    m_baseUs = 0;
    m_baseSteadyUs = SteadyUs();
    m_paused = false;
    m_shown.clear();
    m_next.clear();
    m_nextUs = -1;
    // Pictures that do not decode leave the file its sound, if it has one.
    if (m_decoder && !DecodeNext()) m_decoder.reset();
    return m_decoder || m_sound;
}

bool MediaFileSource::HasVideo() const
{
    std::lock_guard lock(m_mutex);
    return m_decoder != nullptr;
}

bool MediaFileSource::HasSound() const
{
    std::lock_guard lock(m_mutex);
    return m_sound != nullptr;
}

int64_t MediaFileSource::DurationSeconds() const
{
    std::lock_guard lock(m_mutex);
    return m_durationUs / 1000000;
}

// A base of 5 s set 2 s ago gives 7 s while running and 5 s while paused. The cap keeps the clock
// at the end of a file of known length.
int64_t MediaFileSource::NowUs() const
{
    int64_t now = m_paused ? m_baseUs : m_baseUs + (SteadyUs() - m_baseSteadyUs);
    if (m_durationUs > 0) now = std::min(now, m_durationUs);
    return now;
}

int64_t MediaFileSource::PositionSeconds()
{
    std::lock_guard lock(m_mutex);
    return NowUs() / 1000000;
}

bool MediaFileSource::Finished()
{
    std::lock_guard lock(m_mutex);
    if (m_durationUs > 0) return NowUs() >= m_durationUs;
    return m_decoder && m_decoder->stream.Ended() && m_next.empty();
}

void MediaFileSource::Pause()
{
    std::lock_guard lock(m_mutex);
    if (m_paused) return;
    // The position must be read before m_paused is set, because NowUs answers with the old base
    // once paused.
    m_baseUs = NowUs();
    m_paused = true;
}

void MediaFileSource::Resume()
{
    std::lock_guard lock(m_mutex);
    if (!m_paused) return;
    // Measuring anew from here leaves the paused time out of the position.
    m_baseSteadyUs = SteadyUs();
    m_paused = false;
}

// The pause state is kept, so a seek while paused just moves the standing clock. m_shown is kept
// too: Read returns the old picture until a new one is due.
void MediaFileSource::Seek(int64_t seconds)
{
    std::lock_guard lock(m_mutex);
    int64_t target = std::max<int64_t>(0, seconds) * 1000000;
    if (m_durationUs > 0) target = std::min(target, m_durationUs);
    m_baseUs = target;
    m_baseSteadyUs = SteadyUs();
    if (m_sound) m_sound->Invalidate();
    if (!m_decoder) return;
    // The stream lands on a key frame at or before the target; Read then decodes through the
    // pictures up to the clock.
    m_decoder->stream.Seek(target);
    m_next.clear();
    m_nextUs = -1;
    DecodeNext();
}

// Callers clear m_next first, so on false it stays empty and no picture waits.
bool MediaFileSource::DecodeNext()
{
    Decoder& d = *m_decoder;
    if (!d.stream.NextFrame()) return false;
    const AVFrame& frame = *d.stream.Frame();
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSide || frame.height > kMaxSide) return false;
    // The scaler is reused while size and pixel format stay the same, and remade when they change.
    d.scale = sws_getCachedContext(d.scale, frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                   frame.height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (d.scale == nullptr) return false;
    // Rows are packed at 3 bytes a pixel without padding: 1920 x 1080 takes 6,220,800 bytes.
    m_next.resize(size_t(frame.width) * size_t(frame.height) * 3);
    uint8_t* planes[4] = {m_next.data(), nullptr, nullptr, nullptr};
    int strides[4] = {frame.width * 3, 0, 0, 0};
    sws_scale(d.scale, frame.data, frame.linesize, 0, frame.height, planes, strides);
    m_nextWidth = frame.width;
    m_nextHeight = frame.height;
    m_nextUs = d.stream.FrameUs();
    return true;
}

bool MediaFileSource::Read(std::vector<uint8_t>& rgb, int* width, int* height)
{
    std::lock_guard lock(m_mutex);
    if (!m_decoder) return false;
    const int64_t now = NowUs();
    // Take every decoded picture that is due; the latest is shown.
    while (!m_next.empty() && m_nextUs <= now) {
        // Swapping hands the picture over without a copy, and the old buffer's memory serves the
        // next decode.
        m_shown.swap(m_next);
        m_next.clear();
        m_width = m_nextWidth;
        m_height = m_nextHeight;
        if (m_decoder->stream.Ended() || !DecodeNext()) break;
    }
    if (m_shown.empty()) return false;
    rgb = m_shown;
    *width = m_width;
    *height = m_height;
    return true;
}

bool MediaFileSource::ReadSound(int16_t* frame)
{
    std::lock_guard lock(m_mutex);
    // A standing clock would ask for the same moment over and over, so a pause gives no sound.
    if (!m_sound || m_paused) return false;
    return m_sound->ReadAt(NowUs(), frame);
}
