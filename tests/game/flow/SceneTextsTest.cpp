#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/gl/Font.h"
#include "engine/ui/gl/GlUiRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Utf8.h"
#include "game/flow/LocalisedMessage.h"
#include "game/flow/textslanguages.h"
#include "game/player/HelpHints.h"
#include "kits/common/LocalisedLabel.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

// Texts a player sees in English whatever the language, each with the reason. `scenes` lists
// the scenes the entry covers, separated by spaces; `path` may hold shell wildcards within a
// name ("Canvas/*/Price").
struct EnglishOnly {
  const char* scenes;
  const char* path;
  const char* why;
};
const EnglishOnly kEnglishOnly[] = {
    {"Main", "Canvas/Title", "the game's name"},
    {"Levels Level2 Level3 Level4", "Canvas/Previous/Label", "an arrow, not a word"},
    {"Levels Level2 Level3 Level4", "Canvas/Next/Label", "an arrow, not a word"},
    {"Menu", "Canvas/GoldCount", "gold texts stay English"},
    {"Main mansion parking club factory", "Settings/Panel/Frame/*/Value", "a setting's choice, written in the player's language by its SettingChoice"},
    {"Main mansion parking club factory", "Settings/Panel/Controls/Warning", "empty until a conflict, then written in the player's language"},
    {"Weapons Weapons2", "GoldLine", "gold texts stay English"},
    {"Weapons Weapons2", "*AmmoText", "the shop's upgrade lines are written by the shop in English"},
    {"Weapons Weapons2", "*DamageText", "the shop's upgrade lines are written by the shop in English"},
    {"Weapons Weapons2", "*Name", "a weapon's name, the same in every language"},
    {"Weapons Weapons2", "Canvas/*/Name", "a weapon's name, the same in every language"},
    {"Weapons Weapons2", "Canvas/*/Price", "a price in gold: a number"},
    {"parking club factory", "PlayerInterface/Hud/*/Glyph", "a touch button's symbol, not a word"},
    {"parking club factory", "PlayerInterface/Hud/Hint", "the player's hint line, written while playing"},
    {"parking club factory", "PlayerInterface/Panels/Final/*", "the school's finished-game panel, never shown in these levels"},
    {"parking club factory", "PlayerInterface/Panels/Final/*/Label", "the school's finished-game panel, never shown in these levels"},
    {"parking club factory", "Popups/*", "the kill popups are written by the popup in English"},
    {"parking club factory", "*Gun/Tag", "a dropped weapon's name, the same in every language"},
    {"parking club factory", "Win/Canvas/Kills", "a number"},
    {"parking club factory", "Win/Canvas/Gold", "gold texts stay English"},
    {"parking club factory", "Win/Canvas/Time", "a time, minutes and seconds"},
    {"mansion parking club factory", "PlayerInterface/Hud/FirstHint/Line",
     "empty until a first-time hint, which the hints write in the player's language"},
    {"mansion", "PlayerInterface/Hud/*/Glyph", "a touch control's picture, not a word"},
    {"mansion", "PlayerInterface/Hud/Hint", "empty until the aim hint, which the items write in the player's language"},
    {"mansion", "PlayerInterface/Panels/Final/Mode", "empty until the finished panel writes the mode in the player's language"},
    {"mansion", "PlayerInterface/Panels/Final/Time", "a time: digits"},
    {"mansion", "HitBarCanvas/BobText", "empty until Bob speaks, in the player's language"},
};

bool covers(const EnglishOnly& e, std::string_view scene) {
  std::istringstream words(e.scenes);
  std::string w;
  while (words >> w) {
    if (w == scene) return true;
  }
  return false;
}

// Every scene of the build a player reaches; the development and demo scenes are left out.
std::vector<std::string> shippedScenes() {
  TestWorld w;
  EXPECT_TRUE(w->loadBuildSettings());
  std::vector<std::string> out;
  for (const std::string& s : w->buildSettings().scenes) {
    if (s.rfind("demo_", 0) != 0 && s != "sample") out.push_back(s);
  }
  EXPECT_FALSE(out.empty());
  return out;
}

template <class T>
std::vector<T*> everywhere(World& world) {
  std::vector<T*> out;
  for (Transform* root : world.roots()) {
    for (T* c : root->gameObject().getComponentsInChildren<T>(true)) out.push_back(c);
  }
  return out;
}

// The object path as scenes write links: from the root, without a leading slash.
std::string pathOf(const GameObject& o) {
  std::string p = o.path();
  return p.starts_with('/') ? p.substr(1) : p;
}

