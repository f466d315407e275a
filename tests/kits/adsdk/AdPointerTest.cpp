#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "kits/adsdk/AdServices.h"
#include "kits/adsdk/LocalBannerInterstitialSdk.h"
#include "kits/adsdk/LocalFallbackInterstitialSdk.h"
#include "kits/adsdk/LocalRewardedVideoSdk.h"
#include "kits/touch/TouchButton.h"
#include "kits/touch/VirtualButtons.h"
#include "tests/support/TestWorld.h"

namespace ah {

// An immediate-mode button of the scene, drawn before the adverts as every onGUI is.
class SceneGuiButton : public Behaviour {
  AH_COMPONENT(SceneGuiButton, Behaviour)

 public:
  UiRect rect;
  int clicks = 0;
  void onGUI() override {
    if (Gui::button(rect, "Menu")) ++clicks;
  }
};

namespace {

using test::TestWorld;
using Type = InputEvent::Type;

// The stand-ins' Close and Skip buttons sit at the top right of a 1280 x 720 screen.
constexpr Vec2 kCloseAt{1230, 25};
const UiRect kMenuRect{540, 330, 200, 60};
constexpr Vec2 kMenuAt{640, 360};
constexpr Vec2 kGameViewAt{640, 100};

// A 1280 x 720 screen canvas with a menu button in the middle, a button beside where the
// banner goes and one that reaches below the banner's strip (480..800 x 0..50), plus an
// immediate-mode button on the menu button's place. Input comes from a script, frame by frame.
struct AdScreen {
  TestWorld w;
  AdServices& ads;
  UiSystem& ui;
  InputSystem& input;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
  Button* menu = nullptr;
  Button* beside = nullptr;
  Button* under = nullptr;
  int menuClicks = 0, besideClicks = 0, underClicks = 0;
  SceneGuiButton* guiMenu = nullptr;
  std::shared_ptr<InterstitialAd> interstitial;
  std::vector<int> videoResults;

  AdScreen()
      : ads(AdServices::of(w.world())),
        ui(w->system<UiSystem>()),
        input(w->system<InputSystem>()) {
    Screen::setSize(1280, 720);
    input.setScreenSize({1280, 720});
    input.setScript(script);
    GameObject& root = w.make("Canvas");
    root.addComponent<RectTransform>();
    root.addComponent<Canvas>();
    ui.setScreenSize(1280, 720);
    menu = &button(root, "menu", {540, 330}, {200, 60}, menuClicks);
    beside = &button(root, "beside", {100, 0}, {200, 40}, besideClicks);
    under = &button(root, "under", {560, 10}, {160, 60}, underClicks);
    guiMenu = &w.make("gui").addComponent<SceneGuiButton>();
    guiMenu->rect = kMenuRect;

    AdSettings::BannerInterstitial banners;
    banners.fill = true;
    banners.loadSeconds = 0;
    ads.localBannerInterstitial()->configure(banners);
    ads.localRewardedVideo()->setReady("video", true);
  }

  Button& button(GameObject& parent, const char* name, Vec2 topLeft, Vec2 size, int& clicks) {
    GameObject& o = w.make(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0, 0);
    rt.anchoredPosition = topLeft;
    rt.sizeDelta = size;
    o.addComponent<Image>();
    Button& b = o.addComponent<Button>();
    b.addListener([&clicks] { ++clicks; });
    return b;
  }

  // Input for the next frames: the frame numbers follow on from the ones already run.
  uint64_t next(uint64_t in = 1) { return w->time().frameCount + in; }
  void mouseDown(Vec2 at, uint64_t frame) {
    script->add(frame, InputEvent::mouseMove(at, {0, 0}));
    script->add(frame, InputEvent::mouseDown(0));
  }
  void mouseUp(uint64_t frame) { script->add(frame, InputEvent::mouseUp(0)); }
  // Down in the next frame, up in the one after; both frames run.
  void click(Vec2 at) {
    mouseDown(at, next(1));
    mouseUp(next(2));
    w.frames(2);
  }
  void tap(Vec2 at, int64_t finger = 4) {
    script->add(next(1), InputEvent::touch(Type::TouchBegan, finger, at));
    script->add(next(2), InputEvent::touch(Type::TouchEnded, finger, at));
    w.frames(2);
  }

