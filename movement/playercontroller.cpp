/*
 * Moves the player's body and keeps its health, footsteps, view height and death in step. Each
 * frame copies the health from the body, derives a level walking basis from the camera, and lets
 * either Climb or Walk set moveDirection, which is then applied in a single move. Comparing the
 * ground contact before and after that move finds landings and take-offs. Damage comes in two
 * ways, from the controller's own Damage and from the body's hooks, and both meet in Feedback.
 * When a PlayerBody is present it owns the health, and hitpoints is only a copy on the
 * controller's scale.
 */
#include "movement/playercontroller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/input.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/world.h"
#include "movement/camerarotate.h"
#include "movement/playerrotate.h"
#include "movement/weaponselector.h"
#include "platform/PlayerBody.h"
#include "platform/hooks.h"

BRASTION_COMPONENT(playercontroller)

namespace {

constexpr const char* kHookKey = "movement";
constexpr float kCrouchRayLength = 2.2f;
constexpr float kLandSoundGap = 0.8f;
constexpr float kPainFlashSeconds = 0.5f;

playercontroller* ControllerOf(plat::PlayerBody& body) {
    return body.gameObject().GetComponent<playercontroller>();
}

// A changed clip starts from its beginning, as a source does when its clip is replaced.
void SetClip(eng::AudioSource& source, const eng::ClipRef& clip) {
    // Callers ask for their clip every frame; without this return the loop would be stopped and
    // begin again each time.
    if (source.clip == clip) return;
    source.Stop();
    source.clip = clip;
}

void PlayLooping(eng::AudioSource& source) {
    if (source.isPlaying()) return;
    source.loop = true;
    source.Play();
}

}  // namespace

// The body's damage from anywhere (enemies, blasts, the console) shakes the view and hurts like
// the controller's own; its death leaves the corpse.
[[maybe_unused]] static const bool kHooksRegistered = eng::Runtime::AddStartHook([] {
    // The handlers hold no controller but look it up from the reported body, so a body without one
    // is passed over.
    plat::GameHooks& hooks = plat::Hooks();
    hooks.playerDamaged.Set(kHookKey, [](plat::PlayerBody& body, float amount) {
        if (playercontroller* c = ControllerOf(body)) c->BodyDamaged(amount);
    });
    hooks.playerDeath.Set(kHookKey, [](plat::PlayerBody& body) {
        if (playercontroller* c = ControllerOf(body)) c->Die();
    });
});

void playercontroller::Created() {
    // A separate object carries the walking basis, so it can be turned to the camera's yaw without
    // turning the player.
    reference = eng::World::Get().CreateObject(gameObject().name + " walking basis");
    if (eng::GameObject* w = weaponroot.get()) weaponanimator = w->GetComponent<eng::Animator>();
    if (eng::GameObject* hd = head.get()) headanimator = hd->GetComponent<eng::Animator>();
    controller = gameObject().GetComponent<eng::CharacterBody>();
    rotatescript = gameObject().GetComponent<playerrotate>();
    inventory = gameObject().GetComponent<weaponselector>();
}

void playercontroller::FirstFrame() {
    speed = normalspeed;
    if (eng::Image* flash = painflashtexture.get()) flash->color.a = 0;
    cameranextposition = camerahighposition;
}

// ---- the health shared with the player body ----

plat::PlayerBody* playercontroller::Body() const {
    return gameObject().GetComponent<plat::PlayerBody>();
}

// Factor from the controller's hitpoints to the body's: with maxhitpoints 1000 and a body maximum
// of 100 it is 0.1, so 50 damage here costs the body 5, and 70 left on the body reads as 700. If
// either maximum is not positive, the two scales count as equal.
float playercontroller::BodyScale(const plat::PlayerBody& body) const {
    return maxhitpoints > 0 && body.maxHitPoints > 0 ? body.maxHitPoints / maxhitpoints : 1;
}

void playercontroller::SyncFromBody() {
    if (plat::PlayerBody* body = Body()) hitpoints = body->hitPoints / BodyScale(*body);
}