constexpr std::string LocalisedLabel::*kLabelTexts[] = {
    &LocalisedLabel::english, &LocalisedLabel::french,     &LocalisedLabel::italian,
    &LocalisedLabel::german,  &LocalisedLabel::spanish,    &LocalisedLabel::portuguese,
    &LocalisedLabel::russian, &LocalisedLabel::chineseSimplified};

// True when a label component writes `object`'s text.
bool labelled(World& world, const GameObject& object, const Text* text) {
  for (LocalisedLabel* l : everywhere<LocalisedLabel>(world)) {
    if (text && l->target.get() == text) return true;
    if (!l->target && &l->gameObject() == &object) return true;
  }
  if (!text) return false;
  for (textslanguages* s : everywhere<textslanguages>(world)) {
    if (s->text1.get() != text) continue;
    for (const textslanguages::Label& label : textslanguages::labels()) {
      if (s->*label.flag) return true;
    }
  }
  return false;
}

TEST(SceneTexts, EveryTextOfTheShippedScenesIsLocalisedOrKnownEnglish) {
  std::vector<bool> used(std::size(kEnglishOnly), false);
  for (const std::string& scene : shippedScenes()) {
    ScopedPrefs store;
    TestWorld w;
    ASSERT_TRUE(w->loadSceneNow(scene)) << w.lastError();
    w.frame();
    EXPECT_EQ(problemsLogged(), "") << scene;

    auto check = [&](const GameObject& o, const Text* text) {
      const std::string path = pathOf(o);
      bool english = false;
      for (size_t i = 0; i < std::size(kEnglishOnly); ++i) {
        if (covers(kEnglishOnly[i], scene) && fnmatch(kEnglishOnly[i].path, path.c_str(), FNM_PATHNAME) == 0)
          english = used[i] = true;
      }
      const bool localised = labelled(w.world(), o, text);
      EXPECT_TRUE(localised || english) << scene << ": " << path << " is English in every language";
      EXPECT_FALSE(localised && english) << scene << ": " << path << " is localised yet listed English-only";
    };
    for (Text* t : everywhere<Text>(w.world())) check(t->gameObject(), t);
    for (Text3D* t : everywhere<Text3D>(w.world())) {
      if (!t->gameObject().getComponent<Text>()) check(t->gameObject(), nullptr);
    }

    for (LocalisedLabel* l : everywhere<LocalisedLabel>(w.world())) {
      for (size_t i = 0; i < std::size(kLabelTexts); ++i) {
        EXPECT_FALSE((l->*kLabelTexts[i]).empty())
            << scene << ": " << pathOf(l->gameObject()) << " has no "
            << languageCode(LocalisedMessage::kOrder[i]) << " text";
      }
    }
  }
  // A stale entry would let a new text of that name through unlocalised.
  for (size_t i = 0; i < std::size(kEnglishOnly); ++i) {
    EXPECT_TRUE(used[i]) << kEnglishOnly[i].path << " in " << kEnglishOnly[i].scenes << " is no text";
  }
}

// ---- layout ----

struct LanguageScope {
  explicit LanguageScope(Language l) { SystemServices::setLanguageOverride(l); }
  ~LanguageScope() { SystemServices::clearLanguageOverride(); }
};

const std::shared_ptr<Font>& font() {
  static std::shared_ptr<Font> f = Font::loadDefault();
  return f;
}

// Chinese is written without spaces and may break between any two characters.
bool hasChinese(std::string_view s) {
  for (char32_t c : decodeUtf8(s)) {
    if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
  }
  return false;
}

// What is wrong with `text` in `rect` at canvas scale `scale`, or "" when it fits: lines that
// run past the rectangle, lines below it, or a word too wide for it (wrapping would cut it).
std::string overflow(const Text& text, const UiRect& rect, float scale, const TextMeasurer& m) {
  const UiTextBlock& block = text.layout(rect, scale, m);
  constexpr float kSlack = 0.5f;  // rounding of glyph advances
  std::ostringstream out;
  if (block.size.x > rect.width + kSlack) out << " width " << block.size.x << " > " << rect.width;
  if (block.size.y > rect.height + kSlack) {
    out << " height " << block.size.y << " > " << rect.height << " (" << block.lines.size() << " lines)";
  }
  if (!hasChinese(text.text)) {
    const float px = static_cast<float>(text.fontSize) * scale;
    std::string word;
    std::istringstream words(text.text);
    while (words >> word) {
      const float wide = m.measure(word, text.font, px);
      if (wide > rect.width + kSlack) out << " word '" << word << "' " << wide << " > " << rect.width;
    }
  }
  return out.str();
}

