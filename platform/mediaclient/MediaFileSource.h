#pragma once
// A media file shared in the meeting: FFmpeg reads and decodes it, the own
// camera's capture asks it for the picture that is due now on the file's own
// clock, and the microphone's thread for the sound of that moment
// (MediaFileSound). Pausing stops that clock, seeking moves it; at the end the
// last picture stays and the sound stops until the owner stops the share. Calls come from the program's
// thread, the capture thread and the microphone's thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MediaFileSound;

class MediaFileSource {
public:
    MediaFileSource();
    ~MediaFileSource();
    MediaFileSource(const MediaFileSource&) = delete;
    MediaFileSource& operator=(const MediaFileSource&) = delete;

    // False (and nothing open) when the file has neither decodable video
    // nor decodable sound.
    bool Open(const std::string& path);
    bool HasVideo() const;
    bool HasSound() const;
    // Whole seconds, rounded down; 0 for a live or unknown length.
    int64_t DurationSeconds() const;
    int64_t PositionSeconds();
    // The clock has reached the file's end (a file of unknown length: its
    // last picture is shown).
    bool Finished();
    void Pause();
    void Resume();
    // Clamped into the file's length.
    void Seek(int64_t seconds);
    // The picture due now as 24-bit RGB rows; false before the first one.
    bool Read(std::vector<uint8_t>& rgb, int* width, int* height);
    // The 20 ms of sound due now, in the client's audio format; false while
    // paused and where the file is silent.
    bool ReadSound(int16_t* frame);

private:
    struct Decoder;
    // The position in microseconds on the file's clock; m_mutex held.
    int64_t NowUs() const;
    bool DecodeNext(); // m_mutex held: the next picture into m_next

    mutable std::mutex m_mutex;
    std::unique_ptr<Decoder> m_decoder; // null for a file without pictures
    std::unique_ptr<MediaFileSound> m_sound; // null for a file without sound
    int64_t m_durationUs = 0;
    // The clock: position m_baseUs at steady time m_baseSteadyUs, unless paused.
    int64_t m_baseUs = 0;
    int64_t m_baseSteadyUs = 0;
    bool m_paused = false;
    std::vector<uint8_t> m_shown;
    std::vector<uint8_t> m_next;
    int64_t m_nextUs = -1;
    int m_width = 0; // of m_shown
    int m_height = 0;
    int m_nextWidth = 0;
    int m_nextHeight = 0;
};
