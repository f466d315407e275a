// Reads back what the content generator wrote into the build's content folder and checks the
// properties the game relies on: files decode, sizes and formats are right, sounds are neither
// clipped nor silent, loops wrap cleanly, and things meant to differ really differ.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace ah {
namespace {

namespace fs = std::filesystem;

std::string contentPath(const std::string& rel) {
  return std::string(AH_BUILD_CONTENT) + "/" + rel;
}

const nlohmann::json& manifest() {
  static const nlohmann::json m = [] {
    std::ifstream in(contentPath("generated.json"));
    return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  }();
  return m;
}

std::vector<nlohmann::json> entries(std::initializer_list<const char*> kinds) {
  std::vector<nlohmann::json> out;
  if (!manifest().contains("files")) return out;
  for (const auto& e : manifest()["files"])
    for (const char* k : kinds)
      if (e.value("kind", "") == k) out.push_back(e);
  return out;
}

struct Pixels {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> data;
  uint8_t at(int x, int y, int c) const { return data[(size_t(y) * width + x) * channels + c]; }
};

std::optional<Pixels> loadPng(const std::string& rel) {
  Pixels p;
  uint8_t* raw = stbi_load(contentPath(rel).c_str(), &p.width, &p.height, &p.channels, 0);
  if (!raw) return std::nullopt;
  p.data.assign(raw, raw + size_t(p.width) * p.height * p.channels);
  stbi_image_free(raw);
  return p;
}

struct Wav {
  uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0, byteRate = 0;
  std::vector<int16_t> samples;
  double seconds() const { return rate ? double(samples.size()) / rate : 0.0; }
};

uint32_t le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// Walks the RIFF chunks rather than assuming a 44-byte header.
std::optional<Wav> loadWav(const std::string& rel, std::string& error) {
  std::ifstream in(contentPath(rel), std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    error = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  if (le32(&b[4]) != b.size() - 8) {
    error = "RIFF size does not match the file size";
    return std::nullopt;
  }
  Wav w;
  bool fmt = false, data = false;
  for (size_t pos = 12; pos + 8 <= b.size();) {
    std::string id(b.begin() + long(pos), b.begin() + long(pos) + 4);
    uint32_t size = le32(&b[pos + 4]);
    if (pos + 8 + size > b.size()) {
      error = "chunk " + id + " runs past the end";
      return std::nullopt;
    }
    const uint8_t* c = &b[pos + 8];
    if (id == "fmt " && size >= 16) {
      w.format = le16(c);
      w.channels = le16(c + 2);
      w.rate = le32(c + 4);
      w.byteRate = le32(c + 8);
      w.blockAlign = le16(c + 12);
      w.bits = le16(c + 14);
      fmt = true;
    } else if (id == "data") {
      w.samples.resize(size / 2);
      for (size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = int16_t(le16(c + i * 2));
      data = true;
    }
    pos += 8 + size + (size & 1);
  }
  if (!fmt || !data) {
    error = "missing fmt or data chunk";
    return std::nullopt;
  }
  return w;
}

double peakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak / 32768.0;
}

double rmsOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  double sum = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) / 32768.0 : 0.0;
}

TEST(ContentGen, ManifestListsEveryGeneratedFileAndNothingElse) {
  ASSERT_TRUE(manifest().is_object()) << "cannot parse " << contentPath("generated.json");
  ASSERT_TRUE(manifest().contains("files"));
  const std::set<std::string> kinds = {"texture", "skin", "sound", "ambience", "music"};
  std::set<std::string> listed;
  for (const auto& e : manifest()["files"]) {
    std::string path = e.value("path", "");
    EXPECT_TRUE(kinds.count(e.value("kind", ""))) << path << " has kind " << e.value("kind", "");
    EXPECT_FALSE(e.value("description", "").empty()) << path;
    EXPECT_TRUE(fs::is_regular_file(contentPath(path))) << path << " is listed but missing";
    EXPECT_TRUE(listed.insert(path).second) << path << " is listed twice";
  }
  for (const char* dir : {"textures", "sounds"})
    for (const auto& f : fs::directory_iterator(contentPath(dir))) {
      std::string rel = std::string(dir) + "/" + f.path().filename().string();
      EXPECT_TRUE(listed.count(rel)) << rel << " is on disk but not in the manifest";
    }
  // Names the scenes and the game refer to.
  std::vector<std::string> needed = {"sounds/door_creak.wav", "sounds/heartbeat.wav",
                                     "sounds/thunder.wav"};
  for (int i = 1; i <= 10; ++i)
    needed.push_back("textures/skin_" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                     ".png");
  for (const char* s : {"dirt", "metal", "wood", "stone", "water"}) {
    needed.push_back(std::string("sounds/land_") + s + ".wav");
    for (int v = 1; v <= 3; ++v)
      needed.push_back(std::string("sounds/step_") + s + "_" + std::to_string(v) + ".wav");
  }
  for (int i = 0; i < 4; ++i) needed.push_back("sounds/music_" + std::to_string(i) + ".wav");
  for (const std::string& n : needed) EXPECT_TRUE(listed.count(n)) << n << " is not generated";
}

