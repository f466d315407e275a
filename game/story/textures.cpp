/*
 * Puts the player's chosen skin number onto this object's mesh as its main texture. onEnable()
 * finds the player and applies the current skin at once; update() then compares the number with
 * selected and touches the material only after a change.
 */
#include "game/story/textures.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"

namespace ah {

AH_REFLECT(textures) {
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(fps));
  t.field(AH_FIELD(selected));
  t.field(AH_FIELD(texture1));
  t.field(AH_FIELD(texture2));
  t.field(AH_FIELD(texture3));
  t.field(AH_FIELD(texture4));
  t.field(AH_FIELD(texture5));
  t.field(AH_FIELD(texture6));
  t.field(AH_FIELD(texture7));
  t.field(AH_FIELD(texture8));
  t.field(AH_FIELD(texture9));
  t.field(AH_FIELD(texture10));
}

void textures::onEnable() {
  if (!playerObj) {
    if (GameObject* cam = world().find("Main Camera")) {
      if (auto* rig = cam->getComponent<CameraController>()) playerObj = rig->playerObj;
    }
  }
  GameObject* p = playerObj.get();
  fps = Ref<FPSPlayer>(p ? p->getComponent<FPSPlayer>() : nullptr);
  if (!fps) return;
  apply(fps->skin);
  selected = fps->skin;
}

void textures::update() {
  FPSPlayer* player = fps.get();
  if (!player || player->skin == selected) return;
  // Recorded before apply() checks the range, so an unusable number is tried once and not on each
  // frame.
  selected = player->skin;
  apply(selected);
}

// 0 or above 10 keeps the model's texture.
void textures::apply(int skin) {
  const std::shared_ptr<Texture>* skins[] = {&texture1, &texture2, &texture3, &texture4, &texture5,
                                             &texture6, &texture7, &texture8, &texture9, &texture10};
  if (skin < 1 || skin > 10) return;
  auto* renderer = getComponent<MeshRenderer>();
  // Skins count from 1 and the array from 0: skin 3 takes skins[2], which is texture3.
  if (Material* m = renderer ? renderer->material() : nullptr) m->setMainTexture(*skins[skin - 1]);
}

}  // namespace ah
