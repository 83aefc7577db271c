// Timed sequences: C++20 coroutines that wait across frames.
//
//   Sequence Clear() {
//       Log::Info("clear coroutine");
//       co_await Seconds(2);          // scaled time: stops while the time scale is 0
//       ...
//   }
//   StartSequence(Clear());
//
// A sequence is owned by the component that starts it and ends when that component is destroyed,
// its object is deactivated, or it calls StopAllSequences(). A sequence may co_await another.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/coroutine.h"
#include "engine/object.h"

namespace eng {

class Component;

enum class WaitKind : unsigned char { None, Scaled, Real, EndOfFrame, Frames, Until };

// The scheduler's record of one running sequence.
struct SequenceEntry {
    coro::coroutine_handle<> root;
    coro::coroutine_handle<> leaf;  // the innermost coroutine, resumed when the wait is over
    Ref<Component> owner;
    WaitKind kind = WaitKind::None;
    double until = 0;                  // Scaled / Real: the time to reach
    long long readyFrame = 0;          // Frames / EndOfFrame: the frame to reach
    unsigned long long waitStamp = 0;  // when the wait began, in wait order
    std::function<bool()> pred;        // Until
    bool done = false;
    bool cancelled = false;
    bool running = false;
};

class Sequence {
public:
    struct promise_type {
        SequenceEntry* entry = nullptr;
        coro::coroutine_handle<> continuation;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(
                coro::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.entry) p.entry->done = true;
                return coro::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a sequence runs it inside the caller; the caller goes on when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P>
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<P> caller) noexcept {
        h_.promise().continuation = caller;
        h_.promise().entry = caller.promise().entry;
        return h_;
    }
    void await_resume() const noexcept {}

private:
    Handle h_;
};

namespace detail {
// Marks the entry of the awaiting coroutine as waiting; defined by the scheduler.
void BeginWait(SequenceEntry* e, coro::coroutine_handle<> leaf, WaitKind kind, double amount,
               std::function<bool()> pred = {});

// Waits `amount` of its kind: seconds of scaled or of real time, or frames (none: no wait).
template <WaitKind Kind>
struct WaitFor {
    double amount;
    bool await_ready() const noexcept { return Kind == WaitKind::Frames && amount <= 0; }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h) {
        BeginWait(h.promise().entry, h, Kind, amount);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `s` seconds of scaled game time.
struct Seconds : detail::WaitFor<WaitKind::Scaled> {
    constexpr explicit Seconds(double s) : WaitFor{s} {}
};

// Waits `s` seconds of real time, also while play is stopped.
struct RealSeconds : detail::WaitFor<WaitKind::Real> {
    constexpr explicit RealSeconds(double s) : WaitFor{s} {}
};

// Waits for the end of the current frame, after the GUI is drawn.
struct EndOfFrame : detail::WaitFor<WaitKind::EndOfFrame> {
    constexpr EndOfFrame() : WaitFor{0} {}
};

// Waits `n` frames (1: the next frame).
struct Frames : detail::WaitFor<WaitKind::Frames> {
    constexpr explicit Frames(int count = 1) : WaitFor{static_cast<double>(count)} {}
};

// Waits until `pred` is true, tested once a frame.
struct Until {
    explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(coro::coroutine_handle<Sequence::promise_type> h) {
        detail::BeginWait(h.promise().entry, h, WaitKind::Until, 0, std::move(pred));
    }
    void await_resume() const noexcept {}
};

}  // namespace eng
