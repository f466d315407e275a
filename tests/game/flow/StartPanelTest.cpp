/*
 * Checks the menuandtexts panels that stop a level: opening one sets the time scale to 0, and its
 * buttons choose a skin or a mode, show the result or resume play. Each Level writes a small
 * scene, loads it by name and runs a frame with all panels hidden, so a test starts with the game
 * running. Tests then activate one panel and call its handlers, directly or by name. The mode
 * passes between panels through the "mode" number in the store, which the finished-game panel
 * reads when it opens.
 */
#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "game/economy/DinosaurCount.h"
#include "game/flow/menuandtexts.h"
#include "game/player/FPSPlayer.h"
#include "tests/game/StubContent.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

using test::StubContent;
using test::TestWorld;

// A level reduced to what the panels reach: the camera with its controller naming the player,
// the level counter, a skin panel leading to a mode panel, and the finished-game panel. All
// panels start hidden so each test opens the one it needs.
constexpr const char* kLevel = R"({"objects": [
  {"name": "FpsCamera", "children": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [
      {"type": "Camera", "backgroundColor": [0.2, 0.3, 0.4, 1]},
      {"type": "CameraController", "playerObj": "Player"}]}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "FPSPlayer", "skin": 1}]},
  {"name": "Dinocounter", "components": [{"type": "DinosaurCount"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "skins", "active": false, "components": [
      {"type": "menuandtexts", "textinit": "Canvas/modes"}]},
    {"name": "modes", "active": false, "components": [{"type": "menuandtexts"}]},
    {"name": "final", "active": false, "components": [
      {"type": "menuandtexts", "finalgame": true, "Textobj": "Canvas/final/mode",
       "TimeText": "Canvas/final/time", "Dinocounter": "Dinocounter"}],
     "children": [
      {"name": "mode", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "unset"}]},
      {"name": "time", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}
  ]}
]})";

struct Level {
  ScopedPrefs store;
  TestWorld w;
  // "Main" has to exist as a scene because the finished-game panel loads it.
  StubContent content{{"Main"}};
  Level() {
    // The scene must be written before it can be loaded by name. That name is also how the last
    // test tells whether the level is still the active scene.
    content.writeScene("level", kLevel);
    EXPECT_TRUE(w->loadSceneNow("level")) << w.lastError();
    w.frame();
  }
  GameObject& panel(const char* name) { return *w->findPath(std::string("Canvas/") + name); }
  menuandtexts& of(const char* name) { return *panel(name).getComponent<menuandtexts>(); }
  FPSPlayer& player() { return *w->find("Player")->getComponent<FPSPlayer>(); }
  Text& text(const char* path) { return *w->findPath(path)->getComponent<Text>(); }
};

TEST(StartPanel, OpeningAnyPanelPausesTheGameUntilAButtonResumesIt) {
  for (const char* name : {"skins", "modes", "final"}) {
    SCOPED_TRACE(name);
    Level l;
    // The pass before this one ended with the scale at 0, so this also shows that a new world
    // starts running again.
    ASSERT_EQ(Time::timeScale(), 1);
    const float counted = l.w->find("Dinocounter")->getComponent<DinosaurCount>()->Timepositive;
    l.panel(name).setActive(true);
    EXPECT_EQ(Time::timeScale(), 0);
    l.w.frames(30);
    // Nothing timed moves while the panel is up.
    EXPECT_EQ(l.w->find("Dinocounter")->getComponent<DinosaurCount>()->Timepositive, counted);
    EXPECT_EQ(Time::timeScale(), 0);
    // The scene gives the panels no reference to the player, so the panel has to find it by
    // itself.
    EXPECT_EQ(l.of(name).fps.get(), &l.player());
  }
}

