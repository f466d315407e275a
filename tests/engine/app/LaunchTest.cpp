#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/gl/GlContext.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

struct Launch {
  int status = -1;
  std::string output;
  long peakKb = 0;  // the process's peak resident memory
};

// Runs the built game with `args`, environment `unset` removed and `set` added; stderr is
// folded into the output. With `stopAfter`, the game gets SIGTERM (a quit) that long after it
// started.
Launch launch(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
              const std::vector<std::string>& set = {},
              std::chrono::milliseconds stopAfter = std::chrono::milliseconds(0)) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv(*e);
    bool drop = false;
    for (const auto& name : unset) drop |= kv.rfind(name + "=", 0) == 0;
    if (!drop) env.push_back(kv);
  }
  env.insert(env.end(), set.begin(), set.end());
  std::vector<std::string> argv{AH_AFTERHOURS_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  auto argp = pointers(argv);
  auto envp = pointers(env);

  Launch r;
  int out[2];
  if (pipe(out) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return r;
  }
  const auto start = std::chrono::steady_clock::now();
  bool stopped = false;
  char buf[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    poll(&p, 1, 20);
    if (stopAfter.count() > 0 && !stopped && std::chrono::steady_clock::now() - start >= stopAfter) {
      kill(pid, SIGTERM);
      stopped = true;
    }
    if (p.revents & (POLLIN | POLLHUP)) {
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      r.output.append(buf, static_cast<size_t>(n));
    }
  }
  close(out[0]);
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.peakKb = usage.ru_maxrss;
  return r;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

long ranFrames(const std::string& output) {
  std::smatch m;
  static const std::regex ran("ran (\\d+) frames");
  return std::regex_search(output, m, ran) ? std::stol(m[1]) : -1;
}

std::string seedOf(const std::string& output) {
  std::smatch m;
  static const std::regex seed("\\[info\\] random seed (\\d+)");
  return std::regex_search(output, m, seed) ? m[1].str() : "";
}

class Launching : public ::testing::Test {
 protected:
  std::vector<std::string> run(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-dir", data_.string()});
    return args;
  }
  ah::test::TempDir data_{"ah-launch"};
};

TEST_F(Launching, EachLaunchDrawsItsOwnSeedAndSeedReplaysOne) {
  const Launch a = launch(run({"--headless", "--scene", "sample", "--frames", "1"}));
  const Launch b = launch(run({"--headless", "--scene", "sample", "--frames", "1"}));
  ASSERT_EQ(a.status, 0) << a.output;
  ASSERT_FALSE(seedOf(a.output).empty()) << a.output;
  EXPECT_NE(seedOf(a.output), seedOf(b.output)) << "two launches, one seed";

  // The logged seed is one --seed takes back as it is.
  for (const std::string& seed : {std::string("0"), std::string("9007199254740993"), seedOf(a.output)}) {
    const Launch s = launch(run({"--headless", "--scene", "sample", "--frames", "1", "--seed", seed}));
    EXPECT_EQ(seedOf(s.output), seed) << s.output;
  }
}

// Offscreen nothing waits for the driver; without a bound on the frames queued in it the
// process grew by hundreds of megabytes a thousand frames.
TEST_F(Launching, OffscreenMemoryStaysFlatOverThousandsOfFrames) {
  const auto frames = [&](const char* n) {
    return launch(run({"--headless", "--windowed", "640x360", "--scene", "Main", "--frames", n}));
  };
  const Launch shortRun = frames("200");
  const Launch longRun = frames("2000");
  ASSERT_EQ(shortRun.status, 0) << shortRun.output;
  ASSERT_EQ(longRun.status, 0) << longRun.output;
  EXPECT_EQ(ranFrames(longRun.output), 2000);
  EXPECT_LT(longRun.peakKb, shortRun.peakKb + shortRun.peakKb / 10 + 8 * 1024)
      << "peak " << shortRun.peakKb << " kB at 200 frames, " << longRun.peakKb << " kB at 2000";
}

TEST_F(Launching, WithoutADisplayItSaysSoOnceAndPacesItsFrames) {
  const std::vector<std::string> noDisplay{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  const Launch r = launch(run({"--scene", "sample"}), noDisplay, {}, std::chrono::milliseconds(3000));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, "no window: drawing offscreen"), 1u) << r.output;
  // At most three seconds at 60 a second (the start, slow on a busy machine, takes some);
  // flat out it ran hundreds a second.
  const long n = ranFrames(r.output);
  EXPECT_GT(n, 0) << r.output;
  EXPECT_LE(n, 185) << r.output;

  // --frames asks for speed, and stops.
  const Launch fast = launch(run({"--scene", "sample", "--frames", "300"}), noDisplay);
  EXPECT_EQ(fast.status, 0) << fast.output;
  EXPECT_EQ(ranFrames(fast.output), 300);
}

