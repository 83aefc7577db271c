// Timed sequences and delayed calls.
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "support/test_world.h"

namespace {

using eng::GameObject;
using eng::Ref;
using eng::Sequence;

// Runs coroutine-style sequences on a small component and checks when they go on, by comparing the
// lines they append to a log. StartSequence runs a body up to its first wait; after that the world
// resumes it from Step or Wait, so the expected logs depend on exact frame counts. The probe and
// the scheduler share the owner's life: stopping, deactivating or destroying the owner ends its
// sequences. Delayed calls through Invoke are checked the same way, with counters in place of the
// log.
class TestProbeSequences : public eng::Component {
public:
    std::vector<std::string> log;
    bool flag = false;
    int pings = 0;

    // Shared by all probes, so pings can still be counted after one of the probes is destroyed and
    // its own counter can no longer be read. It outlives a test, so a test that uses it sets it to
    // 0 first.
    static inline int allPings = 0;
    void Ping() {
        ++pings;
        ++allPings;
    }

    Sequence WaitScaled(double s) {
        log.push_back("start");
        co_await eng::Seconds(s);
        log.push_back("scaled");
    }
    Sequence WaitReal(double s) {
        co_await eng::RealSeconds(s);
        log.push_back("real");
    }
    Sequence CountFrames(int n) {
        for (int i = 0;; ++i) {
            log.push_back("frame " + std::to_string(eng::Time::frameCount()));
            // Leaving before the wait gives exactly three entries and ends the sequence in the
            // same step as the third.
            if (i == 2) co_return;
            co_await eng::Frames(n);
        }
    }
    Sequence WaitFlag() {
        // The condition reads the member through this, so a change to flag made after the sequence
        // started is seen.
        co_await eng::Until([this] { return flag; });
        log.push_back("flag at " + std::to_string(eng::Time::frameCount()));
    }
    Sequence Inner() {
        log.push_back("inner start");
        co_await eng::Frames(2);
        log.push_back("inner end");
    }
    Sequence Outer() {
        log.push_back("outer start");
        co_await Inner();
        log.push_back("outer after inner");
        co_await Inner();
        log.push_back("outer end");
    }
    Sequence EndOfFrames() {
        for (int i = 0; i < 2; ++i) {
            co_await eng::EndOfFrame();
            log.push_back("end of frame " + std::to_string(eng::Time::frameCount()));
        }
    }
    // Holds only a Ref to another object, as a sequence run on someone else's behalf does.
    static Sequence Watch(Ref<GameObject> target, std::vector<std::string>* out) {
        // target is a by-value parameter, so the coroutine keeps its own Ref across the waits. out
        // is a plain pointer, so the caller's vector must outlive both waits.
        co_await eng::Frames(1);
        out->push_back(target ? "present" : "gone");
        co_await eng::Frames(1);
        out->push_back(target ? "present" : "gone");
    }
};
BRASTION_COMPONENT(TestProbeSequences)

class Sequences : public testing_support::TestWorld {
protected:
    TestProbeSequences* Probe(const char* name = "Runner") {
        return world().CreateObject(name)->AddComponent<TestProbeSequences>();
    }
    using V = std::vector<std::string>;
};

TEST_F(Sequences, SecondsWaitScaledTimeAndStopAtTimeScaleZero) {
    auto* p = Probe();
    p->StartSequence(p->WaitScaled(0.5));
    EXPECT_EQ(p->log, (V{"start"})) << "the first step runs at once";
    // A step is a sixtieth of a second here: 0.5 s takes 30 steps, so 29 leave the log unchanged
    // and the next one completes the wait.
    Step(29);
    EXPECT_EQ(p->log.size(), 1u);
    Step();
    EXPECT_EQ(p->log, (V{"start", "scaled"}));

    p->StartSequence(p->WaitScaled(0.1));
    eng::Time::SetTimeScale(0);
    Wait(5);
    // The three entries are start and scaled from the first run and start from the second.
    EXPECT_EQ(p->log.size(), 3u) << "no game time passes";
    EXPECT_EQ(world().scheduler().runningSequences(), 1u);
    eng::Time::SetTimeScale(2);
    // At scale 2, 0.05 s of real time is 0.1 s of game time, just what the second wait needs.
    Wait(0.05);
    EXPECT_EQ(p->log.back(), "scaled");
    EXPECT_EQ(world().scheduler().runningSequences(), 0u);
}

TEST_F(Sequences, RealSecondsRunWhilePlayIsStopped) {
    auto* p = Probe();
    eng::Time::SetTimeScale(0);
    p->StartSequence(p->WaitReal(0.5));
    Step(29);
    EXPECT_TRUE(p->log.empty());
    Step();
    EXPECT_EQ(p->log, (V{"real"}));
}

TEST_F(Sequences, FramesUntilAndEndOfFrame) {
    auto* p = Probe();
    Step();  // frame 1
    p->StartSequence(p->CountFrames(1));
    // Frame 1 was logged at the start, and frames 2 and 3 complete the log. The third step checks
    // that nothing more is added.
    Step(3);
    EXPECT_EQ(p->log, (V{"frame 1", "frame 2", "frame 3"}));

    p->log.clear();
    p->StartSequence(p->CountFrames(3));
    // Waits of three frames from frame 4 give 7 and 10, and six steps end exactly on frame 10.
    Step(6);
    EXPECT_EQ(p->log, (V{"frame 4", "frame 7", "frame 10"}));

    p->log.clear();
    p->StartSequence(p->WaitFlag());
    // These steps reach frame 13, so the step after the flag is set is frame 14.
    Step(3);
    EXPECT_TRUE(p->log.empty());
    p->flag = true;
    Step();
    EXPECT_EQ(p->log, (V{"flag at 14"}));
    p->log.clear();
    p->StartSequence(p->WaitFlag());  // already true: goes on at once
    EXPECT_EQ(p->log, (V{"flag at 14"}));

    p->log.clear();
    p->StartSequence(p->EndOfFrames());
    // Started between frames 14 and 15, so the first end of frame it meets is that of 15. The
    // third step shows that the loop has ended.
    Step(3);
    EXPECT_EQ(p->log, (V{"end of frame 15", "end of frame 16"}));
}

TEST_F(Sequences, AwaitingASequenceRunsItInsideTheCaller) {
    auto* p = Probe();
    Step();
    p->StartSequence(p->Outer());
    EXPECT_EQ(p->log, (V{"outer start", "inner start"}));
    // Inner's two frames end here, and in the same step Outer goes on and enters the second Inner
    // up to its wait. Handing control back and forth costs no extra frame.
    Step(2);
    EXPECT_EQ(p->log,
              (V{"outer start", "inner start", "inner end", "outer after inner", "inner start"}));
    Step(2);
    EXPECT_EQ(p->log.back(), "outer end");
    EXPECT_EQ(world().scheduler().runningSequences(), 0u);
}

TEST_F(Sequences, StopAllSequencesEndsOnlyTheOwnersSequences) {
    auto* a = Probe("A");
    auto* b = Probe("B");
    a->StartSequence(a->WaitScaled(0.1));
    a->StartSequence(a->Outer());
    b->StartSequence(b->WaitScaled(0.1));
    // Outer is waiting inside Inner at this point, yet it counts as one: two sequences for A and
    // one for B.
    EXPECT_EQ(world().scheduler().runningSequences(), 3u);
    a->StopAllSequences();
    EXPECT_EQ(world().scheduler().runningSequences(), 1u);
    // Long enough for every wait here to have ended, so a stopped sequence that was still alive
    // would have added to A's log.
    Wait(1);
    EXPECT_EQ(a->log, (V{"start", "outer start", "inner start"}));
    EXPECT_EQ(b->log, (V{"start", "scaled"}));

    // A stopped owner can start again.
    a->log.clear();
    a->StartSequence(a->WaitScaled(0.1));
    Wait(0.2);
    EXPECT_EQ(a->log, (V{"start", "scaled"}));
}

TEST_F(Sequences, DestroyingOrDeactivatingTheOwnerEndsItsSequences) {
    auto* a = Probe("A");
    auto* b = Probe("B");
    auto* c = Probe("C");
    a->StartSequence(a->WaitScaled(0.1));
    b->StartSequence(b->WaitScaled(0.1));
    c->StartSequence(c->Outer());
    // Three ways to lose an owner: its object destroyed, its object deactivated, and the component
    // alone destroyed. After the step only b may still be used, as a and c point to destroyed
    // components.
    world().Destroy(&a->gameObject());
    b->gameObject().SetActive(false);
    world().Destroy(c);
    Step();
    EXPECT_EQ(world().scheduler().runningSequences(), 0u);
    b->gameObject().SetActive(true);
    Wait(0.5);
    EXPECT_EQ(b->log, (V{"start"})) << "reactivating does not bring them back";

    // Nothing starts on an inactive owner.
    b->gameObject().SetActive(false);
    // Even the part before the first wait must not run, or the log would hold a second start.
    b->StartSequence(b->WaitScaled(0));
    EXPECT_EQ(b->log, (V{"start"}));
    EXPECT_EQ(world().scheduler().runningSequences(), 0u);
}

TEST_F(Sequences, ARefHeldBySequenceReadsNullOnceItsTargetIsGone) {
    auto* runner = Probe("Runner");
    GameObject* target = world().CreateObject("Target");
    std::vector<std::string> seen;
    runner->StartSequence(TestProbeSequences::Watch(Ref<GameObject>(target), &seen));
    world().Destroy(target);  // goes at the end of the next frame
    // The first frame resumes the sequence before the target is removed at that frame's end, hence
    // present. The second finds the Ref empty.
    Step(2);
    EXPECT_EQ(seen, (V{"present", "gone"}));
}

TEST_F(Sequences, InvokeRunsAfterItsDelayInScaledTimeUnlessTheOwnerIsGone) {
    auto* p = Probe("P");
    auto* q = Probe("Q");
    TestProbeSequences::allPings = 0;
    p->Invoke(&TestProbeSequences::Ping, 0.5f);
    q->Invoke(&TestProbeSequences::Ping, 0.5f);
    // Both calls are due on step 30. Destroying Q's object after 28 steps lets it go at the end of
    // step 29, one frame before its call would run.
    Step(28);
    world().Destroy(&q->gameObject());
    Step();
    EXPECT_EQ(TestProbeSequences::allPings, 0);
    Step();
    EXPECT_EQ(p->pings, 1);
    EXPECT_EQ(TestProbeSequences::allPings, 1) << "not on the destroyed owner";
    Step(60);
    EXPECT_EQ(p->pings, 1) << "once";

    p->Invoke(&TestProbeSequences::Ping, 0.1f);
    // With the scale at 0 the pending call is held rather than dropped: it runs once 0.1 s of game
    // time has passed at scale 1.
    eng::Time::SetTimeScale(0);
    Wait(1);
    EXPECT_EQ(p->pings, 1);
    eng::Time::SetTimeScale(1);
    Wait(0.1);
    EXPECT_EQ(p->pings, 2);

    p->Invoke(&TestProbeSequences::Ping, 0.1f);
    p->CancelInvokes();
    Wait(0.5);
    EXPECT_EQ(p->pings, 2);
}

}  // namespace