TEST(StartPanel, ModeButtonsStoreTheModeAndRunTheLevelWhileThePanelStaysTwoSeconds) {
  struct Case {
    const char* button;
    int mode;
    bool blackened, regenerates;
  };
  // Only EXTREME blackens the scene and only GHOST turns on regeneration; the other rows guard
  // against either effect spreading.
  const Case cases[] = {
      {"easy", 0, false, false},   {"normal", 1, false, false}, {"hard", 2, false, false},
      {"EXTREME", 3, true, false}, {"GHOST", 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Level l;
    // Fog starts out not black, otherwise the modes that must leave it alone could not be told
    // from EXTREME.
    RenderSettings::setFogColor(Color(0.1f, 0.1f, 0.2f, 1));
    l.panel("modes").setActive(true);
    ASSERT_TRUE(invokeMethod(l.of("modes"), c.button));
    EXPECT_EQ(prefs().getInt("mode"), c.mode);
    EXPECT_EQ(Time::timeScale(), 1);
    // Black at once, not a frame later.
    const Color background = Camera::main()->backgroundColor;
    // Comparing with the flag tests both directions: black where expected, and not black
    // everywhere else.
    EXPECT_EQ(RenderSettings::fogColor() == Color::black(), c.blackened);
    EXPECT_EQ(background == Color::black(), c.blackened);
    EXPECT_EQ(l.player().regenerateHealth, c.regenerates);
    // Still up just before two seconds of game time, gone at two.
    while (l.w->time().time < 1.95) l.w.frame();
    EXPECT_TRUE(l.panel("modes").activeSelf());
    l.w.runFor(0.1);
    EXPECT_FALSE(l.panel("modes").activeSelf());
  }
}

// Modes add their effects and do not undo those of an earlier choice: easy stores 0 but leaves
// regeneration on, and normal leaves the black fog.
TEST(StartPanel, GhostRegenerationOutlivesALaterModeChoice) {
  Level l;
  l.panel("modes").setActive(true);
  l.of("modes").GHOST();
  l.of("modes").easy();
  EXPECT_EQ(prefs().getInt("mode"), 0);
  EXPECT_TRUE(l.player().regenerateHealth);
  // And other modes leave a blacked-out fog as it is.
  l.of("modes").EXTREME();
  l.of("modes").normal();
  EXPECT_EQ(RenderSettings::fogColor(), Color::black());
}

TEST(StartPanel, SkinButtonsSetTheSkinAndShowTheNextPanelWithoutResuming) {
  const char* const buttons[] = {"normalskin", "clownskin",   "jasonskin",  "baldiskin", "barbiskin",
                                 "ladybugskin", "minionskin", "spongeskin", "ironskin"};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(buttons[i]);
    Level l;
    l.panel("skins").setActive(true);
    ASSERT_TRUE(invokeMethod(l.of("skins"), buttons[i]));
    // Skins count from 1 in the order of the list, so "clownskin" at index 1 gives skin 2.
    EXPECT_EQ(l.player().skin, i + 1);
    EXPECT_FALSE(l.panel("skins").activeSelf());
    EXPECT_TRUE(l.panel("modes").activeSelf());
    // The mode panel opens in the same call, so the game stays paused between the two.
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(prefs().getInt("mode"), 0);
  }
}

TEST(StartPanel, FinishedTimeShowsWholeMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* shown;
  };
  // Fractions are dropped, not rounded: 59.99 stays "00:59". Minutes are not turned into hours, so
  // 3605 gives "60:05", and 6000.5 needs a third digit.
  for (const Case& c : {Case{59.99f, "00:59"}, Case{600, "10:00"}, Case{75.4f, "01:15"},
                        Case{3605, "60:05"}, Case{0, "00:00"}, Case{6000.5f, "100:00"}}) {
    EXPECT_EQ(menuandtexts::formatTime(c.seconds), c.shown) << c.seconds;
  }
  Level l;
  // Set before the panel opens and with no frame in between, so the counter cannot move on from
  // 59.99.
  l.w->find("Dinocounter")->getComponent<DinosaurCount>()->Timepositive = 59.99f;
  l.panel("final").setActive(true);
  EXPECT_EQ(l.text("Canvas/final/time").text, "00:59");
}

TEST(StartPanel, FinishedPanelNamesTheModeInThePlayersLanguage) {
  struct Case {
    int mode;
    const char* language;
    const char* shown;
  };
  // Languages without a text of their own, here "ja" and "zh_TW", get the English one. A mode
  // outside 0 to 4 leaves the text from the scene, "unset", as it was.
  const Case cases[] = {
      {0, "en", "you finished EASY MODE in"},
      {0, "ja", "you finished EASY MODE in"},
      {0, "zh_TW", "you finished EASY MODE in"},
      {1, "fr", "vous avez terminé le mode normal"},
      {2, "de", "Sie haben den Hard-Modus in beendet"},
      {3, "it", "hai finito la modalità estrema in"},
      {4, "es", "has terminado el modo fantasma en"},
      {1, "pt_BR", "você terminou o modo normal em"},
      {2, "ru", "Вы закончили жесткий режим в"},
      {4, "zh_CN", "你完成了幽灵模式"},
      {5, "fr", "unset"},
      {-1, "en", "unset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " mode " + std::to_string(c.mode));
    Level l;
    // Language and mode must both be in place before the panel opens, because the text is chosen
    // at that moment.
    SystemServices::setLanguageOverride(c.language);
    prefs().setInt("mode", c.mode);
    l.panel("final").setActive(true);
    // Cleared before the check, which is harmless since the text is already written, and keeps the
    // override from reaching the next case.
    SystemServices::clearLanguageOverride();
    EXPECT_EQ(l.text("Canvas/final/mode").text, c.shown);
  }
}

TEST(StartPanel, OkResumesAndOnlyTheFinishedPanelGoesToTheMainMenu) {
  {
    Level l;
    // An arbitrary value that shows whether leaving for the main menu touches this key; it must
    // still be 7 afterwards.
    prefs().setInt("ExitMenu", 7);
    l.panel("final").setActive(true);
    l.of("final").clickok();
    EXPECT_EQ(Time::timeScale(), 1);
    // The scene change takes effect during the next frame, not inside clickok().
    l.w.frame();
    EXPECT_EQ(l.w->activeScene().name, "Main");
    EXPECT_EQ(prefs().getInt("ExitMenu"), 7);
  }
  {
    Level l;
    l.panel("modes").setActive(true);
    // This panel lacks the "finalgame" flag, so OK only resumes the game.
    l.of("modes").clickok();
    EXPECT_EQ(Time::timeScale(), 1);
    l.w.frame();
    EXPECT_EQ(l.w->activeScene().name, "level");
  }
}

}  // namespace
}  // namespace ah
