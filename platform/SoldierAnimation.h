// The limb animation of a part-built soldier model (Models/Soldier): on the model's root, it
// reads the enemy it belongs to and moves the model's joints and the gun the enemy holds, which
// is what a player reads an enemy by:
// - walking and running: the legs swing from the hips with the speed, the body bobs;
// - patrolling it carries the gun low; it raises it to aim once it attacks;
// - each shot kicks the gun and the arms up;
// - a hit makes it flinch;
// - dying, the arms and the gun drop and the legs give way while the enemy falls.
// It moves looks only: the colliders and the enemy's own transform are left alone.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace plat {

class EnemyAI;

class SoldierAnimation : public eng::Component {
public:
    // Metres of one full stride (a step of each leg).
    float strideLength = 1.5f;
    // Degrees the legs swing each way at walking and at running speed.
    float walkSwing = 22;
    float runSwing = 38;
    // Degrees the arms and the gun are lowered while not aiming.
    float lowReady = 32;
    // Degrees of a shot's kick, and of a hit's flinch.
    float recoil = 9;
    float flinch = 12;
    BRASTION_FIELDS(SoldierAnimation, strideLength, walkSwing, runSwing, lowReady, recoil, flinch)

    void FirstFrame() override;
    void LateFrame() override;

    // What it shows now, for tests: speed (m/s), leg swing, arm pitch (degrees, down positive).
    float speed() const { return speed_; }
    float legSwing() const { return legSwing_; }
    float armPitch() const { return armPitch_; }

private:
    // A turn about the model's side axis with the angle it was worked out for, so that a joint
    // held at one angle (the arms while aiming, the body while not running) costs no sine.
    struct Pitched {
        bool known = false;
        float degrees = 0;
        eng::Quat turn;
        const eng::Quat& At(float degrees);
    };
    // The gun's pose about the shoulders for one body turn and one arm turn.
    struct GunPose {
        bool known = false;
        eng::Quat body, arms;
        eng::Vec3 shoulders;  // the shoulders turned with the body
        eng::Vec3 offset;     // the gun from the shoulders, turned with the body and the arms
        eng::Quat rotation;
    };
    // What the joints were last posed from (the phase before the stride's step).
    struct PoseInputs {
        float speed, phase, aim, kick, hit, slump;
        float strideLength, walkSwing, runSwing, lowReady, recoil, flinch;
    };
    bool posed_ = false;
    PoseInputs posedFrom_{};
    Pitched hipLTurn_, hipRTurn_, bodyTurn_, armsTurn_;
    GunPose gunPose_;
    eng::Ref<EnemyAI> enemy_;
    eng::Ref<eng::GameObject> hipL_, hipR_, arms_, gun_;
    eng::Vec3 gunRestPosition_;
    eng::Quat gunRestRotation_;
    eng::Vec3 bodyRest_;
    eng::Vec3 lastPosition_;
    bool started_ = false;
    float speed_ = 0, phase_ = 0, legSwing_ = 0;
    float aim_ = 0;    // 0 low ready, 1 aiming
    float kick_ = 0;   // the last shot's kick, fading
    float hit_ = 0;    // the last hit's flinch, fading
    float slump_ = 0;  // 0 alive, 1 dead and limp
    float armPitch_ = 0;
    int shots_ = 0;
    float hitPoints_ = 0;
};

}  // namespace plat
