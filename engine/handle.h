#pragma once
// Safe handles to engine-owned things. Objects and components are owned by the engine through
// shared_ptr; a Ref holds a weak_ptr, so it reads as null once its target is destroyed
// (destruction happens at the end of the frame, never in the middle of one).
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    // The raw pointer is only for the current call: do not store it.
    T* get() const { return ptr_.lock().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !ptr_.expired(); }
    bool operator==(std::nullptr_t) const { return ptr_.expired(); }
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
    return Ref<U>(std::dynamic_pointer_cast<U>(r.weak().lock()));
}

}  // namespace engine