  LocalBannerInterstitialSdk& banners() { return *ads.localBannerInterstitial(); }
  void showInterstitial() {
    interstitial = banners().createInterstitial("unit");
    interstitial->loadAd({});
    banners().update(0);
    interstitial->show();
  }
  void showVideo() {
    ads.rewardedVideo().show("video", {[this](int r) { videoResults.push_back(r); }});
  }
  std::shared_ptr<BannerView> showBanner() {
    auto banner = banners().createBanner("unit", AdSize::standardBanner(), AdPosition::Top);
    banner->loadAd({});
    banner->show();
    banners().update(0);
    return banner;
  }
};

TEST(AdPointer, AFullScreenAdvertTakesEveryPressUntilItCloses) {
  struct Case {
    const char* name;
    std::function<void(AdScreen&)> show;
    std::function<bool(AdScreen&)> onScreen;
    std::optional<int> videoResult;
  };
  const Case cases[] = {
      {"interstitial", [](AdScreen& s) { s.showInterstitial(); },
       [](AdScreen& s) { return s.banners().interstitialOnScreen(); }, std::nullopt},
      {"fallback interstitial",
       [](AdScreen& s) {
         s.ads.localFallbackInterstitial()->setCached("Home Screen", true);
         s.ads.fallbackInterstitial().showInterstitial("Home Screen");
       },
       [](AdScreen& s) { return s.ads.localFallbackInterstitial()->onScreen(); }, std::nullopt},
      {"rewarded video", [](AdScreen& s) { s.showVideo(); },
       [](AdScreen& s) { return s.ads.localRewardedVideo()->playing(); }, AdResult::Skipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdScreen s;
    s.w.frame();
    c.show(s);
    ASSERT_TRUE(c.onScreen(s));

    s.click(kMenuAt);
    EXPECT_NE(s.menu->currentState(), Selectable::State::Highlighted)
        << "the mouse rests over the button, but under the advert";
    s.tap(kMenuAt);
    EXPECT_EQ(s.menuClicks, 0);
    EXPECT_EQ(s.guiMenu->clicks, 0) << "the scene's onGUI button is under the advert too";
    const auto& drawn = s.ui.guiDrawList();
    auto guiButton = std::find_if(drawn.begin(), drawn.end(),
                                  [](const GuiDrawItem& d) { return d.text == "Menu"; });
    ASSERT_NE(guiButton, drawn.end());
    EXPECT_EQ(guiButton->state, GuiDrawItem::State::Normal) << "not lit by the mouse over it";
    EXPECT_TRUE(c.onScreen(s)) << "a press beside its button leaves the advert up";

    s.click(kCloseAt);
    s.w.frame();  // a video reports at the start of the next frame
    EXPECT_FALSE(c.onScreen(s));
    if (c.videoResult) {
      EXPECT_EQ(s.videoResults, std::vector<int>{*c.videoResult});
    }

    s.click(kMenuAt);
    EXPECT_EQ(s.menuClicks, 1) << "the scene has the pointer again";
    EXPECT_EQ(s.guiMenu->clicks, 1);
    s.tap(kMenuAt);
    EXPECT_EQ(s.menuClicks, 2);
  }
}

TEST(AdPointer, APressHeldWhenAnAdvertOpensIsLetGoWithoutAClick) {
  AdScreen s;
  s.mouseDown(kMenuAt, s.next());
  s.w.frame();
  ASSERT_TRUE(s.menu->pressed());
  s.showInterstitial();
  s.w.frame();
  EXPECT_FALSE(s.menu->pressed()) << "the advert covers the pointer now";
  s.mouseUp(s.next());
  s.w.frame();
  EXPECT_EQ(s.menuClicks, 0);
  EXPECT_EQ(s.menu->currentState(), Selectable::State::Normal) << "nothing is left held";
}

TEST(AdPointer, TheBannerSwallowsOnlyItsOwnStrip) {
  struct Case {
    const char* name;
    Vec2 at;
    int beside, under;
  };
  const Case cases[] = {
      {"beside the banner", {200, 20}, 1, 0},
      {"on the banner, over a button", {640, 30}, 0, 0},
      {"the same button below the banner", {640, 60}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdScreen s;
    auto banner = s.showBanner();
    ASSERT_EQ(s.banners().bannersVisible(), 1);
    s.click(c.at);
    s.tap(c.at);
    EXPECT_EQ(s.besideClicks, 2 * c.beside);
    EXPECT_EQ(s.underClicks, 2 * c.under);
  }

  AdScreen s;
  auto banner = s.showBanner();
  // Pressed below the strip and released on it: the button is let go, not clicked.
  s.mouseDown({640, 60}, s.next(1));
  s.script->add(s.next(2), InputEvent::mouseMove({640, 30}, {0, -30}));
  s.mouseUp(s.next(2));
  s.w.frames(2);
  EXPECT_EQ(s.underClicks, 0);
  EXPECT_FALSE(s.under->pressed());
  banner->hide();
  s.click({640, 30});
  EXPECT_EQ(s.underClicks, 1) << "a hidden banner covers nothing";
}

TEST(AdPointer, StackedAdvertsCloseTopFirst) {
  AdScreen s;
  s.showInterstitial();
  s.showVideo();
  // Skip and Close share a place: the video is drawn on top, so it takes the click.
  s.click(kCloseAt);
  s.w.frame();
  EXPECT_EQ(s.videoResults, std::vector<int>{AdResult::Skipped});
  EXPECT_TRUE(s.banners().interstitialOnScreen());
  s.click(kCloseAt);
  EXPECT_FALSE(s.banners().interstitialOnScreen());
  EXPECT_EQ(s.menuClicks, 0);
}

// The touch kit reads the same pointer events: its controls and the mouse bindings stay
// quiet under an advert.
TEST(AdPointer, TouchControlsAndMouseBindingsStayQuietUnderAnAdvert) {
  AdScreen s;
  s.w.make("touch kit").addComponent<VirtualButtons>();
  auto& jump = s.w.make("jump").addComponent<TouchButton>();
  jump.button = "Jump";
  jump.rect = {1000, 400, 200, 200};
  jump.pixels = true;
  auto& stick = s.w.make("stick").addComponent<TouchButton>();
  stick.kind = TouchControlKind::MoveStick;
  stick.rect = {0, 400, 400, 320};
  stick.pixels = true;
  stick.stickRadius = 100;
  VirtualButtons* vb = VirtualButtons::active(s.w.world());
  ASSERT_TRUE(vb);
  const Vec2 jumpAt{1100, 500};

  // A finger on the stick when the advert opens lets go of it.
  s.script->add(s.next(1), InputEvent::touch(Type::TouchBegan, 1, {200, 560}));
  s.script->add(s.next(2), InputEvent::touch(Type::TouchMoved, 1, {200, 460}));
  s.w.frames(2);
  ASSERT_GT(vb->moveStick().y, 0.5f) << "pushed forward";
  s.showInterstitial();
  s.w.frame();
  EXPECT_EQ(vb->moveStick(), Vec2(0.0f));

  bool jumped = false, fired = false;
  for (int i = 0; i < 2; ++i) {
    s.script->add(s.next(1), InputEvent::touch(Type::TouchBegan, 2, jumpAt));
    s.w.frame();
    jumped = jumped || vb->getButtonDown("Jump");
    s.script->add(s.next(1), InputEvent::touch(Type::TouchEnded, 2, jumpAt));
    s.w.frame();
  }
  s.mouseDown(kCloseAt, s.next(1));
  s.w.frame();
  fired = vb->getButtonDown("Fire") || vb->getButton("Fire");
  s.mouseUp(s.next(1));
  s.w.frame();
  EXPECT_FALSE(jumped);
  EXPECT_FALSE(fired) << "the click on Close is the advert's";
  EXPECT_FALSE(s.banners().interstitialOnScreen());

  // Once it is gone both work again; the click lands on the game view, off the menu's button
  // (a click on a button is the interface's, never the game's).
  s.script->add(s.next(1), InputEvent::touch(Type::TouchBegan, 3, jumpAt));
  s.mouseDown(kGameViewAt, s.next(1));
  s.w.frame();
  EXPECT_TRUE(vb->getButtonDown("Jump"));
  EXPECT_TRUE(vb->getButtonDown("Fire"));
}

}  // namespace
}  // namespace ah
