/*
 * Runs a world's sound around one backend, made when first needed. Sources and listeners register
 * themselves here as raw pointers and must be removed before they die. Each frame afterLateUpdate
 * pushes the listener's pose, lets every source update its voices and then advances the backend,
 * so voices are mixed against the current listener. A changed backend invalidates what the sources
 * and the listener cache know, so setBackend resets both.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace ah {
namespace {

// Shared by all worlds. It is read when a backend is made, so a later change leaves existing
// backends as they are.
AudioBackendOptions& defaults() {
  static AudioBackendOptions options = [] {
    AudioBackendOptions o;
    o.recordOnly = true;
    return o;
  }();
  return options;
}

}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world) {}

AudioSystem::~AudioSystem() {
  // Objects normally go first; any left simply stop pointing here.
  for (AudioSource* s : sources_) {
    s->system_ = nullptr;
    s->systemIndex_ = -1;
    s->forgetVoices();
  }
  for (AudioListener* l : listeners_) l->system_ = nullptr;
}

void AudioSystem::setDefaultOptions(AudioBackendOptions options) {
  defaults() = std::move(options);
}
const AudioBackendOptions& AudioSystem::defaultOptions() {
  return defaults();
}

AudioBackend& AudioSystem::backend() {
  if (!backend_) setBackend(createAudioBackend(defaults()));
  return *backend_;
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  // The handles that sources hold belong to the old backend and would mean nothing, or another
  // voice, in the new one.
  for (AudioSource* s : sources_) s->forgetVoices();
  backend_ = std::move(backend);
  // Points into backend_ and does not own it, so the two must change together.
  recording_ = dynamic_cast<RecordingAudioBackend*>(backend_.get());
  listenerKnown_ = false;
  syncListener();
}

RecordingAudioBackend* AudioSystem::recording() {
  // Called for its side effect: making the backend is what sets recording_.
  backend();
  return recording_;
}

const std::vector<AudioJournalEntry>& AudioSystem::journal() {
  static const std::vector<AudioJournalEntry> none;
  RecordingAudioBackend* r = recording();
  return r ? r->journal() : none;
}

AudioListener* AudioSystem::activeListener() const {
  return listeners_.empty() ? nullptr : listeners_.front();
}

void AudioSystem::syncListener() {
  if (!backend_) return;  // a new backend syncs as it is made
  const AudioListener* listener = activeListener();
  const uint64_t version = listener ? listener->transform().version() : 0;
  // listenerKnown_ tells "never told" from "told there is none"; both have a null listener and
  // version 0.
  if (listenerKnown_ && listener == syncedListener_ && version == syncedListenerVersion_) return;
  listenerKnown_ = true;
  syncedListener_ = listener;
  syncedListenerVersion_ = version;
  backend_->setListenerEnabled(listener != nullptr);
  if (!listener) return;
  const Transform& t = listener->transform();
  backend_->setListenerPose(AudioListenerPose{t.position(), t.forward(), t.up()});
}

void AudioSystem::afterLateUpdate() {
  if (listeners_.size() > 1 && !warnedManyListeners_) {
    warnedManyListeners_ = true;
    Log::warningf("audio: {} listeners are enabled; sound is heard at '{}' only", listeners_.size(),
                  listeners_.front()->gameObject().name());
  }
  if (!backend_ && sources_.empty()) return;  // nothing has made a sound yet
  AudioBackend& out = backend();
  syncListener();
  for (AudioSource* s : sources_) s->syncVoices(out);
  // Sound runs in real time: a paused or slowed game slows it through pitch, not the clock.
  out.update(world_.time().unscaledDeltaTime);
}

void AudioSystem::addSource(AudioSource& source) {
  if (source.systemIndex_ >= 0) return;
  source.systemIndex_ = static_cast<int32_t>(sources_.size());
  sources_.push_back(&source);
}

void AudioSystem::removeSource(AudioSource& source) {
  const int32_t i = source.systemIndex_;
  if (i < 0) return;
  // The last source fills the gap: removing A from [A, B, C] leaves [C, B], with C's index now 0.
  // If the source is itself the last, the next line writes its own index, so the reset to -1 has
  // to come at the end.
  sources_[static_cast<size_t>(i)] = sources_.back();
  sources_[static_cast<size_t>(i)]->systemIndex_ = i;
  sources_.pop_back();
  source.systemIndex_ = -1;
}

void AudioSystem::addListener(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
  syncListener();
}

void AudioSystem::removeListener(AudioListener& listener) {
  // Erasing keeps the order, so the next listener enabled becomes the active one.
  std::erase(listeners_, &listener);
  if (listeners_.size() <= 1) warnedManyListeners_ = false;
  syncListener();
}

void AudioSystem::setMasterVolume(float volume) {
  backend().setMasterVolume(std::clamp(volume, 0.0f, 1.0f));
}

float AudioSystem::masterVolume() {
  return backend().masterVolume();
}

void AudioSystem::setGroupVolume(AudioGroup group, float volume) {
  float& v = groupVolumes_[static_cast<size_t>(group)];
  v = std::clamp(volume, 0.0f, 1.0f);
  for (AudioSource* s : sources_) {
    if (s->group == group) s->refreshVolume();
  }
}

}  // namespace ah
