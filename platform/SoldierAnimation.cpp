#include "platform/SoldierAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/EnemyAI.h"

namespace plat {

BRASTION_COMPONENT(SoldierAnimation)

namespace {

// Moves `value` towards `target` at `rate` a second.
float Approach(float value, float target, float rate, float dt) {
    const float step = rate * dt;
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// A turn of `degrees` about the model's side axis, the one every joint here turns about (the
// Euler turn about x alone, without working out the two turns of nothing about the others).
eng::Quat Pitch(float degrees) {
    const float h = degrees * eng::kDeg2Rad * 0.5f;
    return {std::sin(h), 0, 0, std::cos(h)};
}

eng::GameObject* Child(const eng::Transform& t, const char* name) {
    eng::Transform* c = t.Find(name);
    return c ? &c->gameObject() : nullptr;
}

// The shoulder joint of the model, in the enemy's space, which the arms and the gun turn about.
constexpr eng::Vec3 kShoulders{0, 1.43f, 0};

}  // namespace

const eng::Quat& SoldierAnimation::Pitched::At(float d) {
    if (!known || !eng::SameBits(d, degrees)) {
        known = true;
        degrees = d;
        turn = Pitch(d);
    }
    return turn;
}

void SoldierAnimation::FirstFrame() {
    enemy_ = gameObject().GetComponentInParent<EnemyAI>();
    hipL_ = Child(transform(), "HipL");
    hipR_ = Child(transform(), "HipR");
    arms_ = Child(transform(), "Arms");
    bodyRest_ = transform().localPosition;
    // The gun is the enemy's, beside the model.
    if (eng::Transform* parent = transform().parent())
        if (eng::GameObject* gun = Child(*parent, "Gun")) {
            gun_ = gun;
            gunRestPosition_ = gun->transform.localPosition;
            gunRestRotation_ = gun->transform.localRotation;
        }
    if (EnemyAI* e = enemy_.get()) {
        lastPosition_ = e->transform().position();
        shots_ = e->shotsFired();
        hitPoints_ = e->hitPoints;
    }
    started_ = true;
}

void SoldierAnimation::LateFrame() {
    EnemyAI* e = enemy_.get();
    const float dt = eng::Time::deltaTime();
    if (!started_ || !e || dt <= 0) return;

    // How fast it goes over the ground, smoothed over a few frames.
    eng::Vec3 now = e->transform().position();
    eng::Vec3 moved = now - lastPosition_;
    lastPosition_ = now;
    moved.y = 0;
    const float measured = std::min(moved.Length() / dt, 12.0f);
    speed_ += (measured - speed_) * std::min(1.0f, dt * 10);

    if (e->dead()) {
        slump_ = Approach(slump_, 1, 3, dt);
    } else {
        // Shots and hits since the last frame.
        if (e->shotsFired() != shots_) kick_ = 1;
        if (e->hitPoints < hitPoints_) hit_ = 1;
        const bool aiming = e->state() == EnemyAI::State::Attack;
        aim_ = Approach(aim_, aiming ? 1.0f : 0.0f, 4, dt);
    }
    shots_ = e->shotsFired();
    hitPoints_ = e->hitPoints;
    kick_ = std::max(0.0f, kick_ - dt / 0.12f);
    hit_ = std::max(0.0f, hit_ - dt / 0.3f);

    // The poses follow from these alone: when they are what the joints were last posed from
    // (a soldier standing at aim, once its stride has died away), the joints hold them already.
    const PoseInputs inputs{speed_,       phase_,    aim_,     kick_,    hit_,   slump_,
                            strideLength, walkSwing, runSwing, lowReady, recoil, flinch};
    if (posed_ && eng::SameBits(inputs, posedFrom_)) return;
    posed_ = true;
    posedFrom_ = inputs;

    // Legs: one stride a strideLength, swinging more the faster it goes; they come to rest
    // when it stands.
    const float running = std::clamp((speed_ - 2.0f) / 2.0f, 0.0f, 1.0f);
    const float amplitude =
        std::min(speed_ / 1.5f, 1.0f) * (walkSwing + (runSwing - walkSwing) * running);
    phase_ =
        std::fmod(phase_ + speed_ / std::max(strideLength, 0.1f) * 6.2831853f * dt, 6.2831853f);
    const float stride = std::sin(phase_);
    legSwing_ = stride * amplitude * (1 - slump_);
    const float knees = 25 * slump_;  // the legs give way as it falls
    if (eng::GameObject* l = hipL_.get())
        l->transform.localRotation = hipLTurn_.At(-legSwing_ - knees);
    if (eng::GameObject* r = hipR_.get())
        r->transform.localRotation = hipRTurn_.At(legSwing_ - knees * 0.6f);
    // The body bobs at each step and leans into a run; a hit rocks it back.
    eng::Transform& self = transform();
    const float bob = std::fabs(stride) * 0.035f * std::min(speed_ / 2.0f, 1.0f);
    self.localPosition = bodyRest_ + eng::Vec3{0, bob * (1 - slump_), 0};
    self.localRotation = bodyTurn_.At(8 * running * (1 - aim_) - flinch * hit_);

    // Arms and gun: low while not aiming, up when aiming, kicked by a shot, dropped when dead.
    armPitch_ = lowReady * (1 - aim_) - recoil * kick_ + 60 * slump_;
    const eng::Quat& turn = armsTurn_.At(armPitch_);
    if (eng::GameObject* a = arms_.get()) a->transform.localRotation = turn;
    if (eng::GameObject* g = gun_.get()) {
        // About the same shoulders, carried with the body's lean and bob; the turned parts are
        // worked out again only when a turn changed.
        const eng::Quat body = self.localRotation;
        GunPose& p = gunPose_;
        if (!p.known || !eng::SameBits(body, p.body) || !eng::SameBits(turn, p.arms)) {
            p = {true,
                 body,
                 turn,
                 body * kShoulders,
                 body * (turn * (gunRestPosition_ - kShoulders)),
                 body * turn * gunRestRotation_};
        }
        g->transform.localPosition = self.localPosition + p.shoulders + p.offset;
        g->transform.localRotation = p.rotation;
    }
}

}  // namespace plat
