// The first-person character: turns camera-relative stick input into walking, running and
// crouching on its capsule character body, jumps and falls under its own gravity, climbs the
// ladders that hand it a climbing direction, plays looping footsteps, drives the weapon and head
// animators, lowers the camera for crouching, takes fall damage, regenerates, shows its health as
// text and a red flash, and leaves a corpse when its hit points run out.
//
// When the shooter framework's player body sits on the same object, that body holds the one
// health of the player: enemies, blasts, medikits and the console change the body, and the
// body's death runs the game's death report. The controller then keeps `hitpoints` on its own
// scale (`maxhitpoints` is the body's maximum), reads it from the body every frame, and hands its
// own changes (regeneration, fall damage, `Damage`) to the body. Without a body it keeps the
// health alone.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace plat {
class PlayerBody;
}

class playerrotate;
class weaponselector;

class playercontroller : public eng::Component {
public:
    bool respondstoInput = true;
    eng::Ref<eng::GameObject> mycamera;
    eng::Ref<eng::GameObject> reference;
    float jumpHeight = 2;
    float jumpinterval = 1.5f;
    float nextjump = 1.2f;
    float maxhitpoints = 1000;
    float hitpoints = 1000;
    float regen = 100;
    eng::Ref<eng::Text> healthtext;
    std::vector<eng::ClipRef> hurtsounds;
    eng::Ref<eng::Image> painflashtexture;
    float alpha = 0;
    eng::Ref<eng::GameObject> recoilCamera;
    float gravity = 20;
    float rotatespeed = 4;
    float speed = 0;
    float normalspeed = 4;
    float runspeed = 8;
    float crouchspeed = 1;
    float crouchHeight = 1;
    bool crouching = false;
    float normalHeight = 2;
    float camerahighposition = 1.75f;
    float cameralowposition = 0.9f;
    float cameranewpositionY = 0;
    eng::Vec3 cameranewposition;
    float cameranextposition = 0;
    float dampTime = 2;
    float moveAmount = 0;
    float smoothSpeed = 2;
    eng::Vec3 forward = eng::Vec3::Forward();
    eng::Vec3 moveDirection;
    eng::Vec3 right;
    float movespeed = 0;
    eng::Vec3 localvelocity;
    bool climbladder = false;
    eng::Quat ladderRotation{0, 0, 0, 0};
    eng::Vec3 ladderposition;
    eng::Vec3 ladderforward;
    eng::Vec3 climbdirection;
    float climbspeed = 2;
    bool canclimb = true;
    eng::Vec3 addVector;
    bool running = false;
    bool canrun = true;
    eng::Ref<eng::AudioSource> myAudioSource;
    eng::Ref<eng::AudioSource> myAudioSource2;
    eng::ClipRef walkloop, runloop, crouchloop, climbloop;
    eng::ClipRef jumpclip, landclip;
    eng::Vec3 targetDirection;
    bool canrun2 = true;
    bool hideselectedweapon = false;
    eng::Vec3 targetVelocity;
    float falldamage = 0;
    float airTime = 0;
    float falltreshold = 2;
    bool prevGrounded = false;
    eng::TemplateRef Deadplayer;
    eng::Ref<eng::GameObject> weaponroot;
    eng::Ref<eng::Animator> weaponanimator;
    eng::Ref<eng::GameObject> head;
    eng::Ref<eng::Animator> headanimator;
    int mask = 0;
    eng::Ref<eng::CharacterBody> controller;
    eng::Ref<playerrotate> rotatescript;
    eng::Ref<weaponselector> inventory;
    float nextcheck = 0;

    BRASTION_FIELDS(playercontroller, respondstoInput, mycamera, reference, jumpHeight,
                    jumpinterval, nextjump, maxhitpoints, hitpoints, regen, healthtext, hurtsounds,
                    painflashtexture, alpha, recoilCamera, gravity, rotatespeed, speed, normalspeed,
                    runspeed, crouchspeed, crouchHeight, crouching, normalHeight,
                    camerahighposition, cameralowposition, cameranewpositionY, cameranewposition,
                    cameranextposition, dampTime, moveAmount, smoothSpeed, forward, moveDirection,
                    right, movespeed, localvelocity, climbladder, ladderRotation, ladderposition,
                    ladderforward, climbdirection, climbspeed, canclimb, addVector, running, canrun,
                    myAudioSource, myAudioSource2, walkloop, runloop, crouchloop, climbloop,
                    jumpclip, landclip, targetDirection, canrun2, hideselectedweapon,
                    targetVelocity, falldamage, airTime, falltreshold, prevGrounded, Deadplayer,
                    weaponroot, weaponanimator, head, headanimator, mask, controller, rotatescript,
                    inventory, nextcheck)
    BRASTION_HANDLERS(playercontroller, Damage, crouchcheck)
    void Created() override;
    void FirstFrame() override;
    void Frame() override;

    // Toggles crouching when nothing of `mask` lies within 2.2 units above the position.
    void crouchcheck();
    // Hurts the character: a recoil kick of the view, a pain sound, and the hit points.
    void Damage(float damage);
    // The corpse takes the character's place (once). Without a player body the character's own
    // object goes too; with one, the game's death report removes the player.
    void Die();
    // The player body took `bodyAmount` from elsewhere (an enemy, a blast): the same recoil and
    // pain as the controller's own damage.
    void BodyDamaged(float bodyAmount);

    // `hitpoints` / 10, rounded to the nearest integer with halves to the even one.
    static int HealthReadout(float hitpoints);

private:
    plat::PlayerBody* Body() const;
    // Hit points of the body per hit point of this controller.
    float BodyScale(const plat::PlayerBody& body) const;
    void SyncFromBody();
    void Climb(float v);
    void Walk(float h, float v);
    void Land();
    void ShowHealth();
    void SetAnimators(const char* name, bool value);
    // The recoil kick and the pain sound of a hit of `damage` (on this controller's scale).
    void Feedback(float damage);
    bool dead_ = false;
    bool forwarding_ = false;  // handing damage to the body
    eng::Ref<eng::GameObject> corpse_;
};
