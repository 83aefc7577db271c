// What the window draws and the few render-side states the game reads or sets: cameras, lights,
// shapes, particle bursts and animators. Headless runs keep the state without drawing it.
#pragma once

#include <map>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {

class Camera : public Component {
public:
    float fieldOfView = 60;
    float aspect = 16.0f / 9.0f;
    float nearClip = 0.1f, farClip = 500;
    BRASTION_FIELDS(Camera, fieldOfView, aspect)
    // The camera of the first active object tagged "MainCamera".
    static Camera* main();
};

class Light : public Component {
public:
    float intensity = 1;
    float range = 10;
    Color color{1, 0.9f, 0.7f, 1};
    BRASTION_FIELDS(Light, intensity, range, color)
};

// The sky and the air of a place: the sky's colour overhead and at the horizon, the haze the
// distance fades into and how thick it is. A level carries one; the window draws its own
// defaults where none is active.
class Atmosphere : public Component {
public:
    Color zenith{0.3f, 0.5f, 0.82f, 1};
    Color horizon{0.74f, 0.8f, 0.86f, 1};
    Color haze{0.5f, 0.52f, 0.47f, 1};
    float fogDensity = 0.007f;
    BRASTION_FIELDS(Atmosphere, zenith, horizon, haze, fogDensity)
};

// The graphics-quality level the window draws at: 0 (low) to kLevels - 1 (high). It chooses the
// shadow resolution and which effects are drawn.
class QualitySettings {
public:
    static constexpr int kLevels = 3;
    static int level() { return level_; }
    // False (and nothing changes) for a level outside 0 .. kLevels - 1.
    static bool SetLevel(int level);

private:
    static inline int level_ = kLevels - 1;
};

// A coloured shape the window draws at the object's transform. Models are built from several
// shapes on child objects.
class Renderer : public Component {
public:
    std::string shape = "box";  // box, sphere, capsule, cylinder (along y)
    Vec3 size = Vec3::One();
    Color color{0.6f, 0.6f, 0.6f, 1};
    // The surface pattern drawn over the colour: "" (plain), ground, wall, wood, metal, camo,
    // fabric.
    std::string texture;
    // Drawn into the sun's shadow only: the first-person player's own body casts its shadow
    // without filling the view when the player looks down.
    bool shadowOnly = false;
    BRASTION_FIELDS(Renderer, shape, size, color, texture, shadowOnly)
};

// A burst of particles that plays for `duration` seconds of game time, then stops. The window
// draws its particles as camera-facing billboards: `size` is how far they spread in metres and
// `rise` how fast they drift upwards (smoke), in metres per second.
class ParticleSystem : public Component {
public:
    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    Color color{1, 0.6f, 0.2f, 1};
    float size = 1;
    float rise = 0;
    BRASTION_FIELDS(ParticleSystem, duration, loop, playOnAwake, color, size, rise)
    // Game time at which it last started playing.
    double startedAt() const { return startedAt_; }
    void Enabled() override {
        if (playOnAwake) Play();
    }
    void Play();
    void Stop() { playing_ = false; }
    bool isPlaying() const;
    bool isStopped() const { return !isPlaying(); }

private:
    bool playing_ = false;
    double startedAt_ = 0;
};

// Parameters and the current state of an animation graph: bool and float parameters (a float may
// be damped towards a value over time), triggers and a named state. There is no skeleton; the
// controller that owns the graph, or the window, reads the state and the parameters.
class Animator : public Component {
public:
    std::string defaultState = "Idle";
    BRASTION_FIELDS(Animator, defaultState)
    void Created() override { state_ = defaultState; }

    void SetFloat(const std::string& name, float v) {
        floats_[name] = v;
        floatSpeeds_[name] = 0;
    }
    // Moves the float towards `target` as a critically damped spring that would settle in about
    // `dampTime` seconds, for a step of `deltaTime`.
    void SetFloat(const std::string& name, float target, float dampTime, float deltaTime);
    float GetFloat(const std::string& name) const;
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { triggers_[name] = true; }
    bool ConsumeTrigger(const std::string& name);
    void Play(const std::string& state) { state_ = state; }
    const std::string& state() const { return state_; }
    // Back to the initial state with every parameter cleared.
    void Rebind();
    int rebinds() const { return rebinds_; }

private:
    std::string state_;
    std::map<std::string, float> floats_;
    std::map<std::string, float> floatSpeeds_;  // rate of change of each damped float
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
    int rebinds_ = 0;
};

}  // namespace eng
