/*
 * Checks that a label picks its text by the system language and writes it into the right text
 * component. The language comes from an override shared by the whole process, so it is set before
 * the scene is loaded. The label writes during loading, which is why the tests read the text
 * components, or the log, without stepping a frame.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "kits/common/LocalisedLabel.h"
#include "tests/kits/common/KitTestSupport.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// Holds a language override for one test or one pass of a loop. The destructor clears it even when
// an ASSERT returns early, so later tests don't inherit the language. Declare it before the world,
// so that the scene loads under the override.
struct LanguageScope {
  explicit LanguageScope(Language l) { SystemServices::setLanguageOverride(l); }
  ~LanguageScope() { SystemServices::clearLanguageOverride(); }
};

// A label whose Italian text is missing, writing into a Text on another object.
constexpr const char* kLabelScene = R"({"objects": [
  {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "?"}]},
  {"name": "Words", "components": [{"type": "LocalisedLabel", "target": "Caption",
    "english": "quit", "french": "quitter", "german": "beenden", "spanish": "salir",
    "portuguese": "sair", "russian": "выход", "chineseSimplified": "退出"}]}]})";

TEST(LocalisedLabel, WritesTheSystemLanguageOrEnglish) {
  struct Case {
    Language language;
    const char* text;
  };
  const Case cases[] = {
      {Language::German, "beenden"}, {Language::Russian, "выход"},
      {Language::ChineseSimplified, "退出"}, {Language::English, "quit"},
      {Language::Italian, "quit"},  // untranslated: English, never blank
      {Language::None, "quit"},
  };
  for (const Case& c : cases) {
    LanguageScope scope(c.language);
    TestWorld w;
    ASSERT_TRUE(w.loadSceneText(kLabelScene)) << w.lastError();
    // The caption starts as "?", so the English cases also prove that the label has written.
    EXPECT_EQ(w->find("Caption")->getComponent<Text>()->text, c.text) << languageCode(c.language);
  }
}

TEST(LocalisedLabel, ReappliesWhenEnabledAgain) {
  LanguageScope scope(Language::French);
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(kLabelScene)) << w.lastError();
  Text* text = w->find("Caption")->getComponent<Text>();
  EXPECT_EQ(text->text, "quitter");
  // Replaces the language that the scope set; the scope's destructor still clears the override at
  // the end.
  SystemServices::setLanguageOverride(Language::Portuguese);
  // Switching the label's object off and on makes it read the language again. The caption is a
  // separate object and stays active.
  w->find("Words")->setActive(false);
  w->find("Words")->setActive(true);
  EXPECT_EQ(text->text, "sair");
}

// A sign in the scene has no UI Text: the label writes into its Text3D, and a UI Text on the
// same object still comes first.
TEST(LocalisedLabel, WritesASignsText3D) {
  // Neither label names a target, so each one writes to a component on its own object.
  LanguageScope scope(Language::Russian);
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "Sign", "components": [{"type": "Text3D", "text": "EXIT"},
      {"type": "LocalisedLabel", "english": "EXIT", "russian": "ВЫХОД"}]},
    {"name": "Both", "components": [{"type": "RectTransform"}, {"type": "Text"},
      {"type": "Text3D", "text": "EXIT"},
      {"type": "LocalisedLabel", "english": "EXIT", "russian": "ВЫХОД"}]}]})"))
      << w.lastError();
  EXPECT_EQ(w->find("Sign")->getComponent<Text3D>()->text, "ВЫХОД");
  EXPECT_EQ(w->find("Both")->getComponent<Text>()->text, "ВЫХОД");
  EXPECT_EQ(w->find("Both")->getComponent<Text3D>()->text, "EXIT");
  EXPECT_FALSE(logMentions("LocalisedLabel has no Text", LogLevel::Warning));
}

// There is no target and no text component on the object to fall back on. The warning is expected
// from loading alone.
TEST(LocalisedLabel, WithoutATextItWarns) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Lonely", "components": [
    {"type": "LocalisedLabel", "english": "hello"}]}]})"))
      << w.lastError();
  EXPECT_TRUE(logMentions("LocalisedLabel has no Text", LogLevel::Warning));
}

}  // namespace
}  // namespace ah::test
