#include <sstream>
#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/gl/Font.h"
#include "engine/ui/gl/GlUiRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/LocalisedMessage.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::TestWorld;

// Every caption of the player's interface, every panel open at once, fits its rectangle with
// the real font, no word broken, in each of the eight languages on a wide, a 4:3 and a tall
// phone screen: in the player room (all of it), and as the school and an arena hold it.
TEST(PlayerInterfaceTexts, EveryCaptionFitsInEveryLanguageAndScreenShape) {
  std::shared_ptr<Font> font = Font::loadDefault();
  ASSERT_TRUE(font) << "no fonts found (fonts-dejavu-core and fonts-wqy-microhei are needed)";
  const auto measurer = std::make_shared<FontMeasurer>(font);
  struct Size {
    int w, h;
  };
  const struct {
    const char* scene;
    bool whole;  // else only the interface
  } scenes[] = {{"demo_player_room", true}, {"mansion", false}, {"parking", false}};
  for (const auto& scene : scenes) {
    for (Language language : LocalisedMessage::kOrder) {
      SystemServices::setLanguageOverride(language);
      ScopedPrefs store;
      TestWorld w;
      UiSystem& ui = w->system<UiSystem>();
      ui.setTextMeasurer(measurer);
      ASSERT_TRUE(w->loadSceneNow(scene.scene)) << w.lastError();
      w.frame();
      // Open every page: the labels apply their language as they become active.
      std::vector<Transform*> stack;
      for (Transform* root : w->roots()) {
        if (scene.whole || root->gameObject().name() == "PlayerInterface") stack.push_back(root);
      }
      ASSERT_FALSE(stack.empty()) << scene.scene;
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject().name() != "Templates") t->gameObject().setActive(true);
        for (Transform* c : t->children()) stack.push_back(c);
      }
      for (Size s : {Size{1280, 720}, Size{1024, 768}, Size{720, 1280}}) {
        ui.setScreenSize(s.w, s.h);
        ui.layout();
        for (Text* text : w->findComponents<Text>()) {
          if (text->text.empty()) continue;
          if (!scene.whole && text->gameObject().path().rfind("PlayerInterface/", 0) != 0) continue;
          const Canvas* canvas = nullptr;
          for (Canvas* c : text->gameObject().getComponentsInParent<Canvas>()) canvas = c;
          const RectTransform* rt = text->gameObject().getComponent<RectTransform>();
          ASSERT_TRUE(canvas && rt) << text->gameObject().path();
          const UiRect& rect = rt->rect();
          const UiTextBlock& block = text->layout(rect, canvas->scaleFactor(), *measurer);
          std::ostringstream bad;
          if (block.size.x > rect.width + 0.5f) bad << " width " << block.size.x << " > " << rect.width;
          if (block.size.y > rect.height + 0.5f) bad << " height " << block.size.y << " > " << rect.height;
          // A word too wide for its rectangle is broken in two; Chinese breaks anywhere.
          if (language != Language::ChineseSimplified) {
            const float px = static_cast<float>(text->fontSize) * canvas->scaleFactor();
            std::istringstream words(text->text);
            for (std::string word; words >> word;) {
              if (measurer->measure(word, text->font, px) > rect.width + 0.5f) bad << " \"" << word << "\" is broken";
            }
          }
          EXPECT_EQ(bad.str(), "") << scene.scene << " " << languageCode(language) << " " << s.w << "x" << s.h << " "
                                   << text->gameObject().path() << " \"" << text->text << "\"";
        }
      }
    }
  }
  SystemServices::clearLanguageOverride();
}

}  // namespace
}  // namespace ah
