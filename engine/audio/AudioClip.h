#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ah {

enum class AudioSampleFormat { Int16, Float32 };

// Decoded PCM audio, interleaved, mono or stereo. Clips are shared (assets, voices still
// playing them), so they are made only through the factories and handed out as shared_ptr.
// Every clip gets a process-unique id that backends use to cache their own copy of the data.
class AudioClip {
 public:
  static constexpr int kMaxChannels = 2;

  // Null (and an error in the log) when the buffer does not fit the layout.
  static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<int16_t> samples,
                                                int channels, int sampleRate);
  static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<float> samples,
                                                int channels, int sampleRate);

  // WAV or OGG Vorbis, told apart by their first bytes. The clip is named after the file
  // without folder or extension ("sounds/painBig.wav" -> "painBig"). Null on any error, logged
  // with the path and the reason.
  static std::shared_ptr<AudioClip> load(const std::string& path);
  // The same from bytes already in memory; `label` names the data in error messages.
  static std::shared_ptr<AudioClip> decode(std::string name, std::span<const uint8_t> bytes,
                                           std::string_view label);

  // A clip by its content name ("sounds/door_creak.wav"), as scene fields name it. Clips stay
  // shared: while one is alive, asking again for the same file gives the same clip. Null with
  // `error` set (nothing logged: the caller says where the name came from) when the name is
  // outside the content folder, the file is missing or it does not decode.
  // Clips made in memory answer to their assetName() too, so copies of objects keep them.
  static std::shared_ptr<AudioClip> loadAsset(const std::string& name, std::string& error);
  // The content name for clips from loadAsset; "memory:<id>:<name>" for the others.
  const std::string& assetName() const { return assetName_; }

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  uint64_t id() const { return id_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  AudioSampleFormat format() const { return format_; }
  size_t frameCount() const;
  double length() const;

  // The interleaved samples in the clip's own format; the other view is empty.
  std::span<const int16_t> samplesInt16() const { return int16_; }
  std::span<const float> samplesFloat() const { return float_; }
  // One sample as a float in [-1, 1], whatever the storage format; 0 outside the clip.
  float sample(size_t frame, int channel) const;

 private:
  AudioClip(std::string name, int channels, int sampleRate);

  std::string name_;
  std::string assetName_;
  uint64_t id_;
  int channels_;
  int sampleRate_;
  AudioSampleFormat format_ = AudioSampleFormat::Int16;
  std::vector<int16_t> int16_;
  std::vector<float> float_;
};

}  // namespace ah
