#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "bench/BenchGl.h"
#include "engine/render/Primitives.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlTexture.h"

namespace {
using namespace ah;

// A room's worth of lit boxes and spheres (a few materials, eight point lights and a
// directional one) at 1280x720 headless; glFinish inside the loop so the time is the frame's.
void BM_GlDraw(benchmark::State& state) {
  auto context = bench::headlessContext(state);
  if (!context) return;
  auto renderer = GlRenderer::create(*context, bench::shaderDir());
  if (!renderer) {
    state.SkipWithError("renderer shaders missing");
    return;
  }
  auto box = GlMesh::create(Primitives::box(glm::vec3(0.6f)));
  auto sphere = GlMesh::create(Primitives::sphere(0.35f, 16, 12));
  PixelImage checker(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t v = ((x / 8 + y / 8) % 2) ? 220 : 90;
      checker.set(x, y, {v, v, v, 255});
    }
  }
  auto texture = GlTexture::fromImage(checker);

  const glm::vec4 colours[] = {{0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.3f, 0.4f, 0.9f, 1}};
  const int count = static_cast<int>(state.range(0));
  std::vector<DrawItem> items;
  items.reserve(static_cast<size_t>(count));
  // A 50-wide grid on the floor in front of the camera, everything inside the view.
  for (int i = 0; i < count; ++i) {
    DrawItem d;
    d.mesh = (i % 2) ? sphere.get() : box.get();
    const float x = static_cast<float>(i % 50) - 24.5f;
    const float z = static_cast<float>(i / 50) + 2.0f;
    d.world = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(x * 0.8f, 0.0f, z)), 0.3f * static_cast<float>(i),
                          glm::vec3(0, 1, 0));
    d.material.colour = colours[i % 4];
    if (i % 3 == 0) d.material.texture = texture.get();
    items.push_back(d);
  }
  SceneLighting lighting;
  lighting.ambient = glm::vec3(0.08f);
  lighting.fog = {FogMode::Exponential, glm::vec3(0.05f), 0.02f, 0.0f, 0.0f};
  lighting.lights.push_back({LightType::Directional, {}, {0.3f, -1.0f, 0.5f}, glm::vec3(0.4f), 1.0f, 0.0f, 0.0f});
  for (int l = 0; l < 8; ++l) {
    LightParams p;
    p.type = l % 2 ? LightType::Spot : LightType::Point;
    p.position = {static_cast<float>(l % 4) * 10.0f - 15.0f, 3.0f, 8.0f + static_cast<float>(l / 4) * 20.0f};
    p.direction = {0.0f, -1.0f, 0.2f};
    p.range = 18.0f;
    p.intensity = 2.0f;
    p.spotAngle = 70.0f;
    lighting.lights.push_back(p);
  }
  ViewParams view;
  view.view = ViewParams::lookAt({0, 12, -16}, {0, 0, 16});
  view.projection = ViewParams::perspective(60.0f, 1280.0f / 720.0f, 0.3f, 200.0f);
  view.clearColour = {0.05f, 0.05f, 0.05f, 1};

  renderer->render(view, lighting, items);  // warm-up: shader variants, first uploads
  context->finish();
  int drawCalls = 0, culled = 0;
  for (auto _ : state) {
    renderer->resetStats();
    renderer->render(view, lighting, items);
    context->finish();
    drawCalls = renderer->stats().drawCalls;
    culled = renderer->stats().culled;
  }
  state.counters["drawCalls"] = drawCalls;
  state.counters["culled"] = culled;
}
BENCHMARK(BM_GlDraw)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
