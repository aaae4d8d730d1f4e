#pragma once
// The sound track of a shared media file, read beside its pictures through a
// demuxer of its own (so the sound flows whether or not the pictures are
// asked for), decoded and resampled to the client's format. The caller
// asks for the 20 ms that start at the file clock's position; a clock that
// jumps away from what was handed out last makes the file seek. Not
// thread-safe: MediaFileSource calls it under its lock, with its clock.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class MediaFileSound {
public:
    MediaFileSound();
    ~MediaFileSound();
    MediaFileSound(const MediaFileSound&) = delete;
    MediaFileSound& operator=(const MediaFileSound&) = delete;

    // False (and nothing open) when the file has no decodable sound.
    bool Open(const std::string& path);
    int64_t DurationUs() const { return m_durationUs; }
    // One frame (AudioFormat::kFrameSamples) of the sound at `nowUs` on the
    // file's clock; false (frame untouched) where the file is silent: before
    // its sound starts, after it ends, or when nothing decodes.
    bool ReadAt(int64_t nowUs, int16_t* frame);
    // The clock moved (a seek): the next read seeks the file.
    void Invalidate() { m_positionUs = -1; }

private:
    struct Decoder;
    void Reposition(int64_t nowUs);
    // Decodes until more samples are buffered or the file ends.
    bool DecodeMore();
    void Drop(size_t samples);

    std::unique_ptr<Decoder> m_decoder;
    int64_t m_durationUs = 0;
    // The file time of m_samples' first sample; -1 when not known.
    int64_t m_positionUs = -1;
    std::deque<int16_t> m_samples;
};
