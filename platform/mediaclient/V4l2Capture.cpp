/*
 * Opens a video input through libavformat, decodes its packets and scales each picture to packed
 * RGB24 of a fixed size. Open builds the input and the decoder, Read pulls packets until one
 * yields a picture, and Close returns the object to its empty state. The blocking libavformat
 * calls share m_deadline, which is renewed before they start and which the interrupt callback
 * compares with the clock.
 */
#include "V4l2Capture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include <mutex>

V4l2Capture::~V4l2Capture() { Close(); }

// libavformat calls this while it waits; a result of 1 makes the waiting call give up with an
// error. It gets the object's address from Open, so the object must not move while the input is
// open.
int V4l2Capture::Interrupted(void* self)
{
    return std::chrono::steady_clock::now() > static_cast<V4l2Capture*>(self)->m_deadline ? 1 : 0;
}

// Works on a half-opened or already closed object, since the free functions accept null and Open
// relies on that when it fails midway. sws_freeContext takes the pointer by value, so m_scale has
// to be cleared by hand, unlike the others.
void V4l2Capture::Close()
{
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_input);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    sws_freeContext(m_scale);
    m_scale = nullptr;
    m_stream = -1;
}

bool V4l2Capture::Open(const std::string& url, int width, int height, int fps, const std::string& format)
{
    Close();
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    m_width = width;
    m_height = height;
    const AVInputFormat* input = av_find_input_format(format.c_str());
    if (input == nullptr || width < 16 || height < 16 || width > 4096 || height > 2304) {
        m_error = "no such input format or size";
        return false;
    }
    m_input = avformat_alloc_context();
    m_input->interrupt_callback = {&V4l2Capture::Interrupted, this};
    m_deadline = std::chrono::steady_clock::now() + kReadLimit;
    AVDictionary* options = nullptr;
    // The comparison is exact: an input opened under another format name gets neither size nor
    // rate from here, and only the scaler brings it to the size asked for.
    if (format == "video4linux2") {
        // The camera's nearest mode is taken; the scaler makes up the rest.
        av_dict_set(&options, "video_size", (std::to_string(width) + "x" + std::to_string(height)).c_str(), 0);
        av_dict_set(&options, "framerate", std::to_string(fps).c_str(), 0);
    }
    const int opened = avformat_open_input(&m_input, url.c_str(), input, &options);
    av_dict_free(&options);
    if (opened < 0) {
        m_error = "the device does not open";
        m_input = nullptr; // freed by avformat_open_input
        return false;
    }
    m_deadline = std::chrono::steady_clock::now() + kReadLimit;
    if (avformat_find_stream_info(m_input, nullptr) < 0) {
        m_error = "no stream information";
        Close();
        return false;
    }
    const AVCodec* codec = nullptr;
    m_stream = av_find_best_stream(m_input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_stream < 0 || codec == nullptr) {
        m_error = "no video stream";
        Close();
        return false;
    }
    m_decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(m_decoder, m_input->streams[m_stream]->codecpar);
    // A single thread rules out frame threading, which would hold pictures back until further
    // packets arrive.
    m_decoder->thread_count = 1;
    if (avcodec_open2(m_decoder, codec, nullptr) < 0) {
        m_error = "no decoder for the camera's format";
        Close();
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return true;
}

bool V4l2Capture::Read(std::vector<uint8_t>& rgb)
{
    if (m_input == nullptr) return false;
    m_deadline = std::chrono::steady_clock::now() + kReadLimit;
    while (std::chrono::steady_clock::now() < m_deadline) {
        if (av_read_frame(m_input, m_packet) < 0) return false;
        // Noted before the unref below, which resets the packet's fields.
        const bool ours = m_packet->stream_index == m_stream;
        const int sent = ours ? avcodec_send_packet(m_decoder, m_packet) : -1;
        av_packet_unref(m_packet);
        if (sent < 0) continue;
        // A decoder may need more packets before it gives a picture, so this is no failure; the
        // loop reads on until the deadline.
        if (avcodec_receive_frame(m_decoder, m_frame) < 0) continue;
        const int sourceWidth = m_frame->width, sourceHeight = m_frame->height;
        if (sourceWidth < 1 || sourceHeight < 1 || sourceWidth > 4096 || sourceHeight > 2304) {
            av_frame_unref(m_frame);
            continue;
        }
        // Keeps the scaler while the source size and format stay the same and replaces it when
        // they change, so the returned pointer must take the old one's place.
        m_scale = sws_getCachedContext(m_scale, sourceWidth, sourceHeight, AVPixelFormat(m_frame->format), m_width,
                                       m_height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (m_scale == nullptr) {
            av_frame_unref(m_frame);
            return false;
        }
        // Rows are packed without padding: 640x480 takes 921600 bytes at 1920 bytes a row.
        rgb.resize(size_t(m_width) * size_t(m_height) * 3);
        uint8_t* target[1] = {rgb.data()};
        const int targetStride[1] = {m_width * 3};
        sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, sourceHeight, target, targetStride);
        av_frame_unref(m_frame);
        return true;
    }
    return false;
}
