#include "game/story/textures.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"

namespace ah {

void textures::reflect(TypeBuilder<textures>& t) {
  t.field("playerObj", &textures::playerObj);
  t.field("fps", &textures::fps);
  t.field("selected", &textures::selected);
  t.field("texture1", &textures::texture1);
  t.field("texture2", &textures::texture2);
  t.field("texture3", &textures::texture3);
  t.field("texture4", &textures::texture4);
  t.field("texture5", &textures::texture5);
  t.field("texture6", &textures::texture6);
  t.field("texture7", &textures::texture7);
  t.field("texture8", &textures::texture8);
  t.field("texture9", &textures::texture9);
  t.field("texture10", &textures::texture10);
}
AH_REGISTER_COMPONENT(textures);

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
  selected = player->skin;
  apply(selected);
}

// 0 or above 10 keeps the model's texture.
void textures::apply(int skin) {
  const std::shared_ptr<Texture>* skins[] = {&texture1, &texture2, &texture3, &texture4, &texture5,
                                             &texture6, &texture7, &texture8, &texture9, &texture10};
  if (skin < 1 || skin > 10) return;
  auto* renderer = getComponent<MeshRenderer>();
  if (Material* m = renderer ? renderer->material() : nullptr) m->setMainTexture(*skins[skin - 1]);
}

}  // namespace ah
