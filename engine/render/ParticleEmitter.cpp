/*
 * Simulates particles on the CPU: each update moves and ages the live ones, drops the expired,
 * then emits new ones at the set rate. Bursts skip the rate and go straight to the same emit step.
 * Both respect the particle cap, and playing or stopping affects only the continuous rate.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace ah {

AH_REFLECT(ParticleEmitter) {
  t.field(AH_FIELD(playOnAwake));
  t.field(AH_FIELD(emission));
  t.field(AH_FIELD(rateOverTime));
  t.field(AH_FIELD(lifetime));
  t.field(AH_FIELD(startSpeed));
  t.field(AH_FIELD(startSize));
  t.field(AH_FIELD(startColor));
  t.field(AH_FIELD(gravity));
  t.field(AH_FIELD(coneAngle));
  t.field(AH_FIELD(maxParticles));
  t.field(AH_FIELD(duration));
  t.field(AH_FIELD(material));
  t.method("Play", &ParticleEmitter::play);
  t.method("Stop", &ParticleEmitter::stop);
  t.method("Clear", &ParticleEmitter::clear);
}

void ParticleEmitter::awake() {
  // Its own random stream, so effects do not shift the game's seeded sequence.
  random_.setSeed(world().random().seed() ^ (reinterpret_cast<uintptr_t>(this) >> 4));
  if (playOnAwake) play();
}

void ParticleEmitter::play() {
  // Calling this while already playing does not restart the duration or lose the fraction of a
  // particle still owed.
  if (!playing_) {
    emitDebt_ = 0.0f;
    playedFor_ = 0.0f;
  }
  playing_ = true;
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::clear() { particles_.clear(); }

void ParticleEmitter::burst(int count) {
  for (int i = 0; i < count && particleCount() < maxParticles; ++i) emitOne();
}

void ParticleEmitter::emitOne() {
  const Transform& t = transform();
  // A direction inside the cone around +Z, evenly over the cap's solid angle.
  const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
  // Picking the cosine evenly, not the angle, is what spreads directions evenly. At a cone angle
  // of 90 the limit is 0, so a random value of 0.5 gives cosine 0.5, which is 60 degrees off the
  // axis.
  const float cosT = 1.0f - random_.value() * (1.0f - cosMax);
  // Rounding can push the difference slightly below zero, which would make the root NaN.
  const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
  const float phi = random_.range(0.0f, glm::two_pi<float>());
  const Vec3 local(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
  Particle p;
  p.position = t.position();
  p.velocity = t.rotation() * local * startSpeed;
  p.lifetime = std::max(lifetime, 1e-4f);
  p.size = startSize;
  p.color = startColor;
  particles_.push_back(p);
}

void ParticleEmitter::simulate(float dt) {
  if (dt <= 0.0f) return;
  const Vec3 g(0.0f, -9.81f * gravity, 0.0f);
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity is updated before position, so this step's gravity already affects this step's
    // movement.
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (playing_ && duration > 0.0f) {
    // A puff: the rate runs for `duration`, then the emitter stops by itself.
    const float left = duration - playedFor_;
    playedFor_ += dt;
    if (left <= 0.0f) {
      stop();
      return;
    }
    // The last step emits only for the time left: with a duration of 1, 0.95 played and a dt of
    // 0.1, it emits for 0.05 seconds. The next step finds nothing left and stops.
    dt = std::min(dt, left);
  }
  if (playing_ && emission && rateOverTime > 0.0f) {
    // Carries fractions between frames: at 10 a second and a dt of 0.016 each frame adds 0.16, so
    // the seventh emits one and keeps 0.12.
    emitDebt_ += rateOverTime * dt;
    while (emitDebt_ >= 1.0f) {
      emitDebt_ -= 1.0f;
      // The debt is paid even at the cap, so no backlog bursts out once room appears.
      if (particleCount() < maxParticles) emitOne();
    }
  }
}

void ParticleEmitter::update() { simulate(Time::deltaTime()); }

void ParticleEmitter::onEnable() { world().system<RenderSystem>().addEmitter(this); }
void ParticleEmitter::onDisable() { world().system<RenderSystem>().removeEmitter(this); }

}  // namespace ah
