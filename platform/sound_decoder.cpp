/*
 * Reads sound files through libsndfile as 16-bit samples, for streams and for sounds held whole.
 * Open checks a file before the decoder takes it over, Read and Rewind work on that handle, and
 * DecodeSoundFile runs a local decoder chunk by chunk until the file ends.
 */
#include "platform/sound_decoder.h"

#include "platform/path_resolver.h"
#include "platform/platform_log.h"
#include "platform/sound_library.h"

#include <sndfile.h>

namespace platform {

sound_decoder::~sound_decoder() {
  Close();
}

void sound_decoder::Close() {
  if (File) sf_close(File);
  File = nullptr;
  ChannelCount = SampleRate = 0;
}

int sound_decoder::Open(const std::string &name) {
  // Closing first means a failed Open leaves the decoder closed, so Read answers 0 instead of
  // going on with the previous file.
  Close();
  std::string path = ResolvePath(name.c_str());
  SF_INFO info{};
  SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    PlatformLog(LOG_Error, "sound: cannot open \"%s\": %s", path.c_str(), sf_strerror(nullptr));
    return SOUND_ErrNoFile;
  }
  if (info.channels < 1 || info.channels > 2) {
    PlatformLog(LOG_Error, "sound: \"%s\" has %d channels, only mono and stereo play", path.c_str(),
                info.channels);
    sf_close(file);
    return SOUND_ErrFormat;
  }
  if (info.samplerate < 1000 || info.samplerate > 192000) {
    PlatformLog(LOG_Error, "sound: \"%s\" has an unusable sample rate %d", path.c_str(), info.samplerate);
    sf_close(file);
    return SOUND_ErrFormat;
  }
  // Taken over only after both checks; until here the handle is local, which is why the refusals
  // close it themselves.
  File = file;
  ChannelCount = info.channels;
  SampleRate = info.samplerate;
  return SOUND_Ok;
}

int sound_decoder::Read(int16_t *out, int frames) {
  if (!File || frames <= 0) return 0;
  sf_count_t got = sf_readf_short(File, out, frames);
  return got > 0 ? int(got) : 0;
}

bool sound_decoder::Rewind() {
  return File && sf_seek(File, 0, SEEK_SET) == 0;
}

int DecodeSoundFile(const std::string &path, sound_pcm &out) {
  out = sound_pcm{};
  sound_decoder decoder;
  int res = decoder.Open(path);
  if (res < 0) return res;
  out.Channels = decoder.Channels();
  out.Rate = decoder.Rate();
  // The frame count in the header is not trusted: read until the file ends.
  constexpr int chunk = 16384;
  for (;;) {
    size_t used = out.Samples.size();
    // A full chunk is counted in before the vector grows, so it stays within the limit: 4096
    // chunks of 16384 make 2^26 frames.
    if (int64_t(used / out.Channels) + chunk > SOUND_MaxMemoryFrames) {
      PlatformLog(LOG_Error, "sound: \"%s\" is too long to be held in memory", path.c_str());
      out = sound_pcm{};
      return SOUND_ErrMemory;
    }
    out.Samples.resize(used + size_t(chunk) * out.Channels);
    int got = decoder.Read(out.Samples.data() + used, chunk);
    // Cuts off the part of the chunk that was not filled.
    out.Samples.resize(used + size_t(got) * out.Channels);
    if (got < chunk) break;
  }
  return SOUND_Ok;
}

// The sum needs int: 30000 + 30000 would overflow 16 bits, its half fits again.
void DownmixToMono(const int16_t *stereo, int frames, int16_t *out) {
  for (int i = 0; i < frames; ++i)
    out[i] = int16_t((int(stereo[2 * i]) + int(stereo[2 * i + 1])) / 2);
}

} // namespace platform
