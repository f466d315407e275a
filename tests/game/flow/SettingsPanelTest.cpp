/*
 * Checks the player's settings from the store up to the screen: GameSettings keeps, limits and
 * applies each value, while the panel, its choices and the controls page change those values
 * through the UI. Level gives the system a player, a camera and playing sources to act on, and
 * MainScreen loads the real "Main" scene for the UI tests. A restart is imitated by building a
 * second world on the same ScopedPrefs. Language, quality level and display mode are process-wide,
 * so tests that change them reset them by hand.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiNavigator.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/GameSettings.h"
#include "game/flow/SettingChoice.h"
#include "kits/imagefx/BrightnessEffect.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

using S = GameSettings::Setting;

// "Main" on a 1280 x 720 screen, after its first frame (the store is the test's own).
struct MainScreen {
  TestWorld w;
  MainScreen() {
    // The size is set before the load so that the first frame already lays the UI out for it.
    w->system<UiSystem>().setScreenSize(1280, 720);
    EXPECT_TRUE(w->loadSceneNow("Main")) << w.lastError();
    w.frame();
  }
};

// A level-like scene (a player and its camera) with sources of each volume group playing.
const char* kLevel = R"({"objects": [
  {"name": "Player", "tag": "Player"},
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
  {"name": "Music", "components": [{"type": "AudioSource", "group": "Music", "loop": true}]},
  {"name": "Bob", "components": [{"type": "AudioSource", "group": "Voice", "loop": true}]},
  {"name": "Door", "components": [{"type": "AudioSource", "loop": true}]}]})";

struct Level {
  TestWorld w;
  GameSettings* settings = nullptr;
  Level() {
    // Fetched before the scene is loaded, so the system is already there when the level's camera
    // and sources appear.
    settings = &w->system<GameSettings>();
    EXPECT_TRUE(w.loadSceneText(kLevel, "level")) << w.lastError();
    // 4000 samples at 8000 a second last half a second; the sources loop, so their voices are
    // still playing whenever a gain is read.
    const auto tone = AudioClip::fromSamples("tone", std::vector<int16_t>(4000, 1000), 1, 8000);
    for (const char* name : {"Music", "Bob", "Door"}) {
      auto* s = w->find(name)->getComponent<AudioSource>();
      s->clip = tone;
      s->play();
    }
    w.frame();
  }
  // Reads the gain of the playing voice, not the stored setting, so it shows what master and group
  // volumes do together. It needs a source that has been started.
  float gain(const char* source) {
    auto* s = w->find(source)->getComponent<AudioSource>();
    return w->system<AudioSystem>().recording()->currentGain(s->mainVoice());
  }
  Camera* camera() { return w->find("Main Camera")->getComponent<Camera>(); }
};

TEST(GameSettings, EachSettingAppliesAtOnceAndSurvivesARestart) {
  // Each value must differ from the default, because its check has to fail on a fresh level before
  // the change and pass after it. The volume cases also read a source from another group, to show
  // that only the chosen group moved.
  const struct {
    S setting;
    float value;
    std::function<bool(Level&)> applied;
  } cases[] = {
      {S::MasterVolume, 0.5f, [](Level& l) { return std::abs(l.gain("Door") - 0.5f) < 1e-4f; }},
      {S::MusicVolume, 0.25f, [](Level& l) { return std::abs(l.gain("Music") - 0.25f) < 1e-4f && l.gain("Door") == 1.0f; }},
      {S::EffectsVolume, 0.4f, [](Level& l) { return std::abs(l.gain("Door") - 0.4f) < 1e-4f && l.gain("Bob") == 1.0f; }},
      {S::VoiceVolume, 0.0f, [](Level& l) { return l.gain("Bob") == 0.0f && l.gain("Music") == 1.0f; }},
      {S::FieldOfView, 85, [](Level& l) { return l.camera()->fieldOfView == 85.0f; }},
      {S::Brightness, 1.5f,
       [](Level& l) {
         // The effect is absent until brightness leaves its default, hence the null test first.
         auto* fx = l.camera()->getComponent<BrightnessEffect>();
         return fx && fx->enabled() && fx->gamma == 1.5f;
       }},
      {S::Quality, 0, [](Level&) { return QualitySettings::qualityLevel() == 0; }},
      {S::RenderScale, 3, [](Level&) { return QualitySettings::renderScale() == 0.5f; }},
      {S::Fullscreen, 1, [](Level&) {
         auto m = SystemServices::requestedDisplayMode();
         return m && m->fullscreen;
       }},
      {S::WindowSize, 2, [](Level&) {
         // The setting holds a position in a list of sizes, not a size: 2 selects 1920 x 1080.
         auto m = SystemServices::requestedDisplayMode();
         return m && m->width == 1920 && m->height == 1080;
       }},
  };
  for (const auto& c : cases) {
    // The enum value is used as the index, so the table has to list the settings in enum order.
    const auto* info = &GameSettings::table()[static_cast<size_t>(c.setting)];
    // Lives outside the inner block so that both levels of one case share it, while the next case
    // starts with an empty store.
    ScopedPrefs store;
    {
      Level l;
      EXPECT_FALSE(c.applied(l)) << info->name << ": already so before the change";
      l.settings->set(c.setting, c.value);
      EXPECT_TRUE(c.applied(l)) << info->name << ": at once";
    }
    // Quality level and display mode outlive a world. Moving them off the tested values means the
    // check below can pass only if the new run applies what was stored.
    QualitySettings::setQualityLevel(2);
    SystemServices::requestDisplayMode({});
    Level again;  // a new run on the same store
    EXPECT_EQ(again.settings->get(c.setting), c.value) << info->name;
    EXPECT_TRUE(c.applied(again)) << info->name << ": after a restart";
  }
  QualitySettings::setQualityLevel(2);
}

// Covers the limits on stored values: 7 for a volume is cut to 1, and 71.6 for the field of view
// is rounded to 72 and kept as an integer. Look sensitivity is kept under "senslook", outside the
// "settings." prefix, together with a flag that marks it as chosen.
TEST(GameSettings, SensitivityIsTheGamesOwnKeyAndValuesStayInRange) {
  ScopedPrefs store;
  Level l;
  l.settings->set(S::LookSensitivity, 4.5f);
  EXPECT_FLOAT_EQ(prefs().getFloat("senslook"), 4.5f);
  EXPECT_EQ(prefs().getInt("inilook"), 1) << "so the mouse look takes it rather than its default";
  l.settings->set(S::MasterVolume, 7.0f);
  EXPECT_EQ(l.settings->get(S::MasterVolume), 1.0f);
  l.settings->set(S::FieldOfView, 71.6f);
  EXPECT_EQ(prefs().getInt("settings.fieldOfView"), 72) << "whole settings are stored whole";
  // Written straight to the store, past set(), to show that get() itself replaces a 0 with the
  // default.
  prefs().setFloat("senslook", 0.0f);
  EXPECT_EQ(l.settings->get(S::LookSensitivity), 3.0f) << "a stored 0 is the default";
  l.settings->resetAll();
  EXPECT_EQ(l.settings->get(S::MasterVolume), 1.0f);
  // Reset removes the key instead of writing the default into it.
  EXPECT_FALSE(prefs().hasKey("settings.fieldOfView"));
}

TEST(GameSettings, BrightnessOffAtOneAndFieldOfViewOnlyWithAPlayer) {
  ScopedPrefs store;
  TestWorld w;
  auto& settings = w->system<GameSettings>();
  // Set before any scene exists. The scene below has no object tagged "Player", so its camera must
  // stay at 60 and not take the 90.
  settings.set(S::FieldOfView, 90);
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Menu Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})"));
  w.frame();
  Camera* cam = w->find("Menu Camera")->getComponent<Camera>();
  EXPECT_EQ(cam->fieldOfView, 60.0f) << "a menu keeps its own framing";
  EXPECT_EQ(cam->getComponent<BrightnessEffect>(), nullptr) << "no pass at the default brightness";
  // Any value other than 1 adds the effect at once, with no frame in between.
  settings.set(S::Brightness, 0.8f);
  ASSERT_NE(cam->getComponent<BrightnessEffect>(), nullptr);
  settings.set(S::Brightness, 1.0f);
  // Going back to 1 switches the component off but leaves it on the camera, so the pointer is
  // still valid here.
  EXPECT_FALSE(cam->getComponent<BrightnessEffect>()->enabled());
}

TEST(GameSettings, LanguageChoiceRelabelsTheScreenAtOnceAndIsKept) {
  ScopedPrefs store;
  // The override belongs to the process, so it is cleared here and again at the end to keep this
  // test and its neighbours apart.
  SystemServices::clearLanguageOverride();
  {
    MainScreen main;
    TestWorld& w = main.w;
    // The pointer is taken once and reused, so the label must be rewritten in place when the
    // language changes.
    Text* settingsLabel = w->find("SettingsButton")->transform().child(0)->gameObject().getComponent<Text>();
    auto& settings = w->system<GameSettings>();
    settings.setLanguage("ru");
    EXPECT_EQ(settingsLabel->text, "настройки");
    settings.setLanguage("zh_CN");
    EXPECT_EQ(settingsLabel->text, "设置");
    settings.setLanguage("xx");
    EXPECT_EQ(settings.language(), "zh_CN") << "a language the game lacks is refused";
  }
  // With the override gone, only the store can bring the language back.
  SystemServices::clearLanguageOverride();
  TestWorld again;
  // Asking for the system is enough to restore the language; no scene is loaded in this world.
  again->system<GameSettings>();
  EXPECT_EQ(SystemServices::systemLanguage(), Language::ChineseSimplified) << "the choice outlives the run";
  SystemServices::clearLanguageOverride();
}

// The panel's render scale button steps through its choices, labelled in the player's language.
TEST(SettingsPanel, RenderScaleChoiceStepsAndIsLabelled) {
  ScopedPrefs store;
  SystemServices::clearLanguageOverride();
  MainScreen main;
  TestWorld& w = main.w;
  auto* choice = w->find("renderScale")->getComponent<SettingChoice>();
  ASSERT_NE(choice, nullptr);
  ASSERT_TRUE(choice->label);
  choice->refresh();  // the panel is closed, so it has not shown yet
  EXPECT_EQ(choice->label->text, "auto") << "automatic by default";
  // Starts from automatic, which is scale 0, and takes four steps, so the last one proves the wrap
  // from 50 % back to the start.
  const struct {
    const char* label;
    float scale;
  } steps[] = {{"100 %", 1.0f}, {"75 %", 0.75f}, {"50 %", 0.5f}, {"auto", 0.0f}};
  for (const auto& s : steps) {
    choice->Next();
    EXPECT_EQ(choice->label->text, s.label);
    EXPECT_EQ(QualitySettings::renderScale(), s.scale) << s.label;
  }
  // Both the value on the button and the caption of the row have to follow the language, even
  // while the panel is closed.
  w->system<GameSettings>().setLanguage("zh_CN");
  EXPECT_EQ(choice->label->text, "自动");
  EXPECT_EQ(w->find("renderScaleLabel")->getComponent<Text>()->text, "渲染比例");
  SystemServices::clearLanguageOverride();
}

// The rows stand apart, and clear of the buttons along the page's foot, at the reference size and
// on a tall phone screen alike.
TEST(SettingsPanel, RowsStandApartAndClearOfTheButtonsBelow) {
  ScopedPrefs store;
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1080, 2340}}) {
    SCOPED_TRACE(fmt::format("{}x{}", width, height));
    MainScreen main;
    TestWorld& w = main.w;
    // MainScreen was built at 1280 x 720, so this also makes the open scene lay itself out again
    // at the new size.
    w->system<UiSystem>().setScreenSize(width, height);
    w->find("Panel")->setActive(true);
    w.frame();
    Transform& frame = w->findPath("Settings/Panel/Frame")->transform();
    const auto rectOf = [&](const char* name) { return frame.find(name)->gameObject().getComponent<RectTransform>()->rect(); };
    // The smaller ratio decides. For 1080 x 2340 the ratios are 0.84375 and 3.25, so the 12 unit
    // gap required below becomes about 10.1 pixels.
    const float scale = std::min(width / 1280.0f, height / 720.0f);
    std::vector<std::pair<std::string, UiRect>> rows;
    for (int i = 0; i < frame.childCount(); ++i) {
      GameObject& row = frame.child(i)->gameObject();
      const std::string& name = row.name();
      // Whatever is not listed here counts as a row, so a new setting is checked without a change
      // to the test, but a new heading or foot button must be added to the list.
      if (name == "Background" || name == "Title" || name == "Reset" || name == "Controls" || name == "Back") continue;
      rows.emplace_back(name, row.getComponent<RectTransform>()->rect());
    }
    for (const char* button : {"Reset", "Controls", "Back"}) {
      // y grows downwards: yMax is the lower edge of the row and y the upper edge of the button.
      for (const auto& [name, r] : rows) EXPECT_GE(rectOf(button).y - r.yMax(), 12 * scale) << name << " above " << button;
    }
    for (size_t a = 0; a < rows.size(); ++a) {
      // Starting at a + 1 compares each pair once and never a row with itself.
      for (size_t b = a + 1; b < rows.size(); ++b) {
        const UiRect &p = rows[a].second, &q = rows[b].second;
        // Two rectangles are apart if they are separated along either axis; edges that just touch
        // pass.
        const bool apart = p.xMax() <= q.x || q.xMax() <= p.x || p.yMax() <= q.y || q.yMax() <= p.y;
        EXPECT_TRUE(apart) << rows[a].first << " overlaps " << rows[b].first;
      }
    }
  }
}

// The whole panel with nothing but a gamepad: down to "settings", A, then along the rows.
TEST(SettingsPanel, DrivenByTheGamepadAlone) {
  ScopedPrefs store;
  SystemServices::clearLanguageOverride();
  MainScreen main;
  TestWorld& w = main.w;
  w->system<GameSettings>();
  w.frame();
  InputSystem& in = w->system<InputSystem>();
  // Press and release each get a frame of their own, so that every call counts as a new press and
  // not as a held button.
  auto pad = [&](GamepadButton b) {
    in.push(InputEvent::gamepadDown(b));
    w.frame();
    in.push(InputEvent::gamepadUp(b));
    w.frame();
  };
  auto& nav = w->system<UiNavigator>();
  auto at = [&] { return nav.selected() ? nav.selected()->gameObject().name() : std::string("none"); };
  pad(GamepadButton::DpadDown);
  EXPECT_EQ(at(), "Play");
  pad(GamepadButton::DpadDown);
  // Either neighbour is accepted, since both lead to "SettingsButton" in two more presses.
  EXPECT_TRUE(at() == "MoreGames" || at() == "Rate") << at();
  pad(GamepadButton::DpadDown);
  pad(GamepadButton::DpadDown);
  ASSERT_EQ(at(), "SettingsButton");
  pad(GamepadButton::A);
  EXPECT_TRUE(w->find("Panel")->activeSelf());
  EXPECT_FALSE(w->find("Canvas")->activeSelf()) << "the menu waits under it";
  pad(GamepadButton::DpadDown);
  EXPECT_EQ(at(), "masterVolume") << "the panel's first control";
  // Two presses take the volume from 1.0 to 0.8.
  pad(GamepadButton::DpadLeft);
  pad(GamepadButton::DpadLeft);
  EXPECT_NEAR(w->system<GameSettings>().get(S::MasterVolume), 0.8f, 1e-4f) << "left lowers a slider a tenth";
  EXPECT_NEAR(w->system<AudioSystem>().masterVolume(), 0.8f, 1e-4f);
  // The stick repeats a held direction: down to "head bob" and switch it off.
  in.push(InputEvent::gamepadAxis(GamepadAxis::LeftY, -1.0f));
  // Seven moves in all, from "masterVolume" to "headBob". A row added between them, or another
  // repeat rate, changes the time needed here.
  w.runFor(1.25);  // once, then six repeats
  // The stick has to be centred before the next check, or the selection would go on moving.
  in.push(InputEvent::gamepadAxis(GamepadAxis::LeftY, 0.0f));
  w.frame();
  EXPECT_EQ(at(), "headBob");
  pad(GamepadButton::A);
  EXPECT_EQ(prefs().getInt("settings.headBob"), 0);
  // Across to the right column and on to the language, then back to the menu.
  pad(GamepadButton::DpadRight);
  EXPECT_EQ(at(), "captionSize");
  pad(GamepadButton::DpadUp);
  pad(GamepadButton::DpadUp);
  EXPECT_EQ(at(), "language");
  // One press leaves the automatic choice for the first language in the list.
  pad(GamepadButton::A);
  EXPECT_EQ(w->system<GameSettings>().language(), "en");
  EXPECT_EQ(w->find("language")->getComponent<SettingChoice>()->label->text, "English");
  // The count depends on the rows below "language", so it changes if one is added there.
  for (int i = 0; i < 6; ++i) pad(GamepadButton::DpadDown);
  EXPECT_EQ(at(), "Back");
  pad(GamepadButton::A);
  EXPECT_FALSE(w->find("Panel")->activeSelf());
  EXPECT_TRUE(w->find("Canvas")->activeSelf());
  SystemServices::clearLanguageOverride();
}

}  // namespace
}  // namespace ah::test

#include "engine/ui/Button.h"
#include "game/flow/ControlsPage.h"
#include "game/flow/SettingsPanel.h"
#include "kits/touch/VirtualButtons.h"

namespace ah::test {
namespace {

// Puts the UI focus on a named control directly, so a test need not walk there with the arrows.
// The object must exist, as the result of find() is used unchecked.
void nav(TestWorld& w, const char* to) {
  w->system<UiNavigator>().select(w->find(to)->getComponent<Selectable>());
}

// Follows a binding from the row to the store and back to its label. Choosing a row makes the page
// listen, and the next key or pad button becomes the binding.
TEST(ControlsPage, RebindsAnActionWarnsOfAConflictAndResets) {
  ScopedPrefs store;
  SystemServices::clearLanguageOverride();
  MainScreen main;
  TestWorld& w = main.w;
  w.frame();
  auto* panel = w->find("Settings")->getComponent<SettingsPanel>();
  // The panel is opened first; ShowControls then puts the controls page in place of the settings
  // frame.
  panel->Open();
  panel->ShowControls();
  w.frame();
  EXPECT_FALSE(w->find("Frame")->activeSelf());
  ControlsPage* page = w->find("Controls")->getComponent<ControlsPage>();
  InputSystem& in = w->system<InputSystem>();
  auto key = [&](Key k) {
    in.push(InputEvent::keyDown(k));
    w.frame();
    in.push(InputEvent::keyUp(k));
    w.frame();
  };
  // Child 1 of a row holds its bindings, the key first and the pad button second; child 0 holds
  // the name of the action.
  auto shown = [&](const char* action) {
    return w->find(action)->transform().child(1)->gameObject().getComponent<Text>()->text;
  };
  // Chosen with the keyboard: the Return that picks the row is not taken as the new key.
  nav(w, "Jump");
  in.push(InputEvent::keyDown(Key::Return));
  w.frame();
  in.push(InputEvent::keyUp(Key::Return));
  w.frame();
  EXPECT_EQ(page->listening(), "Jump");
  EXPECT_EQ(shown("Jump"), "press a key or button…");
  key(Key::K);
  EXPECT_EQ(prefs().getString("touchkit.bind.Jump"), "k");
  // Only the key half changes; the pad button keeps its default.
  EXPECT_EQ(shown("Jump"), "K  |  A");
  EXPECT_EQ(page->warning->text, "");
  // The key of "Use" for "Reload": bound, and the other action named.
  w->find("Reload")->getComponent<Button>()->press();
  key(Key::E);
  EXPECT_EQ(prefs().getString("touchkit.bind.Reload"), "e");
  // A conflict does not block the binding: "e" is stored for both actions and the player is only
  // told.
  EXPECT_EQ(page->warning->text, "also used by: use");
  // The pad works the same way.
  w->find("Reload")->getComponent<Button>()->press();
  in.push(InputEvent::gamepadDown(GamepadButton::X));
  w.frame();
  // Pad buttons have keys of their own in the store, so this does not replace the "e" bound above.
  EXPECT_EQ(prefs().getString("touchkit.pad.Reload"), "x");
  EXPECT_EQ(page->warning->text, "also used by: use");
  page->ResetBindings();
  // The stored key is removed, and the labels below fall back to the defaults.
  EXPECT_FALSE(prefs().hasKey("touchkit.bind.Jump"));
  EXPECT_EQ(shown("Jump"), "Space  |  A");
  EXPECT_EQ(shown("Reload"), "R  |  Y");
  // Every action of the kit has its row, the newest too, in the player's words.
  EXPECT_EQ(shown("Prone"), "Z  |  R3");
  EXPECT_EQ(w->find("Prone")->transform().child(0)->gameObject().getComponent<Text>()->text, "lie down");
  panel->ShowSettings();
  EXPECT_TRUE(w->find("Frame")->activeSelf());
  EXPECT_FALSE(w->find("Controls")->activeSelf());
}

}  // namespace
}  // namespace ah::test
