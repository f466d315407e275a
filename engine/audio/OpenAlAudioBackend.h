#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace ah {

// Sound through OpenAL Soft. A fixed pool of AL sources plays the voices; when it is full
// the oldest one-shot (failing that, the oldest non-looping voice) is given up for the new
// one. Distance fading and panning are worked out here with the same curves as the
// recording backend, so every voice is drawn relative to the listener with OpenAL's own
// distance model off. Each clip is uploaded once and its buffer kept while the clip lives.
class OpenAlAudioBackend final : public AudioBackend {
 public:
  // Null when no device or context opens (the reason is logged as information; the caller
  // decides what that means for the game).
  static std::unique_ptr<OpenAlAudioBackend> open(const AudioBackendOptions& options);
  ~OpenAlAudioBackend() override;
  OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
  OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

  std::string_view name() const override { return "openal"; }

  VoiceHandle play(const AudioVoiceDesc& desc) override;
  void stop(VoiceHandle voice) override;
  void stopSource(uint64_t sourceId) override;
  void stopAll() override;
  void pause(VoiceHandle voice) override;
  void resume(VoiceHandle voice) override;

  bool isPlaying(VoiceHandle voice) const override;
  bool isPaused(VoiceHandle voice) const override;
  double playbackTime(VoiceHandle voice) const override;
  size_t voiceCount() const override;

  void setListenerPose(const AudioListenerPose& pose) override;
  void setListenerEnabled(bool enabled) override;
  void setMasterVolume(float volume) override;
  float masterVolume() const override;

  void update(float dt) override;

  const std::string& deviceName() const;
  // How many AL sources the device granted (at most the maxVoices asked for).
  size_t sourceCount() const;
  size_t cachedBufferCount() const;
  // AL errors seen since the backend opened; each is also logged as a warning.
  size_t errorCount() const;
  // The AL source playing a voice (0 for none), for diagnostics and tests that read AL state.
  unsigned alSourceOf(VoiceHandle voice) const;

 private:
  struct State;
  explicit OpenAlAudioBackend(std::unique_ptr<State> state);
  AudioVoiceDesc* voiceDesc(VoiceHandle voice) override;
  void voiceChanged(VoiceHandle voice, VoiceChange change) override;
  std::unique_ptr<State> state_;
};

}  // namespace ah
