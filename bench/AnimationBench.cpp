#include <benchmark/benchmark.h>

#include <memory>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/World.h"

namespace {

// A looping sway: three smooth position curves of four keys each.
std::shared_ptr<ah::AnimationClip> swayClip() {
  auto clip = std::make_shared<ah::AnimationClip>("sway");
  const ah::AnimatedProperty axes[] = {ah::AnimatedProperty::PositionX,
                                       ah::AnimatedProperty::PositionY,
                                       ah::AnimatedProperty::PositionZ};
  for (int a = 0; a < 3; ++a) {
    const float s = 0.1f * static_cast<float>(a + 1);
    clip->addCurve("", axes[a], ah::AnimationCurve({{0, 0}, {0.4f, s}, {0.8f, -s}, {1.2f, 0}}));
  }
  clip->setWrapMode(ah::WrapMode::Loop);
  return clip;
}

// World of `n` objects, each playing the clip; one frame has run so every state is live.
std::unique_ptr<ah::World> animatedWorld(int n) {
  auto world = std::make_unique<ah::World>();
  ah::World::setCurrent(world.get());
  auto clip = swayClip();
  for (int i = 0; i < n; ++i) {
    ah::GameObject& o = world->createObject("Swayer");
    auto& anim = o.addComponent<ah::Animation>();
    anim.clip = clip;
    // Spread the phases so the key searches differ.
    anim.play();
    anim.state("sway")->setTime(0.001f * static_cast<float>(i));
  }
  world->step(1.0f / 60.0f);
  return world;
}

// The animation phase alone: advancing and sampling every state once.
void BM_AnimationSample(benchmark::State& state) {
  auto world = animatedWorld(static_cast<int>(state.range(0)));
  auto& system = world->system<ah::AnimationSystem>();
  for (auto _ : state) system.afterUpdate();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ah::World::setCurrent(nullptr);
}
BENCHMARK(BM_AnimationSample)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole frame of the same world, for the share animation takes of it.
void BM_AnimationFrame(benchmark::State& state) {
  auto world = animatedWorld(static_cast<int>(state.range(0)));
  for (auto _ : state) world->step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ah::World::setCurrent(nullptr);
}
BENCHMARK(BM_AnimationFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
