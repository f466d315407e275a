#include "game/opponents/GameNpcAttack.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ah {

void GameNpcAttack::reflect(TypeBuilder<GameNpcAttack>&) {}
AH_REGISTER_COMPONENT(GameNpcAttack);

namespace {

// The hit bar is found by what it offers, so the attack needs no header of it.
Component* hitBar(World& world) {
  std::vector<Transform*> open(world.roots().begin(), world.roots().end());
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    if (!t->gameObject().activeInHierarchy()) continue;
    for (const auto& c : t->gameObject().components()) {
      if (c->alive() && c->typeInfo().methods.contains("AddValuekid")) return c.get();
    }
    for (Transform* child : t->children()) open.push_back(child);
  }
  return nullptr;
}

}  // namespace

void GameNpcAttack::onHit(const RaycastHit& hit) {
  if (!hit.transform || !hit.transform->gameObject().compareTag("kid")) return;
  if (Component* bar = hitBar(world())) {
    const MessageArg amount(0.1f);
    invokeMethod(*bar, "AddValuekid", &amount);
  }
}

}  // namespace ah
