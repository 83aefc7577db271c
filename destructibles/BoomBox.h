// The visible and physical show of an explosion: a push on nearby bodies (optionally removing the
// object), a camera shake, a particle effect, a light flash, a sound, wreck pieces, shrapnel and
// smoke, each switched by its settings group. It deals no damage; its owner calls Explode once.
#pragma once

#include "destructibles/BoomBoxSettings.h"
#include "engine/component.h"
#include "engine/math.h"

class BoomBox : public eng::Component {
public:
    ExplosiveForce explosiveForce;
    AudioComponents explosionAudio;
    ExplosionParticles explosionParticles;

private:
    // The object named "_EffectsContainer": parent of spawned effects and lights.
    eng::Ref<eng::GameObject> effectsContainer;

public:
    EmitLight lights;
    Shrapnel shrapnel;

private:
    // The object named "_ShrapnelContainer": parent of spawned shrapnel.
    eng::Ref<eng::GameObject> shrapnelContainer;

public:
    ForceDirection forceDirection;
    Force shrapnelForce;

private:
    // The random push drawn for the latest shrapnel piece; kept between explosions.
    float randomForceX = 0;
    float randomForceY = 0;
    float randomForceZ = 0;

public:
    Wreckage wreckage;
    SmokeParticles smokeParticles;

    static constexpr const char* kEffectsContainerName = "_EffectsContainer";
    static constexpr const char* kShrapnelContainerName = "_ShrapnelContainer";

    // Finds or makes the two containers and defaults the shrapnel origin.
    void FirstFrame() override;

    // Performs the explosion once.
    void Explode();

    eng::Vec3 lastRandomForce() const { return {randomForceX, randomForceY, randomForceZ}; }

private:
    void Push(eng::Vec3 centre);
    void SpawnWreckage(eng::Vec3 centre, eng::Quat rotation);
    void SpawnShrapnel(eng::Vec3 origin);
    // Adds the latest random push, and the directional push when it is on.
    void ThrowPiece(eng::GameObject& piece);
    eng::GameObject* SpawnUnder(const eng::TemplateRef& t, eng::Vec3 position, eng::Quat rotation,
                                eng::GameObject* container, const char* what);
    bool setUp_ = false;

public:
    BRASTION_FIELDS(BoomBox, explosiveForce, explosionAudio, explosionParticles, effectsContainer,
                    lights, shrapnel, shrapnelContainer, forceDirection, shrapnelForce,
                    randomForceX, randomForceY, randomForceZ, wreckage, smokeParticles)
    BRASTION_HANDLERS(BoomBox, Explode)
};
