/*
 * Holds the scene links of the television intro and the one step its derived components share:
 * choosing where the player's cameras draw. Passing a texture puts their picture there, and
 * passing null returns it to the screen.
 */
#include "game/story/TvIntro.h"

#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

namespace ah {

AH_REFLECT(TvIntro) {
  t.field(AH_FIELD(Camera1));
  t.field(AH_FIELD(Camera2));
  t.field(AH_FIELD(CameraTV));
  t.field(AH_FIELD(materialtv));
  t.field(AH_FIELD(Player));
  t.field(AH_FIELD(FpsCamera));
  t.field(AH_FIELD(Weapons));
  t.field(AH_FIELD(touchpanel));
}

void TvIntro::drawCamerasInto(const std::shared_ptr<RenderTexture>& target, bool listening) {
  if (Camera* c = Camera1.get()) c->targetTexture = target;
  if (Camera* c = Camera2.get()) c->targetTexture = target;
  // The listener is switched in the same call, so that sound and picture change over together.
  if (Camera* c = Camera1.get()) {
    if (AudioListener* ears = c->getComponent<AudioListener>()) ears->setEnabled(listening);
  }
}

}  // namespace ah
