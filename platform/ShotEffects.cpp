/*
 * Builds each effect as a plain object with a renderer, and for the flash a light, then gives it
 * to the world's delayed Destroy, so nothing here has to keep track of it.
 */
#include "platform/ShotEffects.h"

#include "engine/render.h"
#include "engine/world.h"

namespace plat {

namespace {
constexpr float kFlashSeconds = 0.05f;
constexpr float kTracerSeconds = 0.06f;
}  // namespace

void SpawnMuzzleFlash(eng::Vec3 muzzle, eng::Vec3 direction) {
    eng::World& w = eng::World::Get();
    eng::GameObject* o = w.CreateObject("Muzzle Flash");
    o->transform.SetPosition(muzzle);
    if (direction.SqrLength() > 1e-8f) o->transform.SetRotation(eng::Quat::LookRotation(direction));
    auto* r = o->AddComponent<eng::Renderer>();
    r->shape = "sphere";
    r->size = {0.07f, 0.07f, 0.14f};
    r->color = {1, 0.85f, 0.35f, 0.9f};
    auto* l = o->AddComponent<eng::Light>();
    l->intensity = 2.5f;
    l->range = 6;
    l->color = {1, 0.8f, 0.45f, 1};
    w.Destroy(o, kFlashSeconds);
}

void SpawnTracer(eng::Vec3 from, eng::Vec3 to, eng::Color color) {
    eng::Vec3 d = to - from;
    float length = d.Length();
    // The early return also keeps d / length below from dividing by zero.
    if (length < 0.05f) return;
    eng::World& w = eng::World::Get();
    eng::GameObject* o = w.CreateObject("Tracer");
    // Placed midway and stretched along its forward axis: a shot 10 long has its centre 5 from
    // either end.
    o->transform.SetPosition(from + d * 0.5f);
    o->transform.SetRotation(eng::Quat::LookRotation(d / length));
    auto* r = o->AddComponent<eng::Renderer>();
    r->shape = "box";
    r->size = {0.012f, 0.012f, length};
    r->color = color;
    w.Destroy(o, kTracerSeconds);
}

}  // namespace plat
