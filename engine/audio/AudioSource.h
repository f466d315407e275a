#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

class AudioSystem;

inline constexpr std::array<const char*, 2> enumNames(AudioRolloff) {
  return {"Logarithmic", "Linear"};
}

// Which of the player's volume settings a source follows (besides the master volume).
enum class AudioGroup { Effects, Music, Voice };
inline constexpr std::array<const char*, 3> enumNames(AudioGroup) {
  return {"Effects", "Music", "Voice"};
}

// Plays clips from its object's place. One main voice (play/stop/pause, looping or not) plus
// any number of fire-and-forget one-shots that mix over it. Disabling the source or
// deactivating its object stops all of them; enabling it again plays the clip anew when
// playOnAwake is set. Volume, pitch and mute reach voices already playing at once; the loop
// flag and the spatial settings are taken when a voice starts.
class AudioSource final : public Behaviour {
  AH_COMPONENT(AudioSource, Behaviour)

 public:
  AudioSource() = default;
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = true;
  // 0 plain 2D (same level everywhere), 1 fully 3D (fades with distance, panned).
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  AudioRolloff rolloffMode = AudioRolloff::Logarithmic;
  AudioGroup group = AudioGroup::Effects;

  float volume() const { return volume_; }
  void setVolume(float volume);
  // Speed and pitch together; game code may set it to the time scale, and 0 holds the voices.
  float pitch() const { return pitch_; }
  void setPitch(float pitch);
  bool mute() const { return mute_; }
  void setMute(bool mute);

  // Starts the clip from the beginning, replacing the main voice if it was playing.
  void play();
  // Stops the main voice and every one-shot.
  void stop();
  void pause();
  void unPause();
  // Plays `clip` once over whatever is playing, at volume() * volumeScale, with this
  // source's place, pitch and spatial settings. Null clips are ignored with a warning.
  void playOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale = 1.0f);

  // The main voice or a one-shot is playing (a paused voice is not).
  bool isPlaying() const;
  // Seconds into the main voice's clip; 0 when it is not playing.
  double time() const;
  // The identity the backend knows this source by (journal entries carry it).
  uint64_t sourceId() const { return sourceId_; }

  void onEnable() override;
  void onDisable() override;

  // Voices already playing take the group's volume again (the player moved a setting).
  void refreshVolume() { setVolume(volume_); }

  // Called by AudioSystem once a frame: follows the object and forgets voices that ended.
  void syncVoices(AudioBackend& backend);
  bool hasVoices() const { return bool(voice_) || !oneShots_.empty(); }
  VoiceHandle mainVoice() const { return voice_; }
  // How many voices it has started (plays and one-shots), and the clip of the latest: what a
  // caption follows.
  uint64_t startCount() const { return starts_; }
  const std::shared_ptr<AudioClip>& lastStarted() const { return lastStarted_; }

 private:
  friend class AudioSystem;
  struct OneShot {
    VoiceHandle voice;
    float volumeScale;
  };

  AudioBackend* backendIfReady();
  float groupGain() const;
  AudioVoiceDesc describe(const std::shared_ptr<AudioClip>& voiceClip, float voiceVolume,
                          bool oneShot) const;
  void forgetVoices();

  AudioSystem* system_ = nullptr;  // set while enabled (and registered with it)
  uint64_t sourceId_ = 0;
  uint64_t positionVersion_ = 0;
  VoiceHandle voice_;
  std::vector<OneShot> oneShots_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool mute_ = false;
  int32_t systemIndex_ = -1;
  uint64_t starts_ = 0;
  std::shared_ptr<AudioClip> lastStarted_;
};

}  // namespace ah
