#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Content.h"
#include "engine/core/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/gl/GlUiRenderer.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// Bytes the process holds from the allocator: the game's objects, components, meshes and
// textures, and the GL driver's own copies of textures and buffers, all come from here.
[[maybe_unused]] double heapInUse() {  // unused where AddressSanitizer keeps the heap
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// "Main" and the demos, loaded in turn in one world and drawn as the game draws them, again and
// again: once each has been seen, going round again holds no more memory. A scene that left
// objects, textures, meshes or GL buffers behind, or a cache that kept every scene's assets,
// would add to each round.
TEST(SceneCycle, GoingRoundTheDemosAgainHoldsNoMoreMemory) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the allocator's figures are AddressSanitizer's own";
#else
  ScopedPrefs prefs;
  AudioBackendOptions audio;
  audio.recordOnly = true;
  AudioSystem::setDefaultOptions(audio);
  Screen::setSize(320, 180);
  // The software driver's worker threads take heap as the machine's load schedules them; on
  // one thread the driver's share is the same every round.
  setenv("LP_NUM_THREADS", "0", 1);
  std::string error;
  HeadlessOptions options;
  options.width = 320;
  options.height = 180;
  auto context = GlContext::createHeadless(options, &error);
  ASSERT_TRUE(context) << error;
  test::TestWorld w;
  w->system<UiSystem>().setScreenSize(320, 180);
  auto backend = GlRenderBackend::create(*context, Content::root() + "/shaders");
  ASSERT_TRUE(backend);
  ASSERT_TRUE(GlUiRenderer::install(w.world(), std::move(backend)));
  ASSERT_TRUE(w->loadBuildSettings());
  const std::vector<std::string> demos{"demo_vhs",        "demo_flyers",   "demo_page",
                                       "demo_breakables", "demo_effects",  "demo_kit_room",
                                       "demo_player_room", "characters"};
  std::vector<double> rounds;
  for (int round = 0; round < 5; ++round) {
    for (const std::string& demo : demos) {
      for (const std::string& scene : {std::string("Main"), demo}) {
        ASSERT_TRUE(w->loadSceneNow(scene)) << w.lastError();
        w.frames(20);
      }
    }
    rounds.push_back(heapInUse());
  }
  // The first round fills what is filled once (shaders, fonts, the glyph pages).
  for (size_t i = 2; i < rounds.size(); ++i) {
    EXPECT_LT(rounds[i], rounds[1] * 1.03) << "round " << i + 1 << " holds " << (rounds[i] - rounds[1]) / 1e6
                                           << " MB more than round 2";
  }
#endif
}

}  // namespace
}  // namespace ah
