// The settings groups of a configurable explosion. Each is a plain record set in the scene; each
// switches one ingredient of the explosion on or off and configures it.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

// Push on nearby bodies, removal of the exploding object, camera shake.
struct ExplosiveForce {
    bool addExplosiveForce = false;
    float explosionRadius = 5;
    float explosionPower = 10;
    bool shakeTheCamera = false;
    float shakePower = 0;
    BRASTION_FIELDS(ExplosiveForce, addExplosiveForce, explosionRadius, explosionPower,
                    shakeTheCamera, shakePower)
};

// One explosion sound, chosen at random.
struct AudioComponents {
    bool playExplosionAudio = false;
    std::vector<eng::ClipRef> explosionSound;
    BRASTION_FIELDS(AudioComponents, playExplosionAudio, explosionSound)
};

// The explosion particle effect.
struct ExplosionParticles {
    bool generateParticles = false;
    eng::TemplateRef explosionEffect;
    BRASTION_FIELDS(ExplosionParticles, generateParticles, explosionEffect)
};

// The light flash.
struct EmitLight {
    bool emitLight = false;
    eng::TemplateRef lightTemplate;
    BRASTION_FIELDS(EmitLight, emitLight, lightTemplate)
};

// Shrapnel pieces, and the point effects, light, sound and shrapnel come from.
struct Shrapnel {
    bool generateShrapnel = false;
    int shrapnelMin = 0;  // inclusive
    int shrapnelMax = 0;  // exclusive
    bool randomizeScale = false;
    float scaleVariation = 0.25f;
    float lifeSpan = 0;  // seconds; 0 or less keeps the pieces
    std::vector<eng::TemplateRef> shrapnelFragments;
    // When unset at start, the exploding object itself.
    eng::Ref<eng::GameObject> shrapnelOrigin;
    BRASTION_FIELDS(Shrapnel, generateShrapnel, shrapnelMin, shrapnelMax, randomizeScale,
                    scaleVariation, lifeSpan, shrapnelFragments, shrapnelOrigin)
};

// A second, directional push for wreck and shrapnel pieces along an object's up axis.
struct ForceDirection {
    bool useForceDirection = false;
    eng::Ref<eng::GameObject> directionTransform;
    float directionStrength = 0;
    BRASTION_FIELDS(ForceDirection, useForceDirection, directionTransform, directionStrength)
};

// The corners of the random push of each shrapnel piece.
struct Force {
    eng::Vec3 minForce{-10, 10, -10};
    eng::Vec3 maxForce{10, 20, 10};
    BRASTION_FIELDS(Force, minForce, maxForce)
};

// Three wreck pieces.
struct Wreckage {
    bool generateWreckage = false;
    std::vector<eng::TemplateRef> wreckedObject;
    BRASTION_FIELDS(Wreckage, generateWreckage, wreckedObject)
};

// The smoke system.
struct SmokeParticles {
    bool generateSmoke = false;
    eng::TemplateRef smokeSystem;
    BRASTION_FIELDS(SmokeParticles, generateSmoke, smokeSystem)
};
