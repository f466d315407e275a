#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSpatial.h"

namespace ah {

// One playing sound. Handles are never reused, so a stale handle simply finds no voice.
struct VoiceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const VoiceHandle&) const = default;
};

// Everything a backend needs to start a voice.
struct AudioVoiceDesc {
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;  // clamped to >= 0
  // Playback speed and pitch together; 0 or less holds the voice silent where it is.
  float pitch = 1.0f;
  bool loop = false;  // ignored for one-shots, which always end by themselves
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  glm::vec3 position{0.0f};
  bool mute = false;
  // Who played it, for the journal, stopSource() and messages: the object's id and name.
  uint64_t sourceId = 0;
  std::string sourceName;
  // Fire-and-forget: the first voice given up when a backend runs out of voices.
  bool oneShot = false;
};

// The sound output the engine talks to. Voices live until they reach the end of a
// non-looping clip, are stopped, or are taken for a newer one-shot by a full backend.
// Time moves only through update(), called once a frame.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // "recording" or "openal": which backend createAudioBackend() ended up with.
  virtual std::string_view name() const = 0;

  // An empty handle (and a warning) when the voice cannot start: no clip, nothing free.
  virtual VoiceHandle play(const AudioVoiceDesc& desc) = 0;
  virtual void stop(VoiceHandle voice) = 0;
  // Every voice the given source started, one-shots included.
  virtual void stopSource(uint64_t sourceId) = 0;
  virtual void stopAll() = 0;
  virtual void pause(VoiceHandle voice) = 0;
  virtual void resume(VoiceHandle voice) = 0;

  // A paused voice is not playing but still exists; a held voice (pitch 0) is playing.
  virtual bool isPlaying(VoiceHandle voice) const = 0;
  virtual bool isPaused(VoiceHandle voice) const = 0;
  // Seconds into the clip, 0 for a voice that no longer exists.
  virtual double playbackTime(VoiceHandle voice) const = 0;
  virtual size_t voiceCount() const = 0;

  // Each edits the live voice's description, made safe again, then tells the backend what
  // changed. A voice that no longer exists is left alone.
  void setPosition(VoiceHandle voice, glm::vec3 position);
  void setVolume(VoiceHandle voice, float volume);
  void setPitch(VoiceHandle voice, float pitch);
  void setMute(VoiceHandle voice, bool mute);

  virtual void setListenerPose(const AudioListenerPose& pose) = 0;
  // A disabled listener hears nothing; voices keep running so they end on time.
  virtual void setListenerEnabled(bool enabled) = 0;
  virtual void setMasterVolume(float volume) = 0;
  virtual float masterVolume() const = 0;

  // Advances voices by dt seconds, retires those that ended and re-spatialises the rest.
  virtual void update(float dt) = 0;

 protected:
  // What a setter changed: the mix (gain and pan) or the playback rate.
  enum class VoiceChange { Mix, Pitch };

 private:
  // The description a live voice plays by, or null for none.
  virtual AudioVoiceDesc* voiceDesc(VoiceHandle voice) = 0;
  // After a setter changed the description: carry the change to the output.
  virtual void voiceChanged(VoiceHandle, VoiceChange) {}
  template <typename Edit>
  void editVoice(VoiceHandle voice, VoiceChange change, Edit edit);
};

struct AudioBackendOptions {
  // Headless runs and tests: skip the device and record.
  bool recordOnly = false;
  // Empty for the system's default output.
  std::string deviceName;
  // Voices the device backend keeps at once.
  int maxVoices = 64;
};

// The OpenAL backend when an output device opens; otherwise the recording backend, after one
// warning, so the game runs the same without sound.
std::unique_ptr<AudioBackend> createAudioBackend(const AudioBackendOptions& options = {});

// The parameters a voice starts with once made safe: volume >= 0, finite pitch, loop off for
// one-shots, distances ordered. Both backends apply it so they agree.
AudioVoiceDesc sanitizeVoiceDesc(AudioVoiceDesc desc);

}  // namespace ah
