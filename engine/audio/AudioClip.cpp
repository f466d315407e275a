/*
 * Turns WAV or Ogg Vorbis bytes and raw samples into shared clips, and keeps a weak cache of them.
 * Every path that builds a clip ends in fromSamples, which checks the layout and registers the
 * clip under its memory name. loadAsset looks in the cache before reading the file, then gives a
 * new clip its content name and registers it again under the resolved path.
 */
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "engine/audio/AudioDecoders.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace ah {
namespace {

// Starts at 1, and the atomic increment keeps ids distinct even when clips are made on several
// threads.
std::atomic<uint64_t> nextClipId{1};

bool validLayout(const std::string& name, size_t sampleCount, int channels, int sampleRate) {
  if (channels < 1 || channels > AudioClip::kMaxChannels) {
    Log::errorf("audio: clip '{}' has {} channels; only mono and stereo are supported", name,
                channels);
    return false;
  }
  if (sampleRate <= 0) {
    Log::errorf("audio: clip '{}' has sample rate {}", name, sampleRate);
    return false;
  }
  // The channel check above has already ruled out zero, so the modulo is defined. Five stereo
  // samples leave half a frame and are refused; an empty buffer passes as zero frames.
  if (sampleCount % static_cast<size_t>(channels) != 0) {
    Log::errorf("audio: clip '{}' has {} samples, not a whole number of {}-channel frames", name,
                sampleCount, channels);
    return false;
  }
  return true;
}

constexpr std::string_view kMemoryPrefix = "memory:";

// Clips by cache key (the resolved file path, or the memory name), held weakly so a clip
// nobody uses any more is freed.
class ClipCache {
 public:
  std::shared_ptr<AudioClip> find(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = clips_.find(key);
    // lock() gives null for a clip that has died, so callers see an expired entry exactly like a
    // missing one.
    return it == clips_.end() ? nullptr : it->second.lock();
  }
  void add(const std::string& key, const std::shared_ptr<AudioClip>& clip) {
    std::lock_guard lock(mutex_);
    // Dead entries go once the map has doubled since the last sweep, so it stays bounded by
    // twice the clips alive.
    if (clips_.size() >= sweepAt_) {
      std::erase_if(clips_, [](const auto& entry) { return entry.second.expired(); });
      // With 40 survivors the next sweep comes at 80 entries; with 10 it stays at the floor of 64,
      // so small caches are rarely scanned.
      sweepAt_ = std::max<size_t>(64, clips_.size() * 2);
    }
    // Assignment, not insertion, so a file loaded again after its clip died replaces the expired
    // entry.
    clips_[key] = clip;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::weak_ptr<AudioClip>> clips_;
  size_t sweepAt_ = 64;
};

ClipCache& clipCache() {
  static ClipCache cache;
  return cache;
}

std::shared_ptr<AudioClip> remember(std::shared_ptr<AudioClip> clip) {
  clipCache().add(clip->assetName(), clip);
  return clip;
}

DecodedAudio decodeBytes(std::span<const uint8_t> bytes) {
  // The size test comes first so memcmp never reads past a short buffer; one to three bytes end in
  // the format error below.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decodeWav(bytes);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeOggVorbis(bytes);
  DecodedAudio failed;
  failed.error = bytes.empty() ? "the file is empty" : "neither a WAV nor an Ogg Vorbis file";
  return failed;
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate)
    : name_(std::move(name)), id_(nextClipId++), channels_(channels), sampleRate_(sampleRate) {
  // The id makes clips with equal names distinct: id 7 named "beep" becomes "memory:7:beep". It
  // reads name_ because the parameter has been moved from.
  assetName_ = std::string(kMemoryPrefix) + std::to_string(id_) + ":" + name_;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<int16_t> samples,
                                                  int channels, int sampleRate) {
  if (!validLayout(name, samples.size(), channels, sampleRate)) return nullptr;
  // The constructor is private, so make_shared cannot reach it. The format must be set to match
  // the vector that is filled, since frameCount and sample choose their buffer by it.
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, sampleRate));
  clip->format_ = AudioSampleFormat::Int16;
  clip->int16_ = std::move(samples);
  return remember(std::move(clip));
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<float> samples,
                                                  int channels, int sampleRate) {
  if (!validLayout(name, samples.size(), channels, sampleRate)) return nullptr;
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, sampleRate));
  clip->format_ = AudioSampleFormat::Float32;
  clip->float_ = std::move(samples);
  return remember(std::move(clip));
}