TEST_F(Launching, AnInvisibleWindowIsNamedAsOffscreen) {
  const Launch r = launch(run({"--scene", "sample", "--frames", "3"}), {}, {"SDL_VIDEODRIVER=offscreen"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, "no window: drawing offscreen"), 1u) << r.output;
}

// With no sound device the sound libraries' own complaints stay off the terminal; where a
// device exists there is nothing to say either way.
TEST_F(Launching, OnlyTheGamesOwnLinesReachTheTerminal) {
  const Launch r = launch(run({"--scene", "Main", "--frames", "3"}), {}, {"SDL_VIDEODRIVER=offscreen"});
  EXPECT_EQ(r.status, 0) << r.output;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("[", 0), 0u) << "a line not from the game's log: " << line;
  }
}

// Output of a shell command, for the X tools.
std::string shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Someone (a window manager, a tool) destroys the game's window: the game quits as if closed,
// with status 0, instead of dying of Xlib's error.
TEST_F(Launching, AWindowDestroyedFromOutsideIsAQuit) {
  if (shell("command -v Xvfb").empty() || shell("command -v xdotool").empty()) {
    GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  std::string display = ":";
  display += std::to_string(100 + getpid() % 400);
  std::vector<std::string> xargs{"Xvfb", display, "-screen", "0", "640x480x24", "-nolisten", "tcp"};
  std::vector<char*> xargv;
  for (auto& a : xargs) xargv.push_back(a.data());
  xargv.push_back(nullptr);
  pid_t xvfb = 0;
  ASSERT_EQ(posix_spawnp(&xvfb, "Xvfb", nullptr, nullptr, xargv.data(), environ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  Launch r;
  std::thread game([&] {
    r = launch(run({"--scene", "sample", "--windowed", "320x200", "--frames", "20000"}), {"WAYLAND_DISPLAY"},
               {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"});
  });
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = shell("DISPLAY=" + display + " xdotool search --name Afterhours | head -1");
  }
  if (!window.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    shell("DISPLAY=" + display + " xdotool windowclose " + window);
  }
  game.join();
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  ASSERT_FALSE(window.empty()) << "the window never showed: " << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(r.output, "the window was closed from outside"), 1u) << r.output;
  EXPECT_LT(ranFrames(r.output), 20000) << "it quit when the window went";
}

TEST(WindowFit, ShrinksToTheUsableAreaKeepingItsShape) {
  struct Case {
    glm::ivec2 wanted, usable;
    glm::ivec4 frame;  // top, left, bottom, right
    glm::ivec2 want;
  };
  for (const Case& c : {
           Case{{1280, 720}, {1920, 1050}, {30, 1, 1, 1}, {1280, 720}},  // fits
           Case{{1280, 720}, {1280, 720}, {30, 0, 0, 0}, {1226, 690}},   // a 720p screen with a title bar
           Case{{1280, 720}, {1024, 768}, {0, 0, 0, 0}, {1024, 576}},    // too wide
           Case{{1280, 720}, {0, 0}, {0, 0, 0, 0}, {1280, 720}},         // no area known
       }) {
    EXPECT_EQ(ah::fitWindowSize(c.wanted, c.usable, c.frame), c.want)
        << c.usable.x << "x" << c.usable.y << " frame top " << c.frame.x;
  }
}

}  // namespace
