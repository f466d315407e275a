#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioDecoders.h"
#include "engine/core/Log.h"

namespace ah {
namespace {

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
  if (sampleCount % static_cast<size_t>(channels) != 0) {
    Log::errorf("audio: clip '{}' has {} samples, not a whole number of {}-channel frames", name,
                sampleCount, channels);
    return false;
  }
  return true;
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate)
    : name_(std::move(name)), id_(nextClipId++), channels_(channels), sampleRate_(sampleRate) {}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<int16_t> samples,
                                                  int channels, int sampleRate) {
  if (!validLayout(name, samples.size(), channels, sampleRate)) return nullptr;
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, sampleRate));
  clip->format_ = AudioSampleFormat::Int16;
  clip->int16_ = std::move(samples);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<float> samples,
                                                  int channels, int sampleRate) {
  if (!validLayout(name, samples.size(), channels, sampleRate)) return nullptr;
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, sampleRate));
  clip->format_ = AudioSampleFormat::Float32;
  clip->float_ = std::move(samples);
  return clip;
}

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
  DecodedAudio decoded;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    decoded = decodeWav(bytes);
  } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    decoded = decodeOggVorbis(bytes);
  } else {
    decoded.error = bytes.empty() ? "the file is empty" : "neither a WAV nor an Ogg Vorbis file";
  }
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

size_t AudioClip::frameCount() const {
  const size_t samples = format_ == AudioSampleFormat::Int16 ? int16_.size() : float_.size();
  return samples / static_cast<size_t>(channels_);
}

double AudioClip::length() const {
  return static_cast<double>(frameCount()) / static_cast<double>(sampleRate_);
}

float AudioClip::sample(size_t frame, int channel) const {
  if (channel < 0 || channel >= channels_ || frame >= frameCount()) return 0.0f;
  const size_t index = frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel);
  if (format_ == AudioSampleFormat::Int16) return static_cast<float>(int16_[index]) / 32768.0f;
  return float_[index];
}

}  // namespace ah
