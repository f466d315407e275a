#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ComponentPool.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace ah {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
class RenderTexture;
struct TypeInfo;
template <class T>
class TypeBuilder;

// A piece of behaviour or data attached to one GameObject. The engine calls the hooks below at
// fixed moments of the frame (see World::step for the order).
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  static void* operator new(std::size_t size) { return allocateComponent(size); }
  static void operator delete(void* p, std::size_t size) noexcept { freeComponent(p, size); }

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const TypeInfo& typeInfo() const { return describeType(); }
  static constexpr const char* kTypeName = "Component";
  static void reflect(TypeBuilder<Component>&) {}
  const std::string& typeName() const;

  // Non-behaviours are always enabled; Behaviour adds the switch.
  virtual bool isEnabled() const { return true; }
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;

  // Timed sequences owned by this component; they stop when its object is deactivated or
  // destroyed. Starting on an inactive object is refused with a warning.
  SequenceHandle startSequence(Sequence sequence);
  void stopSequence(const SequenceHandle& handle);
  void stopAllSequences();

  // --- hooks ---
  // When created: the first time its object is active in the hierarchy. Other components of
  // the object exist but may not have run their own awake yet.
  virtual void awake() {}
  // Each time it becomes enabled with its object active in the hierarchy.
  virtual void onEnable() {}
  // Once, before its first update; every component of the scene has run awake by now.
  virtual void start() {}
  // Each physics step, before the physics world steps. deltaTime is the step length here.
  virtual void fixedUpdate() { dropFrom(kNoFixedUpdate); }
  // Each frame.
  virtual void update() { dropFrom(kNoUpdate); }
  // Each frame after every update, timed sequence and animation.
  virtual void lateUpdate() { dropFrom(kNoLateUpdate); }
  // Trigger and collision callbacks run after each physics step.
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  // Immediate-mode interface drawing, once per frame after rendering.
  virtual void onGUI() { dropFrom(kNoGui); }
  // After the camera on this object has rendered; write the picture from src into dst.
  virtual void onRenderImage(RenderTexture& src, RenderTexture& dst);
  // False once the base onRenderImage has run: the class is no full-screen pass.
  bool mayRenderImage() const { return !(flags_ & kNoRenderImage); }
  // When disabled or its object deactivated (only after onEnable).
  virtual void onDisable() {}
  // When destroyed, if awake ran.
  virtual void onDestroy() {}

  bool awoken() const { return flags_ & kAwoken; }
  bool started() const { return flags_ & kStarted; }

 private:
  // Written by AH_COMPONENT.
  virtual const TypeInfo& describeType() const = 0;

 protected:
  friend class GameObject;
  friend class World;
  friend class PhaseList;
  friend class SequenceScheduler;

  enum Flags : uint32_t {
    kAwoken = 1u << 0,
    kStarted = 1u << 1,
    kEnabledCalled = 1u << 2,  // onEnable ran and onDisable has not
    kPendingStart = 1u << 3,
    kDestroyed = 1u << 4,
    kNoUpdate = 1u << 5,
    kNoLateUpdate = 1u << 6,
    kNoFixedUpdate = 1u << 7,
    kNoGui = 1u << 8,
    kDisabled = 1u << 10,  // Behaviour's switch, kept here so components stay small
    kNoRenderImage = 1u << 11,
  };

  // The base hooks run once, learn the class does not override them and leave the phase.
  void dropFrom(uint32_t flag);
  // Called by Behaviour when `enabled` changes.
  void enabledChanged();

  GameObject* owner_ = nullptr;
  uint32_t flags_ = 0;
  int32_t sequenceCount_ = 0;
  int32_t phaseSlot_[4] = {-1, -1, -1, -1};
  // Where the component first joined the frame's phases: switched off and on, it runs in the
  // same place again (a look that ran after its input would lag a frame behind).
  uint32_t phaseOrder_ = 0;
};

// A component that can be switched on and off.
class Behaviour : public Component {
 public:
  using Super = Component;
  static constexpr const char* kTypeName = "Behaviour";
  static void reflect(TypeBuilder<Behaviour>& t);

  bool isEnabled() const override { return !(flags_ & kDisabled); }
  bool enabled() const { return !(flags_ & kDisabled); }
  void setEnabled(bool on);
};

}  // namespace ah
