#pragma once
// Sound files and measurements for the sound library tests: tones written
// with libsndfile, loudness of rendered frames.
#include <cstdint>
#include <string>
#include <vector>

namespace sound_fixtures {

enum class file_kind { Wav, Ogg };

// Writes a sine tone (amplitude 0 to 1 of full scale) to path; false when the
// file cannot be written.
bool WriteTone(const std::string &path, file_kind kind, double seconds, int channels = 1, int rate = 44100,
               double hz = 440.0, double amplitude = 0.5);

// Root mean square of interleaved 16-bit frames (all channels together),
// from frame `from` to the end.
double Rms(const std::vector<int16_t> &frames, int channels = 2, size_t from = 0);

} // namespace sound_fixtures
