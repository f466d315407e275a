/*
 * Keeps silent voices in a map under rising ids and moves their playheads in update(), the one
 * place where the clock advances. The play, stop and pause calls and update() pass what happens to
 * a voice through record(), which stamps it with the gain and pan of that moment. An event is
 * recorded while its voice is still in the map, because the entry is filled from the voice. The
 * query methods change neither voices nor journal.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace ah {

const char* toString(AudioEvent event) {
  switch (event) {
    case AudioEvent::Play: return "play";
    case AudioEvent::OneShot: return "one-shot";
    case AudioEvent::Stop: return "stop";
    case AudioEvent::Pause: return "pause";
    case AudioEvent::Resume: return "resume";
    case AudioEvent::End: return "end";
  }
  return "?";
}

// A desc without a clip gets a warning and an empty handle and leaves no journal entry. record()
// and update() rely on this, as they use the clip unchecked.
VoiceHandle RecordingAudioBackend::play(const AudioVoiceDesc& desc) {
  if (!desc.clip) {
    Log::warningf("audio: '{}' played no clip", desc.sourceName);
    return {};
  }
  RecordedVoice voice;
  voice.handle = VoiceHandle{nextHandle_++};
  voice.desc = sanitizeVoiceDesc(desc);
  voice.startTime = time_;
  auto& stored = voices_.emplace(voice.handle.id, std::move(voice)).first->second;
  record(stored.desc.oneShot ? AudioEvent::OneShot : AudioEvent::Play, stored, time_);
  return stored.handle;
}

void RecordingAudioBackend::stop(VoiceHandle handle) {
  const auto it = voices_.find(handle.id);
  if (it == voices_.end()) return;
  record(AudioEvent::Stop, it->second, time_);
  voices_.erase(it);
}

void RecordingAudioBackend::stopSource(uint64_t sourceId) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->second.desc.sourceId == sourceId) {
      record(AudioEvent::Stop, it->second, time_);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

// Ids rise with each play and the map is ordered by id, so the stops are journalled oldest voice
// first.
void RecordingAudioBackend::stopAll() {
  for (const auto& [id, voice] : voices_) record(AudioEvent::Stop, voice, time_);
  voices_.clear();
}

// An unknown handle or a second pause in a row leaves no entry, so a voice's pauses and resumes
// alternate in the journal.
void RecordingAudioBackend::pause(VoiceHandle handle) {
  RecordedVoice* voice = find(handle);
  if (!voice || voice->paused) return;
  voice->paused = true;
  record(AudioEvent::Pause, *voice, time_);
}

void RecordingAudioBackend::resume(VoiceHandle handle) {
  RecordedVoice* voice = find(handle);
  if (!voice || !voice->paused) return;
  voice->paused = false;
  record(AudioEvent::Resume, *voice, time_);
}

bool RecordingAudioBackend::isPlaying(VoiceHandle handle) const {
  const RecordedVoice* voice = find(handle);
  return voice && !voice->paused;
}

bool RecordingAudioBackend::isPaused(VoiceHandle handle) const {
  const RecordedVoice* voice = find(handle);
  return voice && voice->paused;
}

double RecordingAudioBackend::playbackTime(VoiceHandle handle) const {
  const RecordedVoice* voice = find(handle);
  return voice ? voice->playhead : 0.0;
}

// Points at the live settings, so a change made through it counts from the next update() or gain
// query. The pointer is good only until the voice stops or ends.
AudioVoiceDesc* RecordingAudioBackend::voiceDesc(VoiceHandle handle) {
  RecordedVoice* voice = find(handle);
  return voice ? &voice->desc : nullptr;
}

void RecordingAudioBackend::setListenerPose(const AudioListenerPose& pose) {
  listener_ = pose;
}

void RecordingAudioBackend::setMasterVolume(float volume) {
  masterVolume_ = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
}

// Works in two passes: the first moves playheads and collects finished voices, the second journals
// and erases them, so the map keeps its shape while it is walked. A negative or non-finite dt
// counts as a zero step, which still ends empty clips.
void RecordingAudioBackend::update(float dt) {
  const double step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0;
  const double start = time_;
  time_ += step;

  struct Ended {
    double time;
    uint64_t id;
  };
  std::vector<Ended> ended;
  for (auto& [id, voice] : voices_) {
    const double pitch = voice.desc.pitch;
    // A paused voice or one without a positive pitch stands still and cannot end, even with an
    // empty clip. This also keeps zero out of the division by pitch below.
    if (voice.paused || pitch <= 0.0) continue;
    const double length = voice.desc.clip->length();
    if (length <= 0.0) {
      // Nothing to play or to loop: an empty clip ends at once.
      ended.push_back({start, id});
    } else if (voice.desc.loop) {
      // In a 2 s clip, a playhead at 1.75 with a step of 0.5 at pitch 1 reaches 2.25 and wraps to
      // 0.25.
      voice.playhead = std::fmod(voice.playhead + step * pitch, length);
    } else {
      // Clock seconds, not clip seconds: 0.6 s of clip left at pitch 2 lasts 0.3 s, so a 0.5 s
      // step stamps the end at start + 0.3.
      const double remaining = (length - voice.playhead) / pitch;
      // The tolerance keeps float frame times from leaving a voice one frame too long.
      if (remaining <= step + 1e-9) {
        ended.push_back({start + std::max(remaining, 0.0), id});
        voice.playhead = length;
      } else {
        voice.playhead += step * pitch;
      }
    }
  }
  // The voices were collected in id order; sorting makes the End entries follow the order in which
  // the clips ran out within the step.
  std::sort(ended.begin(), ended.end(),
            [](const Ended& a, const Ended& b) { return a.time < b.time; });
  for (const Ended& e : ended) {
    const auto it = voices_.find(e.id);
    record(AudioEvent::End, it->second, e.time);
    voices_.erase(it);
  }
}

std::optional<RecordedVoice> RecordingAudioBackend::voice(VoiceHandle handle) const {
  const RecordedVoice* found = find(handle);
  if (!found) return std::nullopt;
  RecordedVoice copy = *found;
  copy.mix = mixOf(copy);
  return copy;
}

float RecordingAudioBackend::currentGain(VoiceHandle handle) const {
  const RecordedVoice* found = find(handle);
  return found ? heardGain(*found) : 0.0f;
}

std::vector<AudioJournalEntry> RecordingAudioBackend::entriesFor(std::string_view clip) const {
  std::vector<AudioJournalEntry> out;
  for (const auto& e : journal_)
    if (e.clip == clip) out.push_back(e);
  return out;
}

std::vector<AudioJournalEntry> RecordingAudioBackend::entriesFor(std::string_view clip,
                                                                 AudioEvent event) const {
  std::vector<AudioJournalEntry> out;
  for (const auto& e : journal_)
    if (e.clip == clip && e.event == event) out.push_back(e);
  return out;
}

const AudioJournalEntry* RecordingAudioBackend::last() const {
  return journal_.empty() ? nullptr : &journal_.back();
}

const AudioJournalEntry* RecordingAudioBackend::last(AudioEvent event) const {
  const auto it = std::find_if(journal_.rbegin(), journal_.rend(),
                               [event](const AudioJournalEntry& e) { return e.event == event; });
  return it == journal_.rend() ? nullptr : &*it;
}

size_t RecordingAudioBackend::count(AudioEvent event) const {
  return static_cast<size_t>(std::count_if(journal_.begin(), journal_.end(),
                                           [event](const auto& e) { return e.event == event; }));
}

size_t RecordingAudioBackend::count(std::string_view clip, AudioEvent event) const {
  return static_cast<size_t>(std::count_if(journal_.begin(), journal_.end(), [&](const auto& e) {
    return e.event == event && e.clip == clip;
  }));
}

RecordedVoice* RecordingAudioBackend::find(VoiceHandle handle) {
  const auto it = voices_.find(handle.id);
  return it == voices_.end() ? nullptr : &it->second;
}

const RecordedVoice* RecordingAudioBackend::find(VoiceHandle handle) const {
  const auto it = voices_.find(handle.id);
  return it == voices_.end() ? nullptr : &it->second;
}

SpatialMix RecordingAudioBackend::mixOf(const RecordedVoice& voice) const {
  const AudioVoiceDesc& d = voice.desc;
  return spatialMix(listener_, d.position, d.rolloff, d.minDistance, d.maxDistance, d.spatialBlend);
}

// Master volume 0.5, voice volume 0.8 and a distance gain of 0.5 give 0.2. Muting or a disabled
// listener silences the voice but does not stop its playhead.
float RecordingAudioBackend::heardGain(const RecordedVoice& voice) const {
  if (!listenerEnabled_ || voice.desc.mute) return 0.0f;
  return masterVolume_ * voice.desc.volume * mixOf(voice).gain;
}

void RecordingAudioBackend::record(AudioEvent event, const RecordedVoice& voice, double time) {
  const AudioVoiceDesc& d = voice.desc;
  AudioJournalEntry e;
  e.event = event;
  e.time = time;
  e.voice = voice.handle;
  e.clip = d.clip->name();
  e.sourceId = d.sourceId;
  e.source = d.sourceName;
  e.volume = d.volume;
  e.pitch = d.pitch;
  e.spatialBlend = d.spatialBlend;
  e.position = d.position;
  e.loop = d.loop;
  e.gain = heardGain(voice);
  e.pan = mixOf(voice).pan;
  e.audible = e.gain > 0.0f;
  // At 100000 entries the oldest 50000 go, leaving 50001 after the push. Dropping half at once
  // keeps the costly shift of the vector rare. Pointers from last() do not survive it, and count()
  // no longer sees the dropped events.
  if (journal_.size() >= kMaxJournalEntries)
    journal_.erase(journal_.begin(), journal_.begin() + kMaxJournalEntries / 2);
  journal_.push_back(std::move(e));
}

}  // namespace ah
