/*
 * Writes small WAV files byte by byte into a temporary folder, loads them back with
 * AudioClip::load and compares layout and samples with what was written. The same generated WAV,
 * and an Ogg Vorbis fixture, are then damaged at chosen offsets to check that loading returns null
 * and logs an error naming the file and the reason. Both damage tests share one helper, driven by
 * tables of small functions that edit a byte vector. The last test skips files and builds clips
 * directly from sample arrays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace ah {
namespace {

namespace fs = std::filesystem;

// Low byte first, as RIFF requires, and bits above the sixteenth are dropped. 0xFFFE is stored as
// FE FF.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFFu);
  put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The tables below fill this by position, so the field order matters: {1, 16, 2, 44100} is integer
// PCM, 16 bits, stereo, 44100 Hz. Fields left off the end keep their defaults.
struct WavSpec {
  uint16_t tag = 1;  // 1 integer PCM, 3 float
  uint16_t bits = 16;
  uint16_t channels = 1;
  uint32_t sampleRate = 22050;
  bool extensible = false;
};

// Just enough of a WAV writer to build every layout the loader claims to read, from samples
// in [-1, 1]. A "LIST" chunk of odd length sits before the data to exercise chunk padding.
std::vector<uint8_t> makeWav(const WavSpec& spec, const std::vector<double>& samples) {
  std::vector<uint8_t> pcm;
  for (double s : samples) {
    // Integer formats scale by 2^(bits-1), the same full scale the loader divides by.
    const double scale = std::ldexp(1.0, spec.bits - 1);
    // Full scale is one step larger on the negative side. At 16 bits, 1.0 scales to 32768 and must
    // be held at 32767, while -1.0 gives -32768 and fits.
    const auto quantised =
        static_cast<int64_t>(std::clamp<double>(std::round(s * scale), -scale, scale - 1.0));
    // The conversion to unsigned keeps the two's complement bits, so the low bytes taken further
    // down are right for negative values too: -1 at 24 bits is written as FF FF FF.
    const auto word = static_cast<uint32_t>(quantised);
    if (spec.tag == 3 && spec.bits == 32) {
      const float f = static_cast<float>(s);
      // Float samples are stored as their bit pattern without scaling or clamping, and memcpy
      // reads that pattern without breaking the aliasing rules.
      uint32_t bitsValue;
      std::memcpy(&bitsValue, &f, 4);
      put32(pcm, bitsValue);
    } else if (spec.bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, unlike the wider formats, so -128..127
      // moves to 0..255.
      pcm.push_back(static_cast<uint8_t>(quantised + 128));
    } else {
      for (int byte = 0; byte < spec.bits / 8; ++byte)
        pcm.push_back(static_cast<uint8_t>(word >> (8 * byte)));
    }
  }
  std::vector<uint8_t> fmtChunk;
  const uint16_t blockAlign = static_cast<uint16_t>(spec.channels * spec.bits / 8);
  // An extensible file puts 0xFFFE here and carries the real format tag at the start of the
  // sub-format GUID instead.
  put16(fmtChunk, spec.extensible ? 0xFFFE : spec.tag);
  put16(fmtChunk, spec.channels);
  put32(fmtChunk, spec.sampleRate);
  put32(fmtChunk, spec.sampleRate * blockAlign);
  put16(fmtChunk, blockAlign);
  put16(fmtChunk, spec.bits);
  if (spec.extensible) {
    // Number of extension bytes that follow: 2 for the valid bits, 4 for the speaker mask and 16
    // for the GUID. The whole chunk then grows from 16 to 40 bytes.
    put16(fmtChunk, 22);
    put16(fmtChunk, spec.bits);
    // Speaker mask: 3 is front left plus front right, 4 is front centre.
    put32(fmtChunk, spec.channels == 2 ? 3 : 4);
    // Sub-format GUID: the format tag followed by the fixed tail.
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    put16(fmtChunk, spec.tag);
    fmtChunk.insert(fmtChunk.end(), tail, tail + 14);
  }

  std::vector<uint8_t> out;
  putTag(out, "RIFF");
  // Holds the place of the RIFF size, which is known only once all chunks are appended and is
  // filled in at the end.
  put32(out, 0);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, static_cast<uint32_t>(fmtChunk.size()));
  out.insert(out.end(), fmtChunk.begin(), fmtChunk.end());
  putTag(out, "LIST");
  // The size says 3 but four bytes follow, because the pad byte that restores even alignment is
  // not counted. A reader that moves on by the bare size would look for the next chunk one byte
  // too early.
  put32(out, 3);
  out.insert(out.end(), {'a', 'b', 'c', 0});
  putTag(out, "data");
  put32(out, static_cast<uint32_t>(pcm.size()));
  out.insert(out.end(), pcm.begin(), pcm.end());
  // The RIFF size leaves out the tag and the size field itself, hence 8 less than the file.
  const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
  std::memcpy(out.data() + 4, &riffSize, 4);
  return out;
}

// One way to break a file. A plain function pointer is enough because the lambdas in the tables
// capture nothing.
struct DamageCase {
  const char* label;
  // Turns a good file into a bad one.
  void (*damage)(std::vector<uint8_t>&);
  // Text the logged error must contain; a part of the message is enough.
  const char* reason;
};

class AudioFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& file, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / file).string();
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a test loads it. Opening it also truncates, so a shorter damaged copy keeps no tail
    // from the case before.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A fixture that cannot be opened comes back as an empty vector, not as a failure, so callers
  // need to check the size.
  static std::vector<uint8_t> readFixture(const std::string& rel) {
    std::ifstream in(test::fixturePath(rel), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // True when an error was logged that names the file and gives the reason.
  // Each damaged copy of `good`, saved as `file`, fails to load and the error names the file.
  void expectEachRefused(const std::vector<uint8_t>& good, const std::string& file,
                         std::span<const DamageCase> cases) {
    for (const DamageCase& c : cases) {
      SCOPED_TRACE(c.label);
      LogCapture capture;
      // Damage is done to a copy, so the cases do not add up.
      std::vector<uint8_t> bytes = good;
      c.damage(bytes);
      const std::string path = write(file, bytes);
      EXPECT_EQ(AudioClip::load(path), nullptr);
      EXPECT_TRUE(loggedError(path, c.reason))
          << (Log::entries().empty() ? std::string("no log") : Log::entries()[0].message);
    }
  }

  // Path and reason have to appear in the same Error entry; two entries holding one each do not
  // count.
  static bool loggedError(const std::string& path, const std::string& reason) {
    for (const LogEntry& e : Log::entries()) {
      if (e.level == LogLevel::Error && e.message.find(path) != std::string::npos &&
          e.message.find(reason) != std::string::npos)
        return true;
    }
    return false;
  }

  test::TempDir dir_{"ah-audioclip"};
};

struct RoundTripCase {
  const char* label;
  WavSpec spec;
  // How the clip reports its samples in memory: in the table, 8 and 16 bits end up as Int16 and
  // the wider formats as Float32.
  AudioSampleFormat stored;
  double tolerance;  // half a quantisation step of the written format
};

TEST_F(AudioFiles, WavRoundTripsEveryReadableSampleFormat) {
  const RoundTripCase cases[] = {
      {"pcm8 mono", {1, 8, 1}, AudioSampleFormat::Int16, 1.0 / 256},
      {"pcm8 stereo", {1, 8, 2}, AudioSampleFormat::Int16, 1.0 / 256},
      {"pcm16 mono", {1, 16, 1}, AudioSampleFormat::Int16, 1.0 / 65536},
      {"pcm16 stereo", {1, 16, 2, 44100}, AudioSampleFormat::Int16, 1.0 / 65536},
      {"pcm24 stereo", {1, 24, 2}, AudioSampleFormat::Float32, 1.0 / (1 << 24)},
      {"pcm32 mono", {1, 32, 1}, AudioSampleFormat::Float32, 1e-7},
      {"float32 stereo", {3, 32, 2}, AudioSampleFormat::Float32, 1e-7},
      {"extensible pcm24 mono",
       {1, 24, 1, 48000, true},
       AudioSampleFormat::Float32,
       1.0 / (1 << 24)},
      {"extensible float32 stereo", {3, 32, 2, 48000, true}, AudioSampleFormat::Float32, 1e-7},
  };
  // Extremes, zero, and values whose sign or size would show a byte-order or offset mistake.
  const std::vector<double> pattern = {0.0, 0.5, -0.5, 0.99, -0.99, 0.25, -0.001, 0.75, -1.0, 0.1};
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture capture;
    std::vector<double> samples;
    // The second channel runs three steps ahead in the pattern, so swapped or merged channels show
    // up: frame 0 holds 0.0 on the left and 0.99 on the right.
    for (int frame = 0; frame < 50; ++frame)
      for (int ch = 0; ch < c.spec.channels; ++ch)
        samples.push_back(pattern[(frame + 3 * ch) % pattern.size()]);
    const std::string path = write("painBig.wav", makeWav(c.spec, samples));

    const auto clip = AudioClip::load(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "painBig");
    EXPECT_EQ(clip->channels(), c.spec.channels);
    EXPECT_EQ(clip->sampleRate(), static_cast<int>(c.spec.sampleRate));
    EXPECT_EQ(clip->format(), c.stored);
    ASSERT_EQ(clip->frameCount(), 50u);
    EXPECT_DOUBLE_EQ(clip->length(), 50.0 / c.spec.sampleRate);
    for (size_t frame = 0; frame < 50; ++frame)
      for (int ch = 0; ch < c.spec.channels; ++ch)
        ASSERT_NEAR(clip->sample(frame, ch), samples[frame * c.spec.channels + ch], c.tolerance)
            << "frame " << frame << " channel " << ch;
    EXPECT_TRUE(Log::entries().empty());
  }
}

// Offsets into the file makeWav writes: fmt chunk body at 20, LIST chunk at 36, data chunk
// header at 48, samples from 56.
TEST_F(AudioFiles, DamagedOrUnsupportedWavIsAnErrorNamingTheFile) {
  const DamageCase cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "the file is empty"},
      {"not riff", [](auto& b) { std::memcpy(b.data(), "RIFX", 4); }, "neither a WAV nor"},
      {"not wave", [](auto& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, "not a RIFF/WAVE file"},
      {"no format chunk", [](auto& b) { std::memcpy(b.data() + 12, "junk", 4); },
       "data chunk comes before the format chunk"},
      {"no data chunk", [](auto& b) { std::memcpy(b.data() + 48, "dat_", 4); }, "no data chunk"},
      {"format too short", [](auto& b) { b[16] = 12; }, "format chunk is too short"},
      {"adpcm", [](auto& b) { b[20] = 2; }, "unsupported sample format (encoding 0x0002)"},
      {"12-bit", [](auto& b) { b[34] = 12; }, "unsupported sample format (12-bit integer PCM)"},
      {"64-bit float",
       [](auto& b) {
         // Both fields have to change: 64 bits with the tag left at 1 would describe integer PCM,
         // not float.
         b[20] = 3;
         b[34] = 64;
       },
       "unsupported sample format (64-bit float)"},
      {"six channels", [](auto& b) { b[22] = 6; }, "6 channels"},
      {"zero rate", [](auto& b) { std::memset(b.data() + 24, 0, 4); }, "implausible sample rate 0"},
      {"block size", [](auto& b) { b[32] = 3; }, "block size 3 does not match"},
      {"truncated data", [](auto& b) { b.resize(b.size() - 10); }, "claims 200 bytes but only 190"},
      {"chunk past end", [](auto& b) { b[40] = 0xFF; }, "chunk 'LIST' at byte 36 claims 255"},
  };
  // 100 samples of 2 bytes are the 200 bytes the truncation case quotes. In stereo they make 50
  // frames with a block size of 4, which the block size case contradicts with 3.
  std::vector<double> samples(100, 0.25);
  const std::vector<uint8_t> good = makeWav({1, 16, 2}, samples);
  expectEachRefused(good, "broken.wav", cases);
}

TEST_F(AudioFiles, MissingFileIsAnError) {
  LogCapture capture;
  const std::string path = (dir_ / "nowhere.ogg").string();
  EXPECT_EQ(AudioClip::load(path), nullptr);
  EXPECT_TRUE(loggedError(path, "cannot open"));
}

// The fixture was encoded once from a generated tone: one second at 22050 Hz, a 440 Hz sine
// at half scale on the left channel and silence on the right.
TEST_F(AudioFiles, OggVorbisDecodesChannelsRateAndSignal) {
  LogCapture capture;
  const auto clip = AudioClip::load(test::fixturePath("audio/tone440_left.ogg"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "tone440_left");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->sampleRate(), 22050);
  EXPECT_EQ(clip->frameCount(), 22050u);
  EXPECT_NEAR(clip->length(), 1.0, 1e-9);

  double leftEnergy = 0.0, rightEnergy = 0.0;
  int crossings = 0;
  for (size_t i = 0; i < clip->frameCount(); ++i) {
    leftEnergy += clip->sample(i, 0) * clip->sample(i, 0);
    rightEnergy += clip->sample(i, 1) * clip->sample(i, 1);
    // Zero counts as positive, so a sample that lands exactly on zero is not taken for two
    // crossings.
    if (i > 0 && (clip->sample(i - 1, 0) < 0.0f) != (clip->sample(i, 0) < 0.0f)) ++crossings;
  }
  const double n = static_cast<double>(clip->frameCount());
  // A sine of amplitude 0.49 has an RMS of 0.345; lossy coding moves it a little.
  EXPECT_NEAR(std::sqrt(leftEnergy / n), 0.345, 0.03);
  // The silent channel gets a small allowance, since lossy coding need not return exact zeros.
  EXPECT_LT(std::sqrt(rightEnergy / n), 0.02);
  // 440 Hz crosses zero 880 times a second.
  EXPECT_NEAR(crossings, 880, 10);
  EXPECT_TRUE(Log::entries().empty());
}

TEST_F(AudioFiles, DamagedOggIsAnErrorNamingTheFile) {
  const std::vector<uint8_t> good = readFixture("audio/tone440_left.ogg");
  // Catches a missing fixture, which reads as empty. The cases below cut 1000 bytes off the end
  // and touch bytes 200 to 259, so they need a file of some length.
  ASSERT_GT(good.size(), 4000u);
  const DamageCase cases[] = {
      {"cut inside the audio", [](auto& b) { b.resize(b.size() - 1000); }, "cut short"},
      {"cut inside the headers", [](auto& b) { b.resize(b.size() / 2); }, "damaged Vorbis headers"},
      {"only the capture pattern", [](auto& b) { b.resize(4); }, "damaged Vorbis headers"},
      {"scrambled setup header",
       [](auto& b) {
         // XOR with a nonzero value changes every byte in the range, whatever it held.
         for (size_t i = 200; i < 260; ++i) b[i] ^= 0x5A;
       },
       "damaged Vorbis headers"},
  };
  expectEachRefused(good, "broken.ogg", cases);
}

TEST(AudioClip, GeneratedClipsCheckTheirLayout) {
  LogCapture capture;
  // Samples are interleaved: four values in two channels make two frames, and frame 0, channel 1
  // is the second value, -0.5.
  const auto tone =
      AudioClip::fromSamples("beep", std::vector<float>{0.5f, -0.5f, 0.25f, 0.0f}, 2, 8000);
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(tone->frameCount(), 2u);
  EXPECT_FLOAT_EQ(tone->sample(0, 1), -0.5f);
  EXPECT_FLOAT_EQ(tone->sample(2, 0), 0.0f);  // past the end reads as silence
  // Identity is per clip and not per name, so two clips called "beep" have different ids.
  EXPECT_NE(tone->id(), AudioClip::fromSamples("beep", std::vector<int16_t>{1}, 1, 8000)->id());

  EXPECT_EQ(AudioClip::fromSamples("odd", std::vector<int16_t>{1, 2, 3}, 2, 8000), nullptr);
  EXPECT_TRUE(Log::contains(
      "audio: clip 'odd' has 3 samples, not a whole number of 2-channel frames", LogLevel::Error));
  // Six samples do fill one 6-channel frame, so it is the channel count that is refused here, as
  // the zero sample rate is in the next call.
  EXPECT_EQ(AudioClip::fromSamples("surround", std::vector<int16_t>(6), 6, 8000), nullptr);
  EXPECT_EQ(AudioClip::fromSamples("still", std::vector<float>(2), 1, 0), nullptr);
  // One entry for each of the three refused clips; the clips that were made logged nothing.
  EXPECT_EQ(Log::entries().size(), 3u);
}

}  // namespace
}  // namespace ah
