#include "game/story/Glitch.h"

#include "engine/audio/AudioSource.h"
#include "kits/imagefx/GlitchEffect.h"

namespace ah {

AH_REFLECT(Glitch) {
  t.field(AH_FIELD(glitchobject));
  t.field(AH_FIELD(glitchsound));
}

void Glitch::onEnable() {
  set(true);
}

// While the scene is being unloaded the effect may already be gone: then there is nothing to undo.
void Glitch::onDisable() {
  if (glitchobject) set(false);
}

void Glitch::set(bool on) {
  if (GameObject* g = glitchobject.get()) {
    if (GlitchEffect* effect = g->getComponent<GlitchEffect>()) effect->setEnabled(on);
  }
  if (GameObject* s = glitchsound.get()) {
    if (AudioSource* source = s->getComponent<AudioSource>()) source->setVolume(on ? 0.5f : 0.0f);
  }
}

}  // namespace ah
