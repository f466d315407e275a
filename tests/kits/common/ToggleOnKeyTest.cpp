/*
 * Checks that a key press flips the enabled flag of a behaviour named in the scene, and that a bad
 * set-up is reported in the log. Each world holds a single object with a Rotator to switch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/kits/common/KitTestSupport.h"
#include "kits/common/ToggleOnKey.h"
#include "kits/common/Rotator.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// A warning or an error was logged (info lines, such as the mesh being built, are fine).
bool anyProblem() {
  return std::any_of(Log::entries().begin(), Log::entries().end(), [](const LogEntry& e) {
    return e.level == LogLevel::Warning || e.level == LogLevel::Error;
  });
}

bool warned(const std::string& part) { return test::logged(part); }

// Both toggles name the same Rotator and flip whatever state it is in, so key 2 turns on again
// what key 1 turned off.
TEST(ToggleOnKey, EachKeyFlipsItsOwnBehaviour) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "cam", "components": [
    {"type": "Rotator"},
    {"type": "ToggleOnKey", "key": "1", "component": "Rotator"},
    {"type": "ToggleOnKey", "key": "2", "component": "Rotator"}]}]})"))
      << w.lastError();
  auto* spin = w->find("cam")->getComponent<Rotator>();
  w.frame();
  ASSERT_TRUE(spin->enabled());
  // A tap steps one frame for the press and one for the release, so this also shows that the
  // release doesn't flip it back.
  test::tapKey(w.world(), Key::Digit1);
  EXPECT_FALSE(spin->enabled());
  test::tapKey(w.world(), Key::Digit2);
  EXPECT_TRUE(spin->enabled());
  test::tapKey(w.world(), Key::Digit3);
  EXPECT_TRUE(spin->enabled()) << "an unbound key changes nothing";
  EXPECT_FALSE(anyProblem());
}

TEST(ToggleOnKey, BadKeyOrMissingBehaviourIsReported) {
  struct Case {
    const char* fields;
    const char* warning;
  };
  // The second case uses a valid key, so that the missing behaviour is the fault being reported.
  const Case cases[] = {
      {R"("key": "nokey", "component": "Rotator")", "key \"nokey\" is no key"},
      {R"("key": "1", "component": "BloomEffect")", "no behaviour \"BloomEffect\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    test::TestWorld w;
    // The fields are pasted in after a comma, so a case holds bare JSON members without braces.
    ASSERT_TRUE(w.loadSceneText(std::string(R"({"objects": [{"name": "cam", "components": [
      {"type": "Rotator"}, {"type": "ToggleOnKey", )") + c.fields + "}]}]}"))
        << w.lastError();
    w.frames(2);
    EXPECT_TRUE(warned(c.warning));
  }
}

}  // namespace
}  // namespace ah