TEST(ContentGen, TexturesDecodeAtTheirListedPowerOfTwoSize) {
  auto list = entries({"texture", "skin"});
  ASSERT_GE(list.size(), 25u);
  for (const auto& e : list) {
    std::string path = e["path"];
    SCOPED_TRACE(path);
    auto img = loadPng(path);
    ASSERT_TRUE(img) << stbi_failure_reason();
    EXPECT_EQ(img->width, e.value("width", -1));
    EXPECT_EQ(img->height, e.value("height", -1));
    EXPECT_TRUE(img->width == 256 || img->width == 512);
    EXPECT_TRUE(img->height == 256 || img->height == 512);
    // Not a flat fill: the luminance must vary.
    double sum = 0, sum2 = 0;
    size_t n = size_t(img->width) * img->height;
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) {
        double l = 0.3 * img->at(x, y, 0) + 0.59 * img->at(x, y, 1) + 0.11 * img->at(x, y, 2);
        if (img->channels == 4) l *= img->at(x, y, 3) / 255.0;
        sum += l;
        sum2 += l * l;
      }
    double mean = sum / double(n);
    EXPECT_GT(std::sqrt(sum2 / double(n) - mean * mean), 3.0);
  }
}

// Sprites blended over the scene need alpha that is opaque in the middle and gone at the rim,
// and the flashlight cookie must be black at its border or light leaks outside the cone.
TEST(ContentGen, SpritesFadeToNothingAtTheirEdges) {
  for (const char* path : {"textures/particle_dot.png", "textures/glow.png"}) {
    SCOPED_TRACE(path);
    auto img = loadPng(path);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->channels, 4);
    int c = img->width / 2;
    EXPECT_GT(img->at(c, c, 3), 240);
    for (int x = 0; x < img->width; ++x) {
      EXPECT_EQ(img->at(x, 0, 3), 0);
      EXPECT_EQ(img->at(0, x, 3), 0);
    }
  }
  auto cookie = loadPng("textures/flashlight_cookie.png");
  ASSERT_TRUE(cookie);
  int c = cookie->width / 2;
  EXPECT_GT(cookie->at(c, c, 0), 200);
  for (int x = 0; x < cookie->width; ++x) {
    EXPECT_EQ(cookie->at(x, 0, 0), 0);
    EXPECT_EQ(cookie->at(cookie->width - 1, x, 0), 0);
  }
}

// Mean difference across the wrap-around edge compared with the largest between neighbouring
// columns (or rows) inside the image: grout or plate edges inside are as sharp as the one at
// the wrap, but a pattern that does not wrap makes the wrap edge the sharpest of all.
double seamRatio(const Pixels& p, bool acrossX) {
  auto diff = [&](int a, int b) {
    double d = 0;
    int n = acrossX ? p.height : p.width;
    for (int i = 0; i < n; ++i)
      for (int ch = 0; ch < 3; ++ch)
        d += acrossX ? std::abs(p.at(a, i, ch) - p.at(b, i, ch))
                     : std::abs(p.at(i, a, ch) - p.at(i, b, ch));
    return d / n;
  };
  int size = acrossX ? p.width : p.height;
  double inside = 0;
  for (int i = 0; i + 1 < size; ++i) inside = std::max(inside, diff(i, i + 1));
  return diff(size - 1, 0) / std::max(inside, 1e-6);
}

TEST(ContentGen, SurfaceTexturesTileSeamlessly) {
  // Skins are stacked bands (a head colour over clothing) so they only wrap round the body.
  for (const auto& e : entries({"texture", "skin"})) {
    std::string path = e["path"];
    if (path.find("cookie") != std::string::npos || path.find("particle") != std::string::npos ||
        path.find("glow") != std::string::npos || path.find("worn_tape") != std::string::npos)
      continue;
    SCOPED_TRACE(path);
    auto img = loadPng(path);
    ASSERT_TRUE(img);
    EXPECT_LT(seamRatio(*img, true), 1.1);
    if (e["kind"] == "texture") {
      EXPECT_LT(seamRatio(*img, false), 1.1);
    }
  }
}

