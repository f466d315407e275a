/*
 * Feeds invented frame times to the render scale controller and checks the scale it settles on.
 * The controller decides once per window of kWindow counted frames, moving by one step of 0.125
 * between 0.5 and 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RenderScaleController.h"

namespace ah {
namespace {

// Phase lengths are written in windows, so the cases hold if the window size changes.
constexpr int kN = RenderScaleController::kWindow;

// Each case plays its phases in order into a new controller. Reaching the floor takes four slow
// windows: 0.875, 0.75, 0.625, 0.5. Going up from 0.875 works at 10 ms, since 10 * (1 / 0.875)^2
// is about 13 ms.
TEST(RenderScaleController, StepsDownWhenSlowAndUpOnlyWhenTheNextStepFits) {
  struct Phase {
    float ms;
    int frames;
  };
  const struct {
    const char* name;
    std::vector<Phase> phases;
    float scale;
  } cases[] = {
      {"steady at 60 stays full", {{16.7f, 10 * kN}}, 1.0f},
      {"one window slow is one step", {{30, kN}}, 0.875f},
      {"a slow part-window decides nothing", {{30, kN - 1}}, 1.0f},
      {"slow for long stops at the floor", {{80, 20 * kN}}, 0.5f},
      {"just over the target still steps down", {{19, 2 * kN}}, 0.75f},
      // At 0.875, 13 ms predicts 13 * (1 / 0.875)^2 = 17 ms at full: no room, it stays.
      {"no room for the next step holds", {{30, kN}, {13, 10 * kN}}, 0.875f},
      {"room for the next step goes up", {{30, kN}, {10, kN}}, 1.0f},
      {"up one step a window", {{80, 4 * kN}, {4, 2 * kN}}, 0.75f},
      {"stalls are not counted", {{16, kN - 1}, {500, 5}, {16, 1}}, 1.0f},
      {"impossible times are not counted", {{30, kN}, {0, kN}, {-5, kN}}, 0.875f},
  };
  for (const auto& c : cases) {
    RenderScaleController ctl;
    for (const Phase& p : c.phases) {
      // The table is in milliseconds, but addFrame takes seconds.
      for (int i = 0; i < p.frames; ++i) ctl.addFrame(p.ms / 1000.0f);
    }
    EXPECT_FLOAT_EQ(ctl.scale(), c.scale) << c.name;
  }
}

// A frame that costs in proportion to the pixels shaded settles at a step and stays there.
TEST(RenderScaleController, SettlesWithoutSwingingOnAPixelBoundFrame) {
  RenderScaleController ctl;
  const float fullMs = 26.0f;  // 0.75 gives 14.6 ms, 0.875 would give 19.9 ms
  std::vector<float> scales;
  for (int i = 0; i < 40 * kN; ++i) {
    const float s = ctl.scale();
    ctl.addFrame(fullMs * s * s / 1000.0f);
    // Samples the scale after the last frame of each window, when a decision has just been made.
    if (i % kN == kN - 1) scales.push_back(ctl.scale());
  }
  ASSERT_GE(scales.size(), 10u);
  EXPECT_FLOAT_EQ(scales.back(), 0.75f);
  // Two windows bring the scale from 1 to 0.75; from the fourth on, any change would be a swing.
  for (size_t i = 3; i < scales.size(); ++i) EXPECT_FLOAT_EQ(scales[i], 0.75f) << "window " << i;
  ctl.reset();
  EXPECT_FLOAT_EQ(ctl.scale(), 1.0f);
}

}  // namespace
}  // namespace ah
