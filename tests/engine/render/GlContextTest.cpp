/*
 * Checks that a GL context can be made, resized and read back on the machine's own driver. The
 * fixture tests render a view with no lights and no items, so the clear colour is the whole
 * picture, and then compare single pixels from readPixels(). The standalone tests make their own
 * context through EGL or SDL and skip where the driver offers none. In those, the context is
 * declared before the renderer built on it, so the renderer is destroyed first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "tests/engine/render/GlTestSupport.h"

namespace ah {
namespace {

using test::GlTest;

TEST_F(GlTest, ClearColourReadsBack) {
  ViewParams view;
  view.clearColour = {1.0f, 0.5f, 0.0f, 1.0f};
  renderer->render(view, {}, {});
  const PixelImage image = context->readPixels();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  // Opposite corners and an inner point, so a clear that stops short of an edge shows up.
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight / 3}}) {
    const glm::u8vec4 c = image.at(x, y);
    EXPECT_EQ(c.x, 255);
    // 0.5 * 255 is 127.5, which a driver may round either way, so green gets a tolerance of one
    // and the other channels none.
    EXPECT_NEAR(c.y, 128, 1);
    EXPECT_EQ(c.z, 0);
    EXPECT_EQ(c.w, 255);
  }
}

TEST_F(GlTest, ViewportClearLeavesTheRestAndReadsBackTopRowFirst) {
  ViewParams all;
  all.clearColour = {0, 0, 1, 1};
  renderer->render(all, {}, {});
  // GL counts viewport rows from the bottom; the read-back image counts from the top.
  ViewParams bottomHalf;
  bottomHalf.viewport = {0, 0, kWidth, kHeight / 2};
  bottomHalf.clearColour = {1, 0, 0, 1};
  renderer->render(bottomHalf, {}, {});
  const PixelImage image = context->readPixels();
  // Row 2 from the top lies outside the red view. glClear ignores the viewport and obeys only the
  // scissor box, so setting the viewport alone would turn this pixel red.
  EXPECT_EQ(image.at(5, 2), glm::u8vec4(0, 0, 255, 255));
  EXPECT_EQ(image.at(5, kHeight - 3), glm::u8vec4(255, 0, 0, 255));
}

TEST_F(GlTest, ResizeAndMultisamplingKeepTheMainFramebufferUsable) {
  ASSERT_TRUE(context->resize(64, 40));
  ASSERT_TRUE(context->setMsaaSamples(4));
  EXPECT_EQ(context->msaaSamples(), 4);
  ViewParams view;
  view.clearColour = {0, 1, 0, 1};
  renderer->render(view, {}, {});
  const PixelImage image = context->readPixels();
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 40);
  // The bottom-right corner of the new size, so the clear has to reach the full 64 by 40. The
  // samples also have to come back as one plain colour.
  EXPECT_EQ(image.at(63, 39), glm::u8vec4(0, 255, 0, 255));
}

TEST(GlContextDeathTest, NoDriverAtAllFailsWithEveryReason) {
  // A fresh process whose EGL loader finds no driver: creation must fail with the reasons,
  // not crash or hang.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the test binary again for the child, so the changed environment
  // never reaches the other tests. The exit code is 0 only when creation failed, and the printed
  // error must contain the quoted text; log echo is off to keep stderr to that error.
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        Log::setEchoToStderr(false);
        std::string error;
        auto context = GlContext::createHeadless({}, &error);
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(context ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "no OpenGL: EGL surfaceless display unavailable");
}

TEST(GlContextEs, HeadlessEsContextWhenOffered) {
  HeadlessOptions options;
  options.api = GlApi::Es;
  options.width = 16;
  options.height = 16;
  std::string error;
  auto context = GlContext::createHeadless(options, &error);
  if (!context) GTEST_SKIP() << "the driver offers no OpenGL ES 3.0 context: " << error;
  EXPECT_EQ(context->api(), GlApi::Es);
  EXPECT_NE(context->version().find("OpenGL ES"), std::string::npos) << context->version();
  // The renderer's own shaders must build for ES too.
  auto renderer = GlRenderer::create(*context, test::shaderDir());
  ASSERT_TRUE(renderer);
  ViewParams view;
  view.clearColour = {0, 0, 1, 1};
  renderer->render(view, {}, {});
  EXPECT_EQ(context->readPixels().at(3, 3), glm::u8vec4(0, 0, 255, 255));
}

TEST(GlContextWindow, WindowContextThroughSdlsOffscreenVideo) {
  // SDL's offscreen video driver makes a real SDL window and GL context with no display.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions options;
  options.width = 160;
  options.height = 120;
  options.vsync = false;
  std::string error;
  // SDL picks its video driver when its video subsystem starts, so the variable has to be set
  // before this call.
  auto context = GlContext::createWindow(options, &error);
  if (!context) GTEST_SKIP() << "SDL's offscreen video driver gives no GL context here: " << error;
  EXPECT_FALSE(context->headless());
  EXPECT_EQ(context->width(), 160);
  EXPECT_EQ(context->height(), 120);
  auto renderer = GlRenderer::create(*context, test::shaderDir());
  ASSERT_TRUE(renderer);
  ViewParams view;
  view.clearColour = {1, 0, 1, 1};
  renderer->render(view, {}, {});
  EXPECT_EQ(context->readPixels().at(80, 60), glm::u8vec4(255, 0, 255, 255));
  // Presenting comes last because the back buffer's contents are undefined after a swap.
  context->present();
}

// On a renderer that draws on the CPU, a window asked to multisample opens plain (the backend
// smooths instead) unless multisampling there is asked for outright.
TEST(GlContextWindow, ASoftwareRendererOpensAPlainWindowUnlessToldOtherwise) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Asking outright goes first. It shows that the driver can multisample a window, so the 0
  // expected in the second round is a choice and not a lack; a driver without such windows has
  // skipped the test by then.
  for (bool onCpu : {true, false}) {
    SCOPED_TRACE(onCpu ? "multisampling on the CPU asked for" : "the default");
    WindowOptions options;
    options.width = 160;
    options.height = 120;
    options.vsync = false;
    options.msaaSamples = 4;
    options.multisampleOnCpu = onCpu;
    std::string error;
    auto context = GlContext::createWindow(options, &error);
    if (!context) GTEST_SKIP() << "SDL's offscreen video driver gives no GL context here: " << error;
    if (!context->softwareRenderer()) GTEST_SKIP() << "a hardware renderer: " << context->renderer();
    if (onCpu) {
      if (context->msaaSamples() == 0) GTEST_SKIP() << "this driver offers no multisampled window";
      EXPECT_EQ(context->msaaSamples(), 4);
    } else {
      EXPECT_EQ(context->msaaSamples(), 0);
    }
  }
}

}  // namespace
}  // namespace ah
