// Timed sequences and delayed calls, each owned by a component and held through a Ref to it: an
// owner destroyed or deactivated ends what it owns, and nothing here ever reaches a dead owner.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/sequence.h"

namespace eng {

class Component;

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the sequence owned by `owner` (active and enabled); its first step runs at once.
    void StartSequence(Component& owner, Sequence seq);
    // Ends every sequence `owner` owns.
    void StopSequences(const Component& owner);
    // Calls `fn` after `delay` seconds of scaled time, while `owner` lives.
    void ScheduleInvoke(Component& owner, std::function<void()> fn, float delay);
    void CancelInvokes(const Component& owner);
    // Sequences still running whose owner lives.
    size_t runningSequences() const;

    // Resumes the sequences whose wait is over: those on time, frames or a condition during the
    // frame, those waiting for the end of the frame at its end.
    void RunSequences(bool endOfFrame);
    // Calls what is due.
    void RunInvokes();
    // Forgets everything (the world is being cleared).
    void Clear();

private:
    struct InvokeEntry {
        Ref<Component> owner;
        std::function<void()> fn;
        double at;
        bool cancelled = false;
    };

    std::vector<std::unique_ptr<SequenceEntry>> sequences_;
    std::vector<InvokeEntry> invokes_;
};

}  // namespace eng
