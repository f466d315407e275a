#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/gl/GlUiRenderer.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/GlTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// A world drawn headless through the render model and the GL backend. Content comes from a
// copy of the build's shaders plus whatever a test writes beside them.
class GlModelTest : public ::testing::Test {
 protected:
  static constexpr int kW = 128;
  static constexpr int kH = 96;

  void SetUp() override {
    std::filesystem::copy(std::string(AH_BUILD_CONTENT) + "/shaders", dir_ / "shaders",
                          std::filesystem::copy_options::recursive);
    savedW_ = Screen::width();
    savedH_ = Screen::height();
    Screen::setSize(kW, kH);
    std::string error;
    HeadlessOptions options;
    options.width = kW;
    options.height = kH;
    context = GlContext::createHeadless(options, &error);
    ASSERT_TRUE(context) << "no headless OpenGL context: " << error;
    world = std::make_unique<TestWorld>();
    Content::setRoot(dir_.string());
    auto b = GlRenderBackend::create(*context, (dir_ / "shaders").string());
    ASSERT_TRUE(b);
    backend = b.get();
    // Pictures compared pixel for pixel come from the multisampled path the quality asks for.
    backend->setSmoothingInsteadOfMultisampling(false);
    if (withUi()) {
      ASSERT_TRUE(GlUiRenderer::install(world->world(), std::move(b)));
      (*world)->system<UiSystem>().setScreenSize(kW, kH);
    } else {
      render().setBackend(std::move(b));
    }
    // The best level draws at full resolution, so pixels land where the tests look.
    render().setQualityLevel(2, true);
  }
  void TearDown() override {
    world.reset();
    context.reset();
    Screen::setSize(savedW_, savedH_);
  }

  // The UI drawn over the scene too.
  virtual bool withUi() const { return false; }
  RenderSystem& render() { return (*world)->system<RenderSystem>(); }
  void writeContent(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel) << text;
  }

  Camera& makeCamera(const std::string& name, Color background, Vec3 at = {0, 0, -5}) {
    GameObject& o = world->make(name);
    o.transform().setPosition(at);
    Camera& c = o.addComponent<Camera>();
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = background;
    return c;
  }

  MeshRenderer& makeShape(const std::string& name, const std::string& mesh, const std::string& shader, Color colour,
                          Vec3 at, Vec3 scale = Vec3(1.0f)) {
    GameObject& o = world->make(name);
    o.transform().setPosition(at);
    o.transform().setLocalScale(scale);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    std::string error;
    r.mesh = Mesh::loadAsset(mesh, error);
    auto m = Material::create(shader, name);
    m->setColor(colour);
    r.materials = {m};
    return r;
  }

  // Runs a frame and reads the screen, rows top first.
  PixelImage frame() {
    world->frame();
    std::vector<uint8_t> rgba;
    PixelImage image;
    if (!backend->readPixels(nullptr, rgba)) return image;
    image.width = context->width();
    image.height = context->height();
    image.pixels = std::move(rgba);
    image.flipRows();
    return image;
  }

  TempDir dir_{"ah-glmodel"};
  std::unique_ptr<GlContext> context;
  std::unique_ptr<TestWorld> world;
  GlRenderBackend* backend = nullptr;
  int savedW_ = 0, savedH_ = 0;
};

}  // namespace ah::test