// Shows a tenth of the hitpoints, rounded: 1000 gives 100, 25 gives 2 and 35 gives 4.
int playercontroller::HealthReadout(float hp) {
    // The default rounding mode sends halves to the even neighbour.
    double r = std::nearbyint(static_cast<double>(hp) / 10.0);
    // Only NaN differs from itself. It would pass through the clamp, and converting it to int is
    // undefined.
    if (!(r == r)) return 0;
    r = std::clamp(r, static_cast<double>(std::numeric_limits<int>::min()),
                   static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(r);
}

// ---- every frame ----

void playercontroller::Frame() {
    SyncFromBody();
    eng::CharacterBody* body = controller.get();
    const float dt = eng::Time::deltaTime();

    // The walking basis: the camera's yaw alone.
    if (eng::GameObject* cam = mycamera.get()) {
        const eng::Vec3 f = cam->transform.forward();
        // Measured from the z axis towards x, so a camera looking along x gives 90 degrees. Its
        // pitch drops out, and looking up or down does not slow the walk.
        const float yaw = std::atan2(f.x, f.z) * eng::kRad2Deg;
        if (eng::GameObject* pivot = reference.get()) {
            pivot->transform.SetRotation(eng::Quat::Euler(0, yaw, 0));
            forward = pivot->transform.forward();
        } else {
            forward = eng::Quat::Euler(0, yaw, 0) * eng::Vec3::Forward();
        }
    }
    // The forward vector turned a quarter about the vertical: (0, 0, 1) gives (1, 0, 0).
    right = {forward.z, 0, -forward.x};

    // The sticks or keys, and how the body moves now, in its own frame.
    const float h = eng::Input::GetAxisRaw("Horizontal");
    const float v = eng::Input::GetAxisRaw("Vertical");
    // Read before this frame's move, so the footsteps, the animators and the run test all judge by
    // the motion of the move before.
    localvelocity =
        transform().InverseTransformDirection(body ? body->velocity() : eng::Vec3::Zero());
    const bool grounded = body && body->isGrounded();

    // On a ladder off the ground it climbs; otherwise it walks, runs, jumps or crouches.
    if (climbladder && !grounded && canclimb)
        Climb(v);
    else
        Walk(h, v);

    // Death; the rest of the frame still runs.
    if (hitpoints <= 0) Die();

    // The camera's height, and the animators.
    eng::Camera* mainCamera = eng::Camera::main();
    eng::Transform* camera = mainCamera ? &mainCamera->transform() : nullptr;
    // Eases the height instead of jumping to it: a frame of 0.025 seconds covers a tenth of the
    // remaining way.
    if (camera) cameranewpositionY = eng::Lerp(camera->localPosition.y, cameranextposition, dt * 4);
    for (eng::Animator* a : {weaponanimator.get(), headanimator.get()}) {
        if (!a) continue;
        a->SetBool("grounded", grounded);
        a->SetFloat("speed", localvelocity.Length(), dampTime, 0.1f);
    }
    if (camera) {
        eng::Vec3 p = camera->localPosition;
        cameranewposition = {p.x, cameranewpositionY, p.z};
        camera->localPosition = cameranewposition;
    }

    // The move, then landing and take-off.
    if (body) body->Move(moveDirection * dt);
    // Asked again because the move can change the contact; `grounded` above still tells the state
    // before it.
    const bool groundedNow = body && body->isGrounded();
    if (!prevGrounded && groundedNow) {
        Land();
    } else if (prevGrounded && !groundedNow) {
        if (eng::AudioSource* s2 = myAudioSource2.get()) s2->PlayOneShot(jumpclip);
    }
    prevGrounded = groundedNow;

    // Regeneration, through the body when there is one.
    if (hitpoints < maxhitpoints) {
        // Healing has to go through the body, since the next SyncFromBody would overwrite anything
        // added to hitpoints alone.
        if (plat::PlayerBody* pb = Body()) {
            pb->Heal(regen * dt * BodyScale(*pb));
            SyncFromBody();
        } else {
            hitpoints += regen * dt;
        }
    }

    // The health readouts.
    ShowHealth();
}

// Replaces the whole moveDirection, so no gravity acts on the ladder and no earlier fall speed
// survives. Clearing airTime also means that a fall caught by a ladder is not charged on landing.
void playercontroller::Climb(float v) {
    if (weaponselector* w = inventory.get()) w->hideweapons = true;
    crouching = false;
    airTime = 0;
    if (eng::AudioSource* s = myAudioSource.get()) {
        // `speed` is still the one Walk chose last; the test for zero guards the division.
        if (speed > 0 && localvelocity.Length() / speed >= 0.1f) {
            SetClip(*s, climbloop);
            PlayLooping(*s);
        } else {
            s->Stop();
        }
    }
    // Within 0.05 of the ladder's line the pull stops. A unit pull towards so near a point would
    // overshoot it and make the body tremble.
    const eng::Vec3 d = ladderposition - transform().position();
    addVector = d.Length() > 0.05f ? d.Normalized() : eng::Vec3::Zero();
    if (playerrotate* r = rotatescript.get()) {
        r->climbing = true;
        r->ladderforward = ladderforward;
    }
    // Normalising keeps only the sign of the input: half a stick climbs as fast as a full one, and
    // a negative value climbs down. The pull is added afterwards, so it works at full strength
    // beside the climb.
    targetDirection = (climbdirection * v).Normalized() + addVector;
    moveDirection = targetDirection * climbspeed;
}

// Sets x and z of moveDirection from the input, while y carries over between frames as the
// vertical speed. The normalised direction keeps diagonals from being faster than straight
// walking.
void playercontroller::Walk(float h, float v) {
    if (weaponselector* w = inventory.get()) w->hideweapons = false;
    if (playerrotate* r = rotatescript.get()) r->climbing = false;
    targetDirection = (right * h + forward * v).Normalized();
    targetVelocity = targetDirection;
    eng::CharacterBody* body = controller.get();
    eng::AudioSource* steps = myAudioSource.get();
    const double now = eng::Time::time();
    const float dt = eng::Time::deltaTime();

    if (body && body->isGrounded()) {
        airTime = 0;
        if (eng::Input::GetButtonDown("Crouch")) crouchcheck();
        const float height = crouching ? crouchHeight : normalHeight;
        // The centre sits at half the height, so the capsule's lower end stays at the feet when it
        // shrinks: height 2 puts it at 1, height 1.2 at 0.6.
        body->center = {0, height * 0.5f, 0};
        body->height = height;
        // Set only on the ground and kept in the air, so the last stance before leaving it decides
        // whether a ladder can be climbed or a run kept up.
        canrun = canrun2 = canclimb = !crouching;
        cameranextposition = crouching ? cameralowposition : camerahighposition;

        if (eng::Input::GetButton("Jump") && now > nextjump) {
            moveDirection.y = jumpHeight;
            nextjump = static_cast<float>(now + jumpinterval);
            if (steps) steps->PlayOneShot(jumpclip);
            SetAnimators("jump", true);
            // Jumping out of a crouch stands up by way of crouchcheck, so a low ceiling keeps the
            // player crouched.
            if (crouching) crouchcheck();
        } else {
            SetAnimators("jump", false);
        }

        // The footstep loop follows the speed chosen in the previous frame.
        if (steps) {
            if (speed <= 0 || localvelocity.Length() / speed < 0.1f) {
                steps->Pause();
            } else {
                // Exact comparison works because `speed` is copied from these same fields, not
                // calculated.
                if (speed == runspeed) {
                    if (steps->clip == walkloop || steps->clip == crouchloop)
                        SetClip(*steps, runloop);
                } else if (speed == crouchspeed) {
                    if (steps->clip == walkloop || steps->clip == runloop)
                        SetClip(*steps, crouchloop);
                } else {
                    // Walking replaces whatever clip is set, including the climbing loop left from
                    // a ladder.
                    SetClip(*steps, walkloop);
                }
                PlayLooping(*steps);
            }
        }
    } else {
        // Adds up the seconds in the air for Land, which reads the sum before the next grounded
        // Walk clears it.
        airTime += dt;
        moveDirection.y -= gravity * dt;
        // A jump becomes possible only a whole interval after the last airborne frame.
        nextjump = static_cast<float>(now + jumpinterval);
        if (steps) steps->Pause();
    }

    // Running needs real forward motion in the body's own frame, so holding the button while
    // standing or backing away keeps the normal speed.
    if (eng::Input::GetButton("Fire2") && canrun && localvelocity.z > 0.5f && canrun2) {
        speed = runspeed;
        running = true;
    } else {
        speed = crouching ? crouchspeed : normalspeed;
        running = false;
    }

    if (respondstoInput) {
        targetVelocity = targetVelocity * speed;
        moveDirection.x = targetVelocity.x;
        moveDirection.z = targetVelocity.z;
    } else {
        // Only the horizontal part stops when input is off; y is left alone so that a fall goes
        // on.
        moveDirection.x = 0;
        moveDirection.z = 0;
    }
}

void playercontroller::Land() {
    const double now = eng::Time::time();
    // The charge grows with the time in the air, not the height: 1.5 seconds with falldamage 10
    // costs 30.
    if (airTime > falltreshold) Damage(airTime * falldamage * 2);
    eng::AudioSource* steps = myAudioSource.get();
    if ((!steps || !steps->isPlaying()) && now > nextcheck)
        if (eng::AudioSource* s2 = myAudioSource2.get()) s2->PlayOneShot(landclip);
    // Moved on by silent landings too: after one at 10.0 seconds, others at 10.5 and 11.0 both
    // stay silent, because the second has pushed the limit to 11.3.
    nextcheck = static_cast<float>(now + kLandSoundGap);
}

void playercontroller::ShowHealth() {
    if (eng::Text* t = healthtext.get()) t->text = std::to_string(HealthReadout(hitpoints));
    // A fade towards the lost share of health, restarted every frame, covers dt / 0.5 of the
    // remaining way each frame.
    if (eng::Image* flash = painflashtexture.get()) {
        // With 750 hitpoints the flash heads for an alpha of 0.25; a frame of 0.02 seconds covers
        // 0.04 of the way there.
        const float target = std::clamp(1 - hitpoints / 1000, 0.0f, 1.0f);
        const float step = std::min(1.0f, eng::Time::deltaTime() / kPainFlashSeconds);
        flash->color.a += (target - flash->color.a) * step;
    }
}

void playercontroller::SetAnimators(const char* name, bool value) {
    if (eng::Animator* a = weaponanimator.get()) a->SetBool(name, value);
    if (eng::Animator* a = headanimator.get()) a->SetBool(name, value);
}

// ---- crouching, damage and death ----

void playercontroller::crouchcheck() {
    // The ray upwards guards the change in both directions: anything it hits on the layers of
    // `mask` leaves the stance as it is.
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(transform().position(), eng::Vec3::Up(), hit, kCrouchRayLength,
                               static_cast<uint32_t>(mask)))
        crouching = !crouching;
}

