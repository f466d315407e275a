/*
 * Writes small content files into a temporary folder and checks what the engine's loaders make of
 * them: materials, shaders, meshes, render textures, and textures built from code. The fixture
 * points Content at that folder before each test body, so a test writes its files first and then
 * loads them by name, directly or through a scene. Failed loads are checked by a null result plus
 * a piece of the error text or log. Several tests compare pointers rather than values, because
 * sharing one copy per name is part of what is tested.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Content.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

namespace fs = std::filesystem;

// A content folder of its own, written file by file.
class RenderContentTest : public ::testing::Test {
 protected:
  void SetUp() override { Content::setRoot(dir_.string()); }
  void write(const std::string& rel, const std::string& text) {
    // An ofstream does not create folders; without this the open would fail silently and the test
    // would see a missing file.
    fs::create_directories((dir_ / rel).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a loader can read the file.
    std::ofstream(dir_ / rel) << text;
  }
  // Writes a flat RGBA image with all four channels at 200. The rows are tightly packed, so the
  // stride is width * 4 bytes. A failed assertion here returns from this helper alone; the calling
  // test is marked as failed but runs on.
  void writePng(const std::string& rel, int width, int height) {
    fs::create_directories((dir_ / rel).parent_path());
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4, 200);
    ASSERT_TRUE(stbi_write_png((dir_ / rel).c_str(), width, height, 4, px.data(), width * 4));
  }

  // Declared before the world, so it is built first and destroyed after the world is gone.
  test::TempDir dir_{"ah-render"};
  test::TestWorld w;  // made before SetUp, so the folder set there wins
};

TEST_F(RenderContentTest, MaterialFileGivesShaderAndTypedProperties) {
  // Width and height differ so that a swap of the two would show up in the size checks below.
  writePng("textures/wood.png", 8, 4);
  write("materials/wood.json", R"({"shader": "Lit", "properties": {"_Color": [1, 0.5, 0.25],
      "_MainTex": "textures/wood.png", "_EmissionColor": [0.1, 0.2, 0.3, 1], "_Glossiness": 0.2,
      "_Tiling": [2, 3, 0, 0]}, "renderQueue": 2450})");
  std::string error;
  auto m = Material::loadAsset("wood", error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->shader().name(), "Lit");
  EXPECT_EQ(m->shader().file(), "shaders/Lit.glsl");
  // The file gives three numbers for _Color; the missing alpha becomes 1.
  EXPECT_EQ(m->color(), Color(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(m->getColor("_EmissionColor"), Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_FLOAT_EQ(m->getFloat("_Glossiness"), 0.2f);
  // _Tiling is written as four plain numbers, just like _EmissionColor, so the length of the array
  // alone cannot make a value a colour.
  EXPECT_EQ(m->properties().at("_Tiling").type, ShaderPropertyType::Vector);
  EXPECT_EQ(m->getVector("_Tiling"), Vec4(2, 3, 0, 0));
  ASSERT_TRUE(m->mainTexture());
  EXPECT_EQ(m->mainTexture()->width(), 8);
  EXPECT_EQ(m->mainTexture()->height(), 4);
  EXPECT_EQ(m->renderQueue(), 2450);
  EXPECT_FALSE(m->transparent());
  EXPECT_TRUE(m->hasProperty("_Metallic"));  // the shader reads it though the file left it out
  EXPECT_FALSE(m->hasProperty("_Nope"));
  // One shared copy per name.
  EXPECT_EQ(Material::loadAsset("wood", error), m);
}

// Every bad file must give a null material and an error that starts from the file path and, where
// one value is at fault, goes on with the JSON path to it, as in
// "materials/badvalue.json/properties/_Color". The last case has no file at all.
TEST_F(RenderContentTest, BadMaterialFilesNameTheFileAndPlace) {
  write("materials/noshader.json", R"({"properties": {}})");
  write("materials/badshader.json", R"({"shader": "Nope/Missing"})");
  write("materials/badtex.json", R"({"shader": "Unlit", "properties": {"_MainTex": "textures/none.png"}})");
  write("materials/badvalue.json", R"({"shader": "Unlit", "properties": {"_Color": [1, "x", 0]}})");
  write("materials/badqueue.json", R"({"shader": "Unlit", "renderQueue": "late"})");
  struct Case {
    const char* name;
    const char* inError;
  } cases[] = {
      {"noshader", "materials/noshader.json: a material needs a \"shader\""},
      {"badshader", "materials/badshader.json/shader: unknown shader \"Nope/Missing\""},
      {"badtex", "materials/badtex.json/properties/_MainTex"},
      {"badvalue", "materials/badvalue.json/properties/_Color"},
      {"badqueue", "materials/badqueue.json/renderQueue"},
      {"missing", "materials/missing.json"},
  };
  for (const Case& c : cases) {
    // A fresh string per case, so the message of an earlier case cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(Material::loadAsset(c.name, error)) << c.name;
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
  // An unknown shader is reported twice, in the caller's error string and as a warning in the log.
  EXPECT_TRUE(test::logged("shader \"Nope/Missing\" not found", LogLevel::Warning));
}

// The name "Custom/Grain" maps to shaders/Custom/Grain.glsl, and the properties come from the
// uniform declarations in source order. A precision word such as highp between "uniform" and the
// type must not hide the declaration.
TEST_F(RenderContentTest, CustomShadersAreFoundByFileWithTheirUniforms) {
  write("shaders/Custom/Grain.glsl",
        "uniform sampler2D _MainTex;\nuniform float _Intensity;\nuniform highp vec4 _TintColor;\n"
        "uniform vec2 _Offset;\nuniform mat4 uModel;\n");
  const Shader* s = Shader::find("Custom/Grain");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->builtIn());
  // Five uniforms are declared and uModel drops out. The size is asserted, not just expected,
  // because the lines below index up to 3.
  ASSERT_EQ(s->properties().size(), 4u);  // engine uniforms without the leading "_" are not properties
  EXPECT_EQ(s->properties()[0].type, ShaderPropertyType::Texture);
  EXPECT_EQ(s->properties()[1].type, ShaderPropertyType::Float);
  EXPECT_EQ(s->properties()[2].type, ShaderPropertyType::Color);
  EXPECT_EQ(s->properties()[3].type, ShaderPropertyType::Vector);
  EXPECT_EQ(Shader::find("Custom/Grain"), s);
  EXPECT_EQ(Shader::find("Custom/Absent"), nullptr);
  EXPECT_TRUE(test::logged("shader \"Custom/Absent\" not found", LogLevel::Warning));
}

// Follows the copy-on-write rule of renderer materials: sharedMaterial() returns what the slot
// holds, while the first material() call replaces it with a private instance.
TEST_F(RenderContentTest, WritingOneRenderersMaterialLeavesTheOthersShared) {
  write("materials/paint.json", R"({"shader": "Lit", "properties": {"_Color": [0, 1, 0, 1]}})");
  const char* scene = R"({"objects": [
    {"name": "a", "components": [{"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["paint"]}]},
    {"name": "b", "components": [{"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["paint"]}]},
    {"name": "c", "components": [{"type": "MeshRenderer", "mesh": "primitive:sphere", "materials": ["paint"]}]}]})";
  ASSERT_TRUE(w.loadSceneText(scene)) << w.lastError();
  auto* a = w->find("a")->getComponent<MeshRenderer>();
  auto* b = w->find("b")->getComponent<MeshRenderer>();
  auto* c = w->find("c")->getComponent<MeshRenderer>();
  // The starting point for the rest: if the two did not share one object here, their differing
  // later would prove nothing.
  ASSERT_EQ(a->sharedMaterial(), b->sharedMaterial());

  a->material()->setColor(Color(1, 0, 0, 1));
  EXPECT_EQ(a->material()->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(b->sharedMaterial()->color(), Color(0, 1, 0, 1));
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());  // a now draws its instance
  EXPECT_EQ(a->material(), a->material());               // made once
  // The instance is a new object but still carries the asset name it was copied from.
  EXPECT_EQ(a->sharedMaterial()->assetName(), "paint");

  // Writing the shared one reaches b and c, not a's instance.
  b->sharedMaterial()->setFloat("_Glossiness", 0.9f);
  EXPECT_FLOAT_EQ(c->sharedMaterial()->getFloat("_Glossiness"), 0.9f);
  // The instance was copied before this write, and paint.json sets no _Glossiness, so it still
  // reads 0.
  EXPECT_FLOAT_EQ(a->material()->getFloat("_Glossiness"), 0.0f);

  // Replacing the material by a field write makes the slot shared again: the next write
  // through material() copies the new one instead of changing it for everyone.
  ASSERT_TRUE(test::TestWorld::setField(*a, "materials", {"paint"}));
  EXPECT_FALSE(a->hasInstance());
  a->material()->setColor(Color(0, 0, 1, 1));
  // If the slot still counted as an instance, the blue would have gone straight into the shared
  // "paint" and b would no longer be green.
  EXPECT_EQ(b->sharedMaterial()->color(), Color(0, 1, 0, 1));

  // A copy of a renderer with an instance gets the shared material back through the scene format.
  GameObject* copy = w->instantiate(*w->find("a"));
  EXPECT_EQ(copy->getComponent<MeshRenderer>()->sharedMaterial(), b->sharedMaterial());
}

TEST_F(RenderContentTest, MeshBoundsFromPrimitivesAndGltf) {
  std::string error;
  auto box = Mesh::loadAsset("primitive:box", error);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->bounds().size(), Vec3(1));
  // The capsule's height of 2 includes its round caps, and the plane has no thickness, so its Y
  // size is 0.
  EXPECT_EQ(Mesh::loadAsset("primitive:capsule", error)->bounds().size(), Vec3(1, 2, 1));
  EXPECT_EQ(Mesh::loadAsset("primitive:plane", error)->bounds().size(), Vec3(10, 0, 10));
  EXPECT_FALSE(Mesh::loadAsset("primitive:teapot", error));
  EXPECT_NE(error.find("unknown primitive mesh \"primitive:teapot\""), std::string::npos);

  // A node moved up 2 and scaled by 3 on X; glTF's +Z becomes our -Z.
  write("models/crate.gltf", R"({"scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"mesh": 0, "translation": [0, 2, 0], "scale": [3, 1, 1]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
    "accessors": [{"min": [-1, 0, 0], "max": [1, 1, 0.5], "count": 3, "type": "VEC3", "componentType": 5126}]})");
  // The accessor has no buffer behind it, so the bounds must come from its min and max entries.
  auto crate = Mesh::loadAsset("models/crate.gltf", error);
  ASSERT_TRUE(crate) << error;
  // X runs from -1 to 1 and is scaled to -3 to 3; Y runs from 0 to 1 and moves up to 2 to 3. Z
  // runs from 0 to 0.5 and is negated, which also swaps its ends: -0.5 becomes the minimum and 0
  // the maximum.
  EXPECT_EQ(crate->bounds().min, Vec3(-3, 2, -0.5f));
  EXPECT_EQ(crate->bounds().max, Vec3(3, 3, 0));
  write("models/broken.gltf", "{not json");
  EXPECT_FALSE(Mesh::loadAsset("models/broken.gltf", error));
  EXPECT_NE(error.find("not valid glTF"), std::string::npos) << error;
  EXPECT_FALSE(Mesh::loadAsset("models/absent.glb", error));
}

TEST_F(RenderContentTest, SceneCamerasShareANamedRenderTexture) {
  // "depth" here is the number of depth buffer bits; the "depth" of the cameras in the scene below
  // is their drawing order.
  write("rendertextures/cctv.json", R"({"width": 320, "height": 240, "depth": 16})");
  write("rendertextures/odd.json", R"({"width": 320, "height": 240, "format": "Sepia"})");
  const char* scene = R"({"objects": [
    {"name": "cctv", "components": [{"type": "Camera", "targetTexture": "rendertextures/cctv", "depth": -1,
                                     "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "monitor", "components": [{"type": "Camera", "targetTexture": "rendertextures/cctv"}]}]})";
  ASSERT_TRUE(w.loadSceneText(scene)) << w.lastError();
  auto* a = w->find("cctv")->getComponent<Camera>();
  ASSERT_TRUE(a->targetTexture);
  // Both cameras name the texture by path without the extension and must get the same object, so
  // that one can draw what the other shows.
  EXPECT_EQ(a->targetTexture, w->find("monitor")->getComponent<Camera>()->targetTexture);
  EXPECT_EQ(a->targetTexture->width(), 320);
  EXPECT_EQ(a->targetTexture->depthBits(), 16);
  EXPECT_EQ(a->clearFlags, CameraClearFlags::SolidColor);
  std::string error;
  // No camera in the scene refers to this file, so its bad format shows up only in this direct
  // load.
  EXPECT_FALSE(RenderTexture::loadAsset("rendertextures/odd", error));
  EXPECT_NE(error.find("rendertextures/odd.json/format"), std::string::npos) << error;
}

TEST_F(RenderContentTest, TexturesFromCodeCheckTheirSize) {
  // 2 x 2 pixels at 4 bytes each need exactly 16 bytes; the 15 bytes further down are one short
  // and are refused.
  auto t = Texture::fromPixels("checker", 2, 2, std::vector<uint8_t>(16, 255));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 2);
  const uint64_t v = t->version();
  EXPECT_TRUE(t->setPixels(1, 1, {0, 0, 0, 255}));
  // A pixel write must raise the version, which lets a holder of the old number notice the change;
  // by how much is left open.
  EXPECT_GT(t->version(), v);
  EXPECT_FALSE(Texture::fromPixels("short", 2, 2, std::vector<uint8_t>(15)));
  EXPECT_TRUE(test::logged("15 bytes do not make 2x2 RGBA pixels", LogLevel::Error));
}

}  // namespace
}  // namespace ah
