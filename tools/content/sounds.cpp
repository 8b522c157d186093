// The game's sounds and music, synthesised: shots, explosions, footsteps,
// the engine, clicks and chimes as WAV, the wind and two music tracks as
// Ogg Vorbis, all written through libsndfile.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "tools/content/canvas.h"
#include "tools/content/content.h"

namespace content {
namespace {

constexpr float SOUND_Pi = 3.14159265f;
constexpr int SOUND_EffectRate = 22050, SOUND_MusicRate = 22050;

// A fixed noise source (the same file on every build).
class noise {
public:
  explicit noise(uint32_t seed) : State(seed * 2654435761u + 1) {}
  float Next() {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return static_cast<float>(State & 0xFFFFFF) / float(0x7FFFFF) - 1.f;
  }

private:
  uint32_t State;
};

struct lowpass {
  float K, Y = 0;
  lowpass(float cutoff, int rate) : K(1 - std::exp(-2 * SOUND_Pi * cutoff / rate)) {}
  float operator()(float x) { return Y += K * (x - Y); }
};

bool Write(output &out, const std::string &relative, const std::vector<float> &samples, int rate,
           int channels, bool ogg) {
  const std::filesystem::path path = std::filesystem::path(out.Root()) / relative;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const std::string temporary = path.string() + ".part";
  SNDFILE *f = sf_open(temporary.c_str(), SFM_WRITE, &info);
  if (!f) {
    std::fprintf(stderr, "tarmo_content: cannot write %s: %s\n", path.string().c_str(), sf_strerror(nullptr));
    ++out.Failures;
    return false;
  }
  if (ogg) {
    double quality = 0.4;
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  std::vector<float> clipped(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    clipped[i] = std::max(-1.f, std::min(1.f, samples[i]));
  const sf_count_t frames = static_cast<sf_count_t>(clipped.size() / static_cast<std::size_t>(channels));
  const bool ok = sf_writef_float(f, clipped.data(), frames) == frames;
  sf_close(f);
  if (ok) std::filesystem::rename(temporary, path, ec);
  if (!ok || ec) {
    ++out.Failures;
    return false;
  }
  return true;
}

std::vector<float> Render(float seconds, const std::function<float(float t, int i)> &fn,
                          int rate = SOUND_EffectRate) {
  std::vector<float> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = fn(static_cast<float>(i) / rate, static_cast<int>(i));
  // A few samples of fade at both ends against clicks.
  const std::size_t edge = std::min<std::size_t>(64, s.size() / 2);
  for (std::size_t i = 0; i < edge; ++i) {
    const float k = float(i) / edge;
    s[i] *= k;
    s[s.size() - 1 - i] *= k;
  }
  return s;
}

std::vector<float> Shot(float body, float decay, float seconds, uint32_t seed) {
  noise n(seed);
  lowpass lp(body, SOUND_EffectRate), lp2(body * 0.25f, SOUND_EffectRate);
  return Render(seconds, [&](float t, int) {
    const float e = std::exp(-t * decay);
    const float crack = n.Next() * std::exp(-t * decay * 4);
    const float boom = std::sin(2 * SOUND_Pi * (70 - 30 * t) * t) * std::exp(-t * decay * 0.8f);
    return 0.9f * (0.6f * lp(crack) + 0.5f * lp2(n.Next()) * e + 0.5f * boom);
  });
}

std::vector<float> Blast(float seconds, uint32_t seed) {
  noise n(seed);
  lowpass lp(500, SOUND_EffectRate), deep(90, SOUND_EffectRate);
  return Render(seconds, [&](float t, int) {
    const float e = std::exp(-t * 2.6f), attack = std::min(1.f, t * 200);
    const float crackle = (n.Next() > 0.985f ? n.Next() : 0) * std::exp(-t * 3);
    return attack * (1.2f * lp(n.Next()) * e + 2.5f * deep(n.Next()) * e + 0.6f * crackle +
                     0.5f * std::sin(2 * SOUND_Pi * 45 * t) * std::exp(-t * 4));
  });
}

std::vector<float> Step(float cutoff, float seconds, float gain, uint32_t seed) {
  noise n(seed);
  lowpass lp(cutoff, SOUND_EffectRate);
  return Render(seconds, [&](float t, int) {
    return gain * lp(n.Next()) * std::exp(-t * 40) * std::min(1.f, t * 400);
  });
}

std::vector<float> Tones(const std::vector<std::pair<float, float>> &notes, float each, float gain) {
  const float seconds = each * notes.size() + 0.6f;
  return Render(seconds, [&](float t, int) {
    float v = 0;
    for (std::size_t k = 0; k < notes.size(); ++k) {
      const float start = each * k, u = t - start;
      if (u < 0) continue;
      const float f = notes[k].first;
      const float env = std::min(1.f, u * 80) * std::exp(-u * notes[k].second);
      v += env * (std::sin(2 * SOUND_Pi * f * u) + 0.3f * std::sin(4 * SOUND_Pi * f * u) +
                  0.1f * std::sin(6 * SOUND_Pi * f * u));
    }
    return gain * v;
  });
}

// A loop of the engine: whole cycles of every partial in one second.
std::vector<float> Engine() {
  noise n(5);
  lowpass lp(300, SOUND_EffectRate);
  return Render(1.0f, [&](float t, int) {
    const float firing = 0.5f + 0.5f * std::sin(2 * SOUND_Pi * 24 * t);
    return 0.35f * std::sin(2 * SOUND_Pi * 48 * t) * (0.6f + 0.4f * firing) +
           0.2f * std::sin(2 * SOUND_Pi * 96 * t) + 0.25f * lp(n.Next()) * firing;
  });
}

float Midi(float note) {
  return 440.f * std::pow(2.f, (note - 69) / 12.f);
}

// A piece of music: chords held by a soft pad, an arpeggio over them, a
// bass on the roots and a quiet pulse; stereo.
struct piece {
  float Bpm;
  std::vector<std::vector<int>> Chords; // MIDI notes, one chord a bar
  int Bars;
  float Brightness; // 0..1: the arpeggio's timbre
  uint32_t Seed;
};

std::vector<float> Music(const piece &p) {
  const float beat = 60.f / p.Bpm, bar = 4 * beat;
  const float seconds = bar * p.Bars + 3;
  const int rate = SOUND_MusicRate;
  const std::size_t n = static_cast<std::size_t>(seconds * rate);
  std::vector<float> left(n), right(n);
  noise hiss(p.Seed);
  lowpass hat(6000, rate);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = float(i) / rate;
    const int b = std::min(p.Bars - 1, static_cast<int>(t / bar));
    const std::vector<int> &chord = p.Chords[static_cast<std::size_t>(b) % p.Chords.size()];
    const float inBar = t - b * bar;
    const float fadeOut = t > bar * p.Bars ? std::max(0.f, 1 - (t - bar * p.Bars) / 3) : 1;
    const float fadeIn = std::min(1.f, t / 2);
    // Pad: the chord, slowly swelling each bar.
    float pad = 0;
    for (int note : chord) {
      const float f = Midi(static_cast<float>(note));
      pad += std::sin(2 * SOUND_Pi * f * t + 0.3f * std::sin(2 * SOUND_Pi * 0.2f * t)) +
             0.25f * std::sin(2 * SOUND_Pi * 2 * f * t * 1.003f);
    }
    pad *= 0.05f * (0.7f + 0.3f * std::sin(SOUND_Pi * inBar / bar));
    // Arpeggio: eighth notes up and down the chord, an octave higher.
    const int step = static_cast<int>(inBar / (beat / 2));
    static const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    const int note = chord[static_cast<std::size_t>(order[step % 8]) % chord.size()] + 12;
    const float u = inBar - step * (beat / 2);
    const float f = Midi(static_cast<float>(note));
    const float env = std::min(1.f, u * 200) * std::exp(-u * (5 - 2 * p.Brightness));
    const float arp =
        env * (std::sin(2 * SOUND_Pi * f * u) + p.Brightness * 0.4f * std::sin(4 * SOUND_Pi * f * u) +
               p.Brightness * 0.15f * std::sin(6 * SOUND_Pi * f * u));
    // Bass on beats 1 and 3.
    const float bu = std::fmod(inBar, 2 * beat);
    const float bf = Midi(static_cast<float>(chord[0] - 12));
    const float bass =
        0.22f * std::sin(2 * SOUND_Pi * bf * bu) * std::min(1.f, bu * 60) * std::exp(-bu * 1.6f);
    // A soft pulse: a muted kick on the beat and a hiss off it.
    const float ku = std::fmod(inBar, beat);
    const float kick =
        0.25f * std::sin(2 * SOUND_Pi * (55 + 60 * std::exp(-ku * 30)) * ku) * std::exp(-ku * 14);
    const float hu = std::fmod(inBar + beat / 2, beat);
    const float hh = 0.05f * (hiss.Next() - hat(hiss.Next())) * std::exp(-hu * 60);
    const float mix = fadeIn * fadeOut;
    left[i] = mix * (pad + 0.11f * arp * 0.8f + bass + kick + hh * 0.7f);
    right[i] = mix * (pad + 0.11f * arp * 1.2f + bass + kick + hh * 1.3f);
  }
  // A short echo for space.
  const std::size_t delay = static_cast<std::size_t>(beat * 0.75f * rate);
  for (std::size_t i = delay; i < n; ++i) {
    left[i] += 0.25f * right[i - delay];
    right[i] += 0.25f * left[i - delay];
  }
  std::vector<float> both(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    both[2 * i] = 0.8f * left[i];
    both[2 * i + 1] = 0.8f * right[i];
  }
  return both;
}

} // namespace

void MakeSounds(output &out) {
  const std::string shell = "data/sounds/", level = "data/worlds/sounds/";
  Write(out, shell + "click.wav", Step(3000, 0.05f, 0.9f, 1), SOUND_EffectRate, 1, false);
  Write(out, shell + "hover.wav", Tones({{1320, 40}}, 0.05f, 0.12f), SOUND_EffectRate, 1, false);
  Write(out, shell + "message.wav", Tones({{660, 6}, {880, 5}}, 0.12f, 0.25f), SOUND_EffectRate, 1, false);
  Write(out, shell + "victory.wav", Tones({{523, 3}, {659, 3}, {784, 3}, {1046, 2}}, 0.16f, 0.22f),
        SOUND_EffectRate, 1, false);
  Write(out, shell + "defeat.wav", Tones({{440, 3}, {415, 3}, {392, 3}, {330, 2}}, 0.24f, 0.22f),
        SOUND_EffectRate, 1, false);
  Write(out, level + "rifle.wav", Shot(2500, 14, 0.45f, 2), SOUND_EffectRate, 1, false);
  Write(out, level + "cannon.wav", Shot(900, 4, 1.4f, 3), SOUND_EffectRate, 1, false);
  Write(out, level + "explosion.wav", Blast(2.0f, 4), SOUND_EffectRate, 1, false);
  Write(out, level + "hit.wav", Step(700, 0.15f, 1.0f, 6), SOUND_EffectRate, 1, false);
  Write(out, level + "death.wav",
        Render(0.6f,
               [](float t, int) {
                 const float f = 200 - 70 * t;
                 return 0.3f * std::exp(-t * 3) *
                        (std::sin(2 * SOUND_Pi * f * t) + 0.5f * std::sin(4 * SOUND_Pi * f * t + 1) +
                         0.3f * std::sin(2 * SOUND_Pi * 5 * t) * std::sin(6 * SOUND_Pi * f * t));
               }),
        SOUND_EffectRate, 1, false);
  Write(out, level + "engine.wav", Engine(), SOUND_EffectRate, 1, false);
  Write(out, level + "reply.wav", Tones({{1000, 30}, {1250, 30}}, 0.09f, 0.15f), SOUND_EffectRate, 1, false);
  Write(out, level + "step_grass.wav", Step(1800, 0.12f, 0.5f, 7), SOUND_EffectRate, 1, false);
  Write(out, level + "step_sand.wav", Step(4000, 0.12f, 0.35f, 8), SOUND_EffectRate, 1, false);
  Write(out, level + "step_earth.wav", Step(600, 0.12f, 0.8f, 9), SOUND_EffectRate, 1, false);
  {
    noise n(10);
    lowpass lp(400, SOUND_EffectRate);
    Write(out, level + "wind.ogg",
          Render(10,
                 [&](float t, int) {
                   return 0.5f * lp(n.Next()) *
                          (0.6f + 0.4f * std::sin(2 * SOUND_Pi * t / 10) * std::sin(2 * SOUND_Pi * t / 3.3f));
                 }),
          SOUND_EffectRate, 1, true);
  }
  // Two tracks: a calm one in C major and a darker one in A minor.
  Write(out, "data/Music/track1.ogg",
        Music({84, {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, 20, 0.6f, 11}), SOUND_MusicRate,
        2, true);
  Write(out, "data/Music/track2.ogg",
        Music({70, {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}, 16, 0.3f, 12}), SOUND_MusicRate,
        2, true);
}

} // namespace content
