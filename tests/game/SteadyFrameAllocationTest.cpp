#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Content.h"
#include "engine/core/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/gl/GlUiRenderer.h"
#include "tests/support/TestWorld.h"

// Every heap block this test binary asks for is counted while counting is on. Not under
// AddressSanitizer, whose own operator new the libraries then use for some blocks.
#ifndef __SANITIZE_ADDRESS__
#define AH_COUNT_ALLOCATIONS 1
#endif
namespace {
[[maybe_unused]] std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

[[maybe_unused]] void* counted(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

#ifdef AH_COUNT_ALLOCATIONS
void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace ah {
namespace {

// The scenes a player reaches, drawn as the game draws them (GL, the UI renderer, the default
// quality; small, as the size changes nothing here). Once a scene has settled, drawing a
// frame (the render model, its passes, the GL backend, the UI's drawing) allocates nothing:
// no heap block, so no page faults or allocator locks there. The count covers the drawing
// alone: each frame runs as usual, then is drawn once more with counting on.
TEST(SteadyFrames, ShippedScenesDrawWithoutAllocating) {
#ifndef AH_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
  ScopedPrefs prefs;
  AudioBackendOptions audio;
  audio.recordOnly = true;
  AudioSystem::setDefaultOptions(audio);
  Screen::setSize(320, 180);
  std::string error;
  HeadlessOptions options;
  options.width = 320;
  options.height = 180;
  auto context = GlContext::createHeadless(options, &error);
  ASSERT_TRUE(context) << error;
  const std::vector<std::string> scenes{"Main", "demo_vhs", "demo_flyers", "demo_page", "demo_breakables",
                                        "demo_effects", "Menu", "Levels", "classroom"};
  for (const std::string& scene : scenes) {
    test::TestWorld w;
    w->system<UiSystem>().setScreenSize(320, 180);
    auto backend = GlRenderBackend::create(*context, Content::root() + "/shaders");
    ASSERT_TRUE(backend);
    ASSERT_TRUE(GlUiRenderer::install(w.world(), std::move(backend)));
    ASSERT_TRUE(w->loadBuildSettings());
    ASSERT_TRUE(w->loadSceneNow(scene)) << w.lastError();
    RenderSystem& render = w->system<RenderSystem>();
    GlUiRenderer& ui = w->system<GlUiRenderer>();
    w.frames(60);
    gAllocations = 0;
    for (int i = 0; i < 100; ++i) {
      w.frame();
      gCounting = true;
      render.render();
      ui.afterGui();
      render.endFrame();
      gCounting = false;
    }
    EXPECT_EQ(gAllocations.load(), 0) << scene << ": heap blocks in drawing 100 steady frames";
  }
}

}  // namespace
}  // namespace ah
