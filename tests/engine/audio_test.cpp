// Sound sources: clips last their real length, also while play is stopped.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

// A clip of `seconds` without a file behind it.
eng::ClipRef Clip(float seconds) {
    // The clip is built in memory, so the tests need no sound file. Its sample count agrees with
    // its length, seconds × sampleRate.
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = "test tone";
    clip->length = seconds;
    clip->samples.resize(static_cast<size_t>(seconds * clip->sampleRate));
    return {clip->name, clip};
}

using Audio = testing_support::TestWorld;

TEST_F(Audio, ASourcePlaysForItsClipsRealLengthAtAnyTimeScale) {
    auto* src = world().CreateObject("Speaker")->AddComponent<eng::AudioSource>();
    src->clip = Clip(0.5f);
    // Game time stands still, so play can only advance if sound follows real time.
    eng::Time::SetTimeScale(0);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Wait(0.25);
    src->Pause();
    // Twice the clip's length, which would finish it if paused time counted.
    Wait(1);
    EXPECT_FALSE(src->isPlaying()) << "paused";
    src->UnPause();
    // 0.25 + 0.2 = 0.45 seconds played, just short of the clip's 0.5. The next 0.1 takes it past
    // the end.
    Wait(0.2);
    EXPECT_TRUE(src->isPlaying());
    Wait(0.1);
    EXPECT_FALSE(src->isPlaying()) << "0.25 + 0.2 + 0.1 seconds played";
    src->loop = true;
    src->Play();
    Wait(2);
    EXPECT_TRUE(src->isPlaying()) << "a looping clip goes on";
}

TEST_F(Audio, AOneShotSoundGoesWhenItsClipEndsEvenWhilePlayIsStopped) {
    // Normal, slowed and stopped time must all give the same lifetime of 0.5 seconds.
    const float scales[] = {1, 0.5f, 0};
    for (float scale : scales) {
        SCOPED_TRACE(scale);
        eng::Time::SetTimeScale(scale);
        eng::AudioSource::PlayClipAtPoint(Clip(0.5f), {1, 2, 3});
        // The caller gets no part in removing the object, so the Ref is there to show when it has
        // gone.
        eng::Ref<eng::GameObject> shot(world().Find("One shot audio"));
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->transform.position(), (eng::Vec3{1, 2, 3}));
        EXPECT_EQ(eng::AudioSource::Playing().size(), 1u);
        Wait(0.45);
        EXPECT_TRUE(shot);
        Wait(0.1);
        EXPECT_TRUE(eng::AudioSource::Playing().empty());
        EXPECT_FALSE(shot) << "the one-shot object goes with its sound";
    }
}

// A sound of the world is heard from where it is as the listener faces: on the right side in
// the right channel, all around when it is at the listener, in the middle when it is behind or
// ahead; the interface's sounds stay in the middle.
TEST_F(Audio, ASpatialSourceIsPlacedByItsBearingFromTheListener) {
    BuildScene(R"({"objects": [
      {"name": "Ears", "tag": "MainCamera", "transform": {"rotation": [0, 90, 0]},
       "components": [{"type": "Camera"}]},
      {"name": "Speaker", "components": [{"type": "AudioSource", "spatial": true,
                                           "minDistance": 2}]}]})");
    Step();
    auto* src = world().Find("Speaker")->GetComponent<eng::AudioSource>();
    struct Case {
        eng::Vec3 at;  // the listener faces +x
        float pan;
    } cases[] = {
        {{0, 0, -10}, 1},                             // on its right
        {{0, 0, 10}, -1},                             // on its left
        {{10, 0, 0}, 0},                              // ahead
        {{-10, 0, 0}, 0},                             // behind
        {{10, 5, -10}, 0.7071f}, {{0, 0, -1}, 0.5f},  // within minDistance: towards the middle
        {{0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        src->transform().SetPosition(c.at);
        EXPECT_NEAR(src->StereoPan(), c.pan, 1e-3) << c.at.x << " " << c.at.z;
    }
    src->spatial = false;
    src->transform().SetPosition({0, 0, -10});
    EXPECT_EQ(src->StereoPan(), 0);
}

}  // namespace
