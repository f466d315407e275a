#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Random.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

namespace ah {

// An engine subsystem (physics, audio, rendering, ...) living in one world. Each hook runs at
// its place in World::step; systems are made on first use by World::system<T>().
class System {
 public:
  virtual ~System() = default;
  // After every component's fixedUpdate, once per physics step.
  virtual void fixedStep(float /*dt*/) {}
  // Before start and update: input is read here.
  virtual void beginFrame() {}
  // After the updates and sequences: animations are sampled here.
  virtual void afterUpdate() {}
  // After lateUpdate: listeners, audio positions, transforms pushed to backends.
  virtual void afterLateUpdate() {}
  virtual void render() {}
  // Immediate-mode interface, after the components' onGUI.
  virtual void gui() {}
  // After every gui hook: what draws the interface does it here, with the frame complete.
  virtual void afterGui() {}
  virtual void endFrame() {}
  // The active scene changed (after the new scene's objects are awake).
  virtual void sceneLoaded() {}
};

// Lists of components that take part in one per-frame phase, safe to change while iterated.
class PhaseList {
 public:
  enum Phase { Update = 0, LateUpdate = 1, FixedUpdate = 2, Gui = 3 };
  explicit PhaseList(Phase p) : phase_(p) {}
  void add(Component* c);
  void remove(Component* c);
  template <class Fn>
  void run(Fn&& fn);
  size_t size() const { return items_.size() + added_.size() - holes_; }

 private:
  void compact();
  void mergeAdded();
  // Back into first-join order, after a component rejoined behind later ones.
  void restoreOrder();
  Phase phase_;
  bool outOfOrder_ = false;
  uint32_t lastOrder_ = 0;
  std::vector<Component*> items_;
  // Joined while the list runs: items_ must not move under the loop, and the loop must not
  // look for growth after every call. Slots count on from the end of items_.
  std::vector<Component*> added_;
  size_t holes_ = 0;
  int running_ = 0;
};

struct BuildSettings {
  std::vector<std::string> scenes;  // build index order
  JsonValue raw;                    // the whole settings file, for systems that read their part
};

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  JsonValue settings;  // the scene's "settings" block
};

