/*
 * Turns a list of wanted fonts into paths of existing files. defaultChain passes each default
 * request to locate, which tries the fixed paths in order and then runs fc-match through fcMatch.
 * That call blocks until the child process has exited, collecting its output over a pipe. When
 * both ways fail, defaultChain logs a warning and goes on to the next font.
 */
#include "engine/ui/FontLocator.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"

extern char** environ;

namespace ah {
namespace {
bool isFile(const std::string& path) {
  // The error_code overload makes a path that cannot be examined count as false instead of
  // throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

std::vector<FontLocator::Request> FontLocator::defaultRequests() {
  return {
      {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf"},
       "DejaVu Sans"},
      {{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
        "/usr/share/fonts/wenquanyi/wqy-microhei/wqy-microhei.ttc", "/usr/local/share/fonts/wqy-microhei.ttc"},
       // The language asks fontconfig for some font that covers Chinese when this one is absent.
       "WenQuanYi Micro Hei:lang=zh-cn"},
  };
}

std::optional<std::string> FontLocator::locate(const Request& request) {
  for (const auto& path : request.wellKnownPaths) {
    if (isFile(path)) return path;
  }
  if (request.fontconfigPattern.empty()) return std::nullopt;
  return fcMatch(request.fontconfigPattern);
}

std::optional<std::string> FontLocator::fcMatch(const std::string& pattern) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child runs these actions in the order added, so the write end is copied to stdout before
  // both pipe ends are closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string a0 = "fc-match", a1 = "-f", a2 = "%{file}", a3 = pattern;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "fc-match", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent still holds a write end, read never reports end of file, so this must come
  // before the loop.
  close(out[1]);
  std::string result;
  if (spawned == 0) {
    char buffer[512];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  // Waits only after the output is drained, since a child blocked on a full pipe would never exit;
  // this also reaps it.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!result.empty() && (result.back() == '\n' || result.back() == ' ')) result.pop_back();
  if (result.empty() || !isFile(result)) return std::nullopt;
  return result;
}

std::vector<std::string> FontLocator::defaultChain() {
  std::vector<std::string> chain;
  for (const Request& r : defaultRequests()) {
    auto path = locate(r);
    if (!path) {
      Log::warningf("fonts: no file for '{}'; its characters will show as boxes", r.fontconfigPattern);
      continue;
    }
    // Two requests can resolve to the same file through fontconfig's substitutes.
    if (std::find(chain.begin(), chain.end(), *path) == chain.end()) chain.push_back(*path);
  }
  return chain;
}

}  // namespace ah
