// Frame time, game time and the time scale. Advanced once per frame by the world.
#pragma once

namespace eng {

class Time {
public:
    static float deltaTime() { return delta_; }             // scaled frame time
    static float unscaledDeltaTime() { return unscaled_; }  // real frame time
    static double time() { return time_; }                  // game time: sum of scaled frames
    static double realtimeSinceStartup() { return real_; }
    static float timeScale() { return scale_; }
    static float fixedDeltaTime() { return 0.02f; }
    static long long frameCount() { return frames_; }
    // Changes the time scale; a change prints a "timescale:" trace line.
    static void SetTimeScale(float scale);

    // Used by the world's frame loop and by test fixtures.
    static void BeginFrame(float realDelta);
    static void Reset();

private:
    static inline float delta_ = 0, unscaled_ = 0, scale_ = 1;
    static inline double time_ = 0, real_ = 0;
    static inline long long frames_ = 0;
};

}  // namespace eng
