/*
 * Keeps the tree of transforms and converts between local and world poses. Only the local pose is
 * authoritative: setters change it and mark the whole subtree dirty, and localToWorld rebuilds a
 * cached matrix when it is next asked for. World-space setters first convert into the parent's
 * space. A transform without a parent is listed among the world's roots instead of in a children_
 * list, and setParent keeps the two in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace ah {

namespace {
// One counter serves all transforms, so a stamp is not handed out twice.
uint64_t nextStamp() {
  static uint64_t counter = 0;
  return ++counter;
}
}  // namespace


Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

void Transform::markDirty() {
  dirty_ = true;
  stamp_ = nextStamp();
  // Descends even into children that are already dirty, because their stamps must change as well
  // for version() to show the move.
  for (Transform* c : children_) c->markDirty();
}

void Transform::removeChild(Transform* c) { std::erase(children_, c); }

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_) {
    // A transform counts as its own child here, which is how setParent also refuses to parent one
    // to itself.
    if (p == &ancestor) return true;
  }
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // A transform can never become its own descendant.
  if (parent && parent->isChildOf(*this)) return;
  // The world pose and active state must be read before the links change, since they depend on the
  // old parent.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  const bool wasActive = gameObject().activeInHierarchy();
  if (parent_) {
    parent_->removeChild(this);
  } else {
    world().removeRoot(this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    world().addRoot(this);
  }
  if (keepWorldPose) {
    const Quat parentRot = parent_ ? parent_->rotation() : Quat(1, 0, 0, 0);
    const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1);
    localRotation_ = glm::normalize(glm::inverse(parentRot) * worldRot);
    // Divides by the size of the parent's scale and puts its sign back: world 6 under parent -2
    // gives -3. The lower bound avoids dividing by zero; on an axis where the parent's scale is 0,
    // sign makes the result 0.
    localScale_ = worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale);
    localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
  }
  markDirty();
  gameObject().hierarchyChanged(wasActive);
}

// Each setParent call takes the last child out of children_, so the loop comes to an end.
void Transform::detachChildren() {
  while (!children_.empty()) children_.back()->setParent(nullptr, true);
}

int Transform::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world().roots();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::setSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world().mutableRoots();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The index applies to the list without this transform: moving A to 2 in A, B, C leaves B, C and
  // gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

Transform* Transform::findDescendant(std::string_view name) const {
  // All direct children are compared first, so a child wins over a deeper object of the same name.
  for (Transform* c : children_) {
    if (c->gameObject().name() == name) return c;
  }
  for (Transform* c : children_) {
    if (Transform* t = c->findDescendant(name)) return t;
  }
  return nullptr;
}

Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with a matching name is taken, with no return to a later namesake if the
    // rest of the path fails. An empty path gives this transform itself.
    for (Transform* c : t->children_) {
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    // Applied right to left: scale, then rotation, then translation.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    // Climbs only as far as the nearest ancestor whose matrix is still valid.
    world_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  Quat q = localRotation_;
  // Composed from the local rotations, because scale in the matrix would distort a rotation taken
  // from it.
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  // Multiplies axis by axis and ignores rotations in between, so it is only approximate under a
  // rotated, unevenly scaled parent.
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  markDirty();
}

void Transform::setRotation(const Quat& q) {
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  markDirty();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

void Transform::translate(const Vec3& delta, bool worldSpace) {
  // A local delta is turned by the rotation but not scaled, so its length stays in world units.
  setPosition(position() + (worldSpace ? delta : transformDirection(delta)));
}

void Transform::rotate(const Vec3& eulerDegrees, bool worldSpace) {
  const Quat r = quatFromEuler(eulerDegrees);
  if (worldSpace) {
    // Multiplying on the left turns about the world's axes, on the right about the object's own.
    setRotation(r * rotation());
  } else {
    setLocalRotation(localRotation_ * r);
  }
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 dir = target - position();
  // Too short a direction cannot be normalized, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  // quatLookAtLH builds a rotation whose +Z faces the direction, as our forward is +Z.
  setRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

}  // namespace ah
