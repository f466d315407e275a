#include "engine/render/RenderBackend.h"

#include "engine/render/ParticleEmitter.h"

namespace ah {

void FrameCommands::clear() {
  cameras.clear();
  lights.clear();
  blits.clear();
  shadowCasters.clear();
}

void NullRenderBackend::submit(const FrameCommands& frame) {
  ++counters_.frames;
  counters_.blits += frame.blits.size();
  for (const CameraCommands& c : frame.cameras) {
    ++counters_.cameras;
    counters_.drawItems += c.draws.size();
    counters_.passes += c.passes.size();
    for (const ParticleBatchCommand& p : c.particles) counters_.particles += p.particles ? p.particles->size() : 0;
  }
}

}  // namespace ah
