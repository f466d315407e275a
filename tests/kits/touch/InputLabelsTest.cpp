/*
 * Checks the text shown to a player for an input name, for a list of names and for the current
 * binding of an action. The first test goes through names and languages directly; the second asks
 * a live VirtualButtons, so its labels must follow a rebind.
 */
#include <gtest/gtest.h>

#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "kits/touch/InputLabels.h"
#include "kits/touch/VirtualButtons.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

TEST(InputLabels, InputsAreNamedAsKeysAndPadsPrintThemInTheSystemLanguage) {
  // Names are trimmed and the side of a modifier is dropped, so " left shift" gives "Shift". The
  // pad flag selects the gamepad names.
  const struct {
    const char* language;
    const char* input;
    bool pad;
    const char* label;
  } cases[] = {
      {"en", "e", false, "E"},
      {"en", " left shift", false, "Shift"},
      {"en", "page up", false, "Page Up"},
      {"en", "f11", false, "F11"},
      {"en", "[5]", false, "Num 5"},
      {"en", "escape", false, "Esc"},
      {"en", "up", false, "↑"},
      {"en", "space", false, "Space"},
      {"ru", "space", false, "Пробел"},
      {"zh_CN", "space", false, "空格"},
      {"ja", "space", false, "Space"},  // none of the eight: English
      {"en", "mouse 0", false, "Left click"},
      {"de", "mouse 1", false, "Rechtsklick"},
      {"pt", "mouse 2", false, "Clique do meio"},
      {"en", "x", true, "X"},
      {"en", "right shoulder", true, "RB"},
      {"en", "left trigger", true, "LT"},
      {"en", "left stick", true, "L3"},
      {"en", "dpad left", true, "D-pad ←"},
  };
  for (const auto& c : cases) {
    SystemServices::setLanguageOverride(c.language);
    EXPECT_EQ(inputLabel(c.input, c.pad), c.label) << c.language << " " << c.input;
  }
  // The override outlasts the loop, so it is cleared before the remaining checks and later tests.
  SystemServices::clearLanguageOverride();
  EXPECT_EQ(inputLabels("c, left ctrl", false), "C, Ctrl");
  EXPECT_EQ(inputLabels("", false), "");
}

TEST(InputLabels, AnActionIsNamedByItsFirstBindingOnTheDevice) {
  ScopedPrefs store;
  test::TestWorld w;
  auto& vb = w.make("touch kit").addComponent<VirtualButtons>();
  w.frame();
  EXPECT_EQ(bindingLabel(vb, "Crouch", InputDevice::Keyboard), "C");
  EXPECT_EQ(bindingLabel(vb, "Crouch", InputDevice::Gamepad), "B");
  EXPECT_EQ(bindingLabel(vb, "Crouch", InputDevice::Touch), "");
  ASSERT_TRUE(vb.rebind("Crouch", "mouse 0, c"));
  // Both bindings are valid, but only the first of "mouse 0, c" is named.
  EXPECT_EQ(bindingLabel(vb, "Crouch", InputDevice::Keyboard), "Left click");
  EXPECT_EQ(bindingLabel(vb, "No Such Action", InputDevice::Keyboard), "");
}

}  // namespace
}  // namespace ah
