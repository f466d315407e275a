// Four menu and level music loops, each a few bars long and written as note lists. Notes are
// rendered past the loop end and folded back, and the reverb runs round the loop, so every
// piece loops without a gap or a click.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Synth.h"

namespace ah::contentgen {
namespace {

// Seconds of tail rendered after the loop and folded back onto its start.
constexpr float kTail = 4.0f;

struct Song {
  float bpm;
  float beats;  // loop length
  Sound out;
  Song(float tempo, float loopBeats)
      : bpm(tempo), beats(loopBeats), out(loopBeats * 60.0f / tempo + kTail) {}
  float sec(float beat) const { return beat * 60.0f / bpm; }
  Sound finish(float reverbSize, float wet) {
    out.wrapTo(sec(beats));
    Reverb(reverbSize, 0.45f, 0.85f).applyLooped(out, wet);
    out.normalize(0.8f);
    return std::move(out);
  }
};

// Saws a few hundredths of a semitone apart, summed: the thick body of pads and strings.
template <int N>
struct DetunedSaws {
  float detune[N];  // semitones
  float phase[N];   // where each saw starts, 0..1
  float next(float note) {
    float v = 0;
    for (int k = 0; k < N; ++k) {
      float dt = midiToHz(note + detune[k]) / Sound::kRate;
      phase[k] += dt;
      if (phase[k] >= 1.0f) phase[k] -= 1.0f;
      v += sawWave(phase[k], dt);
    }
    return v;
  }
};

// Three detuned saws through a soft low-pass with a slow swell: an analogue-style pad.
void pad(Sound& s, float at, float dur, float note, float gain) {
  DetunedSaws<3> saws{{-0.08f, 0.0f, 0.07f}, {0.0f, 0.33f, 0.71f}};
  OnePole lp1(900.0f), lp2(1400.0f);
  size_t first = Sound::indexOf(at), count = Sound::indexOf(dur + 1.5f);
  for (size_t n = 0; n < count && first + n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    float v = lp2.process(lp1.process(saws.next(note)));
    float env = std::min(t / 0.9f, 1.0f) * (t > dur ? std::exp(-(t - dur) / 0.4f) : 1.0f);
    s[first + n] += v * env * gain;
  }
}

// Pulse lead or bass of an old sound chip: square with a duty cycle and a quick decay.
void chip(Sound& s, float at, float dur, float note, float duty, float gain, bool vibrato) {
  float phase = 0;
  size_t first = Sound::indexOf(at), count = Sound::indexOf(dur + 0.03f);
  for (size_t n = 0; n < count && first + n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    float hz = midiToHz(note) *
               (vibrato && t > 0.15f ? 1.0f + 0.006f * std::sin(kTwoPi * 6.0f * t) : 1.0f);
    float dt = hz / Sound::kRate;
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    float env = std::min(t / 0.002f, 1.0f) * (0.6f + 0.4f * std::exp(-t / 0.08f));
    if (t > dur) env *= std::max(0.0f, 1.0f - (t - dur) / 0.03f);
    s[first + n] += squareWave(phase, dt, duty) * env * gain;
  }
}

void triangle(Sound& s, float at, float dur, float note, float gain) {
  float phase = 0, dt = midiToHz(note) / Sound::kRate;
  size_t first = Sound::indexOf(at), count = Sound::indexOf(dur + 0.02f);
  for (size_t n = 0; n < count && first + n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    phase += dt;
    if (phase >= 1.0f) phase -= 1.0f;
    float env =
        std::min(t / 0.003f, 1.0f) * (t > dur ? std::max(0.0f, 1.0f - (t - dur) / 0.02f) : 1.0f);
    s[first + n] += triangleWave(phase) * env * gain;
  }
}

// A music-box tine: a bright, long-ringing partial series with a tiny pluck.
void musicBox(Sound& s, float at, float note, float gain, Rng& rng) {
  float f = midiToHz(note);
  addModes(s, at,
           {{f, 1.3f, 1.0f},
            {f * 3.0f, 0.45f, 0.3f},
            {f * 5.95f, 0.2f, 0.15f},
            {f * 9.1f, 0.08f, 0.08f}},
           gain, rng, 0.002f);
  addNoiseBurst(s, at, 0.0003f, 0.002f, Biquad::highpass(4000.0f), gain * 0.2f, rng);
}

// Bowed strings with a nervous tremolo.
void strings(Sound& s, float at, float dur, float note, float gain) {
  DetunedSaws<2> saws{{-0.06f, 0.06f}, {0.0f, 0.5f}};
  OnePole lp(1800.0f);
  size_t first = Sound::indexOf(at), count = Sound::indexOf(dur + 0.6f);
  for (size_t n = 0; n < count && first + n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    float v = saws.next(note);
    float trem = 0.6f + 0.4f * std::sin(kTwoPi * 9.0f * t);
    float env = std::min(t / 0.3f, 1.0f) * (t > dur ? std::exp(-(t - dur) / 0.15f) : 1.0f);
    s[first + n] += lp.process(v) * trem * env * gain;
  }
}

void kick(Sound& s, float at, float gain) {
  addThump(s, at, 150.0f, 45.0f, 0.06f, gain);
}
void hat(Sound& s, float at, float gain, Rng& rng) {
  addNoiseBurst(s, at, 0.0005f, 0.015f, Biquad::highpass(7000.0f), gain, rng);
}
void snare(Sound& s, float at, float gain, Rng& rng) {
  addNoiseBurst(s, at, 0.0005f, 0.06f, Biquad::bandpass(2000.0f, 0.8f), gain, rng);
  addThump(s, at, 200.0f, 170.0f, 0.03f, gain * 0.5f);
}

// Slow dark pads in A minor: Am, F, Dm, E, with a bell now and then. 60 bpm, 16 s.
Sound ambientPads() {
  Rng rng("music_0");
  Song song(60.0f, 16.0f);
  const float chords[4][4] = {
      {45, 57, 60, 64}, {41, 57, 60, 65}, {38, 57, 62, 65}, {40, 56, 59, 64}};
  for (int bar = 0; bar < 4; ++bar)
    for (float note : chords[bar])
      pad(song.out, song.sec(bar * 4.0f), song.sec(4.0f) - 0.2f, note, note < 50 ? 0.35f : 0.2f);
  const float bells[6][2] = {{1.0f, 76}, {3.5f, 72},  {6.0f, 77},
                             {9.0f, 74}, {12.5f, 71}, {14.0f, 68}};
  for (const auto& b : bells) musicBox(song.out, song.sec(b[0]), b[1], 0.12f, rng);
  return song.finish(1.8f, 0.45f);
}

// Chip tune at 120 bpm: an arpeggio lead over a triangle bass and noise drums. 8 bars, 16 s.
Sound chiptune() {
  Rng rng("music_1");
  Song song(120.0f, 32.0f);
  const float roots[8] = {57, 53, 48, 55, 57, 53, 50, 52};
  const float minor[3] = {0, 3, 7}, major[3] = {0, 4, 7};
  const bool isMajor[8] = {false, true, true, true, false, true, false, true};
  for (int bar = 0; bar < 8; ++bar) {
    float base = bar * 4.0f;
    const float* tri = isMajor[bar] ? major : minor;
    for (int i = 0; i < 8; ++i) {
      float beat = base + i * 0.5f;
      triangle(song.out, song.sec(beat), song.sec(0.45f), roots[bar] - 24 + (i % 2 ? 12 : 0),
               0.35f);
      hat(song.out, song.sec(beat), i % 2 ? 0.08f : 0.12f, rng);
    }
    for (int i = 0; i < 16; ++i) {
      float beat = base + i * 0.25f;
      float note = roots[bar] + 12 + tri[i % 3] + (i % 6 >= 3 ? 12 : 0);
      chip(song.out, song.sec(beat), song.sec(0.2f), note, 0.125f, 0.08f, false);
    }
    kick(song.out, song.sec(base), 0.6f);
    kick(song.out, song.sec(base + 2.0f), 0.6f);
    snare(song.out, song.sec(base + 1.0f), 0.25f, rng);
    snare(song.out, song.sec(base + 3.0f), 0.25f, rng);
  }
  // A melody over the second half of the loop.
  const float melody[][3] = {{16, 76, 1},       {17, 74, 0.5f}, {17.5f, 72, 0.5f}, {18, 74, 2},
                             {20, 72, 1},       {21, 69, 1},    {22, 67, 2},       {24, 69, 1},
                             {25, 72, 1},       {26, 76, 2},    {28, 74, 1},       {29, 72, 0.5f},
                             {29.5f, 71, 0.5f}, {30, 69, 1.5f}};
  for (const auto& m : melody)
    chip(song.out, song.sec(m[0]), song.sec(m[2]) - 0.05f, m[1], 0.5f, 0.12f, true);
  return song.finish(0.6f, 0.15f);
}

// A slightly wrong music box waltz over a low drone: E minor, 3/4 at 100 bpm, 8 bars.
Sound musicBoxWaltz() {
  Rng rng("music_2");
  Song song(100.0f, 24.0f);
  const float tune[][2] = {{0, 64},  {1, 67},  {2, 71},  {3, 70},  {4, 67},  {5, 64},  {6, 66},
                           {7, 67},  {8, 69},  {9, 71},  {11, 64}, {12, 64}, {13, 67}, {14, 71},
                           {15, 72}, {16, 71}, {17, 67}, {18, 66}, {19, 63}, {20, 66}, {21, 64}};
  for (const auto& n : tune) musicBox(song.out, song.sec(n[0]), n[1] + 12, 0.25f, rng);
  for (int bar = 0; bar < 8; ++bar)
    musicBox(song.out, song.sec(bar * 3.0f), bar % 2 ? 47 : 40, 0.2f, rng);
  pad(song.out, 0.0f, song.sec(24.0f), 28, 0.25f);
  pad(song.out, 0.0f, song.sec(24.0f), 35, 0.15f);
  return song.finish(1.6f, 0.4f);
}

// Tension cue: a pulsing low ostinato, a cluster of tremolo strings and a drum hit per bar.
// 100 bpm, 5 bars of 4, 12 s.
Sound tension() {
  Rng rng("music_3");
  Song song(100.0f, 20.0f);
  for (int i = 0; i < 80; ++i) {
    float note = (i % 16 == 14 || i % 16 == 15) ? 41 : 40;
    chip(song.out, song.sec(i * 0.25f), song.sec(0.18f), note, 0.3f, i % 4 == 0 ? 0.2f : 0.12f,
         false);
  }
  const float cluster[3] = {64, 65, 71};
  for (int bar = 0; bar < 5; ++bar) {
    kick(song.out, song.sec(bar * 4.0f), 0.9f);
    addNoiseBurst(song.out, song.sec(bar * 4.0f), 0.002f, 0.3f, Biquad::lowpass(400.0f), 0.3f, rng);
  }
  for (float note : cluster) strings(song.out, song.sec(0.0f), song.sec(19.5f), note, 0.09f);
  strings(song.out, song.sec(8.0f), song.sec(11.5f), 76, 0.06f);
  return song.finish(1.2f, 0.3f);
}

}  // namespace

void addMusic(std::vector<Asset>& out) {
  auto add = [&](int index, const char* description, std::function<Sound()> make) {
    out.push_back({"sounds/music_" + std::to_string(index) + ".wav",
                   "music",
                   description,
                   {},
                   std::move(make)});
  };
  add(0, "Music loop: slow dark synth pads with distant bells", ambientPads);
  add(1, "Music loop: minor-key chip tune with arpeggios and drums", chiptune);
  add(2, "Music loop: out-of-tune music box waltz over a drone", musicBoxWaltz);
  add(3, "Music loop: tense pulsing ostinato with tremolo strings", tension);
}

}  // namespace ah::contentgen
