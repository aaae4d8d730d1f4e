/*
 * Merges several FLV files into one MP4 with the FFmpeg libraries. Run opens the inputs, gives
 * each stream a Track that copies, encodes or skips it, and writes the header. It then repeatedly
 * takes the earliest waiting packet: copied ones go through Write, while sound to be converted
 * goes through Encode, the sample queue, DrainFifo and SendFrame. Queues and encoders are flushed
 * before the trailer. A Muxer holds the state of a single run, and the output counts as complete
 * only when ok is set.
 */
#include "RecordingRemuxer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <memory>

namespace {

// FFmpeg's call takes the address of a pointer and nulls it; the deleter gives it its own
// parameter, which is what lets unique_ptr use it.
struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;

struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

struct ResamplerFree {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoFree {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Sound a browser plays from MP4 as it is.
bool CopiesAudio(AVCodecID id) { return id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_MP3; }

// One input stream's way into the output.
struct Track {
  // Skip keeps a place in the table without an output stream, Copy passes packets on undecoded,
  // and Encode needs the codec members below.
  enum class Mode { Skip, Copy, Encode } mode = Mode::Skip;
  // Owned by the output context; null for a skipped stream.
  AVStream* out = nullptr;
  AVRational inBase{1, 1000};
  // Encoding sound: decoder, converter to the encoder's samples, a queue of
  // whole encoder frames, and the count of samples already encoded.
  Codec decoder;
  Codec encoder;
  std::unique_ptr<SwrContext, ResamplerFree> resampler;
  std::unique_ptr<AVAudioFifo, FifoFree> fifo;
  // In the encoder's time base, one tick a sample; unset until Encode sees its first packet.
  int64_t nextPts = AV_NOPTS_VALUE;
  // The last decoding time written (copying), in the output's time base.
  int64_t lastDts = AV_NOPTS_VALUE;
};

class Muxer {
 public:
  explicit Muxer(const std::string& output) : m_output(output) {}
  ~Muxer() {
    if (m_context) {
      // avformat_free_context does not close the file, so that comes first. If Run stopped before
      // opening it, pb is null, which avio_closep accepts.
      if (!(m_context->oformat->flags & AVFMT_NOFILE)) avio_closep(&m_context->pb);
      avformat_free_context(m_context);
    }
  }

  RecordingRemuxer::Result Run(const std::vector<std::string>& inputs);

 private:
  bool OpenInputs(const std::vector<std::string>& inputs);
  bool AddTrack(size_t input, AVStream* stream);
  bool OpenEncoder(Track& track, const AVCodecParameters& parameters);
  bool Write(Track& track, AVPacket* packet);
  bool Encode(Track& track, AVPacket* packet);
  bool DrainFifo(Track& track, bool flush);
  bool SendFrame(Track& track, AVFrame* frame);

