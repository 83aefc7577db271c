// The trace's recording: off unless asked for, and bounded when on.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

namespace {

// Emits far more events than the recorder may hold and checks that between 32768 and 65536 remain,
// with the oldest dropped.
TEST(TraceRecording, KeepsNothingWhenOffAndOnlyTheLatestEventsWhenOn) {
    eng::Trace::ClearRecorded();
    eng::Trace::SetRecording(false);
    eng::Trace::Emit("sound: unseen");
    EXPECT_TRUE(eng::Trace::Recorded().empty());

    eng::Trace::SetRecording(true);
    for (int i = 0; i < 200000; ++i)
        eng::Trace::Emit("sound: " + std::to_string(i));
    const auto& kept = eng::Trace::Recorded();
    EXPECT_LE(kept.size(), 65536u);
    EXPECT_GE(kept.size(), 32768u);
    EXPECT_EQ(kept.back(), "sound: 199999");
    // Numbers run from 0 to 199999, so if 40000 events were kept, the first would be 160000.
    EXPECT_EQ(kept.front(), "sound: " + std::to_string(200000 - kept.size()))
        << "the kept events are the latest, in order";
    eng::Trace::ClearRecorded();
}

}  // namespace
