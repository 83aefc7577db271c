/*
 * Makes the render-side component classes buildable by name from a scene file and keeps the state
 * that other code reads from them. Nothing here draws: particle and animator methods only update
 * members, and whether a burst still plays is worked out from game time when asked.
 */
#include "engine/render.h"

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

BRASTION_COMPONENT(Camera)
BRASTION_COMPONENT(Light)
BRASTION_COMPONENT(Atmosphere)
BRASTION_COMPONENT(Renderer)
BRASTION_COMPONENT(ParticleSystem)
BRASTION_COMPONENT(Animator)

bool QualitySettings::SetLevel(int level) {
    if (level < 0 || level >= kLevels) return false;
    level_ = level;
    return true;
}

Camera* Camera::main() {
    static KeptLookup<Camera> kept;
    return kept.Get([]() -> Camera* {
        GameObject* o = World::Get().FindWithTag("MainCamera");
        return o ? o->GetComponent<Camera>() : nullptr;
    });
}

void ParticleSystem::Play() {
    playing_ = true;
    startedAt_ = Time::time();
}

// No update ends a burst: `playing_` stays true after a one-shot runs out, and the clock decides.
// Started at 10 with a duration of 1, it plays at 10.9 and has stopped at 11.
bool ParticleSystem::isPlaying() const {
    return playing_ && (loop || Time::time() < startedAt_ + duration);
}

void Animator::SetFloat(const std::string& name, float target, float dampTime, float deltaTime) {
    float& value = floats_[name];
    float& speed = floatSpeeds_[name];
    if (dampTime <= 0) {
        value = target;
        speed = 0;
        return;
    }
    if (deltaTime <= 0) return;
    // A critically damped spring (the smooth-damp of game programming lore), stable for any step.
    const float omega = 2.0f / dampTime;
    // With dampTime 0.1 and deltaTime 0.02, omega is 20, x is 0.4 and decay about 0.67; a float at
    // rest at 0 with target 1 moves to about 0.06 and keeps a speed of about 5.4 for the next
    // step.
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = value - target;
    const float temp = (speed + omega * change) * deltaTime;
    speed = (speed - omega * temp) * decay;
    value = target + (change + temp) * decay;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

bool Animator::ConsumeTrigger(const std::string& name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end() || !it->second) return false;
    it->second = false;
    return true;
}

void Animator::Rebind() {
    state_ = defaultState;
    floats_.clear();
    floatSpeeds_.clear();
    bools_.clear();
    triggers_.clear();
    ++rebinds_;
}

}  // namespace eng
