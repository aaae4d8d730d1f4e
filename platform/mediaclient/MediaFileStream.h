#pragma once
// One stream of a media file, with a demuxer and a decoder of its own (the
// pictures and the sound of a shared file are read apart, each at its own
// pace). Every other stream of the file is skipped unread. Not thread-safe.

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/avutil.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class MediaFileStream {
public:
    MediaFileStream();
    ~MediaFileStream();
    MediaFileStream(const MediaFileStream&) = delete;
    MediaFileStream& operator=(const MediaFileStream&) = delete;

    // False when the file has no decodable stream of that type (a cover
    // picture of a sound file is not a video).
    bool Open(const std::string& path, AVMediaType type);
    // The next decoded frame into Frame(); false at the end or on an error,
    // after which Ended() holds until the next seek.
    bool NextFrame();
    bool Ended() const { return m_ended; }
    // To the key frame at or before `us` from the file's start.
    void Seek(int64_t us);
    AVFrame* Frame() { return m_frame; }
    // The decoded frame's time from the file's start (0 when it has none).
    int64_t FrameUs() const;
    // The file's length, 0 when unknown.
    int64_t DurationUs() const;

private:
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    AVRational m_timeBase{1, 1000000};
    int64_t m_startUs = 0;
    bool m_ended = false;
};
