#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGl.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlRenderBackend.h"

namespace {
using namespace ah;

// A full-screen pass that only copies: what a camera with image effects costs over one without.
class BenchCopyPass : public Behaviour {
  AH_COMPONENT(BenchCopyPass, Behaviour)
 public:
  void onRenderImage(RenderTexture& src, RenderTexture& dst) override { Graphics::blit(src, dst); }
};

// A whole frame of a 2,000-object lit scene through the render model and the GL backend at
// 1280x720 headless: world step (culling, sorting, command building), GL drawing, glFinish.
// The second argument is the quality level (2, the default, multisamples 4x); 50 objects is
// about a classroom. The third is 1 for a copying full-screen pass on the camera. The fourth
// is 1 when the first spot light casts shadows, 2 when every spot and the sun do; then one
// object moves every frame, so every map is redrawn each frame.
void BM_RenderFrame(benchmark::State& state) {
  LogCapture quiet;
  const std::string savedRoot = Content::root();
  Content::setRoot(AH_BUILD_CONTENT);
  Screen::setSize(1280, 720);
  auto context = bench::headlessContext(state);
  if (!context) return;
  {
    World world;
    auto backendOwned = GlRenderBackend::create(*context, bench::shaderDir());
    if (!backendOwned) {
      state.SkipWithError("renderer shaders missing");
      return;
    }
    GlRenderBackend* backend = backendOwned.get();
    RenderSystem& render = world.system<RenderSystem>();
    render.setBackend(std::move(backendOwned));
    render.setQualityLevel(static_cast<int>(state.range(1)), true);
    render.ambientLight = Color(0.08f, 0.08f, 0.08f);
    render.fog.enabled = true;
    render.fog.mode = FogKind::Exponential;
    render.fog.color = Color(0.05f, 0.05f, 0.05f);
    render.fog.density = 0.02f;

    GameObject& cam = world.createObject("Main Camera");
    cam.transform().setPosition({0, 12, -16});
    cam.transform().setEulerAngles({30, 0, 0});
    Camera& camera = cam.addComponent<Camera>();
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.farClipPlane = 200;
    if (state.range(2)) cam.addComponent<BenchCopyPass>();

    std::string e;
    auto box = Mesh::loadAsset("primitive:box", e);
    auto sphere = Mesh::loadAsset("primitive:sphere", e);
    std::vector<std::shared_ptr<Material>> materials;
    const Color colours[] = {{0.8f, 0.2f, 0.2f}, {0.2f, 0.7f, 0.3f}, {0.8f, 0.8f, 0.8f}, {0.3f, 0.4f, 0.9f}};
    for (const Color& c : colours) {
      auto m = Material::create("Lit", "bench");
      m->setColor(c);
      materials.push_back(m);
    }
    materials[2]->setMainTexture(Texture::loadAsset("textures/wood.png", e));

    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
      GameObject& o = world.createObject("thing");
      const float x = static_cast<float>(i % 50) - 24.5f;
      const float z = static_cast<float>(i / 50) + 2.0f;
      o.transform().setPosition({x * 0.8f, 0.0f, z});
      o.transform().setEulerAngles({0, 17.0f * static_cast<float>(i), 0});
      o.transform().setLocalScale(Vec3(0.6f));
      MeshRenderer& r = o.addComponent<MeshRenderer>();
      r.mesh = i % 2 ? sphere : box;
      r.materials = {materials[static_cast<size_t>(i % 4)]};
    }
    GameObject& sun = world.createObject("sun");
    sun.transform().setEulerAngles({50, 30, 0});
    Light& s = sun.addComponent<Light>();
    s.type = LightKind::Directional;
    s.intensity = 0.4f;
    s.shadows = state.range(3) >= 2;
    for (int l = 0; l < 8; ++l) {
      GameObject& o = world.createObject("lamp");
      o.transform().setPosition({static_cast<float>(l % 4) * 10.0f - 15.0f, 3.0f, 8.0f + static_cast<float>(l / 4) * 20.0f});
      o.transform().setEulerAngles({80, 0, 0});
      Light& light = o.addComponent<Light>();
      light.type = l % 2 ? LightKind::Spot : LightKind::Point;
      light.range = 18;
      light.intensity = 2;
      light.spotAngle = 70;
      light.shadows = light.type == LightKind::Spot && (state.range(3) >= 2 || (state.range(3) == 1 && l == 1));
    }
    // Something near the first spot light that moves, so the maps cannot be kept.
    Transform* mover = nullptr;
    if (state.range(3) > 0 && count > 0) {
      mover = &world.createObject("mover").transform();
      mover->setPosition({-5.0f, 1.0f, 8.0f});
      MeshRenderer& r = mover->gameObject().addComponent<MeshRenderer>();
      r.mesh = box;
      r.materials = {materials[0]};
    }

    world.step(1.0f / 60.0f);  // warm-up: shaders, first uploads
    context->finish();
    int frameNo = 0;
    for (auto _ : state) {
      if (mover) mover->setPosition({-5.0f + 0.01f * static_cast<float>(++frameNo % 50), 1.0f, 8.0f});
      world.step(1.0f / 60.0f);
      context->finish();
    }
    state.counters["drawCalls"] = backend->lastFrameStats().drawCalls;
    state.counters["shadowMaps"] = backend->lastFrameStats().shadowMaps;
    state.counters["shadowDraws"] = backend->lastFrameStats().shadowDrawCalls;
    state.counters["culled"] = backend->lastFrameStats().culled + static_cast<double>(render.lastFrame().cameras[0].culled);
  }
  Content::setRoot(savedRoot);
}
BENCHMARK(BM_RenderFrame)
    ->Args({2000, 2, 0, 0})
    ->Args({2000, 0, 0, 0})
    ->Args({50, 2, 0, 0})
    ->Args({50, 1, 0, 0})
    ->Args({50, 0, 0, 0})
    ->Args({0, 2, 0, 0})
    ->Args({2000, 2, 1, 0})
    ->Args({50, 2, 1, 0})
    ->Args({50, 1, 1, 0})
    ->Args({50, 0, 1, 0})
    ->Args({50, 2, 0, 1})
    ->Args({50, 1, 0, 1})
    ->Args({50, 2, 0, 2})
    ->Args({2000, 2, 0, 1})
    ->Args({2000, 2, 0, 2})
    ->ArgNames({"", "quality", "pass", "shadows"})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
