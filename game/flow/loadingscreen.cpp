/*
 * Runs a timed sequence each time the object is enabled: wait, hide the banner and silence the
 * music, wait again, then load the scene that a stored flag picks.
 */
#include "game/flow/loadingscreen.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/ads/Music.h"
#include "game/flow/FlowNames.h"

namespace ah {

AH_REFLECT(loadingscreen) {
  t.field(AH_FIELD(musicobj));
  t.method("load", &loadingscreen::load);
}

void loadingscreen::onEnable() {
  if (!musicobj) musicobj = Ref<GameObject>(world().find("music"));
  startSequence(run());
}

Sequence loadingscreen::run() {
  co_await wait(5.0f);
  if (musicobj) {
    if (auto* m = musicobj->getComponent<Music>()) m->bannerhide();
    if (auto* source = musicobj->getComponent<AudioSource>()) source->setEnabled(false);
  }
  co_await wait(1.0f);
  load();
}

void loadingscreen::load() {
  // Only a stored value of exactly 1 leads to the menu; anything else leads to the level.
  world().loadScene(prefs().getInt(FlowKeys::kExitMenu) == 1 ? FlowScenes::kMain : FlowScenes::kMansion);
}

}  // namespace ah
