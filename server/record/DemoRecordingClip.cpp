/*
 * Makes a short MP4 with a moving test picture and a 440 Hz mono tone, using FFmpeg. Write checks
 * the length, has ClipWriter fill a partial file and renames it to the wanted path only after full
 * success. Within Run both encoders are opened before the header, which needs their stream
 * parameters; then pictures and sound alternate, the encoders are flushed and the trailer
 * completes the file. A failure travels up as false with a text in *error.
 */
#include "DemoRecordingClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFramesPerSecond = 15;
constexpr int kSampleRate = 44100;
constexpr double kTone = 440.0;

struct CodecFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The eight bars of a test card at 75 % in Y'CbCr (BT.601, studio range),
// as the test camera shows them: white, yellow, cyan, green, magenta, red,
// blue, black.
struct Yuv {
  uint8_t y, u, v;
};
constexpr Yuv kBars[] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                         {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};

// Frame `index`: the bars, and below them a white block that crosses the
// picture once a second, so a player that plays shows motion.
void PaintPicture(AVFrame* frame, int index) {
  // Dividing by one less than the frame rate lets the block touch both edges: picture 0 puts it at
  // 0, picture 7 at 144, picture 14 at 288, where its 32 pixels end at 320, and picture 15 starts
  // over at 0.
  const int blockX = (index % kFramesPerSecond) * (kWidth - 32) / (kFramesPerSecond - 1);
  for (int y = 0; y < kHeight; ++y) {
    // Rows are linesize bytes apart, which may be more than the width because of padding.
    uint8_t* row = frame->data[0] + y * frame->linesize[0];
    for (int x = 0; x < kWidth; ++x) {
      const bool block = y >= kHeight * 3 / 4 && x >= blockX && x < blockX + 32;
      // Each bar is 40 pixels wide: x = 39 gives bar 0, x = 40 gives bar 1. The bars fill rows 0
      // to 179; below them the background is black (16) and the block white (235).
      row[x] = block ? 235 : (y < kHeight * 3 / 4 ? kBars[x * 8 / kWidth].y : 16);
    }
  }
  for (int y = 0; y < kHeight / 2; ++y) {
    uint8_t* u = frame->data[1] + y * frame->linesize[1];
    uint8_t* v = frame->data[2] + y * frame->linesize[2];
    for (int x = 0; x < kWidth / 2; ++x) {
      // The colour planes have half the size in both directions, so positions are doubled before
      // they are compared with the luma layout: rows 0 to 89 carry bars, and the rest is neutral
      // 128, which suits both the white block and the black.
      const bool bars = y * 2 < kHeight * 3 / 4;
      u[x] = bars ? kBars[x * 2 * 8 / kWidth].u : 128;
      v[x] = bars ? kBars[x * 2 * 8 / kWidth].v : 128;
    }
  }
}

// Owns the muxer context, and through it the streams, while the two encoders are freed by their
// own pointers. Meant for a single Run, as nothing is reset afterwards.
class ClipWriter {
 public:
  explicit ClipWriter(std::string path) : m_path(std::move(path)) {}
  ~ClipWriter() {
    if (m_context) {
      // Freeing the context does not close the file, and pb is closed only if avio_open succeeded.
      if (m_opened) avio_closep(&m_context->pb);
      avformat_free_context(m_context);
    }
  }

  bool Run(int seconds, std::string* error);

 private:
  // Returns false in every case, so callers can write "result >= 0 || Fail(...)". A code of 0
  // means that FFmpeg gave no reason, and none is appended.
  bool Fail(const std::string& what, int code, std::string* error) {
    *error = what + (code < 0 ? ": " + AvError(code) : std::string());
    return false;
  }
  bool OpenVideo(std::string* error);
  bool OpenAudio(std::string* error);
  // Sends a frame (null: the end) and writes what the encoder gives back.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* error);

  std::string m_path;
  AVFormatContext* m_context = nullptr;
  bool m_opened = false;
  Codec m_video;
  Codec m_audio;
  AVStream* m_videoStream = nullptr;
  AVStream* m_audioStream = nullptr;
};

