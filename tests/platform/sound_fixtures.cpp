/*
 * Writes sine tones through libsndfile and measures the loudness of 16-bit samples, so sound tests
 * need no stored audio files.
 */
#include "tests/platform/sound_fixtures.h"

#include <sndfile.h>

#include <cmath>

namespace sound_fixtures {

bool WriteTone(const std::string &path, file_kind kind, double seconds, int channels, int rate, double hz,
               double amplitude) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format =
      kind == file_kind::Wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // For example, 0.1 seconds at 44100 gives 4410 frames; 0 seconds gives a valid file without
  // frames.
  auto frames = sf_count_t(seconds * rate);
  std::vector<float> data(size_t(frames) * channels);
  for (sf_count_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[size_t(i) * channels + c] = float(amplitude * std::sin(2.0 * M_PI * hz * double(i) / rate));
  bool ok = sf_writef_float(file, data.data(), frames) == frames;
  // The close comes first in the condition so that the file is closed even after a short write.
  return sf_close(file) == 0 && ok;
}

double Rms(const std::vector<int16_t> &frames, int channels, size_t from) {
  double sum = 0;
  size_t count = 0;
  // Counts single samples, not frames; if `from` is past the end, the result is 0.
  for (size_t i = from * channels; i < frames.size(); ++i, ++count)
    sum += double(frames[i]) * double(frames[i]);
  return count ? std::sqrt(sum / double(count)) : 0.0;
}

} // namespace sound_fixtures
