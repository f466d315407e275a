#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace ah {
namespace {

// Building one frame's commands: 2,000 boxes on a grid around a turning camera (about half
// culled), eight lights, no GPU.
void BM_RenderModelFrame(benchmark::State& state) {
  LogCapture capture;
  World world;
  World::setCurrent(&world);
  std::string error;
  auto mesh = Mesh::loadAsset("primitive:box", error);
  auto mat = Material::create("Lit", "grey");
  for (int i = 0; i < 2000; ++i) {
    GameObject& o = world.createObject("box");
    o.transform().setPosition({static_cast<float>(i % 50) * 2 - 50, 0, static_cast<float>(i / 50) * 2 - 40});
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.materials = {mat};
  }
  for (int i = 0; i < 8; ++i) {
    GameObject& o = world.createObject("light");
    o.transform().setPosition({static_cast<float>(i) * 10 - 40, 3, 0});
    o.addComponent<Light>();
  }
  GameObject& camObj = world.createObject("cam");
  camObj.transform().setPosition({0, 2, 0});
  camObj.addComponent<Camera>();
  RenderSystem& rs = world.system<RenderSystem>();
  float yaw = 0;
  for (auto _ : state) {
    camObj.transform().setEulerAngles({10, yaw += 1.0f, 0});
    rs.render();
    benchmark::DoNotOptimize(rs.lastFrame().cameras.data());
  }
  state.counters["drawn"] = static_cast<double>(rs.lastFrame().cameras[0].draws.size());
  state.counters["culled"] = rs.lastFrame().cameras[0].culled;
}
BENCHMARK(BM_RenderModelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ah
