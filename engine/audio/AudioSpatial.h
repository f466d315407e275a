#pragma once

#include <glm/vec3.hpp>

namespace ah {

// How a 3D voice fades with distance. Both curves are the ones mainstream engines offer under
// these names, so content tuned against them sounds the same here:
// - Logarithmic: full volume up to minDistance, then minDistance / distance (an inverse
//   curve, which is logarithmic in decibels: -6 dB per doubling). Past maxDistance the
//   sound stops fading and keeps the level it has at maxDistance; it does not cut to 0.
// - Linear: full volume up to minDistance, then a straight line to 0 at maxDistance, 0 beyond.
enum class AudioRolloff { Logarithmic, Linear };

// Where the listener is and how it is turned: engine coordinates (Y up, +Z forward, +X right).
// forward and up need not be unit length or exactly at right angles.
struct AudioListenerPose {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// What one voice sounds like from the listener's place.
struct SpatialMix {
  // Attenuation in [0, 1] after the 2D/3D blend (volume and master gain not included).
  float gain = 1.0f;
  // -1 full left, 0 centre, +1 full right.
  float pan = 0.0f;
  // Unit direction to render the voice from, in listener space (x right, y up, z forward);
  // straight ahead for 2D voices, which keeps them centred.
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  float distance = 0.0f;
};

// The distance attenuation of a fully 3D voice. A negative minDistance counts as 0 and a
// maxDistance below minDistance as minDistance; a non-finite distance is silent.
float rolloffGain(AudioRolloff rolloff, float distance, float minDistance, float maxDistance);

// spatialBlend 0 is plain 2D (distance and direction ignored), 1 fully 3D; values between mix
// the two, and values outside [0, 1] are clamped.
float blendGain(float gain3d, float spatialBlend);

// A world point in the listener's frame: x right, y up, z forward.
glm::vec3 toListenerSpace(const AudioListenerPose& listener, glm::vec3 point);

// The left/right balance of a fully 3D source: the sine of its angle off the listener's
// up-forward plane (so +-1 straight to the side, 0 ahead, behind, above). A source on the
// listener is centred.
float stereoPan(const AudioListenerPose& listener, glm::vec3 sourcePosition);

SpatialMix spatialMix(const AudioListenerPose& listener, glm::vec3 sourcePosition,
                      AudioRolloff rolloff, float minDistance, float maxDistance,
                      float spatialBlend);

}  // namespace ah