// Does not consult the cache: each call reads the file and builds a new clip with its own id,
// unlike loadAsset.
std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::errorf("audio: cannot open '{}'", path);
    return nullptr;
  }
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    Log::errorf("audio: cannot read '{}'", path);
    return nullptr;
  }
  return decode(std::filesystem::path(path).stem().string(), bytes, path);
}

std::shared_ptr<AudioClip> AudioClip::decode(std::string name, std::span<const uint8_t> bytes,
                                             std::string_view label) {
  DecodedAudio decoded = decodeBytes(bytes);
  // Decoder failures are logged here with the label, while a bad layout is logged by fromSamples
  // under the clip's name.
  if (!decoded.error.empty()) {
    Log::errorf("audio: cannot load '{}': {}", label, decoded.error);
    return nullptr;
  }
  if (decoded.isFloat)
    return fromSamples(std::move(name), std::move(decoded.float32), decoded.channels,
                       decoded.sampleRate);
  return fromSamples(std::move(name), std::move(decoded.int16), decoded.channels,
                     decoded.sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::loadAsset(const std::string& name, std::string& error) {
  if (name.empty()) {
    error = "no clip name given";
    return nullptr;
  }
  // Memory names are settled before any path lookup. Such a clip has no file to reload from, so
  // once its last owner lets go the name can only fail.
  if (name.starts_with(kMemoryPrefix)) {
    if (auto clip = clipCache().find(name)) return clip;
    error = "the clip '" + name + "' was made in memory and no longer exists";
    return nullptr;
  }
  const auto path = Content::resolve(name);
  if (!path) {
    error = "'" + name + "' is not a path inside the content folder";
    return nullptr;
  }
  // The key is the resolved path, so different names that resolve to the same file share one clip,
  // which keeps the asset name of the load that created it.
  if (auto clip = clipCache().find(*path)) return clip;

  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    error = "no sound '" + name + "' (looked for " + *path + ")";
    return nullptr;
  }
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "cannot read '" + *path + "'";
    return nullptr;
  }
  DecodedAudio decoded = decodeBytes(bytes);
  if (!decoded.error.empty()) {
    error = "cannot load '" + name + "': " + decoded.error;
    return nullptr;
  }
  std::string stem = std::filesystem::path(name).stem().string();
  std::shared_ptr<AudioClip> clip = decoded.isFloat
                                        ? fromSamples(std::move(stem), std::move(decoded.float32),
                                                      decoded.channels, decoded.sampleRate)
                                        : fromSamples(std::move(stem), std::move(decoded.int16),
                                                      decoded.channels, decoded.sampleRate);
  if (!clip) {
    error = "cannot load '" + name + "': the decoded layout is not usable";
    return nullptr;
  }
  // Replaces the memory name set by the constructor. The entry fromSamples added under that name
  // stays in the cache beside the path entry and, being weak, does not keep the clip alive.
  clip->assetName_ = name;
  clipCache().add(*path, clip);
  return clip;
}

size_t AudioClip::frameCount() const {
  const size_t samples = format_ == AudioSampleFormat::Int16 ? int16_.size() : float_.size();
  return samples / static_cast<size_t>(channels_);
}

// Seconds, counted in frames and not samples: 88200 stereo samples at 44100 Hz are 44100 frames,
// so 1 second. validLayout has already refused a rate of zero.
double AudioClip::length() const {
  return static_cast<double>(frameCount()) / static_cast<double>(sampleRate_);
}

float AudioClip::sample(size_t frame, int channel) const {
  if (channel < 0 || channel >= channels_ || frame >= frameCount()) return 0.0f;
  // Samples are interleaved, so frame 3 of channel 1 in a stereo clip is at index 3 * 2 + 1 = 7.
  const size_t index = frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel);
  // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1; float samples are
  // returned as stored.
  if (format_ == AudioSampleFormat::Int16) return static_cast<float>(int16_[index]) / 32768.0f;
  return float_[index];
}

}  // namespace ah
