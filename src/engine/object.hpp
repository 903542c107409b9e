#pragma once
// Identity and weak references for scene objects.
//
// Every node and component owns a small life block that outlives it. A Ref<T> holds that block,
// so a reference to a destroyed object reads as null instead of dangling.
#include <memory>

namespace eng {

class Object;

struct LifeBlock {
  Object* obj = nullptr;
};

class Object {
 public:
  Object() : life_(std::make_shared<LifeBlock>(LifeBlock{this})) {}
  // A copy is a new object with its own identity.
  Object(const Object&) : life_(std::make_shared<LifeBlock>(LifeBlock{this})) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->obj = nullptr; }

  const std::shared_ptr<LifeBlock>& lifeBlock() const { return life_; }
  // Stable for the object's life; used where an identity number is needed.
  const void* identity() const { return life_.get(); }

 private:
  std::shared_ptr<LifeBlock> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p), life_(p ? p->lifeBlock() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return life_ && life_->obj ? p_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { p_ = nullptr; life_.reset(); }

 private:
  T* p_ = nullptr;
  std::shared_ptr<LifeBlock> life_;
};

}  // namespace eng
