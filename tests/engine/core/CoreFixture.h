#pragma once

#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace ah::test {

// Takes messages and links: the component the core tests and their fixture scenes use.
class Receiver : public Behaviour {
  AH_COMPONENT(Receiver, Behaviour)

 public:
  std::vector<std::string> got;
  Ref<GameObject> buddy;
  Ref<Receiver> peer;
  float damage = 0;
  void PickUpItem() { got.push_back(gameObject().name() + ":PickUpItem"); }
  void ApplyDamage(float d) {
    damage += d;
    got.push_back(gameObject().name() + ":ApplyDamage");
  }
  void Hit(GameObject& by) { got.push_back(gameObject().name() + ":Hit by " + by.name()); }
};

// root > mid > leaf, and root > other, each with a Receiver.
struct Tree {
  GameObject *root, *mid, *leaf, *other;
};
Tree makeTree(TestWorld& w);
// What every Receiver of the tree got, in tree order.
std::vector<std::string> all(const Tree& t);

}  // namespace ah::test