// Signs in the scenes and the surface each is painted on: the text must stay on the surface.
struct Sign {
  const char* text;
  const char* surface;
};
const Sign kSigns[] = {
    {"Room/Chalkboard/Label", "Room/Chalkboard/Board"},
    {"Room/ExitSign/Label", "Room/ExitSign/Panel"},
    {"Areas/Hall/ExitSign/Label", "Areas/Hall/ExitSign/Panel"},
    {"Walls/ground/Sign_Toilets/Label", "Walls/ground/Sign_Toilets/Panel"},
    {"Walls/ground/Sign_Library/Label", "Walls/ground/Sign_Library/Panel"},
    {"Walls/ground/Sign_Teachers/Label", "Walls/ground/Sign_Teachers/Panel"},
    {"Walls/ground/Sign_Music/Label", "Walls/ground/Sign_Music/Panel"},
};

// Where a 3D text spills off its surface (a unit box scaled by its transform), or "".
std::string offSurface(const Text3D& text, const GameObject& surface, const TextMeasurer& m) {
  const UiDrawItem item = text.drawItem(m);
  const Vec3 scale = surface.transform().lossyScale();
  // The thinnest side is the surface's depth; the text stands just in front of it.
  int thin = 0;
  for (int a = 1; a < 3; ++a) {
    if (scale[a] < scale[thin]) thin = a;
  }
  std::ostringstream out;
  const UiRect& r = item.rect;
  for (Vec2 corner : {Vec2(r.x, r.y), Vec2(r.xMax(), r.y), Vec2(r.x, r.yMax()), Vec2(r.xMax(), r.yMax())}) {
    const Vec3 world(item.worldMatrix * Vec4(corner, 0, 1));
    const Vec3 local = surface.transform().inverseTransformPoint(world);
    for (int a = 0; a < 3; ++a) {
      if (a != thin && std::abs(local[a]) > 0.5f) out << " corner off by " << (std::abs(local[a]) - 0.5f) * scale[a] << " m";
    }
  }
  return out.str();
}

// A UI text's rectangle and the canvas that scales it (the outermost, as the layout does).
struct Placed {
  const Canvas* canvas = nullptr;
  const RectTransform* rect = nullptr;
};
Placed placed(const Text& text) {
  Placed p;
  for (Canvas* c : text.gameObject().getComponentsInParent<Canvas>()) p.canvas = c;
  p.rect = text.gameObject().getComponent<RectTransform>();
  return p;
}

// The pixels a text's lines cover: x, y, right, bottom.
Vec4 inkBox(const UiTextBlock& block) {
  Vec4 box(1e9f, 1e9f, -1e9f, -1e9f);
  for (const UiTextLine& line : block.lines) {
    box = Vec4(std::min(box.x, line.position.x), std::min(box.y, line.position.y),
               std::max(box.z, line.position.x + line.width), std::max(box.w, line.position.y + block.lineHeight));
  }
  return box;
}

// Pairs of shown texts under one parent whose lines cross, one a line; "" when none do.
std::string siblingsOverlapping(World& world, const TextMeasurer& m) {
  std::ostringstream out;
  std::vector<Text*> shown;
  for (Text* t : everywhere<Text>(world)) {
    if (t->isActiveAndEnabled() && !t->text.empty() && placed(*t).canvas && placed(*t).rect) shown.push_back(t);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      Text& a = *shown[i];
      Text& b = *shown[j];
      if (a.transform().parent() != b.transform().parent()) continue;
      const Placed pa = placed(a), pb = placed(b);
      const Vec4 ba = inkBox(a.layout(pa.rect->rect(), pa.canvas->scaleFactor(), m));
      const Vec4 bb = inkBox(b.layout(pb.rect->rect(), pb.canvas->scaleFactor(), m));
      if (ba.x < bb.z && bb.x < ba.z && ba.y < bb.w && bb.y < ba.w) {
        out << pathOf(a.gameObject()) << " \"" << a.text << "\" runs into " << pathOf(b.gameObject()) << " \""
            << b.text << "\"\n";
      }
    }
  }
  return out.str();
}

void activateAll(Transform& t) {
  t.gameObject().setActive(true);
  for (Transform* child : t.children()) activateAll(*child);
}

