#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Fixtures.h"

namespace {

struct GameRun {
  int status;
  std::string output;
};

// Runs the built game with arguments; stderr is folded into the output.
GameRun runGame(const std::string& args) {
  const std::string cmd = std::string(AH_AFTERHOURS_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int raw = pclose(p);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), out};
}

class HeadlessRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("ah_runner_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "content" / "scenes");
    std::filesystem::create_directories(dir_ / "data");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / "content" / rel) << text; }
  std::string flags() const {
    return "--headless --data-dir " + (dir_ / "data").string() + " --content " + (dir_ / "content").string();
  }
  std::filesystem::path dir_;
};

TEST_F(HeadlessRunner, RunsTheSampleSceneAndNotesTheLoad) {
  const GameRun r = runGame("--headless --scene sample --frames 120 --data-dir " + (dir_ / "data").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[info] loaded scene \"sample\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("blink off: Bulb"), std::string::npos) << "the scene's sequence ran";
}

TEST_F(HeadlessRunner, ContentErrorsExitWithStatusTwoAndTheMessage) {
  write("settings.json", R"({"scenes": ["broken"]})");
  write("scenes/broken.json", R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})");
  const GameRun r = runGame(flags() + " --frames 5");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("scenes/broken.json: /objects/0/components/0/type"), std::string::npos) << r.output;

  write("settings.json", "{ not json");
  const GameRun s = runGame(flags() + " --frames 5");
  EXPECT_EQ(s.status, 2) << s.output;
  EXPECT_NE(s.output.find("settings.json: malformed JSON"), std::string::npos) << s.output;
}

TEST_F(HeadlessRunner, BadFlagsAreRefusedWithUsage) {
  for (const char* args : {"--frames -3", "--windowed 12", "--fixed-dt zero", "--bogus"}) {
    const GameRun r = runGame(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.output.find("usage: afterhours"), std::string::npos) << args;
  }
}

}  // namespace
