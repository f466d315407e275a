/*
 * Calls the menu's link methods by name and checks which address reaches the launcher and whether
 * a warning is logged. The address comes from the links section of the build settings and passes
 * through the system service to the launcher, which the test replaces with one that records it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/SystemServices.h"
#include "kits/horror/MainMenuLinks.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

TEST(MainMenuLinks, EachButtonOpensItsAddressFromTheBuildSettings) {
  struct Case {
    const char* op;
    nlohmann::json settings;
    std::vector<std::string> opened;
    bool warned;
  };
  const nlohmann::json links = {{"links",
                                 {{"developerPage", "https://store.example/dev/night-school"},
                                  {"gamePage", "https://store.example/app/afterhours"}}}};
  // A missing link and one that is a number instead of text both open nothing and leave a warning.
  const Case cases[] = {
      {"MoreGames", links, {"https://store.example/dev/night-school"}, false},
      {"RateGame", links, {"https://store.example/app/afterhours"}, false},
      {"RateGame", nlohmann::json::object(), {}, true},
      {"MoreGames", {{"links", {{"developerPage", 7}}}}, {}, true},
      // The address itself is checked by the system service: a file path is refused.
      {"MoreGames", {{"links", {{"developerPage", "file:///etc/passwd"}}}}, {}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> opened;
    // The address is taken from the last argument of the launch command; returning true reports a
    // launch that worked.
    ScopedUrlLauncher launcher([&](const std::vector<std::string>& argv) {
      opened.push_back(argv.back());
      return true;
    });
    TestWorld w;
    w->setBuildSettings({{"Main"}, JsonValue(c.settings)});
    auto& buttons = w.make("Menu").addComponent<MainMenuLinks>();
    ASSERT_TRUE(invokeMethod(buttons, c.op));
    EXPECT_EQ(opened, c.opened) << c.op << " with " << c.settings.dump();
    bool warned = false;
    for (const LogEntry& e : Log::entries()) warned = warned || e.level == LogLevel::Warning;
    EXPECT_EQ(warned, c.warned) << c.op << " with " << c.settings.dump();
  }
}

}  // namespace
}  // namespace ah::test