bool ClipWriter::OpenVideo(std::string* error) {
  // x264 where FFmpeg has it (what a browser plays), else FFmpeg's own H.264
  // encoder if any, else MPEG-4 part 2.
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return Fail("no video encoder", 0, error);
  m_video.reset(avcodec_alloc_context3(codec));
  if (!m_video) return Fail("no memory", 0, error);
  m_video->width = kWidth;
  m_video->height = kHeight;
  m_video->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one picture, so Run can use the picture's index as its timestamp.
  m_video->time_base = AVRational{1, kFramesPerSecond};
  m_video->framerate = AVRational{kFramesPerSecond, 1};
  m_video->gop_size = kFramesPerSecond;
  m_video->max_b_frames = 0;
  m_video->bit_rate = 300000;
  m_video->thread_count = 1;
  // MP4 keeps the codec headers in the container instead of the stream, so the encoder has to be
  // told before it is opened.
  if (m_context->oformat->flags & AVFMT_GLOBALHEADER) m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // Options of libx264 itself, so the fallback encoders are not given them.
  if (std::string(codec->name) == "libx264") {
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "profile", "baseline", 0);
  }
  const int opened = avcodec_open2(m_video.get(), codec, &options);
  // avcodec_open2 leaves options it did not use in the dictionary, so it is freed before the
  // result is checked, on failure as well.
  av_dict_free(&options);
  if (opened < 0) return Fail("cannot open the video encoder", opened, error);
  m_videoStream = avformat_new_stream(m_context, nullptr);
  if (!m_videoStream) return Fail("no memory", 0, error);
  m_videoStream->time_base = m_video->time_base;
  // Only after opening, because the encoder fills in its headers then.
  const int copied = avcodec_parameters_from_context(m_videoStream->codecpar, m_video.get());
  return copied >= 0 || Fail("video parameters", copied, error);
}

bool ClipWriter::OpenAudio(std::string* error) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return Fail("no AAC encoder", 0, error);
  m_audio.reset(avcodec_alloc_context3(codec));
  if (!m_audio) return Fail("no memory", 0, error);
  m_audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  m_audio->sample_rate = kSampleRate;
  // One channel, so Run has just the first data plane to fill.
  av_channel_layout_default(&m_audio->ch_layout, 1);
  m_audio->bit_rate = 64000;
  m_audio->time_base = AVRational{1, kSampleRate};
  if (m_context->oformat->flags & AVFMT_GLOBALHEADER) m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(m_audio.get(), codec, nullptr);
  if (opened < 0) return Fail("cannot open the AAC encoder", opened, error);
  m_audioStream = avformat_new_stream(m_context, nullptr);
  if (!m_audioStream) return Fail("no memory", 0, error);
  m_audioStream->time_base = m_audio->time_base;
  const int copied = avcodec_parameters_from_context(m_audioStream->codecpar, m_audio.get());
  return copied >= 0 || Fail("audio parameters", copied, error);
}

bool ClipWriter::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* error) {
  int result = avcodec_send_frame(codec, frame);
  if (result < 0) return Fail("encoding", result, error);
  Packet packet(av_packet_alloc());
  if (!packet) return Fail("no memory", 0, error);
  // A frame may yield no packet or several. EAGAIN means that the encoder wants more input, EOF
  // that it has been flushed; both end the loop normally.
  while ((result = avcodec_receive_packet(codec, packet.get())) >= 0) {
    // The muxer may change the stream's time base when the header is written. With 1/15360, for
    // instance, picture 3 would move from timestamp 3 to 3072.
    av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // This call takes over the packet's data and leaves the packet blank, so the loop can use it
    // again.
    const int written = av_interleaved_write_frame(m_context, packet.get());
    if (written < 0) return Fail("writing", written, error);
  }
  return result == AVERROR(EAGAIN) || result == AVERROR_EOF || Fail("encoding", result, error);
}

