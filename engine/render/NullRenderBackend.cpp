/*
 * Recycles camera command lists between frames and counts submitted work without drawing it.
 * Clearing a frame parks its cameras as spares, and adding a camera takes a spare back before
 * making a new one, so the storage of its lists can be reused.
 */
#include "engine/render/RenderBackend.h"

#include "engine/render/ParticleEmitter.h"

namespace ah {

void FrameCommands::clear() {
  for (CameraCommands& c : cameras) spareCameras_.push_back(std::move(c));
  cameras.clear();
  lights.clear();
  blits.clear();
  shadowCasters.clear();
}

CameraCommands& FrameCommands::addCamera() {
  if (spareCameras_.empty()) return cameras.emplace_back();
  CameraCommands& c = cameras.emplace_back(std::move(spareCameras_.back()));
  spareCameras_.pop_back();
  auto draws = std::move(c.draws);
  auto particles = std::move(c.particles);
  auto passes = std::move(c.passes);
  std::string name = std::move(c.name);
  // Resets every other field to its default, so nothing leaks in from an earlier frame. The lists
  // were moved out first because this assignment would discard their storage.
  c = CameraCommands{};
  draws.clear();
  particles.clear();
  passes.clear();
  name.clear();
  c.draws = std::move(draws);
  c.particles = std::move(particles);
  c.passes = std::move(passes);
  c.name = std::move(name);
  return c;
}

void NullRenderBackend::submit(const FrameCommands& frame) {
  ++counters_.frames;
  counters_.blits += frame.blits.size();
  for (const CameraCommands& c : frame.cameras) {
    ++counters_.cameras;
    counters_.drawItems += c.draws.size();
    counters_.passes += c.passes.size();
    // A batch without a particle list counts as zero.
    for (const ParticleBatchCommand& p : c.particles) counters_.particles += p.particles ? p.particles->size() : 0;
  }
}

}  // namespace ah
