#pragma once
// Timed routines as C++20 coroutines. A routine runs at once when started, up to its first wait;
// the engine resumes it once per frame when its wait is over (see Engine::step).
//
//   engine::Routine Loader::load() {
//       co_await engine::WaitForSeconds{0.25f};     // scaled time: stops at time scale 0
//       co_await engine::NextFrame{};               // the next frame
//       co_await engine::WaitForSecondsRealtime{1}; // real time: goes on at time scale 0
//       co_await other();                           // runs another routine to its end
//   }
//
// A wait of zero or less continues at once, without losing a frame.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser's toolchain (clang 14's library) has coroutines only under their old name.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

struct RoutineWait {
    enum class Kind { None, Frame, Scaled, Realtime };
    Kind kind = Kind::None;
    double until = 0;        // scaled or real time at which the wait is over
    std::int64_t frame = 0;  // frame in which the wait began (for Frame)
};

// Shared by every frame of a nested chain: what the innermost routine waits for.
struct RoutineState {
    RoutineWait wait;
    std::coroutine_handle<> current;  // innermost suspended routine to resume
};

class Routine {
  public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        std::coroutine_handle<> parent;  // set when awaited by another routine

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto parent = h.promise().parent;
                if (parent) {
                    h.promise().state->current = parent;
                    return parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // Nothing may throw across a frame; a routine that throws is a bug in our code.
        void unhandled_exception() { std::terminate(); }
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

    // Awaiting a routine runs it inside the awaiting one, sharing its wait state.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().parent = parent;
            child.promise().state = parent.promise().state;
            child.promise().state->current = child;
            return child;
        }
        void await_resume() noexcept {}
    };
    Awaiter operator co_await() & noexcept { return {h_}; }
    Awaiter operator co_await() && noexcept { return {h_}; }

  private:
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
double scaledNow();
double realNow();
std::int64_t frameNow();
}  // namespace detail

template <RoutineWait::Kind K>
struct WaitAwaiter {
    double seconds = 0;
    bool await_ready() const noexcept { return K != RoutineWait::Kind::Frame && seconds <= 0; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& st = *h.promise().state;
        st.current = h;
        st.wait.kind = K;
        st.wait.frame = detail::frameNow();
        if (K == RoutineWait::Kind::Scaled) st.wait.until = detail::scaledNow() + seconds;
        if (K == RoutineWait::Kind::Realtime) st.wait.until = detail::realNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame : WaitAwaiter<RoutineWait::Kind::Frame> {};
struct WaitForSeconds : WaitAwaiter<RoutineWait::Kind::Scaled> {
    explicit WaitForSeconds(double s) { seconds = s; }
};
struct WaitForSecondsRealtime : WaitAwaiter<RoutineWait::Kind::Realtime> {
    explicit WaitForSecondsRealtime(double s) { seconds = s; }
};

}  // namespace engine
