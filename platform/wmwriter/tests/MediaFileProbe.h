#pragma once
// What the three outside readers make of a written file: ffprobe's streams,
// ffmpeg's full decode, ffplay's playback without a window. Also decodes one
// video frame to RGB for pixel checks.

#include <cstdint>
#include <string>
#include <vector>

struct ProbedStream {
    std::string codecName;
    std::string codecType;
    int width = 0;
    int height = 0;
    std::string frameRate; // r_frame_rate, "10/1"
    long long frames = -1; // nb_read_frames (video) or packets read (audio)
    int sampleRate = 0;
    int channels = 0;
    double startTime = 0; // seconds
    double duration = -1; // seconds: end of the last frame minus start
};

struct ProbedFile {
    bool ok = false;
    std::string error;
    std::string formatName;
    double duration = -1;
    std::vector<ProbedStream> streams;
    const ProbedStream* Find(const std::string& codecType) const;
};

class MediaFileProbe
{
public:
    static ProbedFile Probe(const std::string& path);
    // ffmpeg -v error -i path -f null - : its output, empty for a clean file.
    static std::string DecodeErrors(const std::string& path);
    // ffplay -nodisp -autoexit with the dummy sound driver: its exit code.
    static int PlayExitCode(const std::string& path);
    // Frame number index as packed RGB24 of width x height; empty when missing.
    static std::vector<uint8_t> FrameRgb(const std::string& path, int index, int width, int height);
    // Presentation times, in seconds, of every packet of the first stream of a type.
    static std::vector<double> PacketTimes(const std::string& path, const std::string& codecType);
    // Times, in seconds, of the video key frames.
    static std::vector<double> KeyFrameTimes(const std::string& path);
};
