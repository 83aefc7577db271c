// A player that plays by itself, as a fair human would, so that a level's difficulty can be
// measured headless: it knows what the radar shows (where the enemies, hostages, intel and targets
// are), walks the navigation mesh to the nearest thing left to do, turns the view through the
// mouse axes no faster than a hand does, reacts to an enemy coming into sight only after a
// reaction time, aims with a wobble that settles while it holds one target and the gun's own
// spread, falls back out of the enemies' sight to regenerate when hurt, uses a medikit when low,
// reloads and changes guns when one runs dry and picks up the guns that fallen enemies leave.
//
// It uses each gun as it is meant: it stays on the enemy in its sights rather than turning to
// each new face; a gun whose spread keeps its shots on a chest is fired when the sights are on
// it, a wider automatic gun held down while they sweep over the body; a submachine gun, a
// shotgun or a machine gun is taken in close, a rifle or a pistol shoots from where it stands; a
// long reload under fire is done out of sight; out of rounds it fetches more from an ammunition
// crate or a gun lying about.
//
// It sits on the player object and drives the same input the keys and the mouse do ("Horizontal",
// "Vertical", "Mouse X", "Mouse Y", "Fire2" to run) and the weapon set's fire, aim and reload.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "platform/PathFollower.h"

namespace plat {
class EnemyAI;
class PlayerBody;
class WeaponSet;
}  // namespace plat

class AutoPlayer : public eng::Component {
public:
    // Seconds from an enemy coming into sight to the first turn towards it.
    float reactionTime = 0.4f;
    // Degrees a second the view turns at most.
    float turnRate = 220;
    // Metres: how far the aim wanders round the enemy's chest; redrawn every `wobbleSeconds`.
    float aimError = 0.35f;
    float wobbleSeconds = 0.5f;
    // Holding one target, the wander settles to this fraction of `aimError` over about
    // `settleSeconds`.
    float settledAim = 0.4f;
    float settleSeconds = 0.8f;
    // Fractions of the maximum hit points: below `retreatHealth` it falls back into cover,
    // and comes out again at `resumeHealth`; below `medikitHealth` it uses a medikit.
    float retreatHealth = 0.45f;
    float resumeHealth = 0.9f;
    float medikitHealth = 0.3f;
    // Metres it keeps from a target it shoots at (and at most 4 more): outside the blast of the
    // target and of the drum beside it.
    float targetStandOff = 11;
    // Metres beyond which it closes in on an enemy it sees rather than trading shots.
    float engageRange = 30;
    // Seed of its own random choices (aim wobble, reaction); 0: drawn from the game's random.
    int seed = 0;

    BRASTION_FIELDS(AutoPlayer, reactionTime, turnRate, aimError, wobbleSeconds, settledAim,
                    settleSeconds, retreatHealth, resumeHealth, medikitHealth, targetStandOff,
                    engageRange, seed)
    void FirstFrame() override;
    void Frame() override;
    void Disabled() override;

