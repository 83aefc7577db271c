// The window's sound mixer: levels, pitch, keeping its place between frames, ends and clipping.
#include <gtest/gtest.h>

#include <vector>

#include "engine/desktop/mixer.h"

namespace eng::desktop {
namespace {

// Drives a Mixer without an audio device: each test builds a short clip, passes the playing
// sources to Update, then pulls frames with Render and checks their values. Ramp clips make a
// sample's value reveal its position, while constant clips show only whether anything sounds.
// Update must come before the Render it affects, and each Render carries on from where the last
// one stopped.
std::shared_ptr<const AudioClip> Clip(std::vector<short> samples, int rate = 1000) {
    auto c = std::make_shared<AudioClip>();
    c->name = "test";
    c->sampleRate = rate;
    c->samples = std::move(samples);
    c->length = static_cast<float>(c->samples.size()) / static_cast<float>(rate);
    return c;
}

// Sample i holds i * 10, so an output of 500 at full volume means sample 50. Keep n at 3277 or
// less, or the values no longer fit a short.
std::shared_ptr<const AudioClip> Ramp(int n, int rate = 1000) {
    std::vector<short> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<short>(i * 10);
    return Clip(std::move(s), rate);
}

std::vector<int16_t> Render(Mixer& m, int frames) {
    // Filled with -1 so that a frame the mixer leaves unwritten can't pass for silence.
    std::vector<int16_t> out(static_cast<size_t>(frames), -1);
    m.Render(out.data(), frames);
    return out;
}

// Only the addresses matter: they tell one source from another across updates.
const int kSource = 0, kOther = 1;

TEST(MixerTest, SilenceWithNothingPlaying) {
    Mixer m(1000);
    for (int16_t s : Render(m, 64))
        EXPECT_EQ(s, 0);
}

TEST(MixerTest, PlaysTheClipAtItsVolumeFromTheGamesPosition) {
    Mixer m(1000);
    m.Update({{&kSource, Ramp(1000), 0.5f, 1, false, 0.1}});
    auto out = Render(m, 3);
    // Sample 100 of the ramp is 1000; at half volume 500, then 505 and 510.
    EXPECT_NEAR(out[0], 500, 1);
    EXPECT_NEAR(out[1], 505, 1);
    EXPECT_NEAR(out[2], 510, 1);
}

TEST(MixerTest, PitchAndTheDeviceRateSetTheStep) {
    struct Case {
        float pitch;
        int deviceRate;
        double samplesPerFrame;
    } cases[] = {{2, 1000, 2}, {1, 2000, 0.5}, {0.5f, 500, 1}};
    for (const Case& c : cases) {
        Mixer m(c.deviceRate);
        m.Update({{&kSource, Ramp(1000), 1, c.pitch, false, 0}});
        auto out = Render(m, 5);
        // Frame 4 at pitch 2 reads sample 8, so 80 is expected.
        EXPECT_NEAR(out[4], 4 * c.samplesPerFrame * 10, 1) << "pitch " << c.pitch;
    }
}

TEST(MixerTest, KeepsItsPlaceBetweenFramesAndFollowsARestart) {
    Mixer m(1000);
    auto clip = Ramp(1000);
    m.Update({{&kSource, clip, 1, 1, false, 0}});
    Render(m, 50);
    // The game's clock says 0.04 s, the voice is at 0.05 s: close enough, no jump back.
    m.Update({{&kSource, clip, 1, 1, false, 0.04}});
    // A jump back to 0.04 s would give 400 here.
    EXPECT_NEAR(Render(m, 1)[0], 500, 1);
    // Played again from the start: the voice follows.
    m.Update({{&kSource, clip, 1, 1, false, 0}});
    EXPECT_NEAR(Render(m, 1)[0], 0, 1);
}

TEST(MixerTest, ASourceNoLongerListedStops) {
    Mixer m(1000);
    m.Update({{&kSource, Clip(std::vector<short>(1000, 1000)), 1, 1, false, 0}});
    EXPECT_NE(Render(m, 1)[0], 0);
    m.Update({});
    EXPECT_EQ(Render(m, 1)[0], 0);
}

TEST(MixerTest, AClipEndsUnlessItLoops) {
    Mixer once(1000), looped(1000);
    auto clip = Clip(std::vector<short>(10, 1000));
    once.Update({{&kSource, clip, 1, 1, false, 0}});
    looped.Update({{&kSource, clip, 1, 1, true, 0}});
    auto a = Render(once, 30), b = Render(looped, 30);
    EXPECT_NE(a[5], 0);
    EXPECT_EQ(a[15], 0);
    EXPECT_EQ(a[29], 0);
    EXPECT_NE(b[15], 0);
    // Frame 29 is the last sample of the third pass through the ten.
    EXPECT_NE(b[29], 0);
}

TEST(MixerTest, LoudSourcesAddUpAndClipInsteadOfWrapping) {
    Mixer m(1000);
    auto loud = Clip(std::vector<short>(100, 30000));
    m.Update({{&kSource, loud, 1, 1, false, 0}, {&kOther, loud, 1, 1, false, 0}});
    // The sum is 60000, which would wrap to -5536 in 16 bits.
    EXPECT_EQ(Render(m, 1)[0], 32767);
}

}  // namespace
}  // namespace eng::desktop