  std::string m_output;
  AVFormatContext* m_context = nullptr;
  std::vector<Input> m_inputs;
  std::vector<std::vector<std::unique_ptr<Track>>> m_tracks;  // per input, per stream
  RecordingRemuxer::Result m_result;
};

bool Muxer::OpenInputs(const std::vector<std::string>& inputs) {
  for (const std::string& path : inputs) {
    AVFormatContext* raw = nullptr;
    const AVInputFormat* flv = av_find_input_format("flv");
    // On failure the call frees the context itself, so there is nothing to close here.
    if (avformat_open_input(&raw, path.c_str(), flv, nullptr) < 0) continue;  // an empty stream file
    Input input(raw);
    // Reads some packets to learn the codec parameters by which AddTrack chooses a mode.
    if (avformat_find_stream_info(raw, nullptr) < 0) continue;
    // Unreadable files are left out, so an index into m_inputs need not be the file's position in
    // `inputs`.
    m_inputs.push_back(std::move(input));
  }
  return !m_inputs.empty();
}

bool Muxer::AddTrack(size_t input, AVStream* stream) {
  auto track = std::make_unique<Track>();
  track->inBase = stream->time_base;
  const AVCodecParameters& parameters = *stream->codecpar;
  const bool video = parameters.codec_type == AVMEDIA_TYPE_VIDEO;
  const bool audio = parameters.codec_type == AVMEDIA_TYPE_AUDIO;
  // MP4 keeps the H.264 decoder configuration in its header, and extradata is where it comes from.
  // Pictures without it, or in another codec, are skipped.
  if (video && parameters.codec_id == AV_CODEC_ID_H264 && parameters.extradata_size > 0) {
    track->mode = Track::Mode::Copy;
  } else if (audio && CopiesAudio(parameters.codec_id) && parameters.sample_rate > 0) {
    track->mode = Track::Mode::Copy;
  } else if (audio && parameters.codec_id != AV_CODEC_ID_NONE) {
    track->mode = Track::Mode::Encode;
  }
  // Sound nobody can decode here stays out; the pictures still play.
  if (track->mode == Track::Mode::Encode && !OpenEncoder(*track, parameters)) {
    track->mode = Track::Mode::Skip;
    // Not fatal: Run goes on with the other streams and can still end with ok set beside this
    // text.
    m_result.error = "a sound stream could not be converted";
  }
  if (track->mode != Track::Mode::Skip) {
    track->out = avformat_new_stream(m_context, nullptr);
    if (!track->out) return false;
    if (track->mode == Track::Mode::Copy) {
      if (avcodec_parameters_copy(track->out->codecpar, &parameters) < 0) return false;
      // The tag belongs to the input's container; 0 lets the MP4 writer choose its own.
      track->out->codecpar->codec_tag = 0;
      // Only a hint: avformat_write_header may pick another base, so packet times are rescaled to
      // out->time_base as they are written.
      track->out->time_base = stream->time_base;
    } else {
      if (avcodec_parameters_from_context(track->out->codecpar, track->encoder.get()) < 0) return false;
      track->out->time_base = track->encoder->time_base;
    }
    ++(video ? m_result.videoTracks : m_result.audioTracks);
  }
  // Skipped streams are stored too, so that a packet's stream_index finds its own entry.
  m_tracks[input].push_back(std::move(track));
  return true;
}

bool Muxer::OpenEncoder(Track& track, const AVCodecParameters& parameters) {
  const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!decoder || !encoder) return false;
  track.decoder.reset(avcodec_alloc_context3(decoder));
  if (!track.decoder || avcodec_parameters_to_context(track.decoder.get(), &parameters) < 0) return false;
  // Mono and 16000 Hz stand in where the input does not state them. The encoder takes over both,
  // so they must be settled before it is set up.
  if (track.decoder->ch_layout.nb_channels <= 0) av_channel_layout_default(&track.decoder->ch_layout, 1);
  if (track.decoder->sample_rate <= 0) track.decoder->sample_rate = 16000;
  if (avcodec_open2(track.decoder.get(), decoder, nullptr) < 0) return false;
  // FLV names no channel order: mono or stereo in the usual order.
  AVChannelLayout layout;
  av_channel_layout_default(&layout, std::max(1, track.decoder->ch_layout.nb_channels));

  track.encoder.reset(avcodec_alloc_context3(encoder));
  if (!track.encoder) return false;
  AVCodecContext& out = *track.encoder;
  out.sample_fmt = AV_SAMPLE_FMT_FLTP;
  // The rate and the layout are the same on both sides, so the converter has only the sample
  // format to change.
  out.sample_rate = track.decoder->sample_rate;
  av_channel_layout_copy(&out.ch_layout, &layout);
  out.bit_rate = 64000;
  out.time_base = AVRational{1, out.sample_rate};
  // MP4 wants the AAC configuration in the file's header, not in the packets. The flag must be set
  // before the encoder opens; AddTrack then copies the resulting extradata to the output stream.
  if (m_context->oformat->flags & AVFMT_GLOBALHEADER) out.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(track.encoder.get(), encoder, nullptr) < 0) return false;

