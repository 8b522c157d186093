/*
 * Opens a clip with the FFmpeg libraries and hands out single frames as bottom-up bitmaps in
 * memory. Open finds the video stream, its decoder, rate and length; Frame then decodes onward or
 * seeks first, and ToDib converts the decoded picture. Last, Ended and Draining record where the
 * decoder stands, so reading frames in rising order needs no seek, while a jump costs decoding
 * from an earlier key frame.
 */
#include "platform/video_clip.h"

#include "platform/platform_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace platform {

namespace {

// Written byte by byte, low byte first, so the header comes out the same on any host and at any
// alignment.
void PutU16(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t *p, uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

class ffmpeg_clip final : public video_clip {
public:
  // Also runs after an Open that failed halfway: these calls accept members that are still null.
  ~ffmpeg_clip() override {
    sws_freeContext(Scaler);
    av_frame_free(&Decoded);
    av_packet_free(&Packet);
    avcodec_free_context(&Codec);
    avformat_close_input(&Format);
  }

  bool Open(const char *path) {
    // This level holds for the whole process, not just for this clip.
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_open_input(&Format, path, nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(Format, nullptr) < 0) return false;
    const AVCodec *decoder = nullptr;
    Stream = av_find_best_stream(Format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (Stream < 0 || !decoder) return false;
    AVStream *s = Format->streams[Stream];
    Codec = avcodec_alloc_context3(decoder);
    if (!Codec || avcodec_parameters_to_context(Codec, s->codecpar) < 0) return false;
    if (avcodec_open2(Codec, decoder, nullptr) < 0) return false;
    Packet = av_packet_alloc();
    Decoded = av_frame_alloc();
    if (!Packet || !Decoded) return false;
    // The average rate is preferred, then the stream's base rate, then 25 frames a second, so that
    // Rate can be inverted below without a zero.
    Rate = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
    if (!Rate.num || !Rate.den) Rate = AVRational{25, 1};
    // The length comes from the stream's frame count or else from a duration: 900000 ticks of
    // 1/90000 s are 10 s, which at 25 frames a second makes 250 frames. A clip whose length stays
    // unknown is refused.
    Frames = s->nb_frames > 0 ? static_cast<int>(s->nb_frames) : 0;
    if (!Frames && s->duration > 0)
      Frames = static_cast<int>(av_rescale_q(s->duration, s->time_base, av_inv_q(Rate)));
    if (!Frames && Format->duration > 0)
      Frames = static_cast<int>(av_rescale_q(Format->duration, AVRational{1, AV_TIME_BASE}, av_inv_q(Rate)));
    return Frames > 0 && Codec->width > 0 && Codec->height > 0;
  }

  int Length() const override { return Frames; }

  bool Frame(int index, std::vector<uint8_t> &dib) override {
    if (index < 0 || index >= Frames) return false;
    if (index != Last + 1 || Ended) {
      // Random access: back to the key frame before the wanted one, then
      // decode forward to it.
      AVStream *s = Format->streams[Stream];
      // The frame number becomes a stream time: frame 50 at 25 frames a second is 2 s, or 25600 in
      // ticks of 1/12800 s. Streams need not start at zero, so the start time is added.
      int64_t ts = av_rescale_q(index, av_inv_q(Rate), s->time_base);
      if (s->start_time != AV_NOPTS_VALUE) ts += s->start_time;
      if (av_seek_frame(Format, Stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
          av_seek_frame(Format, Stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
        return false;
      // Drops frames buffered from the old position, and lets a decoder that was already drained
      // take packets again.
      avcodec_flush_buffers(Codec);
      Ended = false;
      Draining = false;
      Last = -1;
      Target = index;
    } else {
      Target = index;
    }
    while (DecodeNext()) {
      int n = FrameNumberOf(Decoded);
      // Frames before the target are decoded only because later ones build on them. If numbers are
      // skipped, the next one stands in: with target 7 and frames 5, 6, 8, the frame numbered 8 is
      // returned as 7.
      if (n >= Target) {
        Last = Target;
        return ToDib(dib);
      }
    }
    // The decoder has nothing more to give, so the next request has to seek even if its index
    // follows Last.
    Ended = true;
    return false;
  }

private:
  // Inverse of the time calculation in Frame. Rounding matters: in milliseconds at 30 frames a
  // second, frame 1 is stamped 33, which is 0.99 frames and would be cut to 0.
  int FrameNumberOf(const AVFrame *f) const {
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return Last + 1;
    AVStream *s = Format->streams[Stream];
    if (s->start_time != AV_NOPTS_VALUE) pts -= s->start_time;
    AVRational perFrame = av_inv_q(Rate);
    // Round to the nearest frame number.
    return static_cast<int>(av_rescale_q_rnd(pts, s->time_base, perFrame, AV_ROUND_NEAR_INF));
  }

  // Asks the decoder for a frame first and feeds it a packet only when it wants more input, since
  // one packet need not yield exactly one frame.
  bool DecodeNext() {
    for (;;) {
      int r = avcodec_receive_frame(Codec, Decoded);
      if (r == 0) return true;
      if (r != AVERROR(EAGAIN)) return false;
      if (Draining) return false;
      r = av_read_frame(Format, Packet);
      if (r < 0) {
        // The null packet tells the decoder that the input is over, so it releases the frames it
        // still holds back.
        Draining = true;
        avcodec_send_packet(Codec, nullptr);
        continue;
      }
      if (Packet->stream_index == Stream) avcodec_send_packet(Codec, Packet);
      av_packet_unref(Packet);
    }
  }

  bool ToDib(std::vector<uint8_t> &dib) {
    int w = Decoded->width, h = Decoded->height;
    AVPixelFormat src = static_cast<AVPixelFormat>(Decoded->format);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(src);
    if (!desc || w <= 0 || h <= 0) return false;
    bool palette = (desc->flags & AV_PIX_FMT_FLAG_PAL) || src == AV_PIX_FMT_GRAY8;
    bool alpha = (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    int bitCount = palette ? 8 : alpha ? 32 : 24;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and fill 16.
    std::size_t row = (std::size_t(w) * (bitCount / 8) + 3) & ~std::size_t(3);
    std::size_t paletteBytes = palette ? 1024 : 0;
    dib.assign(40 + paletteBytes + row * h, 0);
    uint8_t *p = dib.data();
    PutU32(p, 40);
    PutU32(p + 4, uint32_t(w));
    PutU32(p + 8, uint32_t(h));
    PutU16(p + 12, 1);
    PutU16(p + 14, uint32_t(bitCount));
    PutU32(p + 16, 0);
    PutU32(p + 20, uint32_t(row * h));
    if (palette) return true; // refused by the loader, as an 8-bit frame always was

    AVPixelFormat dst = alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    Scaler = sws_getCachedContext(Scaler, w, h, src, w, h, dst, SWS_POINT, nullptr, nullptr, nullptr);
    if (!Scaler) return false;
    // Bottom row first: start at the last row and step backwards.
    uint8_t *pixels = p + 40;
    // The positive height in the header means bottom row first. With 3 rows of 16 bytes, the top
    // row is written at offset 32 and the stride of -16 leads back to 0.
    uint8_t *planes[4] = {pixels + row * (h - 1), nullptr, nullptr, nullptr};
    int strides[4] = {-static_cast<int>(row), 0, 0, 0};
    sws_scale(Scaler, Decoded->data, Decoded->linesize, 0, h, planes, strides);
    return true;
  }

  AVFormatContext *Format = nullptr;
  AVCodecContext *Codec = nullptr;
  AVPacket *Packet = nullptr;
  AVFrame *Decoded = nullptr;
  SwsContext *Scaler = nullptr;
  AVRational Rate{25, 1};
  int Stream = -1;
  int Frames = 0;
  int Last = -1;
  int Target = 0;
  bool Draining = false;
  bool Ended = false;
};

} // namespace

std::unique_ptr<video_clip> video_clip::Open(const char *path) {
  if (!path) return nullptr;
  auto clip = std::make_unique<ffmpeg_clip>();
  if (!clip->Open(path)) {
    PlatformLog(LOG_Error, "video_clip::Open : \"%s\" is no clip with a video stream", path);
    return nullptr;
  }
  return clip;
}

} // namespace platform
