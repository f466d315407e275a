/*
 * Registers the listener with the world's AudioSystem while enabled; the destructor unregisters
 * one that was destroyed without onDisable having run.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace ah {

AudioListener::~AudioListener() {
  if (system_) system_->removeListener(*this);
}

void AudioListener::onEnable() {
  system_ = &world().system<AudioSystem>();
  system_->addListener(*this);
}

void AudioListener::onDisable() {
  if (!system_) return;
  system_->removeListener(*this);
  system_ = nullptr;
}

}  // namespace ah
