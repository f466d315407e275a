/*
 * Checks that the glTF loader turns one known quad scene into the right engine mesh, and that it
 * refuses damaged input with a useful error. The first test loads the same scene from three
 * containers and compares positions, normals, winding, uvs and bounds after the change to a
 * left-handed frame. The second loads broken files, then edits a sound document in memory, one
 * fault at a time. A refusal counts only if the log also holds an error naming both the input and
 * the problem.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/GltfLoader.h"
#include "tests/support/Fixtures.h"

namespace ah {
namespace {

// Both texts have to be in the same Error entry, so a file name in one message and the reason in
// another do not count.
bool errorMentions(std::string_view a, std::string_view b) {
  for (const auto& e : Log::entries()) {
    if (e.level == LogLevel::Error && e.message.find(a) != std::string::npos && e.message.find(b) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string dumpLog() {
  std::string s;
  for (const auto& e : Log::entries()) s += e.message + "\n";
  return s;
}

TEST(GltfLoader, ReadsTheQuadFixtureInEveryContainer) {
  for (const char* file : {"gltf/quad_embedded.gltf", "gltf/quad_external.gltf", "gltf/quad.glb"}) {
    SCOPED_TRACE(file);
    LogCapture capture;
    auto mesh = GltfLoader::load(test::fixturePath(file));
    ASSERT_TRUE(mesh) << dumpLog();
    // Sizes are checked with ASSERT before the fixed subscripts below, which would otherwise read
    // past the end of a short mesh.
    ASSERT_EQ(mesh->validate(), "");
    // One quad used by two nodes: two submeshes of two triangles.
    ASSERT_EQ(mesh->vertexCount(), 8u);
    ASSERT_EQ(mesh->triangleCount(), 4u);
    ASSERT_EQ(mesh->submeshes.size(), 2u);
    // The first submesh takes two triangles of three indices, so the second starts at 6.
    EXPECT_EQ(mesh->submeshes[1].firstIndex, 6u);

    // Parent moved 2 along glTF +Z, child scaled 2: in our left-handed frame Z is negated.
    EXPECT_EQ(mesh->positions[0], glm::vec3(0, 0, -2));
    EXPECT_EQ(mesh->positions[2], glm::vec3(2, 2, -2));
    // Turned 90 degrees about +Y: glTF (1,0,0) went to (0,0,-1), which is +Z here.
    EXPECT_NEAR(glm::distance(mesh->positions[5], glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    // The quad faces +Z in glTF. Negating Z gives -Z for the first node; the second node's quarter
    // turn about Y gives +X, which the negation leaves alone.
    const glm::vec3 facing[2] = {{0, 0, -1}, {1, 0, 0}};
    for (int s = 0; s < 2; ++s) {
      for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(glm::distance(mesh->normals[static_cast<size_t>(s * 4 + v)], facing[s]), 0.0f, 1e-5f);
      }
      // Front faces stay front faces: counter-clockwise to a viewer on the normal's side.
      for (uint32_t t = 0; t < 2; ++t) {
        // Indices point straight into the shared vertex list, with no base to add for the second
        // submesh.
        const uint32_t* i = &mesh->indices[static_cast<size_t>(s) * 6 + t * 3];
        const glm::vec3 a = mesh->positions[i[0]], b = mesh->positions[i[1]], c = mesh->positions[i[2]];
        // The cross product is taken in swapped order because the frame is left-handed. For a
        // (0,0,0), b (1,0,0), c (1,1,0), counter-clockwise to a viewer at -Z, it gives (0,0,-1),
        // towards that viewer.
        EXPECT_GT(glm::dot(glm::cross(c - a, b - a), facing[s]), 0.0f);
      }
    }
    // glTF's top-left uv origin becomes our bottom-left one.
    EXPECT_EQ(mesh->uvs[0], glm::vec2(0, 0));
    EXPECT_EQ(mesh->uvs[2], glm::vec2(1, 1));
    // The first quad lies at z = -2 and reaches 2 in x and y; the turned one reaches z = 1. The
    // box has to take in both.
    EXPECT_NEAR(glm::distance(mesh->bounds.min, glm::vec3(0, 0, -2)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(mesh->bounds.max, glm::vec3(2, 2, 1)), 0.0f, 1e-5f);
  }
}

TEST(GltfLoader, RejectsDamagedFilesWithAMessageNamingTheProblem) {
  struct FileCase {
    const char* file;
    const char* expected;
  };
  const FileCase files[] = {
      {"gltf/damaged_truncated.glb", "cut short"},
      {"gltf/damaged_accessor.gltf", "accessors[0]: bufferView 9 does not exist"},
      {"gltf/no_such_file.gltf", "cannot open the file"},
  };
  for (const FileCase& c : files) {
    LogCapture capture;
    EXPECT_FALSE(GltfLoader::load(test::fixturePath(c.file)));
    EXPECT_TRUE(errorMentions(c.file, c.expected)) << dumpLog();
  }

  std::ifstream in(test::fixturePath("gltf/quad_external.gltf"));
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json good = nlohmann::json::parse(text.str());
  using Json = nlohmann::json;
  struct EditCase {
    const char* expected;
    std::function<void(Json&)> damage;
  };
  const EditCase edits[] = {
      {"asset.version: is 1.0", [](Json& j) { j["asset"]["version"] = "1.0"; }},
      {"needs [\"KHR_draco_mesh_compression\"]",
       [](Json& j) { j["extensionsRequired"] = {"KHR_draco_mesh_compression"}; }},
      {"buffers[0].uri: cannot read", [](Json& j) { j["buffers"][0]["uri"] = "missing.bin"; }},
      {"fewer than its byteLength", [](Json& j) { j["buffers"][0]["byteLength"] = 4000; }},
      {"bufferViews[3]: runs past the end", [](Json& j) { j["bufferViews"][3]["byteOffset"] = 136; }},
      {"do not fit in bufferView", [](Json& j) { j["accessors"][3]["count"] = 60; }},
      {"has 2 components, which POSITION cannot take", [](Json& j) { j["accessors"][0]["type"] = "VEC2"; }},
      {"nodes[0]: is its own ancestor", [](Json& j) { j["nodes"][1]["children"] = {0}; }},
      {"nodes[7]: does not exist", [](Json& j) { j["scenes"][0]["nodes"] = {7}; }},
      {"meshes[0].primitives[0].attributes: has no 'POSITION'",
       [](Json& j) { j["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); }},
      {"rotation: is not 4 numbers", [](Json& j) { j["nodes"][2]["rotation"] = {1, 2}; }},
      {"is sparse", [](Json& j) { j["accessors"][0]["sparse"] = Json::object(); }},
      {"holds no triangles", [](Json& j) { j["scenes"][0]["nodes"] = Json::array(); }},
  };
  for (const EditCase& e : edits) {
    LogCapture capture;
    // Each case damages its own copy, so faults do not add up and the expected message belongs to
    // one edit.
    Json j = good;
    e.damage(j);
    const std::string s = j.dump();
    // The span points into s, which has to live through the call. The directory is where the
    // document's external buffer file is looked up.
    EXPECT_FALSE(GltfLoader::loadFromMemory({reinterpret_cast<const uint8_t*>(s.data()), s.size()}, "edited.gltf",
                                            test::fixturePath("gltf")))
        << e.expected;
    EXPECT_TRUE(errorMentions("glTF 'edited.gltf'", e.expected)) << e.expected << "\n" << dumpLog();
  }
  // An index past the vertices, in the (otherwise sound) binary data.
  {
    LogCapture capture;
    Json j = good;
    j["accessors"][3]["componentType"] = 5121;  // read the index bytes one by one: 0,0,1,0,2,0
    j["accessors"][3]["count"] = 12;
    j["bufferViews"][3]["byteLength"] = 12;
    const std::string s = j.dump();
    auto mesh = GltfLoader::loadFromMemory({reinterpret_cast<const uint8_t*>(s.data()), s.size()}, "edited.gltf",
                                           test::fixturePath("gltf"));
    // Reading the indices as bytes must work first: values 0 to 3 all fit the 4 vertices, so the
    // failure below comes from the moved offset alone.
    EXPECT_TRUE(mesh) << dumpLog();
    j["accessors"][3]["byteOffset"] = 0;
    j["bufferViews"][3]["byteOffset"] = 12;  // now the indices are the bytes of the float 1.0
    const std::string bad = j.dump();
    // In little-endian order the float 1.0 is the bytes 0, 0, 128, 63, and 128 is far past the
    // last vertex, 3.
    EXPECT_FALSE(GltfLoader::loadFromMemory({reinterpret_cast<const uint8_t*>(bad.data()), bad.size()},
                                            "edited.gltf", test::fixturePath("gltf")));
    EXPECT_TRUE(errorMentions("edited.gltf", "is past the 4 vertices")) << dumpLog();
  }
  {
    LogCapture capture;
    // The text stops right after a key, so it has to fail as JSON before any glTF rule applies.
    const std::string junk = "{ \"asset\": ";
    EXPECT_FALSE(GltfLoader::loadFromMemory({reinterpret_cast<const uint8_t*>(junk.data()), junk.size()}, "junk.gltf", ""));
    EXPECT_TRUE(errorMentions("junk.gltf", "is not valid JSON"));
  }
}

}  // namespace
}  // namespace ah