TEST(SceneTexts, EveryTextFitsItsRectangleInEveryLanguage) {
  ASSERT_TRUE(font()) << "no fonts found (fonts-dejavu-core and fonts-wqy-microhei are needed)";
  const auto measurer = std::make_shared<FontMeasurer>(font());
  struct ScreenSize {
    int width, height;
  };
  const ScreenSize screens[] = {{1280, 720}, {800, 600}};
  const std::vector<std::string> scenes = shippedScenes();
  for (Language language : LocalisedMessage::kOrder) {
    LanguageScope scope(language);
    for (const std::string& scene : scenes) {
      ScopedPrefs store;
      TestWorld w;
      UiSystem& ui = w->system<UiSystem>();
      ui.setTextMeasurer(measurer);
      ASSERT_TRUE(w->loadSceneNow(scene)) << w.lastError();
      w.frame();
      // As the screen first shows: two captions in one button must not run into each other.
      for (const ScreenSize& s : screens) {
        ui.setScreenSize(s.width, s.height);
        ui.layout();
        EXPECT_EQ(siblingsOverlapping(w.world(), *measurer), "")
            << scene << " " << s.width << "x" << s.height << " " << languageCode(language);
      }
      // Then every state at once: locks, toggles and hidden captions each get measured.
      const std::vector<Transform*> roots = w->roots();  // copied: activation may add roots
      for (Transform* root : roots) activateAll(*root);
      // Some pieces hide others as they appear (the school's crash cinematic hides the HUD): a
      // second pass shows those again.
      for (Transform* root : roots) activateAll(*root);
      for (const ScreenSize& s : screens) {
        ui.setScreenSize(s.width, s.height);
        ui.layout();
        for (Text* text : everywhere<Text>(w.world())) {
          if (text->text.empty()) continue;
          const Placed p = placed(*text);
          ASSERT_TRUE(p.canvas && p.rect) << scene << ": " << pathOf(text->gameObject());
          EXPECT_EQ(overflow(*text, p.rect->rect(), p.canvas->scaleFactor(), *measurer), "")
              << scene << " " << s.width << "x" << s.height << " " << languageCode(language) << ": "
              << pathOf(text->gameObject()) << " \"" << text->text << "\"";
        }
      }
      for (const Sign& sign : kSigns) {
        GameObject* t = w->findPath(sign.text);
        GameObject* surface = w->findPath(sign.surface);
        if (!t && !surface) continue;
        ASSERT_TRUE(t && surface && t->getComponent<Text3D>()) << scene << ": " << sign.text;
        EXPECT_EQ(offSurface(*t->getComponent<Text3D>(), *surface, *measurer), "")
            << scene << " " << languageCode(language) << ": " << sign.text << " \""
            << t->getComponent<Text3D>()->text << "\"";
      }
    }
  }
}

// The first-time hints are written while playing, so the scan above finds their line empty:
// each hint, on each device, in each language, is put on it and measured.
TEST(SceneTexts, EveryFirstTimeHintFitsItsLine) {
  ASSERT_TRUE(font()) << "no fonts found (fonts-dejavu-core and fonts-wqy-microhei are needed)";
  const auto measurer = std::make_shared<FontMeasurer>(font());
  for (Language language : LocalisedMessage::kOrder) {
    LanguageScope scope(language);
    ScopedPrefs store;
    TestWorld w;
    UiSystem& ui = w->system<UiSystem>();
    ui.setTextMeasurer(measurer);
    ASSERT_TRUE(w->loadSceneNow("mansion")) << w.lastError();
    w.frame();
    GameObject* holder = w->findPath("PlayerInterface/Hud/FirstHint");
    HelpHints* hints = holder ? holder->getComponent<HelpHints>() : nullptr;
    ASSERT_TRUE(hints && hints->line);
    Text& line = *hints->line;
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
      ui.setScreenSize(width, height);
      ui.layout();
      const Placed p = placed(line);
      ASSERT_TRUE(p.canvas && p.rect);
      for (const char* hint : {"move", "use", "drop", "leave", "torch"}) {
        for (InputDevice device : {InputDevice::Keyboard, InputDevice::Gamepad, InputDevice::Touch}) {
          line.text = hints->describe(hint, device);
          EXPECT_FALSE(line.text.empty()) << hint;
          EXPECT_EQ(overflow(line, p.rect->rect(), p.canvas->scaleFactor(), *measurer), "")
              << width << "x" << height << " " << languageCode(language) << " \"" << line.text << "\"";
        }
      }
    }
  }
}

}  // namespace
}  // namespace ah::test
