/*
 * Feeds scene files that are too deep or hold numbers too large to the loader and checks that it
 * refuses them with a message saying where the trouble is. The fixture points the content root at
 * a temporary folder, the tests write scene and prefab files there, and the world then loads them
 * by name. Values at the edge of the limits are loaded as well, so a limit that is too strict
 * fails too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Content.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// `levels` objects, each the only child of the one before; the innermost holds `inner`.
std::string nested(int levels, const std::string& inner = "{\"name\": \"leaf\"}") {
  // The result is `levels` + 1 objects deep, because `inner` is an object of its own: nested(2)
  // gives n > n > leaf.
  std::string s;
  for (int i = 0; i < levels; ++i) s += "{\"name\": \"n\", \"children\": [";
  s += inner;
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

class HostileScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ofstream does not create folders, so these must exist before write() is called.
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "prefabs");
    Content::setRoot(dir_.string());
  }
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // load reads it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  void scene(const std::string& name, const std::string& objects) {
    write("scenes/" + name + ".json", "{\"objects\": [" + objects + "]}");
  }

  test::TempDir dir_{"ah-hostile"};
  test::TestWorld w;
};

TEST_F(HostileScenes, DeepNestingIsAContentErrorNotAStackOverflow) {
  struct Case {
    const char* what;
    std::string objects;
    std::string prefab;  // prefabs/Tall.json when not empty
    std::vector<std::string> mustContain;
  };
  // The object cases stay under the limit on JSON depth, so they reach the one on objects:
  // nested(101) is 102 objects but only about 205 JSON levels, two for each wrapper. In the prefab
  // case neither file is too deep alone; 60 levels of scene and 61 of prefab are, together.
  const std::vector<Case> cases = {
      {"twenty thousand levels in the file", nested(20000), "", {"scenes/deep.json", "nested deeper than 256 levels"}},
      {"objects past the limit", nested(101), "", {"scenes/deep.json: /objects/0", "objects nest deeper than 100 levels"}},
      {"a prefab that carries the scene past the limit", nested(60, R"({"prefab": "Tall"})"), nested(60),
       {"prefabs/Tall.json", "objects nest deeper than 100 levels"}},
      {"an array nested in a component field", R"({"components": [{"type": "Light", "color": )" +
                                                   std::string(300, '[') + std::string(300, ']') + "}]}",
       "", {"scenes/deep.json", "nested deeper than 256 levels"}},
  };
  // With its leaf this is a chain of 100 objects, the deepest that loads. It also stays as the
  // active scene that the failed loads must leave in place.
  scene("good", nested(99));
  ASSERT_TRUE(w->loadSceneNow("good")) << "ninety-nine levels under a root are within the limit: " << w.lastError();
  const size_t rootsBefore = w->roots().size();
  for (const Case& c : cases) {
    scene("deep", c.objects);
    if (!c.prefab.empty()) write("prefabs/Tall.json", c.prefab);
    EXPECT_FALSE(w->loadSceneNow("deep")) << c.what;
    for (const auto& s : c.mustContain) {
      EXPECT_NE(w.lastError().find(s), std::string::npos) << c.what << ": \"" << w.lastError().substr(0, 300) << "\" lacks \"" << s << "\"";
    }
    EXPECT_EQ(w->activeScene().name, "good") << c.what;
    EXPECT_EQ(w->roots().size(), rootsBefore) << c.what;
  }
}

TEST_F(HostileScenes, NumbersBeyondTheirFieldsRangeAreRefused) {
  struct Case {
    const char* what;
    std::string objects;
    const char* path;
  };
  // 1e39 fits a double but not a float, whose largest value is about 3.4028e38. 1e400 does not fit
  // a double either, so it fails as malformed JSON, with no path to a field. 4294967296 is 2^32,
  // which cut to 32 bits would pass as 0.
  const std::vector<Case> cases = {
      {"position past float range", R"({"position": [1e39, 0, 0]})", "/objects/0/position/0"},
      {"negative scale past float range", R"({"scale": [1, -3.5e38, 1]})", "/objects/0/scale/1"},
      {"float field past float range", R"({"components": [{"type": "Light", "intensity": 1e300}]})",
       "/objects/0/components/0/intensity"},
      {"colour channel past float range", R"({"components": [{"type": "Light", "color": [1e40, 0, 0, 1]}]})",
       "/objects/0/components/0/color"},
      {"number past double range", R"({"position": [1e400, 0, 0]})", "scenes/big.json: malformed JSON"},
      {"integer field past int range", R"({"components": [{"type": "Camera", "cullingMask": 4294967296}]})",
       "/objects/0/components/0/cullingMask"},
  };
  for (const Case& c : cases) {
    scene("big", c.objects);
    EXPECT_FALSE(w->loadSceneNow("big")) << c.what;
    EXPECT_NE(w.lastError().find(c.path), std::string::npos) << c.what << ": " << w.lastError();
  }
  scene("edge", R"({"name": "edge", "position": [3.4e38, -3.4e38, 0], "components": [{"type": "Camera", "cullingMask": -2147483648}]})");
  ASSERT_TRUE(w->loadSceneNow("edge")) << "the largest floats and ints still load: " << w.lastError();
  EXPECT_FLOAT_EQ(w->find("edge")->transform().localPosition().x, 3.4e38f);
}

}  // namespace
}  // namespace ah
