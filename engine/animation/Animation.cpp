#include "engine/animation/Animation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ah {

AH_REFLECT(Animation) {
  t.field(AH_FIELD(clip));
  t.field(AH_FIELD(clips));
  t.field(AH_FIELD(playAutomatically));
  t.field(AH_FIELD(wrapMode));
  t.method("Play", &Animation::playDefaultClip);
  t.method("Stop", &Animation::stopAllStates);
}

AnimationMixer& Animation::mixer() {
  mixer_.setClock(&world().time());
  mixer_.setDefaultWrapMode(wrapMode);
  syncClips();
  return mixer_;
}

void Animation::syncClips() {
  if (clips == syncedClips_ && clip == syncedClip_) return;
  syncedClips_ = clips;
  syncedClip_ = clip;
  // The default clip first: when two clips share a name, the one `play()` means keeps it.
  if (clip && !mixer_.find(clip->name())) mixer_.add(clip, clip->name());
  for (const auto& c : clips) {
    if (c && !mixer_.find(c->name())) mixer_.add(c, c->name());
  }
}

AnimationState* Animation::lookup(std::string_view name, const char* action) {
  AnimationState* s = mixer().find(name);
  if (!s) {
    Log::warningf("animation on \"{}\": cannot {} \"{}\": no such state", gameObject().path(),
                  action, name);
  }
  return s;
}

AnimationState& Animation::operator[](std::string_view name) {
  if (AnimationState* s = mixer().find(name)) return *s;
  Log::errorf("animation on \"{}\" has no state \"{}\"", gameObject().path(), name);
  // One scratch state for every miss, so earlier references to it stay valid.
  if (!detached_) detached_ = std::make_unique<AnimationState>(mixer_, "(missing)", nullptr);
  return *detached_;
}

AnimationState* Animation::state(std::string_view name) {
  return mixer().find(name);
}
bool Animation::has(std::string_view name) {
  return mixer().find(name) != nullptr;
}
const std::vector<std::unique_ptr<AnimationState>>& Animation::states() {
  return mixer().states();
}

AnimationState& Animation::addClip(std::shared_ptr<AnimationClip> c, std::string name) {
  if (name.empty() && c) name = c->name();
  return mixer().add(std::move(c), std::move(name));
}

bool Animation::removeClip(std::string_view name) {
  return mixer().remove(name);
}

bool Animation::play(std::string_view name, PlayMode mode) {
  if (!lookup(name, "play")) return false;
  return mixer_.play(name, mode);
}

bool Animation::play(PlayMode mode) {
  mixer();
  if (!clip) {
    Log::warningf("animation on \"{}\": no default clip to play", gameObject().path());
    return false;
  }
  return play(clip->name(), mode);
}

bool Animation::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
  if (!lookup(name, "cross-fade to")) return false;
  return mixer_.crossFade(name, fadeLength, mode);
}

void Animation::rewind(std::string_view name) {
  if (AnimationState* s = lookup(name, "rewind")) s->setTime(0);
}

void Animation::rewind() {
  for (auto& s : mixer().states()) s->setTime(0);
}

void Animation::stop(std::string_view name) {
  if (AnimationState* s = lookup(name, "stop")) mixer_.stop(*s);
}

void Animation::stop() {
  mixer().stopAll();
}

bool Animation::isPlaying(std::string_view name) {
  AnimationState* s = mixer().find(name);
  return s && s->enabled();
}

bool Animation::isPlaying() {
  return mixer().isPlaying();
}

void Animation::sample() {
  mixer().sample(transform());
}

void Animation::awake() {
  mixer();
}

void Animation::start() {
  // Once only: re-enabling resumes the states where they were instead of restarting.
  if (autoPlayed_) return;
  autoPlayed_ = true;
  if (playAutomatically && clip && !mixer().isPlaying()) play();
}

void Animation::onEnable() {
  world().system<AnimationSystem>().add(*this);
}

void Animation::onDisable() {
  if (auto* sys = world().findSystem<AnimationSystem>()) sys->remove(*this);
}

void Animation::onDestroy() {
  onDisable();
}

void Animation::animate(float dt) {
  AnimationMixer& m = mixer();
  if (!m.isPlaying()) return;
  m.advance(dt);
  m.sample(transform());
  m.sendEvents(gameObject());
}

}  // namespace ah
