/*
 * Fills the end-of-level panel when it is enabled, then leads the player on. onEnable writes the
 * numbers and starts delayfinal, which asks for the adverts, shows the three content groups and
 * hands over to delayface, a flashing that keeps restarting itself. Retry, BackMenu and NextLevel
 * write their choice to the preference store before loading a scene, because the store is what
 * carries it across.
 */
#include "game/flow/Final.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/Music.h"
#include "game/ads/RewardedAds.h"
#include "game/economy/DinosaurCount.h"
#include "kits/fps/WaveManager.h"

namespace ah {

AH_REFLECT(Final) {
  t.field(AH_FIELD(pause));
  t.field(AH_FIELD(WaveManager));
  t.field(AH_FIELD(Kills));
  t.field(AH_FIELD(Gold));
  t.field(AH_FIELD(TimeText));
  t.field(AH_FIELD(Dinocounter));
  t.field(AH_FIELD(musicobj));
  t.field(AH_FIELD(final1));
  t.field(AH_FIELD(final2));
  t.field(AH_FIELD(final3));
  t.method("Retry", &Final::Retry);
  t.method("BackMenu", &Final::BackMenu);
  t.method("NextLevel", &Final::NextLevel);
  t.method("ShowRewardedAd", &Final::ShowRewardedAd);
  t.method("HandleShowResult", &Final::HandleShowResult);
}

// Minutes are not folded into hours: 125.7 seconds gives "02:05" and 3600 gives "60:00".
std::string Final::minutesSeconds(float seconds) {
  const int minutes = static_cast<int>(std::floor(seconds / 60.0f));
  const int rest = static_cast<int>(std::floor(seconds - static_cast<float>(minutes) * 60.0f));
  return fmt::format("{:02}:{:02}", minutes, rest);
}

// The skip comes before the map tests, so level 9 becomes 11 and takes map 1, and 29 becomes 31
// with a random map. The tests run from low to high and the last that holds wins; up to level 9
// the given map is kept unless nonStop is set.
Final::Next Final::nextAfter(int level, int map, bool nonStop) {
  Next n{level + 1, map};
  // Levels 10, 20 and 30 are played from the level screens only.
  if (n.level == 10 || n.level == 20 || n.level == 30) ++n.level;
  if (n.level > 10) n.map = 1;
  if (n.level > 20) n.map = 2;
  if (n.level > 30 || nonStop) n.map = -1;
  return n;
}

void Final::onEnable() {
  if (!musicobj) musicobj = Ref<GameObject>(world().find("music"));
  startSequence(delayfinal());
  if (GameObject* p = pause.get()) p->setActive(false);
  if (Text* k = Kills.get()) k->text = std::to_string(WaveManager ? WaveManager->killedCount : 0);
  // GameWaveManager::prepareLevel sets "GoldLevel" to 0, so the amount covers this level alone.
  if (Text* g = Gold.get()) g->text = "+ " + std::to_string(prefs().getInt("GoldLevel"));
  if (Text* t = TimeText.get()) {
    GameObject* counter = Dinocounter.get();
    const DinosaurCount* dino = counter ? counter->getComponent<DinosaurCount>() : nullptr;
    t->text = minutesSeconds(dino ? dino->Timepositive : 0.0f);
  }
}

// The adverts are requested but their outcome is not awaited: the content appears after the fixed
// waits, whatever the advert answers.
Sequence Final::delayfinal() {
  co_await wait(4);
  ShowRewardedAd();
  co_await wait(0.1);
  GameObject* music = musicobj.get();
  if (Music* m = music ? music->getComponent<Music>() : nullptr) m->ShowInterstitial();
  co_await wait(1);
  for (const Ref<GameObject>& g : {final1, final2, final3}) {
    if (GameObject* o = g.get()) o->setActive(true);
  }
  startSequence(delayface());
}

Sequence Final::delayface() {
  co_await wait(world().random().range(1, 5));
  GameObject* group = final3.get();
  // Without a group, a child or an Image the round passes with no flash, and the next one still
  // starts.
  Image* face = group && group->transform().childCount() > 0
                    ? group->transform().child(0)->gameObject().getComponent<Image>()
                    : nullptr;
  if (face) face->setEnabled(true);
  co_await wait(0.1);
  if (face) face->setEnabled(false);
  startSequence(delayface());
}

void Final::Retry() {
  Time::setTimeScale(1);
  prefs().setInt("EndLevel", 0);
  world().loadScene("mansion");
}

void Final::BackMenu() {
  Time::setTimeScale(1);
  prefs().setInt("ExitMenu", 1);
  prefs().setInt("EndLevel", 0);
  prefs().setInt("FREEMODE", 0);
  prefs().setInt("NonStopMode", 0);
  world().loadScene("loadingscreen");
}

void Final::NextLevel() {
  Time::setTimeScale(1);
  prefs().setInt("FREEMODE", 0);
  // Worked out from the stored values before "Level" is overwritten below.
  const Next n = nextAfter(prefs().getInt("Level"), prefs().getInt("Map"), prefs().getInt("NonStopMode") == 1);
  prefs().setInt("Level", n.level);
  // A map of -1 is replaced by a random draw here, so -1 itself is not stored.
  if (n.map != prefs().getInt("Map")) prefs().setInt("Map", n.map >= 0 ? n.map : world().random().range(0, 3));
  world().loadScene("Loading");
}

void Final::ShowRewardedAd() {
  // The answer may come after the panel is gone, so the callback holds a Ref and checks it instead
  // of keeping a bare pointer.
  RewardedAds::request(world(), RewardedRequester::LevelPanel, [self = Ref<Final>(this)](int result) {
    if (Final* f = self.get()) f->HandleShowResult(result);
  });
}

void Final::HandleShowResult(int result) {
  RewardedAds::handleResult(world(), RewardedRequester::LevelPanel, result);
}

}  // namespace ah
