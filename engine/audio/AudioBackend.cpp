/*
 * Holds the backend behaviour that does not depend on the output: it makes voice descriptions
 * usable, applies setter calls to live voices and chooses the backend at creation. Each setter
 * passes a small edit to editVoice, which looks up the description, changes it, sanitizes it again
 * and then notifies the concrete backend.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"

namespace ah {

AudioVoiceDesc sanitizeVoiceDesc(AudioVoiceDesc desc) {
  desc.volume = std::isfinite(desc.volume) ? std::max(desc.volume, 0.0f) : 0.0f;
  if (!std::isfinite(desc.pitch)) desc.pitch = 1.0f;
  if (!std::isfinite(desc.spatialBlend)) desc.spatialBlend = 0.0f;
  desc.spatialBlend = std::clamp(desc.spatialBlend, 0.0f, 1.0f);
  if (!std::isfinite(desc.minDistance)) desc.minDistance = 1.0f;
  desc.minDistance = std::max(desc.minDistance, 0.0f);
  // Only NaN is replaced here, so an infinite maxDistance survives. minDistance is already
  // settled, which lets the next line order the pair: min 10 with max 4 becomes 10 and 10.
  if (std::isnan(desc.maxDistance)) desc.maxDistance = desc.minDistance;
  desc.maxDistance = std::max(desc.maxDistance, desc.minDistance);
  if (desc.oneShot) desc.loop = false;
  return desc;
}

template <typename Edit>
void AudioBackend::editVoice(VoiceHandle voice, VoiceChange change, Edit edit) {
  AudioVoiceDesc* desc = voiceDesc(voice);
  if (!desc) return;
  edit(*desc);
  *desc = sanitizeVoiceDesc(std::move(*desc));
  voiceChanged(voice, change);
}

void AudioBackend::setPosition(VoiceHandle voice, glm::vec3 position) {
  editVoice(voice, VoiceChange::Mix, [&](AudioVoiceDesc& d) { d.position = position; });
}

void AudioBackend::setVolume(VoiceHandle voice, float volume) {
  editVoice(voice, VoiceChange::Mix, [&](AudioVoiceDesc& d) { d.volume = volume; });
}

void AudioBackend::setPitch(VoiceHandle voice, float pitch) {
  editVoice(voice, VoiceChange::Pitch, [&](AudioVoiceDesc& d) { d.pitch = pitch; });
}

void AudioBackend::setMute(VoiceHandle voice, bool mute) {
  editVoice(voice, VoiceChange::Mix, [&](AudioVoiceDesc& d) { d.mute = mute; });
}

std::unique_ptr<AudioBackend> createAudioBackend(const AudioBackendOptions& options) {
  if (!options.recordOnly) {
    // A null device falls through to the recorder, so callers get a backend either way.
    if (auto device = OpenAlAudioBackend::open(options)) return device;
    Log::warning("audio: no output device, sounds are recorded only");
  }
  return std::make_unique<RecordingAudioBackend>();
}

}  // namespace ah