TEST(ContentGen, SkinsDifferInTheirDominantColours) {
  struct Mean {
    double r, g, b;
  };
  std::vector<Mean> means;
  for (int i = 1; i <= 10; ++i) {
    char path[40];
    std::snprintf(path, sizeof path, "textures/skin_%02d.png", i);
    auto img = loadPng(path);
    ASSERT_TRUE(img) << path;
    Mean m{0, 0, 0};
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) {
        m.r += img->at(x, y, 0);
        m.g += img->at(x, y, 1);
        m.b += img->at(x, y, 2);
      }
    double n = double(img->width) * img->height;
    means.push_back({m.r / n, m.g / n, m.b / n});
  }
  for (size_t a = 0; a < means.size(); ++a)
    for (size_t b = a + 1; b < means.size(); ++b) {
      double d =
          std::sqrt(std::pow(means[a].r - means[b].r, 2) + std::pow(means[a].g - means[b].g, 2) +
                    std::pow(means[a].b - means[b].b, 2));
      EXPECT_GT(d, 20.0) << "skins " << a + 1 << " and " << b + 1
                         << " look alike (mean colour distance " << d << ")";
    }
  // The character of a few: ladybug red, sponge yellow, shadow dark.
  const Mean& lady = means[5];
  EXPECT_GT(lady.r, 2.0 * lady.g);
  const Mean& sponge = means[7];
  EXPECT_GT(std::min(sponge.r, sponge.g), 2.0 * sponge.b);
  for (size_t i = 0; i < 9; ++i)
    EXPECT_LT(means[9].r + means[9].g + means[9].b, means[i].r + means[i].g + means[i].b);
}

TEST(ContentGen, SoundsAreMonoPcmOfTheRightLengthAndLevel) {
  auto list = entries({"sound", "ambience", "music"});
  ASSERT_GE(list.size(), 50u);
  for (const auto& e : list) {
    std::string path = e["path"], kind = e["kind"];
    SCOPED_TRACE(path);
    std::string error;
    auto w = loadWav(path, error);
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(w->format, 1);
    EXPECT_EQ(w->channels, 1);
    EXPECT_EQ(w->rate, 44100u);
    EXPECT_EQ(w->bits, 16);
    EXPECT_EQ(w->blockAlign, 2);
    EXPECT_EQ(w->byteRate, 88200u);
    EXPECT_NEAR(w->seconds(), e.value("seconds", -1.0), 0.001);
    if (kind == "sound") {
      EXPECT_GT(w->seconds(), 0.05);
      EXPECT_LT(w->seconds(), 3.0);
    } else if (kind == "music") {
      EXPECT_GE(w->seconds(), 10.0);
      EXPECT_LE(w->seconds(), 20.0);
    } else {
      EXPECT_GE(w->seconds(), 2.0);
      EXPECT_LE(w->seconds(), 30.0);
    }
    // Normalised below full scale, so nothing clips, and clearly audible.
    double peak = peakOf(w->samples);
    EXPECT_LT(peak, 0.95);
    EXPECT_GT(peak, 0.5);
    EXPECT_GT(rmsOf(w->samples), 0.01);
  }
}

// A loop must join its end to its start: no jump in the waveform and no drop in level.
TEST(ContentGen, LoopsJoinWithoutAClickOrAGap) {
  int loops = 0;
  for (const auto& e : entries({"sound", "ambience", "music"})) {
    if (!e.value("loop", false)) continue;
    ++loops;
    std::string path = e["path"];
    SCOPED_TRACE(path);
    std::string error;
    auto w = loadWav(path, error);
    ASSERT_TRUE(w) << error;
    const auto& s = w->samples;
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    int typical = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(s.front() - s.back()), std::max(typical, 64));
    // A continuous bed (rain, drone, music) must not dip or swell at the join; loops of
    // separate events with silence between them (heartbeat) are free to start on a beat.
    // 50 ms spans two periods of the lowest drone tone, so the level does not depend on phase.
    const size_t win = 2205;
    double quietest = 1.0;
    for (size_t i = 0; i + win <= s.size(); i += win)
      quietest = std::min(quietest, rmsOf(s, i, i + win));
    double head = rmsOf(s, 0, win), tail = rmsOf(s, s.size() - win);
    if (quietest > 0.01) {
      EXPECT_GT(head, tail * 0.5);
      EXPECT_GT(tail, head * 0.5);
    }
  }
  EXPECT_GE(loops, 8);
}

