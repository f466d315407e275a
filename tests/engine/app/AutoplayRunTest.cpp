#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

struct GameRun {
  int status;
  std::string output;
};

// The bot from the main menu, without drawing: a whole game in a second or two of wall time.
GameRun runGame(const std::string& args) {
  const std::string cmd = std::string(AH_AFTERHOURS_EXE) + " --headless --no-render --scene Main " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int raw = pclose(p);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), out};
}

// Where each of `parts` first appears after the previous one; npos once one is missing.
size_t inOrder(const std::string& text, const std::vector<std::string>& parts, std::string& missing) {
  size_t at = 0;
  for (const std::string& p : parts) {
    at = text.find(p, at);
    if (at == std::string::npos) {
      missing = p;
      return at;
    }
  }
  return at;
}

// The sanitizers slow a game ten-fold: a run of several minutes of play would take most of
// the checked build's time, and the short runs already take the same code through them.
#ifdef __SANITIZE_ADDRESS__
#define AH_SKIP_LONG_RUN() GTEST_SKIP() << "minutes of play under the sanitizers"
#else
#define AH_SKIP_LONG_RUN() (void)0
#endif

// The run's log holds `steps` in this order.
void expectInOrder(const GameRun& r, const std::vector<std::string>& steps) {
  std::string missing;
  EXPECT_NE(inOrder(r.output, steps, missing), std::string::npos) << "missing " << missing << "\n" << r.output;
}

// Caught or out, the run ended by itself, and the bot never lost its way.
void expectEndedByItself(const GameRun& r) {
  EXPECT_TRUE(r.output.find("autoplay: captured in ") != std::string::npos ||
              r.output.find("autoplay: escaped in ") != std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("autoplay: stuck"), std::string::npos) << r.output;
}

class AutoplayRun : public ::testing::Test {
 protected:
  std::string data(const std::string& name) const { return (dir_ / name).string(); }
  // The recording `rec` played back in a fresh data folder meets every state hash it stored.
  void expectReplaysHashForHash(const std::string& rec) const {
    const GameRun again = runGame("--data-dir " + data("replay") + " --replay " + rec);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("matches the recording"), std::string::npos) << again.output;
  }
  ah::test::TempDir dir_{"ah-autoplay"};
};

// Hard mode and no hiding: the monster catches the bot, the defeat panel ends the run, and the
// recording of it replays hash for hash.
TEST_F(AutoplayRun, InHardModeWithoutHidingTheBotIsCapturedAndItsRecordingReplays) {
  const std::string rec = data("run.json");
  const GameRun r = runGame("--autoplay --autoplay-mode hard --autoplay-never-hide --seed 7 --data-dir " + data("play") +
                            " --record " + rec);
  ASSERT_EQ(r.status, 0) << r.output;
  // Through the menus as a player: play, then the school's skin and mode panels.
  expectInOrder(r, {"loaded scene \"Main\"", "loaded scene \"loadingscreen\"", "loaded scene \"mansion\"",
                    "touchPLAYER", "autoplay: captured in "});
  EXPECT_EQ(r.output.find("autoplay: escaped"), std::string::npos);

  expectReplaysHashForHash(rec);
}

// Easy mode: the bot solves the level in order through the toilets, the duct and the
// storeroom (as far as it gets before the monster's first catch), and the run ends by itself.
TEST_F(AutoplayRun, InEasyModeTheBotSolvesTheLevelInOrderAsFarAsTheStoreroom) {
  const GameRun r = runGame("--autoplay --autoplay-never-hide --seed 7 --data-dir " + data("play"));
  ASSERT_EQ(r.status, 0) << r.output;
  expectInOrder(r, {"take Key_Toilet", "unlock Door_Toilets", "] unlock", "open Door_Toilets", "take Screwdriver",
                     "unscrew Screw_1", "unscrew Screw_4", "knock the grille loose", "take Key_Entrance",
                     "open the storeroom"});
  expectEndedByItself(r);
}

// Easy mode with hiding, as a player plays it: past both monsters out of the storeroom, the
// entrance opened, the library's books moved and their key taken; the run ends by itself, and
// its recording replays hash for hash.
TEST_F(AutoplayRun, InEasyModeTheBotEvadesTheMonstersAsFarAsTheBookcaseKeyAndItsRunReplays) {
  AH_SKIP_LONG_RUN();
  const std::string rec = data("easy.json");
  const GameRun r = runGame("--autoplay --seed 10 --data-dir " + data("play") + " --record " + rec);
  ASSERT_EQ(r.status, 0) << r.output;
  expectInOrder(r, {"take Key_Toilet", "take Screwdriver", "knock the grille loose", "take Key_Entrance",
                     "open the storeroom", "unlock Door_Entrance", "open Door_Entrance", "move the books",
                     "take Key_Bookcase"});
  expectEndedByItself(r);

  expectReplaysHashForHash(rec);
}

// Seconds from the first "M:SS" after `after` in the text; -1 when there is none.
int clockAfter(const std::string& text, const std::string& after) {
  const size_t at = text.find(after);
  int m = 0, sec = 0;
  if (at == std::string::npos || std::sscanf(text.c_str() + at + after.size(), "%d:%d", &m, &sec) != 2) return -1;
  return m * 60 + sec;
}

// Easy mode with hiding: the whole level, out of the entrance with the ball onto the yard, and
// the finished-game panel shows the time the game took.
TEST_F(AutoplayRun, InEasyModeTheBotEscapesWithTheBallAndThePanelShowsItsPlayTime) {
  AH_SKIP_LONG_RUN();
  const GameRun r = runGame("--autoplay --seed 4 --data-dir " + data("play"));
  ASSERT_EQ(r.status, 0) << r.output;
  expectInOrder(r, {"open Door_Entrance", "take Key_Rooftop", "open Door_Roof", "take SoccerBall",
                               "autoplay: escaped in ", "the panel reads \"you finished EASY MODE in\""});
  const int played = clockAfter(r.output, "autoplay: escaped in ");
  ASSERT_GT(played, 0) << r.output;
  EXPECT_LT(played, 15 * 60);
  const size_t mode = r.output.find("the panel reads \"you finished");
  ASSERT_NE(mode, std::string::npos) << r.output;
  const int shown = clockAfter(r.output.substr(mode + 1), "the panel reads \"");
  EXPECT_NEAR(shown, played, 2) << r.output;
}

}  // namespace
