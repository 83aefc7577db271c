// The enemy AI kit: an enemy patrols its waypoints, sees the player by ray cast, hears gunfire and
// explosions by their loudness and distance, chases along the level's navigation mesh round walls
// and crates, shoots with a hit chance after a reaction time, steps sideways while it shoots in
// the open, falls back behind cover when the player's fire comes its way or its magazine is
// empty (and reloads there), peeks out again, works round to the player's side when the player
// stays behind one cover, searches where it lost the player, takes damage through its hit boxes
// and dies through one death handling.
//
// Death handling, once per enemy: the enemy stops; "OnAIDeath" is sent to every component of its
// object (AIDeathListener implementers, and components with an "OnAIDeath" handler); the
// enemy-death hook runs; the enemy's minimap marker is removed; the body stops being a target
// (its colliders off, its tag cleared), falls over and is destroyed `corpseTime` later.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/sequence.h"
#include "platform/PathFollower.h"
#include "platform/damage.h"

namespace plat {

class PlayerBody;

// Implemented by components that want the AI kit's death notice.
class AIDeathListener {
public:
    virtual ~AIDeathListener() = default;
    virtual void OnAIDeath() = 0;
};

class EnemyAI : public eng::Component {
public:
    enum class State { Patrol, Chase, Attack, Search, Cover, Flank, Dead };

    float hitPoints = 100;
    // Patrol route: objects whose positions are visited in order, round and round.
    std::vector<eng::Ref<eng::GameObject>> waypoints;
    float walkSpeed = 1.8f;
    float runSpeed = 4;
    float sightRange = 30;
    float fieldOfView = 120;  // degrees, whole cone
    float attackRange = 20;
    float fireInterval = 1.2f;  // seconds (scaled) between shots
    float shotDamage = 8;
    float hitChance = 0.4f;  // 0 to 1
    float eyeHeight = 1.6f;
    // Seconds the enemy keeps chasing after it last saw the player.
    float memory = 6;
    // A hunter always knows where the living player is and closes in on the player until it
    // sees the player within attack range (survival waves); otherwise it patrols until it sees.
    bool hunt = false;
    // Seconds it then searches round the place it lost the player before it patrols again.
    float searchTime = 10;
    // How far off it hears a noise of loudness 1 (and comes to look); a louder one carries
    // that many times as far: a gunshot 1.6 times, an explosion 3 times.
    float hearingRange = 30;
    // Seconds from first seeing the player to its first shot.
    float reactionTime = 0;
    // Shots in its magazine (0: it never runs dry), and the seconds a reload takes.
    int magazine = 0;
    float reloadTime = 2;
    // Falls back behind cover under the player's fire and to reload, and peeks out again.
    bool useCover = true;
    // Steps sideways while shooting in the open.
    bool strafe = true;
    // Seconds the player may stay behind one cover out of this enemy's line of fire before the
    // enemy works round to its side.
    float flankAfter = 5;
    // Seconds the body lies before it is removed.
    float corpseTime = 3;
    eng::ClipRef shotSound{"enemyshot", nullptr};
    eng::ClipRef painSound{"enemypain", nullptr};
    eng::ClipRef deathSound{"enemydeath", nullptr};
    eng::ClipRef footstepSound{"footstep", nullptr};
    eng::ClipRef reloadSound{"reload", nullptr};

    BRASTION_FIELDS(EnemyAI, hitPoints, waypoints, walkSpeed, runSpeed, sightRange, fieldOfView,
                    attackRange, fireInterval, shotDamage, hitChance, eyeHeight, memory, searchTime,
                    hearingRange, corpseTime, hunt, shotSound, painSound, deathSound, footstepSound,
                    reloadSound, reactionTime, magazine, reloadTime, useCover, strafe, flankAfter)
    BRASTION_HANDLERS(EnemyAI, Die)
    void Frame() override;

    // Damage from a hit box, a character-damage component or a blast; alerts the enemy and kills
    // it when the hit points run out.
    void TakeDamage(float amount, const DamageInfo& info);
    // The full death handling (see above); nothing when already dead.
    void Die();
    bool dead() const { return state_ == State::Dead; }
    State state() const { return state_; }
    // Sees `body`: within range and view cone, and the first thing a ray from the eyes to its
    // chest, or else to its head (over low cover), meets is part of the player.
    bool CanSee(const PlayerBody& body) const;
    // A shot has a lane to `body`: the gun's rays a little to either side of the line to the
    // player's chest (or head) reach it past every wall and corner.
    bool HasLineOfFire(const PlayerBody& body) const;
    // One shot at the player: with the hit chance, the hit side is reported and the body damaged.
    // True when it hit.
    bool ShootAt(PlayerBody& body);
    // How many shots it has fired (its animation kicks the gun at each).
    int shotsFired() const { return shotsFired_; }

