#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/World.h"

namespace ah {

class AudioSource;
class AudioListener;

// The world's sound output: owns the backend, follows the listener and moves the voices of
// every source with its object once a frame, after lateUpdate.
class AudioSystem final : public System {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // What backend worlds made from now on ask for. The default records only, which is what
  // tests and headless runs want; the game turns the device on before its world starts.
  static void setDefaultOptions(AudioBackendOptions options);
  static const AudioBackendOptions& defaultOptions();

  // Made on first use from the default options.
  AudioBackend& backend();
  // Replaces the backend; every voice of the old one is gone with it.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  // The recording backend when that is the one in use, else null.
  RecordingAudioBackend* recording();
  // The recording backend's journal; empty with a device backend.
  const std::vector<AudioJournalEntry>& journal();

  // The player's volumes: the master volume (the backend's) and one a group, each 0..1. They
  // reach voices already playing, and outlive scene loads with the world.
  void setMasterVolume(float volume);
  float masterVolume();
  void setGroupVolume(AudioGroup group, float volume);
  float groupVolume(AudioGroup group) const { return groupVolumes_[static_cast<size_t>(group)]; }

  // The listener whose pose is heard: the first enabled one; null when none is.
  AudioListener* activeListener() const;
  // Listener state and pose pushed to the backend now, so a voice started in the middle of a
  // frame is heard from where the listener is.
  void syncListener();

  void afterLateUpdate() override;

  // Called by the components themselves.
  void addSource(AudioSource& source);
  void removeSource(AudioSource& source);
  void addListener(AudioListener& listener);
  void removeListener(AudioListener& listener);
  uint64_t nextSourceId() { return nextSourceId_++; }

 private:
  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  RecordingAudioBackend* recording_ = nullptr;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  // What the backend was last told about the listener, to skip repeats.
  const AudioListener* syncedListener_ = nullptr;
  uint64_t syncedListenerVersion_ = 0;
  bool listenerKnown_ = false;
  bool warnedManyListeners_ = false;
  uint64_t nextSourceId_ = 1;
  std::array<float, 3> groupVolumes_{1.0f, 1.0f, 1.0f};
};

}  // namespace ah
