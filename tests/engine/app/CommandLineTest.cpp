/*
 * Feeds flag strings to ah::parseCommandLine directly, without starting the game, and checks both
 * outcomes: a refusal, which gives an empty result and fills the error string, and a success,
 * whose fields are read back through the result. Each line is split by words() and passed without
 * a program name in front.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Splits on whitespace alone and knows no quotes, so a value in these tests cannot hold a space.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(CommandLine, RefusesMissingAndOutOfRangeValuesNamingTheFlag) {
  struct Case {
    const char* args;
    const char* error;
  };
  for (const Case& c : {
           // A flag that follows is not taken as the value: here --frames is reported as lacking
           // one, not "--headless" as a bad number.
           Case{"--frames --headless", "--frames needs a value"},
           Case{"--headless --frames", "--frames needs a value"},
           Case{"--scene --frames 3", "--scene needs a value"},
           Case{"--seed --headless", "--seed needs a value"},
           Case{"--fixed-dt --no-vsync", "--fixed-dt needs a value"},
           Case{"--input-script", "--input-script needs a value"},
           Case{"--frames 99999999999999999999", "--frames takes a whole number from 0 to"},
           Case{"--at-frame -1", "--at-frame takes a whole number"},
           Case{"--seed -1", "--seed takes a whole number from 0 to"},
           Case{"--seed +5", "--seed takes a whole number"},
           Case{"--seed 99999999999999999999999", "--seed takes a whole number"},
           Case{"--fixed-dt nan", "--fixed-dt takes seconds in (0, 1]"},
           Case{"--fixed-dt inf", "--fixed-dt takes seconds in (0, 1]"},
           Case{"--fixed-dt 1e-50", "--fixed-dt takes seconds in (0, 1]"},
           Case{"--windowed 99999999999999999999x200", "--windowed takes WIDTHxHEIGHT"},
           Case{"--autoplay --autoplay-mode Easy", "--autoplay-mode takes easy, normal, hard"},
           Case{"--autoplay --autoplay-mode", "--autoplay-mode needs a value"},
           Case{"--autoplay --replay run.json", "--autoplay plays its own run"},
           Case{"--autoplay --at-end", "--at-end says when to take a --screenshot"},
           Case{"--screenshot x.png --at-end --at-frame 5", "--at-end and --at-frame both say when"},
       }) {
    // Fresh for each case, so a message left by the case before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(ah::parseCommandLine(words(c.args), error)) << c.args;
    // rfind from position 0 matches only at the start, so the table may give just the beginning of
    // a message, as "from 0 to" does without the upper limit.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.args << " -> " << error;
  }
}

// The seed is 2^64 - 1, the largest 64-bit value, and 1 is the closed end of (0, 1]. A single dash
// may start a value, where "--scene --frames" is refused.
TEST(CommandLine, TakesValuesAtTheEdgesOfTheirRange) {
  std::string error;
  auto cl = ah::parseCommandLine(
      words("--seed 18446744073709551615 --frames 0 --fixed-dt 1 --scene -odd-name"), error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(*cl->seed, 18446744073709551615ull);
  EXPECT_EQ(cl->frames, 0);
  EXPECT_FLOAT_EQ(cl->frameTime, 1.0f);
  EXPECT_TRUE(cl->fixedFrameTime);
  EXPECT_EQ(cl->scene, "-odd-name");
}

TEST(CommandLine, TheBotsModeAndHidingSwitch) {
  std::string error;
  auto plain = ah::parseCommandLine(words("--autoplay"), error);
  ASSERT_TRUE(plain) << error;
  EXPECT_TRUE(plain->autoplay);
  EXPECT_EQ(plain->autoplayMode, "easy");
  EXPECT_TRUE(plain->autoplayHide);
  auto set = ah::parseCommandLine(words("--autoplay --autoplay-mode hard --autoplay-never-hide"), error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->autoplayMode, "hard");
  // The flag is negative but the field is positive, so giving --autoplay-never-hide turns a
  // default of true to false.
  EXPECT_FALSE(set->autoplayHide);
}

}  // namespace
