#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/PreferenceStore.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace ah::test {
namespace {

// The built game, headless, with a player's clicks scripted: from the main menu through the
// template's map menu and a level-select strip into a template level.
TEST(TemplateRun, MainMenuToAMapMenuLevelThroughTheLoader) {
  const TempDir dir("ah-template-run");
  std::filesystem::create_directories(dir / "data");
  nlohmann::json events = nlohmann::json::array();
  auto click = [&](int frame, int x, int y) {
    events.push_back({{"frame", frame}, {"type", "mouseMove"}, {"x", x}, {"y", y}});
    events.push_back({{"frame", frame}, {"type", "mouseDown"}, {"button", 0}});
    events.push_back({{"frame", frame + 1}, {"type", "mouseUp"}, {"button", 0}});
  };
  // Positions on the 1280x720 layout of the scenes.
  click(10, 640, 530);  // "Main": maps
  click(20, 190, 250);  // "Menu": house
  click(30, 640, 515);  // "Levels": play, on level 1 where the strip opens after the first visit
  std::ofstream(dir / "run.json") << nlohmann::json{
      {"screen", {1280, 720}},
      {"events", events}}.dump();

  const std::string cmd =
      std::string(AH_AFTERHOURS_EXE) + " --headless --scene Main --frames 150 --data-dir " +
      (dir / "data").string() + " --input-script " + (dir / "run.json").string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

  size_t at = 0;
  for (const char* scene : {"Main", "Menu", "Levels", "Loading", "parking"}) {
    const size_t found = out.find(std::string("[info] loaded scene \"") + scene + "\"", at);
    ASSERT_NE(found, std::string::npos) << scene << " not loaded in order:\n" << out;
    at = found;
  }
  EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;

  PreferenceStore store = PreferenceStore::open(dir / "data" / PreferenceStore::kFileName);
  EXPECT_EQ(store.getInt("FirstRun"), 1);
  EXPECT_EQ(store.getInt("LevelUnlock"), 1);
  EXPECT_EQ(store.getInt("Easy"), 1);
  EXPECT_EQ(store.getInt("Map"), 0);
  EXPECT_EQ(store.getInt("Level"), 1);
  EXPECT_EQ(store.getInt("ExitMenu"), 0);
}

}  // namespace
}  // namespace ah::test