// Takes damage on the controller's scale. The view kick comes before the returns below, so it
// happens even when no pain sound is played.
void playercontroller::Feedback(float damage) {
    if (eng::GameObject* cam = recoilCamera.get())
        if (auto* recoil = cam->GetComponent<camerarotate>()) recoil->dorecoil(damage / 3);
    eng::AudioSource* steps = myAudioSource.get();
    eng::AudioSource* voice = myAudioSource2.get();
    if ((steps && steps->isPlaying()) || hitpoints < 0 || !voice) return;
    // Slot 0 keeps the sound played last, so that the same one never comes twice in a row.
    if (hurtsounds.size() < 2) return;
    const int i = eng::Random::Range(1, static_cast<int>(hurtsounds.size()));
    eng::ClipRef played = hurtsounds[static_cast<size_t>(i)];
    voice->Stop();
    voice->clip = played;
    voice->pitch = 0.9f + 0.1f * eng::Random::value();
    voice->Play();
    // Swaps the played sound into slot 0, outside the next draw: from A, B, C, drawing C leaves C,
    // B, A.
    hurtsounds[static_cast<size_t>(i)] = hurtsounds[0];
    hurtsounds[0] = played;
}

void playercontroller::Damage(float damage) {
    Feedback(damage);
    plat::PlayerBody* body = Body();
    if (!body) {
        hitpoints -= damage;
        return;
    }
    // The body takes it on its own scale; its damage report must not sound the pain twice.
    eng::Ref<playercontroller> self(this);
    // While this is set, BodyDamaged ignores the report that the call below sets off, as Feedback
    // has already run.
    forwarding_ = true;
    body->Damage(damage * BodyScale(*body));
    // The body's damage can run handlers that destroy this object, so no member may be touched
    // until the reference shows it still exists.
    if (!self) return;
    forwarding_ = false;
    SyncFromBody();
}

void playercontroller::BodyDamaged(float bodyAmount) {
    if (forwarding_) return;
    plat::PlayerBody* body = Body();
    // Dividing undoes BodyScale: 5 lost by the body at a scale of 0.1 kicks the view like 50 here.
    Feedback(body ? bodyAmount / BodyScale(*body) : bodyAmount);
    SyncFromBody();
}

// Reached from the death hook and also from each frame with no hitpoints left; dead_ lets only the
// first call leave a corpse. Without a PlayerBody the player's object is destroyed here, otherwise
// it stays.
void playercontroller::Die() {
    if (dead_) return;
    dead_ = true;
    if (!Deadplayer.empty()) {
        eng::GameObject* c =
            eng::Instantiate(Deadplayer, transform().position(), transform().rotation());
        corpse_ = c;
    }
    if (!Body()) eng::Destroy(&gameObject());
}
