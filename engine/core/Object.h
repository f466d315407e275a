#pragma once

#include <memory>
#include <string>

namespace ah {

class Object;

// Shared by every link to one object; cleared when the object is destroyed so that links
// read as empty afterwards even though they outlive it.
struct LifeToken {
  Object* object;
};

// Base of everything a scene owns (objects and components) and of what links point at.
class Object {
 public:
  Object() : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
  virtual ~Object() { token_->object = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
  bool alive() const { return token_->object != nullptr; }

 protected:
  // Links read empty from here on; memory is released later by the owner.
  void markDead() { token_->object = nullptr; }

 private:
  std::shared_ptr<LifeToken> token_;
};

// A weak link. Reads as empty once its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : token_(target ? static_cast<const Object*>(target)->lifeToken() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (!token_ || !token_->object) return nullptr;
    return static_cast<T*>(dynamicBase());
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { token_.reset(); }

 private:
  // Object is a non-virtual base of every T, so the down cast is a fixed offset.
  Object* dynamicBase() const { return token_->object; }
  std::shared_ptr<LifeToken> token_;
};

}  // namespace ah
