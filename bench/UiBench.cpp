#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace ah {
namespace {

// A scaled canvas of `count` elements: panels of ten, each a stretched frame holding
// buttons with labels, as menus and HUDs are built.
void buildMenu(World& world, int count) {
  GameObject& root = world.createObject("Canvas");
  root.addComponent<RectTransform>();
  root.addComponent<Canvas>();
  auto& scaler = root.addComponent<CanvasScaler>();
  scaler.uiScaleMode = UiScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1280, 720};
  scaler.matchWidthOrHeight = 0.5f;
  int made = 0;
  for (int p = 0; made < count; ++p) {
    GameObject& panel = world.createObject("Panel");
    panel.transform().setParent(&root.transform(), false);
    auto& prt = panel.addComponent<RectTransform>();
    prt.anchorMin = {0.1f * static_cast<float>(p % 10), 0};
    prt.anchorMax = {0.1f * static_cast<float>(p % 10 + 1), 1};
    prt.sizeDelta = {-8, -8};
    panel.addComponent<Image>();
    ++made;
    for (int i = 0; i < 9 && made < count; ++i, ++made) {
      GameObject& b = world.createObject("Button");
      b.transform().setParent(&panel.transform(), false);
      auto& rt = b.addComponent<RectTransform>();
      rt.anchorMin = rt.anchorMax = {0.5f, 0};
      rt.pivot = {0.5f, 0};
      rt.anchoredPosition = {0, 10.0f + 40.0f * static_cast<float>(i)};
      rt.sizeDelta = {100, 32};
      if (i % 2) {
        b.addComponent<Text>().text = "menu entry";
      } else {
        b.addComponent<Image>();
        b.addComponent<Button>();
      }
    }
  }
}

void BM_UiLayout(benchmark::State& state) {
  World world;
  buildMenu(world, static_cast<int>(state.range(0)));
  UiSystem& ui = world.system<UiSystem>();
  world.step(1.0f / 60);
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    ui.setScreenSize(wide ? 1920 : 1280, wide ? 1080 : 720);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiLayout)->Arg(500)->Unit(benchmark::kMicrosecond);

// A whole frame of UI work: layout, tints and the draw list with cached text.
void BM_UiFrame(benchmark::State& state) {
  World world;
  buildMenu(world, static_cast<int>(state.range(0)));
  world.system<UiSystem>().setScreenSize(1280, 720);
  for (auto _ : state) world.step(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ah
