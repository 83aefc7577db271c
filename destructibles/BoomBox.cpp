/*
 * Plays the explosion as a run of independent steps, each guarded by its own switch. Explode makes
 * sure the containers exist, fixes the two points the steps work from, and then runs push, shake,
 * effect, light, sound, wreck, shrapnel and smoke in that order. Objects are spawned through
 * SpawnUnder, which warns and returns null when a template is not set. ThrowPiece moves both wreck
 * and shrapnel pieces from the shared random force members, which SpawnShrapnel alone writes.
 */
#include "destructibles/BoomBox.h"

#include <string>

#include "destructibles/CameraShaker.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(BoomBox)

namespace {

// The object of that name, made empty when the scene has none.
eng::GameObject* FindOrCreate(const char* name) {
    if (eng::GameObject* o = eng::FindByName(name)) return o;
    return eng::World::Get().CreateObject(name);
}

// Wreck pieces sit at these offsets from the exploding object.
constexpr eng::Vec3 kWreckOffsets[3] = {{2.5f, 2.5f, 0}, {-2.5f, 5, 0}, {0, 9, 0}};

}  // namespace

void BoomBox::FirstFrame() {
    effectsContainer = FindOrCreate(kEffectsContainerName);
    shrapnelContainer = FindOrCreate(kShrapnelContainerName);
    if (!shrapnel.shrapnelOrigin) shrapnel.shrapnelOrigin = &gameObject();
    // Tells Explode that the set-up has run. If Explode ran it early, the later first frame looks
    // the containers up by name again before making any.
    setUp_ = true;
}

void BoomBox::Explode() {
    // An owner that explodes before this component's first frame still gets the whole show.
    if (!setUp_) FirstFrame();
    // Containers removed since (a scene clean-up) are made again.
    if (!effectsContainer) effectsContainer = FindOrCreate(kEffectsContainerName);
    if (!shrapnelContainer) shrapnelContainer = FindOrCreate(kShrapnelContainerName);

    // Two points are in use. P, the object itself, is the centre of the push and places the wreck
    // and the smoke; O, the shrapnel origin, places the effect, light, sound and shrapnel. If the
    // origin object is gone, O falls back to P.
    const eng::Vec3 P = transform().position();
    const eng::Quat R = transform().rotation();
    eng::GameObject* originObject = shrapnel.shrapnelOrigin.get();
    const eng::Vec3 O = originObject ? originObject->transform.position() : P;

    if (explosiveForce.addExplosiveForce) {
        Push(P);
        // Removal belongs to the push switch, so a show without the push leaves the object in the
        // scene. The delay keeps the object alive while the steps below still use it.
        eng::Destroy(&gameObject(), 0.1f);
    }
    // Overwrites the shared amount instead of adding to it, so a weak explosion cuts short a
    // stronger shake still running.
    if (explosiveForce.shakeTheCamera) CameraShaker::shake = explosiveForce.shakePower;
    if (explosionParticles.generateParticles)
        SpawnUnder(explosionParticles.explosionEffect, O, R, effectsContainer.get(),
                   "explosion effect");
    if (lights.emitLight)
        SpawnUnder(lights.lightTemplate, O, R, effectsContainer.get(), "light template");
    if (explosionAudio.playExplosionAudio) {
        const auto& clips = explosionAudio.explosionSound;
        if (clips.empty()) {
            eng::Log::Warning("BoomBox on " + gameObject().name + ": no explosion sound to play");
        } else {
            // The upper bound is exclusive: three clips give an index of 0, 1 or 2. The empty
            // check above keeps the index valid.
            const auto& clip =
                clips[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(clips.size())))];
            eng::AudioSource::PlayClipAtPoint(clip, O);
        }
    }
    // Has to stay ahead of SpawnShrapnel, which overwrites the random force that the wreck is
    // thrown with.
    if (wreckage.generateWreckage) SpawnWreckage(P, R);
    if (shrapnel.generateShrapnel) SpawnShrapnel(O);
    if (smokeParticles.generateSmoke)
        SpawnUnder(smokeParticles.smokeSystem, P, R, nullptr, "smoke system");
}

void BoomBox::Push(eng::Vec3 centre) {
    eng::BlastQuery q;
    q.centre = centre;
    q.radius = explosiveForce.explosionRadius;
    q.mask = eng::kDefaultRaycastLayers;
    q.ignoreTriggers = false;
    eng::Physics::Blast(q, [&](const eng::BlastReach& r) {
        // A body already on its way out gets no push. The sight result is not looked at here,
        // unlike in the damaging blast.
        if (r.body.isBeingDestroyed()) return;
        // A push only: the explosion force falls off with the distance by itself.
        if (auto* body = r.body.GetComponent<eng::Rigidbody>())
            body->AddExplosionForce(explosiveForce.explosionPower, centre, q.radius, 3,
                                    eng::ForceMode::Force);
    });
}

