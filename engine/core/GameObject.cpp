/*
 * Implements an object's component list, its active state and messages sent by name. Active state
 * flows downwards: setActive and hierarchyChanged hand the parent's state to propagateActive,
 * which reports live components to the world and then recurses into the children. Messages go
 * through dispatch, which runs dispatchSelf here and then on parents or children as the mode asks.
 * Callbacks and handlers may change the object during a walk, so propagateActive and dispatchSelf
 * loop by index and broadcasts work from a copy.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace ah {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
  // The transform goes in directly, not through attach, so it is the first component and the world
  // is not told of it here. components_ owns it; transform_ is only a shortcut.
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->owner_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::warningf("layer {} of \"{}\" is outside 0..31", layer, name_);
    layer = layer < 0 ? 0 : 31;
  }
  layer_ = layer;
}

void GameObject::setActive(bool active) {
  if (active == activeSelf_) return;
  activeSelf_ = active;
  // A staged object just records the flag; its components are not activated or deactivated.
  if (staged_) return;
  const Transform* p = transform_->parent();
  propagateActive(p ? p->gameObject().activeInHierarchy_ : true);
}

void GameObject::hierarchyChanged(bool wasActiveInHierarchy) {
  if (staged_) return;
  const Transform* p = transform_->parent();
  const bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
  // The caller passes the state from before the move. An object that was active and lands under an
  // inactive parent gives false against true, so the change is propagated; equal states need no
  // callbacks.
  if ((parentActive && activeSelf_) != wasActiveInHierarchy) propagateActive(parentActive);
}

void GameObject::propagateActive(bool parentActive) {
  const bool now = parentActive && activeSelf_ && alive();
  // An unchanged state ends the recursion here. A child switched off by its own flag stays off
  // when its parent comes on, and its whole subtree is skipped.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Index loops: callbacks may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->alive()) continue;
    if (now) {
      world_->componentActivated(*c);
      if (!activeInHierarchy_) return;  // a callback switched the object off again
    } else {
      world_->componentDeactivated(*c);
      world_->sequences().stopAll(*c);
      // A callback switched the object back on. That nested call has already dealt with the
      // components and children, so carrying on with the old change would partly undo it.
      if (activeInHierarchy_) return;
    }
  }
  auto& kids = transform_->children_;
  // The member is passed rather than a saved copy, so each child gets the current state even if an
  // earlier child's callbacks changed it.
  for (size_t i = 0; i < kids.size(); ++i) kids[i]->gameObject().propagateActive(activeInHierarchy_);
}

void GameObject::keepAcrossLoads() {
  if (transform_->parent()) transform_->setParent(nullptr, true);
  keepAcrossLoads_ = true;
}

void GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Activation comes last, so a callback already finds the component owned and listed on the
  // object.
  if (!staged_ && activeInHierarchy_) world_->componentActivated(*raw);
}

Component* GameObject::addComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  auto c = type.create();
  Component* raw = c.get();
  attach(std::move(c));
  return raw;
}

Component* GameObject::addComponent(std::string_view typeName) {
  const TypeInfo* type = TypeRegistry::find(typeName);
  if (!type) {
    Log::errorf("no component type \"{}\"", typeName);
    return nullptr;
  }
  return addComponent(*type);
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (const auto& c : components_) {
    if (!c->alive()) continue;
    // Walking the base chain lets a base type's name find a component of a derived type.
    for (const TypeInfo* t = &c->typeInfo(); t; t = t->base) {
      if (t->name == typeName) return c.get();
    }
  }
  return nullptr;
}

int GameObject::dispatchSelf(std::string_view name, const MessageArg* arg) {
  // Inactive objects take no messages, as in the mainstream engines.
  if (!activeInHierarchy_) return 0;
  int handled = 0;
  const std::string key(name);
  // The size is read again on each pass, so a component added by a handler also gets this message.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->alive()) continue;
    const TypeInfo& t = c->typeInfo();
    auto it = t.methods.find(key);
    if (it == t.methods.end()) continue;
    // A handler that takes an argument cannot run without one.
    if (!it->second.invoke(*c, arg)) {
      Log::warningf("message \"{}\" to \"{}\" ({}): argument missing or of the wrong type", name,
                    name_, t.name);
      continue;
    }
    ++handled;
  }
  return handled;
}

int GameObject::dispatch(std::string_view name, const MessageArg* arg, SendMode mode) {
  // A handler may destroy this object, so the reference is tested before transform_ is used again.
  Ref<GameObject> self(this);
  int handled = dispatchSelf(name, arg);
  if (mode == SendMode::Upwards) {
    for (Transform* p = self ? transform_->parent() : nullptr; p; p = p->parent()) {
      // An inactive parent adds zero but does not end the climb.
      handled += p->gameObject().dispatchSelf(name, arg);
    }
  } else if (mode == SendMode::Broadcast && self) {
    // Copy: receivers may re-parent or destroy children.
    std::vector<Ref<GameObject>> kids;
    for (Transform* c : transform_->children()) kids.emplace_back(&c->gameObject());
    for (auto& k : kids) {
      if (k) handled += k->dispatch(name, arg, SendMode::Broadcast);
    }
  }
  return handled;
}

void GameObject::sendMessage(std::string_view name) { dispatch(name, nullptr, SendMode::Self); }
void GameObject::sendMessage(std::string_view name, const MessageArg& arg) {
  dispatch(name, &arg, SendMode::Self);
}
void GameObject::sendMessageUpwards(std::string_view name) {
  dispatch(name, nullptr, SendMode::Upwards);
}
void GameObject::sendMessageUpwards(std::string_view name, const MessageArg& arg) {
  dispatch(name, &arg, SendMode::Upwards);
}
void GameObject::broadcastMessage(std::string_view name) {
  dispatch(name, nullptr, SendMode::Broadcast);
}
void GameObject::broadcastMessage(std::string_view name, const MessageArg& arg) {
  dispatch(name, &arg, SendMode::Broadcast);
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_->parent(); t; t = t->parent()) {
    // Names are put in front while climbing: "C" becomes "B/C", then "A/B/C".
    p = t->gameObject().name() + "/" + p;
  }
  return p;
}

}  // namespace ah
