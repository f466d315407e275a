#pragma once

#include <memory>

#include "engine/core/Math.h"

namespace ah {

class AudioClip;
class World;

// How a one-shot at a place sounds.
struct SoundAt {
  float volume = 1.0f;
  float spatialBlend = 1.0f;
  float pitch = 1.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  // Starts this many seconds (scaled game time) later, whatever becomes of the caller.
  float delay = 0.0f;
  // The pitch is the global time scale when the sound starts, so it slows with bullet time.
  bool pitchFromTimeScale = false;
};

// Plays a clip once at a point of the world through the kit's positional sound player, so the
// sound outlives whatever asked for it; a late one waits on an object of its own, so it starts
// even when the caller is gone by then (a character replaced by its dead body). Nothing happens
// for a null clip.
void playSoundAt(World& world, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                 const SoundAt& how);

}  // namespace ah