void BoomBox::SpawnWreckage(eng::Vec3 centre, eng::Quat rotation) {
    const auto& pieces = wreckage.wreckedObject;
    // Too few templates is only a warning: the loop below still spawns those there are, and
    // templates after the third are ignored. Offsets are added along the world axes, not turned
    // with the object, so a centre of (10, 0, 0) puts the pieces at (12.5, 2.5, 0), (7.5, 5, 0)
    // and (10, 9, 0).
    if (pieces.size() < 3)
        eng::Log::Warning("BoomBox on " + gameObject().name + ": wreckage needs 3 templates, has " +
                          std::to_string(pieces.size()));
    // Held as references because throwing starts only after all pieces are spawned, and one may be
    // gone by then.
    std::vector<eng::Ref<eng::GameObject>> spawned;
    for (size_t i = 0; i < 3 && i < pieces.size(); ++i)
        if (eng::GameObject* piece =
                SpawnUnder(pieces[i], centre + kWreckOffsets[i], rotation, nullptr, "wreck piece"))
            spawned.emplace_back(piece);
    // The wreck is thrown with the push drawn for the last shrapnel piece of an earlier explosion.
    for (const auto& piece : spawned)
        if (piece) ThrowPiece(*piece);
}

void BoomBox::SpawnShrapnel(eng::Vec3 origin) {
    // A minimum of 3 and a maximum of 6 give 3, 4 or 5 pieces. A draw below 1 spawns nothing and
    // leaves the random force members as they were.
    const int n = eng::Random::Range(shrapnel.shrapnelMin, shrapnel.shrapnelMax);
    if (n < 1) return;
    const auto& fragments = shrapnel.shrapnelFragments;
    if (fragments.empty()) {
        eng::Log::Warning("BoomBox on " + gameObject().name + ": no shrapnel fragments to spawn");
        return;
    }
    for (int i = 0; i < n; ++i) {
        const auto& t = fragments[static_cast<size_t>(
            eng::Random::Range(0, static_cast<int>(fragments.size())))];
        const float ex = static_cast<float>(eng::Random::Range(0, 360));
        const float ey = static_cast<float>(eng::Random::Range(0, 360));
        const float ez = static_cast<float>(eng::Random::Range(0, 360));
        eng::GameObject* piece = SpawnUnder(t, origin, eng::Quat::Euler(ex, ey, ez),
                                            shrapnelContainer.get(), "shrapnel fragment");
        // Drawn before the null check, so a failed spawn still replaces the stored force. Each
        // axis is drawn on its own between the two corners.
        const eng::Vec3 lo = shrapnelForce.minForce, hi = shrapnelForce.maxForce;
        randomForceX = eng::Random::Range(lo.x, hi.x);
        randomForceY = eng::Random::Range(lo.y, hi.y);
        randomForceZ = eng::Random::Range(lo.z, hi.z);
        if (!piece) continue;
        eng::Ref<eng::GameObject> ref(piece);
        if (shrapnel.randomizeScale) {
            const float v = shrapnel.scaleVariation;
            // A variation of 0.25 gives a scale from 0.75 to 1.25, and the same number becomes the
            // mass, so larger pieces gain less speed from an equal force. A variation above 1 can
            // draw 0 or less; such a piece keeps its template's scale and mass.
            const float s = eng::Random::Range(1 - v, 1 + v);
            if (s > 0) {
                piece->transform.localScale = {s, s, s};
                if (auto* body = piece->GetComponent<eng::Rigidbody>()) body->SetMass(s);
            }
        }
        if (shrapnel.lifeSpan > 0) eng::Destroy(piece, shrapnel.lifeSpan);
        if (ref) ThrowPiece(*piece);
    }
}

void BoomBox::ThrowPiece(eng::GameObject& piece) {
    auto* body = piece.GetComponent<eng::Rigidbody>();
    // A piece without a rigidbody stays where it was spawned.
    if (!body) return;
    body->AddForce({randomForceX, randomForceY, randomForceZ}, eng::ForceMode::Force);
    // Without a direction object there is no direction to push along.
    if (forceDirection.useForceDirection)
        if (eng::GameObject* d = forceDirection.directionTransform.get())
            body->AddForce(d->transform.up() * forceDirection.directionStrength,
                           eng::ForceMode::Force);
}

eng::GameObject* BoomBox::SpawnUnder(const eng::TemplateRef& t, eng::Vec3 position,
                                     eng::Quat rotation, eng::GameObject* container,
                                     const char* what) {
    // Callers must accept null: one missing template costs its own ingredient and the rest of the
    // explosion goes on.
    if (t.empty()) {
        eng::Log::Warning("BoomBox on " + gameObject().name + ": no " + what + " set");
        return nullptr;
    }
    eng::GameObject* o = eng::Instantiate(t, position, rotation);
    if (o && container) o->transform.SetParent(&container->transform, true);
    return o;
}