bool ClipWriter::Run(int seconds, std::string* error) {
  // The format is named because it cannot be told from the file name, which ends in ".partial".
  const int allocated = avformat_alloc_output_context2(&m_context, nullptr, "mp4", m_path.c_str());
  if (allocated < 0 || !m_context) return Fail("no MP4 muxer", allocated, error);
  if (!OpenVideo(error) || !OpenAudio(error)) return false;
  const int opened = avio_open(&m_context->pb, m_path.c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) return Fail("cannot write " + m_path, opened, error);
  m_opened = true;
  // The index at the front: a browser starts playing before the whole file is in.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  const int header = avformat_write_header(m_context, &options);
  av_dict_free(&options);
  if (header < 0) return Fail("writing the header", header, error);

  Frame picture(av_frame_alloc());
  Frame sound(av_frame_alloc());
  if (!picture || !sound) return Fail("no memory", 0, error);
  picture->format = m_video->pix_fmt;
  picture->width = kWidth;
  picture->height = kHeight;
  if (av_frame_get_buffer(picture.get(), 0) < 0) return Fail("no memory", 0, error);
  // Known only once the encoder is open; 1024 serves for one that sets no fixed size.
  const int samplesPerFrame = m_audio->frame_size > 0 ? m_audio->frame_size : 1024;
  sound->format = m_audio->sample_fmt;
  sound->sample_rate = kSampleRate;
  sound->nb_samples = samplesPerFrame;
  av_channel_layout_copy(&sound->ch_layout, &m_audio->ch_layout);
  if (av_frame_get_buffer(sound.get(), 0) < 0) return Fail("no memory", 0, error);

  const int64_t frames = int64_t(seconds) * kFramesPerSecond;
  const int64_t samples = int64_t(seconds) * kSampleRate;
  int64_t nextSample = 0;
  for (int64_t index = 0; index < frames; ++index) {
    // The encoder may still hold the previous picture's buffer; this gives the frame its own copy
    // before it is painted over.
    if (av_frame_make_writable(picture.get()) < 0) return Fail("no memory", 0, error);
    PaintPicture(picture.get(), int(index));
    picture->pts = index;
    if (!Encode(m_video.get(), m_videoStream, picture.get(), error)) return false;
    // The sound up to the end of this picture, in the encoder's frames.
    const int64_t until = std::min(samples, (index + 1) * kSampleRate / kFramesPerSecond);
    // With 1024 samples per frame, picture 0 reaches sample 2940 and takes two sound frames, as a
    // third would end at 3072; picture 1 reaches 5880 and takes three. At the end, a rest shorter
    // than a whole frame is not sent.
    while (nextSample + samplesPerFrame <= until) {
      if (av_frame_make_writable(sound.get()) < 0) return Fail("no memory", 0, error);
      // The phase is computed from the sample's number in the whole clip, so the tone runs on
      // without a jump between frames.
      auto* out = reinterpret_cast<float*>(sound->data[0]);
      for (int i = 0; i < samplesPerFrame; ++i)
        out[i] = 0.25f * float(std::sin(2.0 * std::numbers::pi * kTone * double(nextSample + i) / kSampleRate));
      sound->pts = nextSample;
      nextSample += samplesPerFrame;
      if (!Encode(m_audio.get(), m_audioStream, sound.get(), error)) return false;
    }
  }
  // Draws out the packets the encoders still hold; they must be written before the trailer.
  if (!Encode(m_video.get(), m_videoStream, nullptr, error) || !Encode(m_audio.get(), m_audioStream, nullptr, error))
    return false;
  const int trailer = av_write_trailer(m_context);
  return trailer >= 0 || Fail("writing the index", trailer, error);
}

}  // namespace

bool DemoRecordingClip::Write(const std::string& path, int seconds, std::string* error) {
  std::string ignored;
  // From here on *error can be written without a null check.
  if (!error) error = &ignored;
  if (seconds < 1 || seconds > 600) {
    *error = "a demo clip lasts 1 to 600 seconds";
    return false;
  }
  // Next to the target, so the rename stays on one file system and nobody finds a half-written
  // clip under the final name.
  const std::string partial = path + ".partial";
  bool written = false;
  {
    // The encoders' reports of their work are no news in meetingd's log;
    // the clip is made before anything else runs.
    const int level = av_log_get_level();
    // The level is global to the process, so the old one is restored afterwards, whether or not
    // the clip succeeded.
    av_log_set_level(AV_LOG_ERROR);
    {
      // The inner scope also closes the output file before it is renamed.
      ClipWriter writer(partial);  // closing its encoders reports too
      written = writer.Run(seconds, error);
    }
    av_log_set_level(level);
  }
  if (written && std::rename(partial.c_str(), path.c_str()) != 0) {
    *error = "cannot move the clip to " + path;
    written = false;
  }
  // Also reached when the rename failed. The result is ignored, since the file may never have been
  // created.
  if (!written) std::remove(partial.c_str());
  return written;
}
