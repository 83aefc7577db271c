/*
 * Tracks playback by the clock instead of counting samples: a source notes the real time its clip
 * began, and its position and whether it still plays are computed from that when asked. Play puts
 * the source on a shared list; stopping, disabling or destroying it takes it off. One-shots run on
 * temporary objects with a source of their own. Volume and pan are worked out on request from the
 * main camera's place.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

BRASTION_COMPONENT(AudioSource)

namespace {
// Holds plain pointers, so a source must be taken off before it goes. One whose clip has run out
// stays listed, and Playing() filters it out.
std::vector<AudioSource*>& Sources() {
    static std::vector<AudioSource*> s;
    return s;
}
void Forget(AudioSource* a) {
    auto& s = Sources();
    s.erase(std::remove(s.begin(), s.end(), a), s.end());
}
// Clips play in real time, so the one-shot object goes after the clip's real length.
Sequence DestroyAfterRealSeconds(Ref<GameObject> o, double seconds) {
    co_await RealSeconds(seconds);
    // The object may have been destroyed before the wait ended; the reference then tests false.
    if (o) World::Get().Destroy(o.get());
}
}  // namespace

void AudioSource::Enabled() {
    if (playOnAwake) Play();
}
void AudioSource::Disabled() {
    playing_ = false;
    Forget(this);
}
void AudioSource::Destroyed() {
    playing_ = false;
    Forget(this);
}

void AudioSource::Play() {
    if (!clip.clip) return;
    playing_ = true;
    paused_ = false;
    // Playing again restarts the clip from its beginning; the search below keeps the source from
    // being listed twice.
    startedAt_ = Time::realtimeSinceStartup();
    if (std::find(Sources().begin(), Sources().end(), this) == Sources().end())
        Sources().push_back(this);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    Forget(this);
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    paused_ = true;
    pausedAt_ = Time::realtimeSinceStartup();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // Moves the start by the length of the pause, so the position carries on where it stopped:
    // started at 10, paused at 12 and resumed at 20, the start becomes 18 and the position is
    // still 2 seconds at pitch 1.
    startedAt_ += Time::realtimeSinceStartup() - pausedAt_;
}

float AudioSource::time() const {
    if (!playing_ || !clip.clip) return 0;
    double now = paused_ ? pausedAt_ : Time::realtimeSinceStartup();
    // The floor keeps a zero or negative pitch from stopping the clip or running it backwards;
    // isPlaying() uses the same one, so the two agree.
    double t = (now - startedAt_) * std::max(pitch, 0.01f);
    double len = clip.clip->length;
    if (loop && len > 0) t = std::fmod(t, len);
    return static_cast<float>(std::min(t, len));
}

bool AudioSource::isPlaying() const {
    if (!playing_ || paused_ || !clip.clip) return false;
    if (loop) return true;
    double elapsed = (Time::realtimeSinceStartup() - startedAt_) * std::max(pitch, 0.01f);
    return elapsed < clip.clip->length;
}

void AudioSource::PlayClipAtPoint(const ClipRef& clip, Vec3 position, float volume) {
    if (!clip.clip) return;
    GameObject* o = World::Get().CreateObject("One shot audio");
    o->transform.SetPosition(position);
    auto* src = o->AddComponent<AudioSource>();
    src->clip = clip;
    src->volume = volume;
    src->spatial = true;
    src->Play();
    Trace::Emit("sound: " + clip.name);
    src->StartSequence(
        DestroyAfterRealSeconds(Ref<GameObject>(o), std::max(clip.clip->length, 0.01f)));
}

void AudioSource::PlayOneShot(const ClipRef& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) return;
    PlayClipAtPoint(oneShot, transform().position(), volume * volumeScale);
}

float AudioSource::Attenuation(float distance, float minDistance, float maxDistance) {
    // The two limits rule out a division by zero and a maximum below the minimum.
    minDistance = std::max(minDistance, 0.01f);
    maxDistance = std::max(maxDistance, minDistance);
    if (distance <= minDistance) return 1;
    if (distance >= maxDistance) return 0;
    // Inverse distance, faded to nothing over the last quarter of the range so that the edge
    // of hearing is not a step.
    float inverse = minDistance / distance;
    // With a range of 2 to 60, the edge is 1 up to distance 45; at 54 it is 6 / 15 = 0.4, giving 2
    // / 54 * 0.4, about 0.015.
    float edge = std::clamp((maxDistance - distance) / (0.25f * maxDistance), 0.0f, 1.0f);
    return inverse * edge;
}

float AudioSource::AudibleVolume() const {
    if (!spatial) return volume;
    Camera* listener = Camera::main();
    if (!listener) return volume;
    float d = Distance(transform().position(), listener->transform().position());
    return volume * Attenuation(d, minDistance, maxDistance);
}

float AudioSource::StereoPan() const {
    if (!spatial) return 0;
    Camera* listener = Camera::main();
    if (!listener) return 0;
    const Transform& ears = listener->transform();
    const Vec3 local = ears.InverseTransformDirection(transform().position() - ears.position());
    // Height is left out, so a sound straight above or below has no side and stays in the middle.
    const float flat = std::sqrt(local.x * local.x + local.z * local.z);
    if (flat < 1e-4f) return 0;
    const float near = minDistance > 0 ? std::clamp(flat / minDistance, 0.0f, 1.0f) : 1.0f;
    // With a minimum distance of 2, a source 3 to the side and 4 ahead pans 3 / 5 = 0.6; one just
    // 1 to the side pans 1 * 0.5 = 0.5.
    return std::clamp(local.x / flat, -1.0f, 1.0f) * near;
}

std::vector<AudioSource*> AudioSource::Playing() {
    std::vector<AudioSource*> out;
    for (AudioSource* s : Sources())
        if (s->isPlaying()) out.push_back(s);
    return out;
}

}  // namespace eng