    // Alerts the enemy to the player at `where`: it comes there and looks round.
    void Alert(eng::Vec3 where);
    // A noise at `where`: every living enemy within its hearing range times `loudness` is
    // alerted and comes to look.
    static void HearNoise(eng::Vec3 where, float loudness);
    static constexpr float kShotLoudness = 1.6f, kExplosionLoudness = 3;
    // Metres above an enemy's feet of its chest, where a shot counts as passing it.
    static constexpr float kChestHeight = 1.2f;
    // A shot of the player from `where`: heard as a gunshot.
    static void HearShot(eng::Vec3 where);
    // ... flying along `direction`: the enemies it passes near know they are under fire.
    static void HearShot(eng::Vec3 where, eng::Vec3 direction);
    // The place it holds or makes for now (cover or a flank), when it has one.
    bool HasCoverPoint(eng::Vec3& out) const;
    bool reloading() const { return reloadUntil_ > 0; }
    // The corners of the path it follows now (empty when it goes straight or stands).
    const std::vector<eng::Vec3>& path() const { return route_.path(); }

    // Every living enemy of the running scene, in creation order.
    static std::vector<EnemyAI*> Living();

private:
    // Turns it to look along `along` (level).
    void Face(eng::Vec3 along);
    void MoveTowards(eng::Vec3 target, float speed);
    // Walks to `goal` along the navigation mesh (straight when there is none).
    void Travel(eng::Vec3 goal, float speed);
    void Search(double now);
    // A cover point near it, hidden from the player at `threat`; false when there is none.
    bool PickCover(eng::Vec3 threat, eng::Vec3& out);
    // A point to the player's side with a clear view of it; false when there is none.
    bool PickFlank(eng::Vec3 player, eng::Vec3& out);
    // A side step while it shoots, turned away from ledges and walls.
    void Strafe(eng::Vec3 toPlayer, double now);
    void Reload(double now);
    void Footsteps(float speed);
    eng::Sequence FallOver();
    eng::Vec3 Eye() const;
    State state_ = State::Patrol;
    int shotsFired_ = 0;
    size_t waypoint_ = 0;
    double lastSeen_ = -1e9, nextShot_ = 0;
    eng::Vec3 lastKnown_;
    bool hunting_ = false;  // saw or heard the player and has not given up yet
    double searchUntil_ = 0, nextStep_ = 0;
    eng::Vec3 searchPoint_;
    bool hasSearchPoint_ = false;
    // A new path when the goal has moved a metre, every second anyway, or once it is walked.
    PathFollower route_{1.0f, 1.0, 0.3f};
    double fireCheckAt_ = 0;
    bool fireClear_ = false;
    double sightSince_ = -1, lastSight_ = -1e9;  // the present sighting of the player
    int shotsLeft_ = -1;
    double reloadUntil_ = 0;
    double underFireAt_ = -1e9, hurtAt_ = -1e9;
    bool hasCover_ = false;
    eng::Vec3 cover_;
    double coverUntil_ = 0, coverTriedAt_ = -1e9;
    double strafeFlipAt_ = 0, strafeCheckAt_ = 0;
    float strafeSign_ = 1;
    bool strafeOk_ = false;
    eng::Vec3 anchor_;  // where the player stands still, and since when
    double anchorSince_ = 0, lastClearShot_ = -1e9;
    bool flanking_ = false;
    eng::Vec3 flankTo_;
    // The way it was last turned to look, and the turn that gave.
    bool faced_ = false;
    eng::Vec3 facedAlong_;
    eng::Quat facedTurn_;
};

// A part of an enemy's body that takes damage for it, times `multiplier` (a head: 3 or more).
class HitBox : public DamageReceiver {
public:
    float multiplier = 1;
    // The enemy; when unset, the nearest EnemyAI on this object or a parent.
    eng::Ref<EnemyAI> enemy;
    BRASTION_FIELDS(HitBox, multiplier, enemy)
    void ApplyDamage(float amount);
    void ReceiveDamage(const DamageInfo& info) override;
    bool IsStanding() const override;
    EnemyAI* owner() const;
};

}  // namespace plat