  SwrContext* resampler = nullptr;
  if (swr_alloc_set_opts2(&resampler, &out.ch_layout, out.sample_fmt, out.sample_rate, &layout,
                          track.decoder->sample_fmt, track.decoder->sample_rate, 0, nullptr) < 0 ||
      swr_init(resampler) < 0) {
    swr_free(&resampler);
    return false;
  }
  track.resampler.reset(resampler);
  // frame_size is known only after avcodec_open2. Four frames is a starting size, since
  // av_audio_fifo_write grows the queue when needed.
  track.fifo.reset(av_audio_fifo_alloc(out.sample_fmt, out.ch_layout.nb_channels, out.frame_size * 4));
  return track.fifo != nullptr;
}

bool Muxer::Write(Track& track, AVPacket* packet) {
  // For example, 40 in a base of 1/1000 becomes 640 in a base of 1/16000.
  av_packet_rescale_ts(packet, track.inBase, track.out->time_base);
  // The MP4 writer refuses a packet that does not come after the one before
  // it, which would end the whole file. A stream's times come from its
  // sender in whole milliseconds: two pictures may share one, or a late one
  // go back. Such a packet is moved just after its predecessor.
  if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
  if (packet->dts != AV_NOPTS_VALUE && track.lastDts != AV_NOPTS_VALUE && packet->dts <= track.lastDts) {
    // With lastDts 640, a packet with dts 640 and pts 656 leaves as 641 and 657. Moving both by
    // the same amount keeps the distance between decoding and showing.
    const int64_t moved = track.lastDts + 1;
    if (packet->pts != AV_NOPTS_VALUE) packet->pts += moved - packet->dts;
    packet->dts = moved;
  }
  if (packet->dts != AV_NOPTS_VALUE) track.lastDts = packet->dts;
  packet->stream_index = track.out->index;
  packet->pos = -1;
  // The writer takes over the packet's data and leaves the packet blank, so the caller has only
  // the empty shell to free.
  return av_interleaved_write_frame(m_context, packet) >= 0;
}

bool Muxer::SendFrame(Track& track, AVFrame* frame) {
  // A null frame tells the encoder that no more sound comes and makes it give out what it still
  // holds; it accepts no frames after that.
  if (avcodec_send_frame(track.encoder.get(), frame) < 0) return false;
  Packet packet(av_packet_alloc());
  // One frame in may give no packet or several, so this reads until the encoder wants more input
  // or has been flushed.
  while (avcodec_receive_packet(track.encoder.get(), packet.get()) >= 0) {
    av_packet_rescale_ts(packet.get(), track.encoder->time_base, track.out->time_base);
    packet->stream_index = track.out->index;
    if (av_interleaved_write_frame(m_context, packet.get()) < 0) return false;
  }
  return true;
}

bool Muxer::DrainFifo(Track& track, bool flush) {
  AVCodecContext& encoder = *track.encoder;
  const int frameSize = encoder.frame_size > 0 ? encoder.frame_size : 1024;
  // The encoder takes full frames, except for a shorter last one. With 2500 samples queued and a
  // frame size of 1024, two frames go out and 452 samples wait; with flush set they go out too.
  while (av_audio_fifo_size(track.fifo.get()) >= frameSize || (flush && av_audio_fifo_size(track.fifo.get()) > 0)) {
    const int samples = std::min(frameSize, av_audio_fifo_size(track.fifo.get()));
    Frame frame(av_frame_alloc());
    frame->nb_samples = samples;
    frame->format = encoder.sample_fmt;
    frame->sample_rate = encoder.sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &encoder.ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
    if (av_audio_fifo_read(track.fifo.get(), reinterpret_cast<void**>(frame->data), samples) < samples) return false;
    frame->pts = track.nextPts;
    // Time is counted in samples: starting at 8000, frames of 1024 are stamped 8000, 9024 and
    // 10048.
    track.nextPts += samples;
    if (!SendFrame(track, frame.get())) return false;
  }
  return true;
}

bool Muxer::Encode(Track& track, AVPacket* packet) {
  // A first packet at 500 ms with sound at 16000 Hz starts the count at 8000; from there DrainFifo
  // advances it. A first packet without a time starts it at 0.
  if (track.nextPts == AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE)
    track.nextPts = av_rescale_q(packet->pts, track.inBase, track.encoder->time_base);
  if (track.nextPts == AV_NOPTS_VALUE) track.nextPts = 0;
  // A packet the decoder refuses (a damaged one) is left out.
  if (avcodec_send_packet(track.decoder.get(), packet) < 0) return true;
  Frame decoded(av_frame_alloc());
  while (avcodec_receive_frame(track.decoder.get(), decoded.get()) >= 0) {
    // An upper bound that includes samples the converter may still hold. swr_convert returns the
    // real number, and only that many are queued.
    const int room = swr_get_out_samples(track.resampler.get(), decoded->nb_samples);
    Frame converted(av_frame_alloc());
    converted->nb_samples = room;
    converted->format = track.encoder->sample_fmt;
    av_channel_layout_copy(&converted->ch_layout, &track.encoder->ch_layout);
    if (room <= 0 || av_frame_get_buffer(converted.get(), 0) < 0) return false;
    const int samples = swr_convert(track.resampler.get(), converted->data, room,
                                    const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
    if (samples < 0) return false;
    if (av_audio_fifo_write(track.fifo.get(), reinterpret_cast<void**>(converted->data), samples) < samples)
      return false;
    av_frame_unref(decoded.get());
    // Draining after each decoded frame leaves less than one encoder frame in the queue.
    if (!DrainFifo(track, false)) return false;
  }
  return true;
}

RecordingRemuxer::Result Muxer::Run(const std::vector<std::string>& inputs) {
  if (!OpenInputs(inputs)) {
    m_result.error = "no stream of the recording could be read";
    return m_result;
  }
  if (avformat_alloc_output_context2(&m_context, nullptr, "mp4", m_output.c_str()) < 0 || !m_context) {
    m_result.error = "no MP4 writer";
    return m_result;
  }
  // The first picture or sound of the recording is at 0.
  m_context->avoid_negative_ts = AVFMT_AVOID_NEG_TS_MAKE_ZERO;
  // AddTrack appends to the row of its input, so the rows must exist first.
  m_tracks.resize(m_inputs.size());
  for (size_t i = 0; i < m_inputs.size(); ++i)
    for (unsigned s = 0; s < m_inputs[i]->nb_streams; ++s)
      if (!AddTrack(i, m_inputs[i]->streams[s])) {
        m_result.error = "out of memory";
        return m_result;
      }
  // Checked before avio_open, so no output file is created when there is nothing to put in it.
  if (m_result.videoTracks + m_result.audioTracks == 0) {
    m_result.error = "the recording holds no picture or sound a player plays";
    return m_result;
  }
  int code = avio_open(&m_context->pb, m_output.c_str(), AVIO_FLAG_WRITE);
  if (code < 0) {
    m_result.error = "cannot write " + m_output + ": " + AvError(code);
    return m_result;
  }
  AVDictionary* options = nullptr;
  // The index first, so a player starts before the whole file has come.
  av_dict_set(&options, "movflags", "+faststart", 0);
  code = avformat_write_header(m_context, &options);
  av_dict_free(&options);
  if (code < 0) {
    m_result.error = "cannot start the MP4 file: " + AvError(code);
    return m_result;
  }

  // Merge the inputs by time: each step writes the earliest waiting packet.
  std::vector<Packet> next(m_inputs.size());
  // Loads next[i] with the input's next usable packet, or null when reading ends. An index past
  // the table belongs to a stream the demuxer found only after the tracks were made; its packets
  // are dropped.
  const auto fill = [&](size_t i) {
    Packet packet(av_packet_alloc());
    while (av_read_frame(m_inputs[i].get(), packet.get()) >= 0) {
      const auto index = size_t(packet->stream_index);
      if (index < m_tracks[i].size() && m_tracks[i][index]->mode != Track::Mode::Skip) {
        next[i] = std::move(packet);
        return;
      }
      av_packet_unref(packet.get());
    }
    next[i].reset();
  };
  for (size_t i = 0; i < m_inputs.size(); ++i) fill(i);
  for (;;) {
    size_t earliest = m_inputs.size();
    int64_t earliestTime = 0;
    for (size_t i = 0; i < next.size(); ++i) {
      if (!next[i]) continue;
      const Track& track = *m_tracks[i][size_t(next[i]->stream_index)];
      const int64_t dts = next[i]->dts != AV_NOPTS_VALUE ? next[i]->dts : next[i]->pts;
      // Streams may have different time bases, so times are compared in microseconds: 40 at 1/1000
      // is 40000. A packet without a time counts as 0.
      const int64_t time = av_rescale_q(dts == AV_NOPTS_VALUE ? 0 : dts, track.inBase, AV_TIME_BASE_Q);
      // Only a strictly earlier time replaces the choice, so on a tie the input with the lower
      // index goes first.
      if (earliest == m_inputs.size() || time < earliestTime) {
        earliest = i;
        earliestTime = time;
      }
    }
    // No input has a packet left.
    if (earliest == m_inputs.size()) break;
    Track& track = *m_tracks[earliest][size_t(next[earliest]->stream_index)];
    const bool ok = track.mode == Track::Mode::Copy ? Write(track, next[earliest].get())
                                                    : Encode(track, next[earliest].get());
    if (!ok) {
      m_result.error = "writing the MP4 file failed";
      return m_result;
    }
    // Only the input just used is refilled, so each input holds at most one packet here at a time.
    fill(earliest);
  }
  // The rest of the queue must go in before the null frame, and both before the trailer, because
  // the encoder's last packets are still media to be written.
  for (auto& tracks : m_tracks)
    for (auto& track : tracks)
      if (track->mode == Track::Mode::Encode && (!DrainFifo(*track, true) || !SendFrame(*track, nullptr))) {
        m_result.error = "finishing the sound failed";
        return m_result;
      }
  // With faststart the trailer also moves the index ahead of the media, so the file is not whole
  // until this succeeds.
  if (av_write_trailer(m_context) < 0) {
    m_result.error = "finishing the MP4 file failed";
    return m_result;
  }
  m_result.ok = true;
  return m_result;
}

}  // namespace

RecordingRemuxer::Result RecordingRemuxer::Remux(const std::vector<std::string>& inputs, const std::string& output) {
  // The temporary Muxer is destroyed before the caller gets control back, so the output is closed
  // by then and can be moved.
  return Muxer(output).Run(inputs);
}
