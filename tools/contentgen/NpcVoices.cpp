// Short spoken lines for the characters: the companion agreeing to follow, telling the player
// he will wait, and two jokes (a quick line ending in a laugh); the monster's breath-growl as it
// walks. Made like the NPC murmur, from the formant voice, with a melody per kind of line.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Synth.h"
#include "tools/contentgen/Voice.h"

namespace ah::contentgen {
namespace {

struct Line {
  const char* seed;
  float length;
  float pitch;      // Hz at the start
  float glide;      // pitch change over the line, as a fraction (+ rises, - falls)
  float formants;   // 1 for a grown man, more for a boy
  float syllableLen;
  bool laugh;
};

Sound speak(const Line& line) {
  Rng rng(line.seed);
  Sound s(line.length);
  struct Syllable {
    float start, len, stress;
    int vowel;
  };
  std::vector<Syllable> syl;
  const float speechEnd = line.laugh ? line.length * 0.55f : line.length - 0.25f;
  for (float t = 0.04f; t < speechEnd;) {
    const float len = rng.range(line.syllableLen * 0.7f, line.syllableLen * 1.3f);
    syl.push_back({t, len, rng.chance(0.35f) ? 1.0f : 0.65f, rng.below(5)});
    t += len + rng.range(0.02f, 0.06f);
  }
  if (line.laugh) {
    // "ha-ha-ha": short open vowels, quick and falling.
    for (float t = speechEnd + 0.12f; t < line.length - 0.15f; t += 0.16f) syl.push_back({t, 0.09f, 0.9f, 0});
  }
  const Vowel vowels[5] = {Vowel::a(), Vowel::e(), Vowel::i(), Vowel::o(), Vowel::u()};
  auto current = [&](float t) -> const Syllable* {
    for (const Syllable& x : syl)
      if (t >= x.start && t < x.start + x.len + 0.04f) return &x;
    return nullptr;
  };
  Voice::Style style;
  style.breath = 0.14f;
  style.jitter = 0.015f;
  Voice(rng, style)
      .render(
          s, 0.0f, line.length,
          [&](float t) {
            const Syllable* x = current(t);
            const float melody = line.pitch * (1.0f + line.glide * t / line.length);
            return melody * (x ? 1.0f + 0.1f * x->stress * std::sin(kPi * (t - x->start) / x->len) : 1.0f);
          },
          [&](float t) -> Vowel {
            const Syllable* x = current(t);
            if (!x) return vowels[0].scaled(line.formants);
            return vowels[x->vowel].scaled(line.formants);
          },
          [&](float t) {
            const Syllable* x = current(t);
            if (!x) return 0.0f;
            const float k = (t - x->start) / x->len;
            return x->stress * (k < 1.0f ? std::sin(std::min(k * 2.0f, 1.0f) * kPi * 0.5f)
                                         : std::max(0.0f, 1.0f - (k - 1.0f) * x->len / 0.04f));
          });
  for (const Syllable& x : syl) {
    if (rng.chance(0.5f))
      addNoiseBurst(s, x.start - 0.03f, 0.015f, 0.012f, Biquad::bandpass(rng.range(3500, 6500), 1.5f), 0.1f, rng);
  }
  Reverb(0.7f, 0.45f, 0.7f).apply(s, 0.12f);
  s.finish(0.1f, 0.85f);
  return s;
}

// A low growl on each breath out, for the monster's walk.
Sound monsterBreath() {
  Rng rng("monster_breath");
  const float length = 1.6f;
  Sound s(length);
  Voice::Style style;
  style.breath = 0.5f;
  style.growl = 0.8f;
  style.drive = 0.4f;
  Voice(rng, style)
      .render(
          s, 0.05f, 1.3f, [](float t) { return 70.0f - 12.0f * t; },
          [](float t) { return Vowel::lerp(Vowel::o(), Vowel::u(), std::min(t, 1.0f)).scaled(0.8f); },
          [](float t) { return std::sin(std::min(t / 1.3f, 1.0f) * kPi) * 0.9f; });
  Reverb(1.0f, 0.4f, 0.8f).apply(s, 0.25f);
  s.finish(0.15f, 0.8f);
  return s;
}

}  // namespace

void addNpcVoices(std::vector<Asset>& out) {
  auto add = [&](const std::string& name, const char* description, std::function<Sound()> make) {
    out.push_back({"sounds/" + name + ".wav", "sound", description, {}, std::move(make)});
  };
  const Line lines[] = {
      {"npc_follow_1", 0.9f, 190.0f, 0.15f, 1.2f, 0.13f, false},
      {"npc_follow_2", 1.1f, 180.0f, 0.25f, 1.2f, 0.12f, false},
      {"npc_stay_1", 1.0f, 200.0f, -0.25f, 1.2f, 0.15f, false},
      {"npc_stay_2", 1.2f, 185.0f, -0.3f, 1.2f, 0.16f, false},
      {"npc_joke_1", 2.4f, 210.0f, 0.1f, 1.2f, 0.11f, true},
      {"npc_joke_2", 2.8f, 200.0f, -0.1f, 1.2f, 0.12f, true},
  };
  const char* descriptions[] = {"Companion: a quick rising \"come on\" line", "Companion: a longer rising agreement",
                                "Companion: a falling \"I'll wait here\" line", "Companion: a slower falling wait line",
                                "Companion: a quick joke ending in a laugh", "Companion: a second joke and a laugh"};
  for (size_t i = 0; i < std::size(lines); ++i) {
    const Line line = lines[i];
    add(line.seed, descriptions[i], [line] { return speak(line); });
  }
  add("monster_breath", "Monster breathing out with a low growl as it walks", monsterBreath);
}

}  // namespace ah::contentgen
