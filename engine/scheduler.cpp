/*
 * Resumes timed sequences and delayed calls once their waits are over. An awaitable inside a
 * coroutine calls BeginWait, which writes the wait into the sequence's entry; RunSequences later
 * compares it with the clocks and resumes the leaf. Stopping or cancelling only sets a flag, and
 * flagged entries are erased after a pass's loop, so stopping never shrinks a list while a loop
 * walks it.
 */
#include "engine/detail/scheduler.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/time.h"

namespace eng {

namespace {
// Summed frame times can land just short of the due time: with this, 1.999995 counts as having
// reached 2.
constexpr double kTimeEpsilon = 1e-5;
// Every wait gets a stamp in the order it began; a pass resumes only waits begun before it, so
// a sequence that waits again during a pass is not resumed twice in it.
uint64_t g_waitStamp = 0;
uint64_t g_passStamp = 0;
}  // namespace

namespace detail {
void BeginWait(SequenceEntry* e, coro::coroutine_handle<> leaf, WaitKind kind, double amount,
               std::function<bool()> pred) {
    if (!e) return;  // a sequence that was never started by a component
    e->leaf = leaf;
    e->kind = kind;
    e->waitStamp = ++g_waitStamp;
    switch (kind) {
        case WaitKind::Scaled:
            e->until = Time::time() + amount;
            break;
        case WaitKind::Real:
            e->until = Time::realtimeSinceStartup() + amount;
            break;
        case WaitKind::Frames:
            e->readyFrame = Time::frameCount() + static_cast<long long>(amount);
            break;
        case WaitKind::EndOfFrame:
            e->readyFrame = Time::frameCount();
            break;
        case WaitKind::Until:
            e->pred = std::move(pred);
            break;
        case WaitKind::None:
            break;
    }
}
}  // namespace detail

void Sequence::promise_type::unhandled_exception() {
    error = std::current_exception();
    Log::Error("a timed sequence ended with an exception");
}

// Runs the body up to its first wait before returning. If the start is refused, `seq` still owns
// the coroutine and destroys it unstarted.
void Scheduler::StartSequence(Component& owner, Sequence seq) {
    if (!seq.valid() || !owner.isActiveAndEnabled()) return;
    auto entry = std::make_unique<SequenceEntry>();
    SequenceEntry* e = entry.get();
    Sequence::Handle h = seq.Release();
    // Set before the first resume: awaitables take the entry from the promise, and BeginWait does
    // nothing with a null one.
    h.promise().entry = e;
    e->root = h;
    e->leaf = h;
    e->owner = Ref<Component>(&owner);
    // The body may start further sequences and grow the list; `e` does not move with it, because
    // each entry is its own heap object.
    sequences_.push_back(std::move(entry));
    e->running = true;
    h.resume();
    e->running = false;
}

// Only marks: the caller may be one of these sequences, whose frame must not be destroyed while it
// executes.
void Scheduler::StopSequences(const Component& owner) {
    const Ref<Component> ref(&owner);
    for (auto& e : sequences_)
        if (e->owner == ref) e->cancelled = true;
}

size_t Scheduler::runningSequences() const {
    size_t n = 0;
    for (auto& e : sequences_)
        if (!e->done && !e->cancelled && e->owner) ++n;
    return n;
}

void Scheduler::RunSequences(bool endOfFrame) {
    // Shares the counter with the waits: after waits 5 and 6 the pass gets 7, and a wait begun
    // during it gets 8 and is left for a later pass.
    g_passStamp = ++g_waitStamp;
    const long long frame = Time::frameCount();
    const double now = Time::time(), real = Time::realtimeSinceStartup();
    // Entries appended by resumed sequences lie past `n` and are not visited in this pass.
    size_t n = sequences_.size();
    bool anyFinished = false;
    for (size_t i = 0; i < n; ++i) {
        SequenceEntry* e = sequences_[i].get();
        if (e->done || e->cancelled) {
            anyFinished = true;
            continue;
        }
        if (!e->owner) {
            e->cancelled = true;
            anyFinished = true;
            continue;
        }
        if (e->waitStamp >= g_passStamp) continue;  // began waiting during this pass
        bool ready = false;
        switch (e->kind) {
            case WaitKind::Scaled:
                ready = !endOfFrame && now + kTimeEpsilon >= e->until;
                break;
            case WaitKind::Real:
                ready = !endOfFrame && real + kTimeEpsilon >= e->until;
                break;
            case WaitKind::Frames:
                ready = !endOfFrame && frame >= e->readyFrame;
                break;
            case WaitKind::Until:
                ready = !endOfFrame && e->pred && e->pred();
                break;
            case WaitKind::EndOfFrame:
                ready = endOfFrame;
                break;
            case WaitKind::None:
                break;
        }
        if (!ready) continue;
        // Cleared before resuming, since the body records its next wait in this same entry;
        // clearing afterwards would erase that wait.
        e->kind = WaitKind::None;
        e->pred = nullptr;
        e->running = true;
        e->leaf.resume();
        e->running = false;
        if (e->done || e->cancelled) anyFinished = true;
    }
    if (anyFinished) {
        auto dead = [](const std::unique_ptr<SequenceEntry>& e) {
            if (!(e->done || e->cancelled) || e->running) return false;
            // A temporary sequence being awaited lives in its caller's frame, so destroying the
            // root also frees those nested in it.
            e->root.destroy();
            return true;
        };
        sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), dead),
                         sequences_.end());
    }
}

void Scheduler::ScheduleInvoke(Component& owner, std::function<void()> fn, float delay) {
    invokes_.push_back({Ref<Component>(&owner), std::move(fn), Time::time() + delay});
}

void Scheduler::CancelInvokes(const Component& owner) {
    const Ref<Component> ref(&owner);
    for (auto& i : invokes_)
        if (i.owner == ref) i.cancelled = true;
}

void Scheduler::RunInvokes() {
    if (invokes_.empty()) return;
    const double now = Time::time();
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        if (!invokes_[i].owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (now + kTimeEpsilon < invokes_[i].at) continue;
        invokes_[i].cancelled = true;
        // Moved out first: the call may schedule another invoke, and a reallocated list would move
        // the function while it runs.
        auto fn = std::move(invokes_[i].fn);
        fn();
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& i) { return i.cancelled; }),
                   invokes_.end());
}

void Scheduler::Clear() {
    for (auto& e : sequences_)
        if (!e->running) e->root.destroy();
    sequences_.clear();
    invokes_.clear();
}

}  // namespace eng