// Owns every object of the running game and runs the frame.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world component code runs in (the last one made, unless set).
  static World* current();
  static void setCurrent(World* w);

  // --- objects ---
  GameObject& createObject(std::string name = "GameObject");
  // Includes inactive objects; the first in hierarchy order.
  GameObject* find(std::string_view name) const;
  // "Root/Child" paths from a root object.
  GameObject* findPath(std::string_view path) const;
  // Active objects only.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findComponent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const;
  const std::vector<Transform*>& roots() const { return roots_; }

  // Destroyed at the end of this frame (or after `delay` seconds of game time).
  void destroy(GameObject& object, float delay = 0);
  void destroy(Component& component, float delay = 0);
  // Destroyed now: callbacks run and links read empty at once.
  void destroyImmediate(GameObject& object);
  void destroyImmediate(Component& component);

  // Copies an object and its children; links inside the copy point into the copy.
  GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation);
  // From content/prefabs/<name>.json.
  GameObject* instantiatePrefab(std::string_view name, Transform* parent = nullptr);

  // --- scenes ---
  // Requests take effect at the end of the current frame.
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  // Loads now, outside a frame. Returns false (and logs the error) on bad content.
  bool loadSceneNow(std::string_view name);
  bool loadSceneFromJson(const nlohmann::json& scene, std::string_view name, std::string_view file);
  const SceneInfo& activeScene() const { return scene_; }
  const BuildSettings& buildSettings() const { return build_; }
  void setBuildSettings(BuildSettings settings) { build_ = std::move(settings); }
  // Reads content/settings.json. False with a logged error when it is missing or damaged.
  bool loadBuildSettings();
  const std::string& lastLoadError() const { return lastLoadError_; }
  bool sceneLoadPending() const { return pendingScene_.has_value(); }

  // --- the frame ---
  void step(float unscaledDeltaSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Random& random() { return random_; }
  SequenceScheduler& sequences() { return sequences_; }

  template <class T>
  T& system();
  template <class T>
  T* findSystem() const;

 private:
  // The core's own plumbing: objects, components, transforms and the scene loader call it.
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend struct WorldPlumbing;
  void addRoot(Transform* t);
  void removeRoot(Transform* t);
  std::vector<Transform*>& mutableRoots() { return roots_; }
  void componentActivated(Component& c);
  void componentDeactivated(Component& c);
  void commitStaged(const std::vector<GameObject*>& roots);
  void discardStaged(const std::vector<GameObject*>& roots);
  GameObject& createStagedObject(std::string name, Transform* parent = nullptr);
  // Called when a running phase discovers a component does not override a hook.
  void dropFromPhase(Component& c, PhaseList::Phase phase);
  // A started, enabled component enters the phases its class has hooks for.
  void joinPhases(Component& c);

  void destroyNow(GameObject& object);
  void destroyNow(Component& component);
  void runStarts();
  void unqueueStart(Component& c);
  void endOfFrame();
  // From the file of the scene `name`, or from `scene` when given.
  bool performSceneLoad(const std::string& name, int buildIndex, const nlohmann::json* scene = nullptr,
                        std::string_view file = {});
  void unloadScene();
  void freeGraveyard();

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<Transform*> stagedRoots_;
  std::vector<std::unique_ptr<GameObject>> staged_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<Ref<Object>> pendingDestroy_;
  struct Delayed {
    Ref<Object> target;
    double at;
  };
  std::vector<Delayed> delayedDestroy_;
  std::vector<Component*> pendingStart_;

  PhaseList updates_{PhaseList::Update};
  PhaseList lateUpdates_{PhaseList::LateUpdate};
  PhaseList fixedUpdates_{PhaseList::FixedUpdate};
  PhaseList guis_{PhaseList::Gui};

  std::vector<std::pair<std::type_index, std::unique_ptr<System>>> systems_;
  TimeState time_;
  double fixedAccumulator_ = 0;
  Random random_;
  SequenceScheduler sequences_;
  SceneInfo scene_;
  BuildSettings build_;
  struct PendingScene {
    std::string name;
    int buildIndex;
  };
  std::optional<PendingScene> pendingScene_;
  std::string lastLoadError_;
};

template <class T>
T& World::system() {
  for (auto& [type, s] : systems_) {
    if (type == std::type_index(typeid(T))) return static_cast<T&>(*s);
  }
  auto s = std::make_unique<T>(*this);
  T& ref = *s;
  systems_.emplace_back(std::type_index(typeid(T)), std::move(s));
  return ref;
}

template <class T>
T* World::findSystem() const {
  for (auto& [type, s] : systems_) {
    if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
  }
  return nullptr;
}

template <class T>
T* World::findComponent(bool includeInactive) const {
  for (Transform* r : roots_) {
    if (T* c = r->gameObject().getComponentInChildren<T>(includeInactive)) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::findComponents(bool includeInactive) const {
  std::vector<T*> out;
  for (Transform* r : roots_) {
    for (T* c : r->gameObject().getComponentsInChildren<T>(includeInactive)) out.push_back(c);
  }
  return out;
}

template <class Fn>
void PhaseList::run(Fn&& fn) {
  if (outOfOrder_ && running_ == 0) restoreOrder();
  ++running_;
  // Components added during the run run in this pass too, after the others. Only the
  // outermost run folds them in, since an outer loop holds on to the array.
  size_t i = 0;
  do {
    Component* const* data = items_.data();
    const size_t n = items_.size();
    for (; i < n; ++i) {
      if (Component* c = data[i]) fn(c);
    }
    if (running_ == 1) mergeAdded();
  } while (i < items_.size());
  --running_;
  if (running_ == 0 && holes_ > 16 && holes_ * 4 > items_.size()) compact();
}

}  // namespace ah
