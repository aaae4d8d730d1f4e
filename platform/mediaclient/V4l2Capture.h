#pragma once
// Pictures from a video4linux camera through libavdevice: the device opened
// at a size and frame rate, each picture decoded (raw or MJPEG, whatever the
// camera gives) and scaled to RGB24 at the size asked for. Any other
// libavformat input works the same way (tests use lavfi's testsrc, since
// this machine has no camera). Reads give up after a bounded wait, so a
// camera that stops never holds the capture thread. One thread uses it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class V4l2Capture
{
public:
    static constexpr std::chrono::milliseconds kReadLimit{2000};

    V4l2Capture() = default;
    ~V4l2Capture();
    V4l2Capture(const V4l2Capture&) = delete;
    V4l2Capture& operator=(const V4l2Capture&) = delete;

    // `format` "video4linux2" for a camera node.
    bool Open(const std::string& url, int width, int height, int fps, const std::string& format = "video4linux2");
    void Close();
    bool IsOpen() const { return m_input != nullptr; }
    // The next picture as width x height RGB24; false when none came in time.
    bool Read(std::vector<uint8_t>& rgb);
    const std::string& Error() const { return m_error; }

private:
    static int Interrupted(void* self);

    AVFormatContext* m_input = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scale = nullptr;
    int m_stream = -1;
    int m_width = 0;
    int m_height = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::string m_error;
};