// A small timbre fingerprint of a sound's first 185 ms: energy shares in seven overlapping
// octave bands from 150 Hz up (smooth band edges, so a resonance near an edge does not flip
// between bands), how much rings on after the first 100 ms, and the zero-crossing rate.
std::vector<double> timbre(const std::vector<int16_t>& s) {
  const size_t n = 8192;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n && i < s.size(); ++i) a[i] = s[i] / 32768.0;
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> wl = std::polar(1.0, -2.0 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t j = 0; j < len / 2; ++j, w *= wl) {
        auto u = a[i + j], v = a[i + j + len / 2] * w;
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
      }
    }
  }
  std::vector<double> band(7, 1e-12);
  double total = 1e-12;
  for (size_t k = 1; k < n / 2; ++k) {
    double hz = double(k) * 44100.0 / double(n), e = std::norm(a[k]);
    total += e;
    double x = std::log2(hz / 150.0);
    for (int b = 0; b < 7; ++b) {
      double d = x - b;
      // Edge bands take everything beyond them.
      if ((b == 0 && d < 0) || (b == 6 && d > 0)) d = 0;
      if (std::abs(d) < 1.0) band[size_t(b)] += e * std::pow(std::cos(M_PI / 2 * d), 2);
    }
  }
  std::vector<double> f;
  // Floor at -40 dB: differences among nearly empty bands are noise, not timbre.
  for (double e : band) f.push_back(10.0 * std::log10(e / total + 1e-4));
  auto energy = [&](size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) sum += double(s[i]) * s[i];
    return sum;
  };
  f.push_back(10.0 * std::log10(energy(4410, 13230) / (energy(0, 4410) + 1e-9) + 1e-4));
  size_t crossings = 0, m = std::min(s.size(), n);
  for (size_t i = 1; i < m; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  f.push_back(30.0 * double(crossings) / double(m));
  return f;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(d);
}

// Each footstep must sound like its own surface: every variant is nearer the average timbre
// of its surface than that of any other, and the variants of one surface are not copies.
TEST(ContentGen, FootstepSurfacesHaveTheirOwnTimbre) {
  const char* surfaces[] = {"dirt", "metal", "wood", "stone", "water"};
  std::map<std::string, std::vector<std::vector<double>>> prints;
  std::map<std::string, std::vector<std::vector<int16_t>>> audio;
  for (const char* s : surfaces)
    for (int v = 1; v <= 4; ++v) {
      std::string path = std::string("sounds/step_") + s + "_" + std::to_string(v) + ".wav", error;
      auto w = loadWav(path, error);
      ASSERT_TRUE(w) << path << ": " << error;
      prints[s].push_back(timbre(w->samples));
      audio[s].push_back(w->samples);
    }
  std::map<std::string, std::vector<double>> centre;
  for (auto& [s, list] : prints) {
    std::vector<double> c(list[0].size(), 0.0);
    for (const auto& f : list)
      for (size_t i = 0; i < c.size(); ++i) c[i] += f[i] / double(list.size());
    centre[s] = c;
  }
  for (auto& [s, list] : prints)
    for (size_t v = 0; v < list.size(); ++v) {
      double own = distance(list[v], centre[s]);
      for (auto& [other, c] : centre)
        if (other != s) {
          EXPECT_LT(own, distance(list[v], c))
              << "step_" << s << "_" << v + 1 << " sounds more like " << other;
        }
    }
  for (auto& [s, list] : audio)
    for (size_t v = 1; v < list.size(); ++v)
      EXPECT_NE(list[v], list[0]) << s << " variant " << v + 1 << " is a copy";
}

std::vector<char> bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Making a file again on its own, in another folder, gives the same bytes as the full
// multi-threaded build run: nothing depends on time, order or threads.
TEST(ContentGen, GeneratorOutputIsReproducible) {
  const test::TempDir dir("ah-contentgen");
  std::string cmd = std::string("\"") + AH_CONTENTGEN_EXE +
                    "\" --jobs 2 --only step_water_3.wav,skin_05.png,heartbeat.wav --out \"" +
                    dir.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const char* rel :
       {"sounds/step_water_3.wav", "textures/skin_05.png", "sounds/heartbeat.wav"}) {
    auto fresh = bytesOf(dir / rel);
    EXPECT_FALSE(fresh.empty()) << rel;
    EXPECT_EQ(fresh, bytesOf(contentPath(rel))) << rel << " differs between runs";
  }
  EXPECT_FALSE(fs::exists(dir / "generated.json"));
}

}  // namespace
}  // namespace ah
