#pragma once

#include <cstdint>
#include <type_traits>

namespace ah {

class Object;

// Shared by every link to one object; cleared when the object is destroyed so that links
// read as empty afterwards even though they outlive it. Counted by hand: everything runs on
// the main thread, and a plain pointer keeps objects small.
struct LifeToken {
  Object* object;
  uint32_t refs;
};

// Base of everything a scene owns (objects and components) and of what links point at.
class Object {
 public:
  Object() : token_(new LifeToken{this, 1}) {}
  virtual ~Object() {
    token_->object = nullptr;
    release(token_);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  LifeToken* lifeToken() const { return token_; }
  bool alive() const { return token_->object != nullptr; }

  static void retain(LifeToken* t) {
    if (t) ++t->refs;
  }
  static void release(LifeToken* t) {
    if (t && --t->refs == 0) delete t;
  }

 protected:
  // Links read empty from here on; memory is released later by the owner.
  void markDead() { token_->object = nullptr; }

 private:
  LifeToken* token_;
};

// A weak link. Reads as empty once its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : token_(target ? static_cast<const Object*>(target)->lifeToken() : nullptr) {
    Object::retain(token_);
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}
  Ref(const Ref& o) : token_(o.token_) { Object::retain(token_); }
  Ref(Ref&& o) noexcept : token_(o.token_) { o.token_ = nullptr; }
  Ref& operator=(const Ref& o) {
    Object::retain(o.token_);
    Object::release(token_);
    token_ = o.token_;
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      Object::release(token_);
      token_ = o.token_;
      o.token_ = nullptr;
    }
    return *this;
  }
  ~Ref() { Object::release(token_); }

  T* get() const {
    if (!token_ || !token_->object) return nullptr;
    // Object is a non-virtual base of every T, so the down cast is a fixed offset.
    return static_cast<T*>(token_->object);
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    Object::release(token_);
    token_ = nullptr;
  }

 private:
  LifeToken* token_ = nullptr;
};

}  // namespace ah
