/*
 * Registers Receiver's links, damage and handlers with reflection under their names, and builds
 * the small object tree whose recorded calls the core tests compare.
 */
#include "tests/engine/core/CoreFixture.h"

namespace ah::test {

AH_REFLECT(Receiver) {
  t.field(AH_FIELD(buddy));
  t.field(AH_FIELD(peer));
  t.field(AH_FIELD(damage));
  t.method("PickUpItem", &Receiver::PickUpItem);
  t.method("ApplyDamage", &Receiver::ApplyDamage);
  t.method("Hit", &Receiver::Hit);
}

Tree makeTree(TestWorld& w) {
  Tree t;
  t.root = &w.make("root");
  t.mid = &w.make("mid", t.root);
  t.leaf = &w.make("leaf", t.mid);
  t.other = &w.make("other", t.root);
  for (GameObject* o : {t.root, t.mid, t.leaf, t.other}) o->addComponent<Receiver>();
  return t;
}
// Walks the tree in a fixed order, whatever order the calls came in.
std::vector<std::string> all(const Tree& t) {
  std::vector<std::string> out;
  for (GameObject* o : {t.root, t.mid, t.leaf, t.other}) {
    for (auto& s : o->getComponent<Receiver>()->got) out.push_back(s);
  }
  return out;
}

}  // namespace ah::test
