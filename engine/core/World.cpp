/*
 * Keeps the game's objects, their component callbacks and the frame loop in step with one another.
 * Scene content is built as staged objects, which commitStaged turns into live ones; activation
 * then runs awake and onEnable, and queues the component for start, after which it joins the phase
 * lists. Ordinary destroy requests and scene changes are queued during a frame and carried out in
 * endOfFrame. Destroyed objects are first marked dead and moved to a graveyard, and their memory
 * is freed later, so a callback still on the stack keeps a valid object. Callbacks may create,
 * disable or destroy things, so state is checked again after them.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"

namespace ah {

namespace {
// Not an owner: it points at the last world constructed, the one set by setCurrent, or the one now
// inside step.
World* gCurrent = nullptr;

}  // namespace

// ---- PhaseList ----

void PhaseList::add(Component* c) {
  // A slot of 0 or more means the component is already in this list, so joining twice has no
  // effect.
  if (c->phaseSlot_[phase_] >= 0) return;
  static uint32_t nextOrder = 0;
  // The order number is given once, at the first join of any phase, and is shared by all four
  // lists; 0 means not given yet.
  if (c->phaseOrder_ == 0) c->phaseOrder_ = ++nextOrder;
  // Suppose A has order 1 and B has order 2. If A leaves and rejoins, 1 < 2 sets the flag, and the
  // next outermost run sorts A back before B.
  if (c->phaseOrder_ < lastOrder_) {
    outOfOrder_ = true;
  } else {
    lastOrder_ = c->phaseOrder_;
  }
  std::vector<Component*>& to = running_ > 0 ? added_ : items_;
  // Positions count across both vectors: with 5 items and 1 added, the newcomer gets slot 6, which
  // is its index once the two are joined.
  c->phaseSlot_[phase_] = static_cast<int32_t>(items_.size() + added_.size());
  to.push_back(c);
}

// Leaves a null hole instead of erasing, so a loop in progress keeps its place and the other
// components' slots stay right.
void PhaseList::remove(Component* c) {
  const int32_t slot = c->phaseSlot_[phase_];
  if (slot < 0) return;
  const size_t at = static_cast<size_t>(slot);
  if (at < items_.size()) {
    items_[at] = nullptr;
  } else {
    added_[at - items_.size()] = nullptr;
  }
  c->phaseSlot_[phase_] = -1;
  ++holes_;
  // Compaction waits until no run is active and over a quarter of the list is holes. With 17
  // holes, 60 items are compacted (68 > 60) but 80 are not.
  if (running_ == 0 && holes_ > 16 && holes_ * 4 > items_.size()) compact();
}

void PhaseList::mergeAdded() {
  if (added_.empty()) return;
  // The slots were given as positions after items_, so they hold once appended.
  items_.insert(items_.end(), added_.begin(), added_.end());
  added_.clear();
}

// Sorting moves entries, so each slot is rewritten afterwards. It is called only before an
// outermost run starts, when no loop holds the array.
void PhaseList::restoreOrder() {
  mergeAdded();
  std::erase(items_, nullptr);
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Component* a, const Component* b) { return a->phaseOrder_ < b->phaseOrder_; });
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->phaseSlot_[phase_] = static_cast<int32_t>(i);
  holes_ = 0;
  outOfOrder_ = false;
  lastOrder_ = items_.empty() ? 0 : items_.back()->phaseOrder_;
}

// Needs added_ to be empty, as it is between runs: slots there count on from the end of items_, so
// shrinking items_ would make them wrong.
void PhaseList::compact() {
  size_t out = 0;
  for (Component* c : items_) {
    if (!c) continue;
    c->phaseSlot_[phase_] = static_cast<int32_t>(out);
    // out never passes the read position, so entries can be moved down in place without losing one
    // not yet read.
    items_[out++] = c;
  }
  items_.resize(out);
  holes_ = 0;
}

// ---- World ----

World::World() { gCurrent = this; }

World::~World() {
  // Sequences stop first, while the objects they were started for still exist.
  sequences_.stopEverything();
  // Tear down without callbacks: the game is over, nothing may run any more.
  pendingStart_.clear();
  roots_.clear();
  stagedRoots_.clear();
  for (auto& o : objects_) {
    // Staged objects get no disable or destroy callbacks from destroyNow, so the flag marks each
    // object as one that must stay silent.
    o->staged_ = true;
  }
  objects_.clear();
  staged_.clear();
  graveyard_.clear();
  // Systems go after the objects, so they still exist while components are being destructed.
  systems_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

World* World::current() { return gCurrent; }
void World::setCurrent(World* w) { gCurrent = w; }

GameObject& World::createObject(std::string name) {
  auto o = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *o;
  // worldIndex_ must equal the object's position in objects_, because destroyNow uses it to remove
  // the object without a search.
  ref.worldIndex_ = objects_.size();
  objects_.push_back(std::move(o));
  roots_.push_back(&ref.transform());
  ref.propagateActive(true);
  return ref;
}

// Builds an object outside the live lists, with no activation and so no awake. A given parent is
// linked directly, through parent_ and children_; without one the transform waits in stagedRoots_
// until commitStaged.
GameObject& World::createStagedObject(std::string name, Transform* parent) {
  auto o = std::make_unique<GameObject>(*this, std::move(name));
  o->staged_ = true;
  GameObject& ref = *o;
  staged_.push_back(std::move(o));
  if (parent) {
    ref.transform().parent_ = parent;
    parent->children_.push_back(&ref.transform());
  } else {
    stagedRoots_.push_back(&ref.transform());
  }
  return ref;
}

void World::addRoot(Transform* t) {
  (t->gameObject().staged_ ? stagedRoots_ : roots_).push_back(t);
}

void World::removeRoot(Transform* t) {
  // From the back: unloading removes roots newest first, which makes this constant time.
  auto& list = t->gameObject().staged_ ? stagedRoots_ : roots_;
  auto it = std::find(list.rbegin(), list.rend(), t);
  // A reverse iterator's base() is one element past the one it refers to, so it is advanced by one
  // first. In a list of 3 with a match at the back, this erases index 2.
  if (it != list.rend()) list.erase(std::next(it).base());
}

void World::commitStaged(const std::vector<GameObject*>& roots) {
  // Loads and copies are built one at a time, so everything staged belongs to this one.
  for (auto& o : staged_) {
    // All objects become live and all lists are settled before the activation loop below, so an
    // awake in the first root already finds the other roots in place.
    o->staged_ = false;
    o->worldIndex_ = objects_.size();
    objects_.push_back(std::move(o));
  }
  staged_.clear();
  for (Transform* t : stagedRoots_) roots_.push_back(t);
  stagedRoots_.clear();
  for (GameObject* r : roots) {
    const Transform* p = r->transform().parent();
    // Activation follows the order of roots. A root placed under an inactive parent is passed
    // false, so it does not become active by itself.
    r->propagateActive(p ? p->gameObject().activeInHierarchy() : true);
  }
}

// Drops a staged build that is not to be committed. Each root is first unlinked from its parent,
// so that the parent keeps no pointer to a freed child.
void World::discardStaged(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) {
    if (Transform* p = r->transform().parent()) {
      p->removeChild(&r->transform());
      r->transform().parent_ = nullptr;
    }
    std::erase(stagedRoots_, &r->transform());
  }
  std::erase_if(staged_, [&](const std::unique_ptr<GameObject>& o) {
    // Walks up from the object itself, so an object goes if it or one of its ancestors is in
    // roots.
    for (const Transform* t = &o->transform(); t; t = t->parent()) {
      if (std::find(roots.begin(), roots.end(), &t->gameObject()) != roots.end()) return true;
    }
    return false;
  });
}

GameObject* World::find(std::string_view name) const {
  // Hierarchy order: each root, then its descendants.
  for (Transform* r : roots_) {
    if (r->gameObject().name() == name && r->gameObject().alive()) return &r->gameObject();
    if (Transform* t = r->findDescendant(name)) return &t->gameObject();
  }
  return nullptr;
}

GameObject* World::findPath(std::string_view path) const {
  // The leading slash is optional: "/Root/A/B" and "Root/A/B" both give the head "Root" and the
  // rest "A/B".
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* r : roots_) {
    if (r->gameObject().name() != head) continue;
    if (slash == std::string_view::npos) return &r->gameObject();
    // When the rest of the path is not found here the loop goes on, since another root may have
    // the same name.
    if (Transform* t = r->find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

namespace {
void collectTagged(Transform* t, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
  GameObject& o = t->gameObject();
  // An inactive object ends the walk for its whole subtree.
  if (!o.activeInHierarchy()) return;
  // An object awaiting destruction is left out, but its children are still visited.
  if (o.compareTag(tag) && !o.pendingDestroy()) {
    out.push_back(&o);
    if (firstOnly) return;
  }
  for (Transform* c : t->children()) {
    collectTagged(c, tag, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}
}  // namespace

GameObject* World::findWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (Transform* r : roots_) {
    collectTagged(r, tag, out, true);
    if (!out.empty()) return out.front();
  }
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (Transform* r : roots_) collectTagged(r, tag, out, false);
  return out;
}

// ---- lifecycle ----

// Inline: it runs for every component that starts, in the loop of starts.
inline void World::joinPhases(Component& c) {
  // Only the hooks the class has not been seen to leave out.
  if (!(c.flags_ & Component::kNoUpdate)) updates_.add(&c);
  // A flag set here means the class was found to have no such hook, which saves a call per frame
  // for each of its components.
  if (!(c.flags_ & Component::kNoLateUpdate)) lateUpdates_.add(&c);
  if (!(c.flags_ & Component::kNoFixedUpdate)) fixedUpdates_.add(&c);
  if (!(c.flags_ & Component::kNoGui)) guis_.add(&c);
}

// Takes a component as far through awake, onEnable and start as its state allows. Each flag is set
// before its callback, so a callback that triggers activation again does not run the same step
// twice.
void World::componentActivated(Component& c) {
  GameObject& o = *c.owner_;
  if (!(c.flags_ & Component::kAwoken)) {
    c.flags_ |= Component::kAwoken;
    c.awake();
    // awake may have destroyed the component or deactivated its object; in both cases onEnable
    // must not follow.
    if (!c.alive() || !o.activeInHierarchy()) return;
  }
  if (!c.isEnabled() || (c.flags_ & Component::kEnabledCalled)) return;
  c.flags_ |= Component::kEnabledCalled;
  c.onEnable();
  if (!c.alive() || !c.isActiveAndEnabled()) return;
  if (!(c.flags_ & Component::kStarted)) {
    // A component disabled while waiting keeps its queue entry, so enabling it again must not add
    // a second one.
    if (!(c.flags_ & Component::kPendingStart)) {
      c.flags_ |= Component::kPendingStart;
      // Not in any phase yet, so the update slot can hold the place in the start queue.
      c.phaseSlot_[PhaseList::Update] = static_cast<int32_t>(pendingStart_.size());
      pendingStart_.push_back(&c);
    }
    return;
  }
  joinPhases(c);
}


// Clears the entry instead of erasing it: the other waiting components hold their queue positions
// in their slots, and runStarts may be in the middle of the queue.
void World::unqueueStart(Component& c) {
  if (!(c.flags_ & Component::kPendingStart)) return;
  pendingStart_[static_cast<size_t>(c.phaseSlot_[PhaseList::Update])] = nullptr;
  c.phaseSlot_[PhaseList::Update] = -1;
  c.flags_ &= ~Component::kPendingStart;
}

void World::componentDeactivated(Component& c) {
  // While a component waits, its update slot is an index into pendingStart_. Passing it to
  // updates_.remove with slot 3, say, would clear whatever component sits at position 3 of the
  // update list.
  if (c.flags_ & Component::kPendingStart) {
    // Still waiting for its start: it stays queued, and start checks it is enabled.
  } else {
    updates_.remove(&c);
  }
  lateUpdates_.remove(&c);
  fixedUpdates_.remove(&c);
  guis_.remove(&c);
  // onDisable runs only if onEnable was called before, and clearing the flag first keeps the two
  // paired when onDisable itself causes another deactivation.
  if (c.flags_ & Component::kEnabledCalled) {
    c.flags_ &= ~Component::kEnabledCalled;
    c.onDisable();
  }
}

// Can be called while the phase is running, since remove only leaves a hole.
void World::dropFromPhase(Component& c, PhaseList::Phase phase) {
  switch (phase) {
    case PhaseList::Update: updates_.remove(&c); break;
    case PhaseList::LateUpdate: lateUpdates_.remove(&c); break;
    case PhaseList::FixedUpdate: fixedUpdates_.remove(&c); break;
    case PhaseList::Gui: guis_.remove(&c); break;
  }
}

void World::runStarts() {
  // Starts may create components that need starting in this same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    c->flags_ &= ~Component::kPendingStart;
    // The slot must be negative again before joinPhases, or updates_.add would take the component
    // for one already listed.
    c->phaseSlot_[PhaseList::Update] = -1;
    // A component disabled while it waited is dropped without being started; its next activation
    // queues it again.
    if (!c->isActiveAndEnabled() || (c->flags_ & Component::kStarted)) continue;
    // Set before start so that a component which switches itself off and on there joins the phases
    // directly. The joinPhases below then finds the slots taken and changes nothing.
    c->flags_ |= Component::kStarted;
    c->start();
    if (!c->alive() || !c->isActiveAndEnabled()) continue;
    joinPhases(*c);
  }
  pendingStart_.clear();
}

// ---- destruction ----

void World::destroy(GameObject& object, float delay) {
  if (!object.alive()) return;
  // The delay counts in scaled game time: asked for at time 10 with a delay of 2, the object goes
  // at the end of the first frame whose time reaches 12. Until then pendingDestroy_ is not set by
  // this call.
  if (delay > 0) {
    delayedDestroy_.push_back({Ref<Object>(&object), time_.time + delay});
    return;
  }
  object.pendingDestroy_ = true;
  pendingDestroy_.emplace_back(&object);
}

void World::destroy(Component& component, float delay) {
  if (!component.alive()) return;
  if (dynamic_cast<Transform*>(&component)) {
    Log::warning("a Transform cannot be destroyed on its own; destroy its object");
    return;
  }
  if (delay > 0) {
    delayedDestroy_.push_back({Ref<Object>(&component), time_.time + delay});
    return;
  }
  // Asking twice is harmless: the second entry reaches an object already dead, and destroyNow does
  // nothing for it.
  pendingDestroy_.emplace_back(&component);
}

void World::destroyImmediate(GameObject& object) { destroyNow(object); }
void World::destroyImmediate(Component& component) {
  // Refused as in destroy, but without the warning.
  if (dynamic_cast<Transform*>(&component)) return;
  destroyNow(component);
}

// Runs onDisable and onDestroy while the component is still alive and in its object's list; only
// then is it marked dead and handed to the graveyard.
void World::destroyNow(Component& c) {
  if (!c.alive()) return;
  GameObject& o = *c.owner_;
  if (!o.staged_) {
    componentDeactivated(c);
    if (c.flags_ & Component::kAwoken) c.onDestroy();
  }
  sequences_.stopAll(c);
  // Needed even after componentDeactivated, which leaves a waiting component in the start queue.
  unqueueStart(c);
  c.flags_ |= Component::kDestroyed;
  c.markDead();
  auto& list = o.components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      graveyard_.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  }
}

void World::destroyNow(GameObject& object) {
  if (!object.alive()) return;
  // The link reads empty once the object is marked dead, which shows below whether a disable
  // callback has already destroyed it.
  Ref<GameObject> self(&object);
  // Disable callbacks for the whole subtree first, as a deactivation would.
  if (object.activeInHierarchy()) {
    object.activeSelf_ = false;
    object.propagateActive(false);
  }
  if (!self) return;
  // Children go first so that a parent's onDestroy still sees a consistent object.
  while (object.transform().childCount() > 0) {
    // Takes the last child and reads the count again each time, since callbacks in the child may
    // change the list.
    destroyNow(object.transform().child(object.transform().childCount() - 1)->gameObject());
  }
  for (size_t i = object.components_.size(); i-- > 0;) {
    // An onDestroy may remove other components and shorten the list, so the index is checked again
    // before use.
    if (i >= object.components_.size()) continue;
    Component* c = object.components_[i].get();
    if (c->alive() && (c->flags_ & Component::kAwoken) && !object.staged_) c->onDestroy();
    sequences_.stopAll(*c);
    unqueueStart(*c);
  }
  if (Transform* p = object.transform().parent()) {
    p->removeChild(&object.transform());
    object.transform().parent_ = nullptr;
  } else {
    removeRoot(&object.transform());
  }
  // Marked dead only after all the onDestroy calls, so components of one object can still reach
  // each other through links during them.
  for (auto& c : object.components_) {
    c->flags_ |= Component::kDestroyed;
    c->markDead();
  }
  object.markDead();
  if (object.staged_) {
    for (auto it = staged_.begin(); it != staged_.end(); ++it) {
      if (it->get() == &object) {
        graveyard_.push_back(std::move(*it));
        staged_.erase(it);
        break;
      }
    }
  } else {
    // Swap with the last object: the list has no order of its own.
    const size_t i = object.worldIndex_;
    graveyard_.push_back(std::move(objects_[i]));
    // With 5 objects and i = 1, the object at 4 moves to 1, its worldIndex_ becomes 1 and the list
    // shrinks to 4. If the removed object is the last, only the pop is needed.
    if (i + 1 != objects_.size()) {
      objects_[i] = std::move(objects_.back());
      objects_[i]->worldIndex_ = i;
    }
    objects_.pop_back();
  }
}

// Ends the life of destroyed objects for good, so it belongs where no callback of theirs can still
// be running; endOfFrame calls it after the phases and destroy callbacks.
void World::freeGraveyard() { graveyard_.clear(); }

// ---- instantiate ----

GameObject* World::instantiate(const GameObject& original, Transform* parent) {
  SceneLoader loader(*this);
  GameObject* copy = loader.copy(original, parent);
  if (!copy) {
    Log::errorf("cannot copy \"{}\": {}", original.name(), loader.error());
    return nullptr;
  }
  return copy;
}

GameObject* World::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation) {
  SceneLoader loader(*this);
  GameObject* copy = loader.copy(original, nullptr, &position, &rotation);
  if (!copy) Log::errorf("cannot copy \"{}\": {}", original.name(), loader.error());
  return copy;
}

GameObject* World::instantiatePrefab(std::string_view name, Transform* parent) {
  SceneLoader loader(*this);
  GameObject* o = loader.instantiatePrefab(name, parent);
  if (!o) Log::errorf("{}", loader.error());
  return o;
}

// ---- scenes ----

bool World::loadBuildSettings() {
  std::string err;
  auto json = Content::readJson("settings.json", err);
  if (!json) {
    Log::error(err);
    return false;
  }
  // Filled in locally and moved to build_ only when the whole list is valid, so a failed read
  // leaves the earlier settings as they were.
  BuildSettings b;
  b.raw = *json;
  if (!json->is_object() || !json->contains("scenes") || !(*json)["scenes"].is_array()) {
    Log::error("settings.json: /scenes: expected the build's scene list (an array of names)");
    return false;
  }
  for (size_t i = 0; i < (*json)["scenes"].size(); ++i) {
    const auto& s = (*json)["scenes"][i];
    if (!s.is_string()) {
      Log::errorf("settings.json: /scenes/{}: expected a scene name", i);
      return false;
    }
    b.scenes.push_back(s.get<std::string>());
  }
  build_ = std::move(b);
  return true;
}

// Only one request is kept, so a later one replaces it. The index -1 makes performSceneLoad look
// the name up in the build list.
void World::loadScene(std::string_view name) { pendingScene_ = PendingScene{std::string(name), -1}; }

void World::loadScene(int buildIndex) {
  // A bad index is only logged; a request made earlier stays pending.
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.scenes.size())) {
    Log::errorf("no scene at build index {} (the build has {})", buildIndex, build_.scenes.size());
    return;
  }
  pendingScene_ = PendingScene{build_.scenes[static_cast<size_t>(buildIndex)], buildIndex};
}

bool World::loadSceneNow(std::string_view name) { return performSceneLoad(std::string(name), -1); }

void World::unloadScene() {
  // Objects kept across loads survive; everything else goes, with its callbacks.
  std::vector<Ref<GameObject>> doomed;
  for (Transform* r : roots_) {
    if (!r->gameObject().keptAcrossLoads()) doomed.emplace_back(&r->gameObject());
  }
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    if (*it) destroyNow(**it);
  }
  pendingDestroy_.clear();
  // Entries whose target is still alive, such as objects kept across loads, keep their timers.
  std::erase_if(delayedDestroy_, [](const Delayed& d) { return !d.target; });
}

bool World::performSceneLoad(const std::string& name, int buildIndex, const nlohmann::json* scene,
                             std::string_view file) {
  SceneLoader loader(*this);
  std::vector<GameObject*> roots;
  nlohmann::json settings;
  const bool staged = scene ? loader.stageScene(*scene, std::string(file), roots, settings)
                            : loader.stageSceneFile(name, roots, settings);
  // The new scene is staged in full before the old one is touched, so bad content leaves the
  // current scene running.
  if (!staged) {
    lastLoadError_ = loader.error();
    Log::errorf("scene \"{}\" not loaded: {}", name, lastLoadError_);
    return false;
  }
  unloadScene();
  // A scene given as JSON is no file of the build, whatever its name.
  if (!scene && buildIndex < 0) {
    auto it = std::find(build_.scenes.begin(), build_.scenes.end(), name);
    // The third name in the list gives 2; a scene that is not in the build keeps -1.
    buildIndex = it == build_.scenes.end() ? -1 : static_cast<int>(it - build_.scenes.begin());
  }
  // Set before commitStaged, so that awake in the new objects already sees the new scene as the
  // active one.
  scene_ = SceneInfo{name, buildIndex, JsonValue(std::move(settings))};
  Log::infof("loaded scene \"{}\"", name);
  lastLoadError_.clear();
  commitStaged(roots);
  // Loops over systems go by index throughout, because a hook may call system<T>() and grow the
  // vector, which would break iterators.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->sceneLoaded();
  return true;
}

bool World::loadSceneFromJson(const nlohmann::json& scene, std::string_view name, std::string_view file) {
  return performSceneLoad(std::string(name), -1, &scene, file);
}

// ---- the frame ----

void World::step(float unscaledDt) {
  // Code called during the step finds its world through World::current(), so the former one is
  // remembered and put back at the end.
  World* previous = gCurrent;
  gCurrent = this;
  TimeState& t = time_;
  t.unscaledDeltaTime = unscaledDt;
  t.unscaledTime += unscaledDt;
  // The cap applies before the scale: with 0.5 s passed, a maximum of 0.1 and a scale of 2,
  // deltaTime is 0.2, while unscaledTime still gains the full 0.5.
  t.deltaTime = std::min(unscaledDt, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;
  // The smoothed frame time follows the scaled one with a short memory.
  t.smoothDeltaTime = t.frameCount == 0 ? t.deltaTime : t.smoothDeltaTime * 0.8f + t.deltaTime * 0.2f;
  ++t.frameCount;
  sequences_.setClock(t.time, t.frameCount);

  // 1. Physics steps, as many as scaled time asks; none at time scale 0. The step length is
  //    read each time because components change it.
  fixedAccumulator_ += t.deltaTime;
  const float frameDelta = t.deltaTime;
  int steps = 0;
  // With 0.05 accumulated and a step of 0.02, two steps run and 0.01 is carried over. The small
  // tolerance keeps rounding from putting off a step that is due, and 64 bounds the work of one
  // frame.
  while (t.fixedDeltaTime > 0 && fixedAccumulator_ + 1e-7 >= t.fixedDeltaTime && steps < 64) {
    const float h = t.fixedDeltaTime;
    fixedAccumulator_ -= h;
    t.fixedTime += h;
    t.inFixedStep = true;
    // During a step deltaTime is the step length, so code in fixedUpdate reads the right value;
    // the frame's own value is put back after the loop.
    t.deltaTime = h;
    fixedUpdates_.run([&](Component* c) {
      c->fixedUpdate();
    });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->fixedStep(h);
    t.inFixedStep = false;
    ++steps;
  }
  // At the limit the remaining backlog is dropped, so that a long stall does not burden the
  // following frames too.
  if (steps == 64) fixedAccumulator_ = 0;
  t.deltaTime = frameDelta;

  // 2. Input.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->beginFrame();
  // 3. First-frame set-up of new components.
  runStarts();
  // 4. Frame updates.
  updates_.run([&](Component* c) {
    c->update();
  });
  // 5. Timed sequences resume.
  sequences_.resumeDue(t.time, t.frameCount);
  // 6. Animations are sampled.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->afterUpdate();
  // 7. After-frame updates.
  lateUpdates_.run([&](Component* c) {
    c->lateUpdate();
  });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->afterLateUpdate();
  // 8. Cameras render, then their full-screen passes.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->render();
  // 9. Immediate-mode interface.
  guis_.run([&](Component* c) {
    c->onGUI();
  });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->gui();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->afterGui();
  // 10. Deferred destroys, then a requested scene load.
  endOfFrame();
  gCurrent = previous ? previous : this;
}

void World::endOfFrame() {
  // Moves due entries into pendingDestroy_ and drops those whose target has already gone.
  for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
    if (!it->target) {
      it = delayedDestroy_.erase(it);
    } else if (it->at <= time_.time + 1e-9) {
      pendingDestroy_.push_back(it->target);
      it = delayedDestroy_.erase(it);
    } else {
      ++it;
    }
  }
  // Destroy callbacks may ask for more destruction; loop until quiet.
  while (!pendingDestroy_.empty()) {
    // The batch is taken out first, so requests made by callbacks go into a fresh list and are
    // handled by the next pass, still in this frame.
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& r : batch) {
      Object* o = r.get();
      // Empty when something earlier in the batch already destroyed the target, for example its
      // parent.
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        destroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        destroyNow(*c);
      }
    }
  }
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->endFrame();
  freeGraveyard();
  if (pendingScene_) {
    // The request is taken out before loading, so a loadScene call from an awake in the new scene
    // is kept for the end of the next frame.
    PendingScene p = std::move(*pendingScene_);
    pendingScene_.reset();
    performSceneLoad(p.name, p.buildIndex);
    // Frees the objects of the old scene, which the load has just put in the graveyard.
    freeGraveyard();
  }
}

// ---- Time facade ----

namespace {
TimeState& clocks() {
  // With no current world, reads and writes go to this one shared state instead of failing.
  static TimeState fallback;
  World* w = World::current();
  return w ? w->time() : fallback;
}
}  // namespace

double Time::time() { return clocks().time; }
float Time::deltaTime() { return clocks().deltaTime; }
float Time::unscaledDeltaTime() { return clocks().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return clocks().smoothDeltaTime; }
float Time::timeScale() { return clocks().timeScale; }
// Negative scales become 0, which pauses scaled time, so it cannot run backwards.
void Time::setTimeScale(float scale) { clocks().timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return clocks().fixedDeltaTime; }
// The lower bound keeps the step above 0, without which the fixed-step loop would not run at all.
void Time::setFixedDeltaTime(float step) { clocks().fixedDeltaTime = std::max(1e-4f, step); }
uint64_t Time::frameCount() { return clocks().frameCount; }
// Advances only in step, so it stays the same throughout a frame.
double Time::realtimeSinceStartup() { return clocks().unscaledTime; }

}  // namespace ah
