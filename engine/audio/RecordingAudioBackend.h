#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace ah {

enum class AudioEvent { Play, OneShot, Stop, Pause, Resume, End };

const char* toString(AudioEvent event);

// One line of the journal: what was asked of the backend, and how it would have sounded.
struct AudioJournalEntry {
  AudioEvent event = AudioEvent::Play;
  double time = 0.0;  // the backend's clock: the sum of update() steps
  VoiceHandle voice;
  std::string clip;
  uint64_t sourceId = 0;
  std::string source;
  float volume = 1.0f;
  float pitch = 1.0f;
  float spatialBlend = 0.0f;
  glm::vec3 position{0.0f};
  bool loop = false;
  // Would anyone hear it: listener enabled, not muted, and a gain above 0 once master
  // volume, voice volume and distance are applied.
  bool audible = true;
  float gain = 1.0f;
  float pan = 0.0f;
};

// A voice as the recording backend sees it now.
struct RecordedVoice {
  VoiceHandle handle;
  AudioVoiceDesc desc;
  double playhead = 0.0;  // seconds into the clip
  double startTime = 0.0;
  bool paused = false;
  SpatialMix mix;  // from the listener's current pose
};

// No sound: keeps voices on its own clock and writes every play, one-shot, stop, pause,
// resume and natural end into a journal that tests read.
class RecordingAudioBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "recording"; }

  VoiceHandle play(const AudioVoiceDesc& desc) override;
  void stop(VoiceHandle voice) override;
  void stopSource(uint64_t sourceId) override;
  void stopAll() override;
  void pause(VoiceHandle voice) override;
  void resume(VoiceHandle voice) override;

  bool isPlaying(VoiceHandle voice) const override;
  bool isPaused(VoiceHandle voice) const override;
  double playbackTime(VoiceHandle voice) const override;
  size_t voiceCount() const override { return voices_.size(); }

  void setListenerPose(const AudioListenerPose& pose) override;
  void setListenerEnabled(bool enabled) override { listenerEnabled_ = enabled; }
  void setMasterVolume(float volume) override;
  float masterVolume() const override { return masterVolume_; }

  void update(float dt) override;

  double time() const { return time_; }
  std::optional<RecordedVoice> voice(VoiceHandle handle) const;
  // The heard gain of a live voice now (0 for none), the figure the journal records.
  float currentGain(VoiceHandle handle) const;

  const std::vector<AudioJournalEntry>& journal() const { return journal_; }
  std::vector<AudioJournalEntry> entriesFor(std::string_view clip) const;
  std::vector<AudioJournalEntry> entriesFor(std::string_view clip, AudioEvent event) const;
  const AudioJournalEntry* last() const;
  const AudioJournalEntry* last(AudioEvent event) const;
  size_t count(AudioEvent event) const;
  size_t count(std::string_view clip, AudioEvent event) const;
  void clearJournal() { journal_.clear(); }

  // A long headless run would otherwise grow the journal without end; past this the oldest
  // half is dropped.
  static constexpr size_t kMaxJournalEntries = 100000;

 private:
  AudioVoiceDesc* voiceDesc(VoiceHandle voice) override;
  RecordedVoice* find(VoiceHandle handle);
  const RecordedVoice* find(VoiceHandle handle) const;
  SpatialMix mixOf(const RecordedVoice& voice) const;
  float heardGain(const RecordedVoice& voice) const;
  void record(AudioEvent event, const RecordedVoice& voice, double time);

  std::map<uint64_t, RecordedVoice> voices_;
  std::vector<AudioJournalEntry> journal_;
  AudioListenerPose listener_;
  bool listenerEnabled_ = true;
  float masterVolume_ = 1.0f;
  double time_ = 0.0;
  uint64_t nextHandle_ = 1;
};

}  // namespace ah