    // What it did so far: hit points lost, shots fired, and the game seconds played.
    float healthLost() const { return healthLost_; }
    int shots() const { return shots_; }
    double secondsPlayed() const { return played_; }
    // How its fighting went, for a reader tuning the game: shots that struck an enemy, kills,
    // reloads begun, medikits used, game seconds with each weapon slot in hand.
    struct Record {
        int hits = 0, kills = 0, reloads = 0, medikits = 0;
        std::vector<double> secondsBySlot;
        // Game seconds from each killed enemy's coming into sight to its fall, summed.
        double killSeconds = 0;
        // What it was doing when it fell: its activity, the weapon in hand and whether it was
        // reloading, and how many living enemies stood within 25 m.
        std::string death;
    };
    const Record& record() const { return record_; }
    // Notes in the record what it was doing when `body` fell (once).
    void NoteDeath(const plat::PlayerBody& body);
    // What it is doing now, for a reader of its trace: "fight", "cover", "goal", "idle".
    const char* activity() const { return activity_; }

private:
    struct Goal {
        bool any = false;
        eng::Vec3 where;
        eng::GameObject* target = nullptr;  // a mission target to shoot from afar
        float stopAt = 0.5f;                // metres from `where` that count as there
        bool item = false;                  // a thing to walk onto: an item or a trigger
    };
    plat::EnemyAI* PickEnemy(plat::PlayerBody& body, double now);
    bool Sees(const eng::GameObject& what, eng::Vec3 point) const;
    static bool SeesFrom(eng::Vec3 eye, const eng::GameObject& what, eng::Vec3 point);
    // A point on the mesh `at` to `at` + 3 m from `target` that sees its `centre`, the nearest
    // of a few drawn round the player; false when none is found.
    bool StandOff(const eng::GameObject& target, eng::Vec3 centre, float at, eng::Vec3& out);
    Goal NextGoal(plat::PlayerBody& body, double now);
    bool FindCover(plat::PlayerBody& body, eng::Vec3& out);
    bool HiddenFromEnemies(eng::Vec3 point) const;
    // Whether a side step along `direction` keeps the feet on the mesh at the same height.
    bool Footing(eng::Vec3 direction) const;
    // Walks towards `goal` along the mesh; the heading it walks in, or zero when there.
    eng::Vec3 Steer(eng::Vec3 goal, float stopAt, double now);
    void Move(eng::Vec3 heading, bool run);
    // Turns the view towards `point`; the angle left between the view and the point.
    float TurnTowards(eng::Vec3 point);
    // Aims at `aim` on `target` and fires when the sights are on it, `reactionTime` after
    // `since` (when it came into sight).
    void FightWith(plat::WeaponSet& weapons, const eng::GameObject& target, eng::Vec3 aim,
                   double since, double now);
    void LookAfterGun(plat::WeaponSet& weapons, bool inFight);
    void Medikit(plat::PlayerBody& body, double now);
    eng::Vec3 Eye() const;
    float Random(float lo, float hi);
    // Adds what the body lost since the last look to `healthLost_`.
    void CountLoss(const plat::PlayerBody& body);

    std::mt19937 rng_;
    eng::Ref<eng::GameObject> enemy_;  // the enemy it has in sight
    double enemySince_ = 0;            // when that enemy came into sight
    double lastLook_ = -1;             // when the sight lines were last checked
    eng::Vec3 wobble_, wobbleGoal_;
    double wobbleAt_ = 0;
    bool retreating_ = false;
    bool dry_ = false;  // not a round left in any gun
    bool hasCover_ = false;
    eng::Vec3 cover_;
    bool hasGoal_ = false;  // the goal it walked to at the last look
    eng::Vec3 lastGoal_;
    bool hasStandOff_ = false;
    eng::Vec3 standOff_;
    double standOffAt_ = -100;
    double coverAt_ = -100;
    std::vector<eng::Vec3> trail_;  // where it has walked: the way back is out of sight
    // A new path when the goal has moved 1.5 m, every 1.5 s anyway, or once it is walked.
    plat::PathFollower route_{1.5f, 1.5, 0.5f};
    // Items left alone until a time: the mesh does not lead there (a ladder's roof) or the way
    // was held up.
    std::vector<std::pair<eng::Vec3, double>> unreachable_;
    eng::Vec3 headwayGoal_;  // the item it walks to, the nearest it came, and when
    float nearest_ = 0;
    double headwayAt_ = 0, pursuedAt_ = -100;
    eng::Vec3 lastPos_;
    double progressAt_ = 0;
    bool detour_ = false;
    eng::Vec3 detourTo_;
    double detourUntil_ = 0;
    double medikitAt_ = -100;
    double strafeFlip_ = 0, strafeCheckAt_ = 0;
    float strafe_ = 1;
    bool strafeOk_ = false;
    float lastHp_ = -1;
    float healthLost_ = 0;
    int shots_ = 0;
    double played_ = 0;
    const char* activity_ = "idle";
    Record record_;
    bool wasReloading_ = false;
    int heldSlot_ = -1;
};
