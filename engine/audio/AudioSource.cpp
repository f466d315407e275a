/*
 * Plays one main clip and overlapping one-shots for a game object through the audio system's
 * backend. Enabling sets system_, which gates access to the backend; disabling stops the voices
 * and clears it. The setters store their value before looking for a backend, so a change made
 * while disabled applies to the next sound. syncVoices drops the handles of ended voices and
 * passes the object's movement on to the remaining ones.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ah {

AH_REFLECT(AudioSource) {
  t.field(AH_FIELD(clip));
  // Volume, pitch and mute are bound through their setters so that a reflected write also reaches
  // voices already playing. The looping, distance and blend fields are plain because describe
  // reads them when a voice starts.
  t.property<float>("volume", &AudioSource::volume, &AudioSource::setVolume);
  t.property<float>("pitch", &AudioSource::pitch, &AudioSource::setPitch);
  t.property<bool>("mute", &AudioSource::mute, &AudioSource::setMute);
  t.field(AH_FIELD(loop));
  t.field(AH_FIELD(playOnAwake));
  t.field(AH_FIELD(spatialBlend));
  t.field(AH_FIELD(minDistance));
  t.field(AH_FIELD(maxDistance));
  t.field(AH_FIELD(rolloffMode));
  t.field(AH_FIELD(group));
  t.method("Play", &AudioSource::play);
  t.method("Stop", &AudioSource::stop);
  t.method("Pause", &AudioSource::pause);
  t.method("UnPause", &AudioSource::unPause);
}

AudioSource::~AudioSource() {
  // A world torn down runs no callbacks; the system outlives its objects, so leave it here.
  if (system_) system_->removeSource(*this);
}

void AudioSource::onEnable() {
  system_ = &world().system<AudioSystem>();
  // Zero means no id yet. The id is drawn once and kept through later disabling and enabling.
  if (sourceId_ == 0) sourceId_ = system_->nextSourceId();
  system_->addSource(*this);
  // Runs on every enable, not just the first, so switching the object off and on starts the clip
  // again.
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  if (!system_) return;
  // The voices must be stopped while system_ is still set, because the backend is reached through
  // it.
  if (hasVoices()) system_->backend().stopSource(sourceId_);
  forgetVoices();
  system_->removeSource(*this);
  system_ = nullptr;
}

AudioBackend* AudioSource::backendIfReady() {
  if (!system_) return nullptr;
  return &system_->backend();
}

float AudioSource::groupGain() const {
  return system_ ? system_->groupVolume(group) : 1.0f;
}

void AudioSource::forgetVoices() {
  voice_ = {};
  oneShots_.clear();
}

AudioVoiceDesc AudioSource::describe(const std::shared_ptr<AudioClip>& voiceClip, float voiceVolume,
                                     bool oneShot) const {
  AudioVoiceDesc d;
  d.clip = voiceClip;
  // The group's gain is folded into the voice volume: a volume of 0.5 in a group at 0.5 starts at
  // 0.25.
  d.volume = voiceVolume * groupGain();
  d.pitch = pitch_;
  d.loop = loop && !oneShot;
  d.spatialBlend = spatialBlend;
  d.minDistance = minDistance;
  d.maxDistance = maxDistance;
  d.rolloff = rolloffMode;
  d.position = transform().position();
  d.mute = mute_;
  d.sourceId = sourceId_;
  d.sourceName = gameObject().name();
  d.oneShot = oneShot;
  return d;
}

void AudioSource::play() {
  AudioBackend* backend = backendIfReady();
  if (!backend) {
    Log::warningf("audio: '{}' cannot play while its source is disabled or inactive",
                  gameObject().name());
    return;
  }
  // Restarting replaces only the main voice; one-shots already sounding carry on.
  if (voice_) backend->stop(voice_);
  system_->syncListener();
  voice_ = backend->play(describe(clip, volume_, false));
  positionVersion_ = transform().version();
  // Counts the request even when the backend returned an empty handle, for example because no clip
  // is set.
  ++starts_;
  lastStarted_ = clip;
}

void AudioSource::stop() {
  // While disabled there is no backend, so only the handles are cleared. Otherwise the stop goes
  // by source id and takes one-shots along with the main voice.
  if (AudioBackend* backend = backendIfReady(); backend && hasVoices())
    backend->stopSource(sourceId_);
  forgetVoices();
}

void AudioSource::pause() {
  AudioBackend* backend = backendIfReady();
  if (!backend) return;
  if (voice_) backend->pause(voice_);
  for (const OneShot& s : oneShots_) backend->pause(s.voice);
}

void AudioSource::unPause() {
  AudioBackend* backend = backendIfReady();
  if (!backend) return;
  if (voice_) backend->resume(voice_);
  for (const OneShot& s : oneShots_) backend->resume(s.voice);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& oneShotClip, float volumeScale) {
  AudioBackend* backend = backendIfReady();
  if (!backend) {
    Log::warningf("audio: '{}' cannot play a one-shot while its source is disabled or inactive",
                  gameObject().name());
    return;
  }
  if (!oneShotClip) {
    Log::warningf("audio: '{}' was asked to play a one-shot of no clip", gameObject().name());
    return;
  }
  // Forget finished one-shots first so a source fired every frame keeps a short list.
  std::erase_if(oneShots_, [backend](const OneShot& s) {
    // A paused one-shot is not playing but must stay listed, or unPause could no longer reach it.
    return !backend->isPlaying(s.voice) && !backend->isPaused(s.voice);
  });
  system_->syncListener();
  const VoiceHandle v = backend->play(describe(oneShotClip, volume_ * volumeScale, true));
  // The scale is stored so setVolume can recompute the product later: at volume 0.5, scale 0.4 and
  // group gain 1 the voice plays at 0.2, and raising the volume to 1 gives 0.4. An empty handle is
  // not listed.
  if (v) oneShots_.push_back({v, volumeScale});
  positionVersion_ = transform().version();
  ++starts_;
  lastStarted_ = oneShotClip;
}

// Has no early return for an equal value, unlike setPitch, so setting the same volume again still
// pushes the current group gain to the live voices.
void AudioSource::setVolume(float volume) {
  volume_ = volume;
  AudioBackend* backend = backendIfReady();
  if (!backend) return;
  const float gain = groupGain();
  if (voice_) backend->setVolume(voice_, volume_ * gain);
  for (const OneShot& s : oneShots_) backend->setVolume(s.voice, volume_ * s.volumeScale * gain);
}

void AudioSource::setPitch(float pitch) {
  if (pitch == pitch_) return;
  pitch_ = pitch;
  AudioBackend* backend = backendIfReady();
  if (!backend) return;
  if (voice_) backend->setPitch(voice_, pitch_);
  for (const OneShot& s : oneShots_) backend->setPitch(s.voice, pitch_);
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  AudioBackend* backend = backendIfReady();
  if (!backend) return;
  if (voice_) backend->setMute(voice_, mute_);
  for (const OneShot& s : oneShots_) backend->setMute(s.voice, mute_);
}

// True while the main voice or at least one one-shot is playing; a source whose voices are all
// paused reports false.
bool AudioSource::isPlaying() const {
  if (!system_) return false;
  const AudioBackend& backend = system_->backend();
  if (voice_ && backend.isPlaying(voice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&backend](const OneShot& s) { return backend.isPlaying(s.voice); });
}

// Follows the main voice only, so a source playing nothing but one-shots reports 0.
double AudioSource::time() const {
  if (!system_ || !voice_) return 0.0;
  return system_->backend().playbackTime(voice_);
}

void AudioSource::syncVoices(AudioBackend& backend) {
  const auto alive = [&backend](VoiceHandle v) {
    return backend.isPlaying(v) || backend.isPaused(v);
  };
  // Handles are pruned before the position work, so a source whose sounds have ended returns
  // without touching its transform. Paused voices count as alive and still follow the object.
  if (voice_ && !alive(voice_)) voice_ = {};
  std::erase_if(oneShots_, [&alive](const OneShot& s) { return !alive(s.voice); });
  if (!hasVoices()) return;
  const uint64_t version = transform().version();
  // An unchanged transform version skips the setPosition calls, so a source standing still costs
  // only the checks above.
  if (version == positionVersion_) return;
  positionVersion_ = version;
  const glm::vec3 position = transform().position();
  if (voice_) backend.setPosition(voice_, position);
  for (const OneShot& s : oneShots_) backend.setPosition(s.voice, position);
}

}  // namespace ah
