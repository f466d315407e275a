#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace ah {

struct TypeInfo;
struct MessageArg;

// How far a message travels.
enum class SendMode { Self, Upwards, Broadcast };

// A named thing in a scene: a transform plus components. The world owns every object.
class GameObject final : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return *world_; }
  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  // Layers are 0..31; anything else is clamped with a warning.
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // Kept across scene loads (the object must be a root; its children go with it).
  void keepAcrossLoads();
  bool keptAcrossLoads() const { return keepAcrossLoads_; }
  bool pendingDestroy() const { return pendingDestroy_; }
  // Being built by a load or a copy, not yet in the world.
  bool pendingStage() const { return staged_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // By registered type name; nullptr when the type is unknown or not a component.
  Component* addComponent(std::string_view typeName);
  Component* addComponent(const TypeInfo& type);

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) out.push_back(t);
    }
    return out;
  }
  // Self first, then children depth first. Inactive objects only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_->children()) {
      if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  // Self first, then each parent in turn.
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent()) {
      if (T* c = t->gameObject().getComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInParent() const {
    std::vector<T*> out;
    for (const Transform* t = transform_; t; t = t->parent()) {
      for (T* c : t->gameObject().getComponents<T>()) out.push_back(c);
    }
    return out;
  }
  Component* getComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Messages by name: every component with a handler of that name answers; no receiver needed.
  void sendMessage(std::string_view name);
  void sendMessage(std::string_view name, const MessageArg& arg);
  void sendMessageUpwards(std::string_view name);
  void sendMessageUpwards(std::string_view name, const MessageArg& arg);
  void broadcastMessage(std::string_view name);
  void broadcastMessage(std::string_view name, const MessageArg& arg);
  // Returns how many handlers ran.
  int dispatch(std::string_view name, const MessageArg* arg, SendMode mode);

  // "Root/Child/Grandchild" from the scene root.
  std::string path() const;

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* c : getComponents<T>()) out.push_back(c);
    for (Transform* c : transform_->children()) {
      c->gameObject().collectInChildren<T>(out, includeInactive);
    }
  }

  void attach(std::unique_ptr<Component> c);
  // Re-evaluates the active state after a change of parent.
  void hierarchyChanged(bool wasActiveInHierarchy);
  void propagateActive(bool parentActive);
  int dispatchSelf(std::string_view name, const MessageArg* arg);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool keepAcrossLoads_ = false;
  bool pendingDestroy_ = false;
  // Staged objects (being loaded) stay silent until the load commits.
  bool staged_ = false;
  Transform* transform_ = nullptr;
  size_t worldIndex_ = 0;  // slot in the world's object list
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

}  // namespace ah
