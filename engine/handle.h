#pragma once
// Safe handles to engine-owned things. Objects and components are owned by the engine through
// shared_ptr; a Ref holds a weak_ptr and reads as null once its target is destroyed (at the end of
// the frame, never in the middle of one), even while the engine has yet to give its memory back.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class GameObject;
class Component;

namespace detail {
// Whether the life of an engine-owned target has ended (see Engine::step, the end of the frame).
bool gone(const GameObject& o);
bool gone(const Component& c);
}  // namespace detail

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    // The raw pointer is only for the current call: do not store it.
    T* get() const {
        T* p = ptr_.lock().get();
        return p && !detail::gone(*p) ? p : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool refersTo(const T* p) const { return p && get() == p; }
    void reset() { ptr_.reset(); }
    const std::weak_ptr<T>& weak() const { return ptr_; }

  private:
    std::weak_ptr<T> ptr_;
};

// Casts a handle down to a derived class; null when the target is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
    return r ? Ref<U>(std::dynamic_pointer_cast<U>(r.weak().lock())) : Ref<U>();
}

}  // namespace engine
