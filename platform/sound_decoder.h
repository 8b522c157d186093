#pragma once
// Reading sound files through libsndfile (WAV, OGG Vorbis, FLAC ...) as
// interleaved 16-bit samples, one or two channels. Used whole (samples held
// in memory) and piece by piece (streams).
#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace platform {

class sound_decoder {
public:
  sound_decoder() = default;
  ~sound_decoder();
  sound_decoder(const sound_decoder &) = delete;
  sound_decoder &operator=(const sound_decoder &) = delete;

  // Opens the file and checks that it holds sound this layer plays; 0, or a
  // negative SOUND_Err code with a log line. The name is the program's
  // ("data\Music\Track1.ogg", any letter case) or a host path.
  int Open(const std::string &name);
  void Close();

  int Channels() const { return ChannelCount; }
  int Rate() const { return SampleRate; }

  // Reads up to `frames` frames into out (frames x Channels() samples);
  // answers the frames read, 0 at the end of the file or on a read error.
  int Read(int16_t *out, int frames);
  // Back to the first frame; false when the file cannot seek.
  bool Rewind();

private:
  SNDFILE *File = nullptr;
  int ChannelCount = 0;
  int SampleRate = 0;
};

// A whole sound in memory.
struct sound_pcm {
  int Channels = 0;
  int Rate = 0;
  std::vector<int16_t> Samples; // interleaved
  int64_t Frames() const { return Channels ? int64_t(Samples.size()) / Channels : 0; }
};

// The longest sound held in memory, in frames (about 25 minutes at 44.1 kHz).
constexpr int64_t SOUND_MaxMemoryFrames = int64_t(1) << 26;

// Decodes a whole file (named as for sound_decoder::Open); 0, or a negative
// SOUND_Err code with a log line.
int DecodeSoundFile(const std::string &name, sound_pcm &out);

// The average of the channels of interleaved stereo into out (frames samples).
void DownmixToMono(const int16_t *stereo, int frames, int16_t *out);

} // namespace platform
