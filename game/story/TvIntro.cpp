#include "game/story/TvIntro.h"

#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

namespace ah {

void TvIntro::reflect(TypeBuilder<TvIntro>& t) {
  t.field("Camera1", &TvIntro::Camera1);
  t.field("Camera2", &TvIntro::Camera2);
  t.field("CameraTV", &TvIntro::CameraTV);
  t.field("materialtv", &TvIntro::materialtv);
  t.field("Player", &TvIntro::Player);
  t.field("FpsCamera", &TvIntro::FpsCamera);
  t.field("Weapons", &TvIntro::Weapons);
  t.field("touchpanel", &TvIntro::touchpanel);
}

void TvIntro::drawCamerasInto(const std::shared_ptr<RenderTexture>& target, bool listening) {
  if (Camera* c = Camera1.get()) c->targetTexture = target;
  if (Camera* c = Camera2.get()) c->targetTexture = target;
  if (Camera* c = Camera1.get()) {
    if (AudioListener* ears = c->getComponent<AudioListener>()) ears->setEnabled(listening);
  }
}

}  // namespace ah
