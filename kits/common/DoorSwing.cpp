/*
 * Plays one animation state forwards or backwards by the sign of its speed. The key, the reflected
 * operations and the timed loop all end in swing(), which drops a request for the heading the door
 * already has. start() resolves the key and begins the loop; disabling stops the loop and a later
 * enabling begins it again, with open_ keeping the heading in between.
 */
#include "kits/common/DoorSwing.h"

#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace ah {

AH_REFLECT(DoorSwing) {
  t.field(AH_FIELD(animation));
  t.field(AH_FIELD(state));
  t.field(AH_FIELD(creak));
  t.field(AH_FIELD(toggleKey));
  t.field(AH_FIELD(loopSeconds));
  t.method("Open", &DoorSwing::open);
  t.method("Close", &DoorSwing::close);
  t.method("Toggle", &DoorSwing::toggle);
}

Animation* DoorSwing::target() const {
  if (animation) return animation.get();
  return getComponent<Animation>();
}

void DoorSwing::start() {
  if (!toggleKey.empty()) {
    key_ = keyFromName(toggleKey);
    if (!key_) Log::warningf("{}: DoorSwing toggleKey \"{}\" is no key", gameObject().path(), toggleKey);
  }
  Animation* anim = target();
  if (!anim) {
    Log::warningf("{}: DoorSwing has no Animation", gameObject().path());
  } else if (!anim->has(state)) {
    Log::warningf("{}: DoorSwing: the Animation has no state \"{}\"", gameObject().path(), state);
  }
  if (loopSeconds > 0.0f) startSequence(loop());
}

// The started() check leaves the first loop to start(), so that two loops never toggle the door
// against each other.
void DoorSwing::onEnable() {
  // The loop picks up again from where the door is.
  if (started() && loopSeconds > 0.0f) startSequence(loop());
}

// A disabled door holds still; a swing already under way finishes.
void DoorSwing::onDisable() { stopAllSequences(); }

void DoorSwing::update() {
  if (key_ && Input::getKeyDown(*key_)) toggle();
}

bool DoorSwing::isSwinging() {
  Animation* anim = target();
  return anim && anim->isPlaying(state);
}

void DoorSwing::open() { swing(true); }
void DoorSwing::close() { swing(false); }
void DoorSwing::toggle() { swing(!open_); }

void DoorSwing::swing(bool toOpen) {
  if (toOpen == open_) return;
  Animation* anim = target();
  AnimationState* s = anim ? anim->state(state) : nullptr;
  if (!s) return;
  // Changed only once the state is found, so a request that fails leaves the heading as it was and
  // can be made again.
  open_ = toOpen;
  // After a closing swing the stored speed is negative, so only its size is kept: -1.5 opens at
  // 1.5. A speed of 0 would never move the door and becomes 1.
  const float speed = std::abs(s->speed()) > 0.0f ? std::abs(s->speed()) : 1.0f;
  s->setSpeed(toOpen ? speed : -speed);
  // A state that ended has rewound to 0, so a closing swing starts from the open end. One
  // still running just turns round where it is.
  if (!anim->isPlaying(state)) {
    s->setTime(toOpen ? 0.0f : s->length());
    anim->play(state);
  }
  if (creak) {
    if (auto* source = getComponent<AudioSource>()) {
      source->playOneShot(creak);
    } else {
      Log::warningf("{}: DoorSwing has a creak but no AudioSource to play it", gameObject().path());
    }
  }
}

Sequence DoorSwing::loop() {
  for (;;) {
    // The rest comes first and the second wait covers the swing. With loopSeconds 3 and a 1 second
    // state at normal speed, the door is told to turn every 4 seconds.
    co_await wait(loopSeconds);
    toggle();
    Animation* anim = target();
    AnimationState* s = anim ? anim->state(state) : nullptr;
    co_await wait(s ? s->length() : 1.0f);
  }
}

}  // namespace ah
