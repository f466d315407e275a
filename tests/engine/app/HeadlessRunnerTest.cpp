/*
 * Starts the built game as a child process through the shell and judges it from outside, by exit
 * status, log text and the PNG it writes. The fixture gives each test its own folder with a data
 * directory and a small content tree, which a test fills with write() and selects with flags();
 * the other runs pass no --content. The statuses expected are 0 for a whole run, 1 for a
 * screenshot that could not be made and 2 for refused flags or broken content.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "engine/render/PixelImage.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace {

struct GameRun {
  int status;
  std::string output;
};

// Runs the built game with arguments (and environment settings before them); stderr is
// folded into the output.
GameRun runGame(const std::string& args, const std::string& env = "") {
  // The environment settings are joined straight onto the executable's path, so a non-empty `env`
  // must end in a space.
  const std::string cmd = env + std::string(AH_AFTERHOURS_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // Comes after the output is read to its end: closing the pipe earlier could cut off a game that
  // is still writing. It also waits for the child and returns its raw wait status.
  const int raw = pclose(p);
  // A death by signal becomes 128 plus its number, as shells report it: signal 11 gives 139, which
  // cannot pass for the statuses 0, 1 and 2 the tests expect.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), out};
}

class HeadlessRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ofstream does not create folders, so write() needs these to exist beforehand.
    std::filesystem::create_directories(dir_ / "content" / "scenes");
    std::filesystem::create_directories(dir_ / "data");
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // game starts. Writing the same name again replaces the old content.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / "content" / rel) << text; }
  std::string flags() const {
    return "--headless --data-dir " + (dir_ / "data").string() + " --content " + (dir_ / "content").string();
  }
  ah::test::TempDir dir_{"ah-runner"};
};

TEST_F(HeadlessRunner, RunsTheSampleSceneAndNotesTheLoad) {
  const GameRun r = runGame("--headless --scene sample --frames 120 --data-dir " + (dir_ / "data").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[info] loaded scene \"sample\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("blink off: Bulb"), std::string::npos) << "the scene's sequence ran";
}

TEST_F(HeadlessRunner, ContentErrorsExitWithStatusTwoAndTheMessage) {
  // The settings lead the game to the broken scene, as the run passes no --scene. The expected
  // message then gives the file and the path inside it down to the unknown type.
  write("settings.json", R"({"scenes": ["broken"]})");
  write("scenes/broken.json", R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})");
  const GameRun r = runGame(flags() + " --frames 5");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("scenes/broken.json: /objects/0/components/0/type"), std::string::npos) << r.output;

  // Only the settings are replaced and the scene stays broken, so the message must now name
  // settings.json.
  write("settings.json", "{ not json");
  const GameRun s = runGame(flags() + " --frames 5");
  EXPECT_EQ(s.status, 2) << s.output;
  EXPECT_NE(s.output.find("settings.json: malformed JSON"), std::string::npos) << s.output;
}

// The level's frames without any GL: the null backend, no context made, the run still whole.
TEST_F(HeadlessRunner, NoRenderRunsTheLevelWithoutDrawing) {
  const GameRun r = runGame("--no-render --scene mansion --frames 300 --data-dir " + (dir_ / "data").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("--no-render: running without drawing"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ran 300 frames of \"mansion\""), std::string::npos) << r.output;
  // Here npos is the wanted result: the log must not mention OpenGL at all, not even in a warning.
  EXPECT_EQ(r.output.find("OpenGL"), std::string::npos) << "no context is made: " << r.output;
}

TEST_F(HeadlessRunner, BadFlagsAreRefusedWithUsage) {
  // Covers bad values, an unknown flag, and flags that are well formed but do not go together,
  // such as --at-end without a screenshot.
  for (const char* args : {"--frames -3", "--windowed 12", "--fixed-dt zero", "--bogus", "--no-render --screenshot x.png",
                           "--at-end", "--screenshot x.png --at-frame 3 --at-end"}) {
    const GameRun r = runGame(args);
    EXPECT_EQ(r.status, 2) << args;
    // Broken content exits with 2 as well, so the status alone would not show that the flags were
    // the reason.
    EXPECT_NE(r.output.find("usage: afterhours"), std::string::npos) << args;
  }
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Unsigned, so that bytes from 0x80 up stay positive when shifted and joined. A height of 720 is
  // stored as 00 00 02 D0, which be() reads as 2 * 256 + 208.
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  // A missing or short file fails the read and gives {0, 0}, which no test expects as a size.
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

TEST_F(HeadlessRunner, ScreenshotsAFrameAtTheChosenSize) {
  struct Case {
    const char* flags;
    const char* env;
    std::pair<int, int> want;
  };
  // The window goes through SDL's offscreen video driver, so it needs no display either.
  for (const Case& c : {Case{"--headless", "", {1280, 720}}, Case{"--headless --windowed 320x200", "", {320, 200}},
                        Case{"--windowed 256x160", "SDL_VIDEODRIVER=offscreen ", {256, 160}}}) {
    const auto shot = dir_ / "x.png";
    // The cases share one path, so a picture from the case before must not stand in for one that
    // was never written.
    std::filesystem::remove(shot);
    const GameRun r = runGame(std::string(c.flags) + " --scene sample --frames 5 --screenshot " + shot.string() +
                                  " --at-frame 3 --data-dir " + (dir_ / "data").string(),
                              c.env);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("screenshot of frame 3 written"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ran 5 frames"), std::string::npos) << "the run goes on after the shot";
    EXPECT_EQ(pngSize(shot), c.want) << c.flags;
  }
}

// Where each of `parts` appears after the one before it in `text`.
bool inOrder(const std::string& text, std::initializer_list<const char*> parts) {
  size_t at = 0;
  for (const char* p : parts) {
    // The search resumes at the first character of the previous match, so neighbouring parts must
    // differ: the same text listed twice would be met by one occurrence.
    at = text.find(p, at);
    if (at == std::string::npos) return false;
  }
  return true;
}

// A picture of the end: only the last frames are drawn, the rest run as --no-render's do.
TEST_F(HeadlessRunner, AnEndShotDrawsOnlyTheLastFrames) {
  const auto shot = dir_ / "end.png";
  const GameRun r = runGame("--headless --scene sample --frames 60 --screenshot " + shot.string() +
                            " --at-end --data-dir " + (dir_ / "data").string());
  EXPECT_EQ(r.status, 0) << r.output;
  // Of 60 frames, 58, 59 and 60 are drawn and the last is the one saved. The order of the lines
  // shows that drawing began late, not just that a picture came out.
  EXPECT_TRUE(inOrder(r.output, {"the frames before the end run without drawing", "drawing from frame 58",
                                 "screenshot of frame 60 written", "ran 60 frames"}))
      << r.output;
  EXPECT_EQ(pngSize(shot), std::make_pair(1280, 720));
}

// With the bot the end is the game's: caught in hard mode, the picture is the defeat panel over
// the red of the capture, drawn after the bot's verdict.
TEST_F(HeadlessRunner, TheBotsEndShotIsOfThePanelTheGameEndedOn) {
  const auto shot = dir_ / "caught.png";
  // No --frames is given, so the bot's verdict decides the end. Mode, seed and
  // --autoplay-never-hide are those of the AutoplayRun test that expects a capture; changing them
  // may change the outcome.
  const GameRun r = runGame("--headless --scene Main --autoplay --autoplay-mode hard --autoplay-never-hide --seed 7 "
                            "--screenshot " + shot.string() + " --at-end --data-dir " + (dir_ / "data").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(inOrder(r.output, {"autoplay: captured in ", "drawing from frame", "screenshot of frame"})) << r.output;
  const auto image = ah::PixelImage::load(shot.string());
  ASSERT_TRUE(image) << r.output;
  double red = 0, green = 0;
  // Steps through four values a pixel, red first. Comparing sums makes the check independent of
  // the picture's size: a grey image has a ratio of 1 and fails.
  for (size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
    red += image->pixels[i];
    green += image->pixels[i + 1];
  }
  EXPECT_GT(red, 2.5 * green) << "the capture's red, not the level";
}

TEST_F(HeadlessRunner, WithoutOpenGlItWarnsOnceAndStillRuns) {
  // A fresh process whose EGL loader finds no driver.
  const GameRun r = runGame("--headless --scene sample --frames 30 --data-dir " + (dir_ / "data").string(),
                            "LIBGL_DRIVERS_PATH=/nonexistent __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json ");
  const std::string& out = r.output;
  EXPECT_EQ(r.status, 0) << out;
  // Missing OpenGL counts as a warning, so an error line fails the test even if the status is 0.
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  size_t warnings = 0;
  // Searching on from at + 1 steps past the warning just counted; from `at` it would find the same
  // one forever.
  for (size_t at = out.find("[warning]"); at != std::string::npos; at = out.find("[warning]", at + 1)) ++warnings;
  EXPECT_EQ(warnings, 1u) << out;
  EXPECT_NE(out.find("running without drawing"), std::string::npos) << out;
  EXPECT_NE(out.find("blink off: Bulb"), std::string::npos) << "the scene's logic ran";
}

TEST_F(HeadlessRunner, AScreenshotThatCannotBeMadeFailsTheRunWithOneReason) {
  struct Case {
    const char* flags;
    const char* env;
    const char* reason;
    // Whether the log should also hold the "no screenshot written" line.
    bool saysNotReached;
  };
  const char* noGl = "LIBGL_DRIVERS_PATH=/nonexistent __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json ";
  // The first case asks for frame 9 of a run of 5. The second asks for a frame that is reached,
  // but with no driver to draw it.
  for (const Case& c : {Case{"--frames 5 --at-frame 9", "", "frame 9 was not reached", true},
                        Case{"--frames 5 --at-frame 3", noGl, "nothing is drawn without OpenGL", false}}) {
    const auto shot = dir_ / "missing.png";
    const GameRun r = runGame(std::string("--headless --scene sample ") + c.flags + " --screenshot " + shot.string() +
                                  " --data-dir " + (dir_ / "data").string(),
                              c.env);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ran 5 frames"), std::string::npos) << "the frames still run";
    EXPECT_FALSE(std::filesystem::exists(shot));
    // One cause, one line: without OpenGL the run must not add "not reached" to it.
    EXPECT_EQ(r.output.find("no screenshot written") != std::string::npos, c.saysNotReached) << r.output;
  }
}

}  // namespace
