/*
 * Adds the game's level rules to the kit's wave manager through its hooks. prepareLevel clears the
 * per-level keys and sets the kill target, displaysReady sets up the objective line and the stars,
 * and everyFrame passes the counts on and brings in the police stages. LevelGoal calls FinalWave
 * once killedCount reaches killzombies, which runs the closing sequence up to showing `win`.
 */
#include "game/flow/GameWaveManager.h"

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/world/WorldPlayer.h"
#include "kits/fps/NpcSpawner.h"

namespace ah {

AH_REFLECT(GameWaveManager) {
  t.field(AH_FIELD(win));
  t.field(AH_FIELD(swat));
  t.field(AH_FIELD(swatshield));
  t.field(AH_FIELD(robots));
  t.field(AH_FIELD(stars));
  t.field(AH_FIELD(fpsPlayer));
  t.method("FinalWave", &GameWaveManager::FinalWave);
}

std::string GameWaveManager::objectiveLine(const WaveObjectiveDisplay& d) {
  // An empty line on map 3 and in free mode; otherwise level 4 with 7 kills reads "Level 4 -
  // Killed Mafia: 7/20".
  if (prefs().getInt("Map") == 3 || prefs().getInt("FREEMODE") != 0) return {};
  return fmt::format("Level {} - Killed Mafia: {}/{}", prefs().getInt("Level"), d.killed, d.target);
}

void GameWaveManager::prepareLevel() {
  // Level 4 asks for 20 kills. A level of 0 would give a target of 0, which LevelGoal treats as
  // not set yet.
  killzombies = prefs().getInt("Level") * 5;
  for (const char* key : {"Kid", "Page", "Slender", "EndLevel", "GoldLevel"}) prefs().setInt(key, 0);
  if (!fpsPlayer) fpsPlayer = dynamic_cast<Component*>(world().findComponent<WorldPlayer>());
  if (!waveSource) {
    auto& src = gameObject().addComponent<AudioSource>();
    src.playOnAwake = false;
    src.spatialBlend = 0.0f;
    waveSource = &src;
  }
}

void GameWaveManager::setStars(float fill) {
  if (GameObject* s = stars.get()) {
    if (Image* img = s->getComponent<Image>()) img->setFillAmount(fill);
  }
}

void GameWaveManager::displaysReady() {
  if (WaveObjectiveDisplay* d = objectiveDisplay()) d->formatter = &GameWaveManager::objectiveLine;
  setStars(0.0f);
}

void GameWaveManager::everyFrame() {
  const int page = prefs().getInt("Page");
  const int kid = prefs().getInt("Kid");
  if (WaveObjectiveDisplay* d = objectiveDisplay(); d && (d->killed != killedCount || page != 0 || kid != 0)) {
    d->killed = killedCount;
    d->target = killzombies;
    d->page = page;
    d->kid = kid;
  }
  // Each stage on the current counts; only ever adds, the highest sets the fill.
  auto activate = [this](const Ref<GameObject>& o) { activateStage(o); };
  // Both counts open a stage at the same number, since more than 5 is 6 or more. At 22 kills the
  // fill is set to 0.2, 0.4 and 0.6 in turn and the last stays. The robots need 51 in killedcops
  // alone.
  if (killedCount > 5 || killedcops >= 6) {
    activate(swat);
    setStars(0.2f);
    activate(stars);
  }
  if (killedCount > 10 || killedcops >= 11) setStars(0.4f);
  if (killedCount > 20 || killedcops >= 21) {
    activate(swatshield);
    setStars(0.6f);
  }
  if (killedCount > 35 || killedcops >= 36) setStars(0.8f);
  if (killedcops >= 51) {
    activate(robots);
    setStars(1.0f);
  }
}

void GameWaveManager::activateStage(const Ref<GameObject>& stage) {
  GameObject* g = stage.get();
  // everyFrame calls this again and again; the check on activeSelf lets the spawners be released
  // only on the call that shows the stage.
  if (!g || g->activeSelf()) return;
  g->setActive(true);
  // Later waves release them with the rest; the one being fought gets them now.
  if (waveNumber == 0 || warmingUp()) return;
  for (NpcSpawner* s : g->getComponentsInChildren<NpcSpawner>()) s->ReleaseWave(waveNumber - 1);
}

void GameWaveManager::FinalWave() { startSequence(finalWave()); }

Sequence GameWaveManager::finalWave() {
  if (WaveWarmupDisplay* w = warmupDisplay()) w->finished = true;
  prefs().setInt("EndLevel", 1);
  const int level = prefs().getInt("Level");
  // Moves up by one step only when the next level is still closed: finishing 5 with 5 open gives
  // 6, while replaying 3 changes nothing.
  if (prefs().getInt("LevelUnlock") < level + 1) prefs().setInt("LevelUnlock", prefs().getInt("LevelUnlock") + 1);
  // A second FinalWave repeats neither the sound nor the bullet time. With no end sound set, both
  // are left out.
  if (waveEndSound && !endSoundPlayed_) {
    if (AudioSource* src = waveSource.get()) src->playOneShot(waveEndSound, 1.0f);
    if (Component* owner = fpsPlayer.get()) {
      // The player's own sequence, so it lasts whatever becomes of this one.
      if (auto* p = dynamic_cast<WorldPlayer*>(owner)) owner->startSequence(p->ActivateBulletTime(1.0f));
    }
    endSoundPlayed_ = true;
  }
  if (WaveWarmupDisplay* w = warmupDisplay()) w->visible = false;
  co_await wait(0.1);
  // The display is fetched anew after the wait, as it may have gone meanwhile.
  if (WaveWarmupDisplay* w = warmupDisplay()) w->visible = true;
  co_await wait(1.5);
  if (GameObject* g = win.get()) g->setActive(true);
}

}  // namespace ah
