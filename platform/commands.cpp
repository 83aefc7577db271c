// The automation console's event commands. Each runs the same code the play runs: the AI kit's
// death handling, the rescue trigger, the character damage, the pickup, the player body, the
// weapon set and the ad networks. A command that finds nothing to act on prints a note.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/AdNetworks.h"
#include "platform/DamageReceivers.h"
#include "platform/EnemyAI.h"
#include "platform/Hostage.h"
#include "platform/IntelPickup.h"
#include "platform/PhoneBridge.h"
#include "platform/PlayerBody.h"
#include "platform/Tags.h"
#include "platform/WeaponSet.h"
#include "platform/damage.h"

namespace plat {

namespace {

using eng::Console;
using Args = std::vector<std::string>;

// The whole string must be a number: "3x" stops early and fails, as do an empty string and a value
// too large for int. Negative numbers pass, so callers check the range themselves. `v` may have
// changed even when this returns false.
bool ParseInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A finite amount: "nan" and "inf" are refused.
bool ParseNumber(const std::string& s, float& v) {
    return eng::fields::Parse(s, v);
}

// The handlers here return false, with `error` set, only for bad arguments. A good command that
// finds nothing to do prints a note and returns true.
bool NoArgs(const std::string& name, const Args& a, std::string& error) {
    if (a.empty()) return true;
    error = name + " takes no argument";
    return false;
}

bool OnOff(const std::string& s, bool& on) {
    // The comma expression assigns first and then returns true; for other words `on` is left
    // untouched.
    if (s == "on") return on = true, true;
    if (s == "off") return on = false, true;
    return false;
}

// `found`, or nullptr after the note `missing` when it is null or the player is dead.
template <class T>
T* UnlessPlayerDead(Console::Context& ctx, const char* command, T* found, const char* missing,
                    const PlayerBody* player) {
    // The missing object is reported ahead of the dead player. A null `player` does not count as
    // dead, so a scene without a player body still gets `found`.
    const char* reason = !found                     ? missing
                         : player && player->dead() ? "the player is dead"
                                                    : nullptr;
    if (!reason) return found;
    ctx.Note(command, reason);
    return nullptr;
}

// The living player, or nullptr after a note.
PlayerBody* LivingPlayer(Console::Context& ctx, const char* command) {
    PlayerBody* p = PlayerBody::Find();
    // The player is both the thing looked for and the one tested for death, so null and dead each
    // get their own note.
    return UnlessPlayerDead(ctx, command, p, "no player", p);
}

// The weapon set of a living player, or nullptr after a note.
WeaponSet* PlayerWeapons(Console::Context& ctx, const char* command) {
    // The player is looked up with inactive ones included, so a dead body that has been switched
    // off still blocks the command.
    return UnlessPlayerDead(ctx, command, WeaponSet::Find(), "no weapon set",
                            PlayerBody::FindIncludingInactive());
}

bool EnemyDeath(Console::Context& ctx, const Args& a, std::string& error) {
    // Without an argument one enemy dies; with `all` the count is not consulted.
    int count = 1;
    bool all = false;
    if (a.size() > 1) {
        error = "enemy-death takes a count or all";
        return false;
    }
    if (a.size() == 1) {
        if (a[0] == "all")
            all = true;
        else if (!ParseInt(a[0], count) || count < 1) {
            error = "enemy-death takes a count of at least 1 or all";
            return false;
        }
    }
    // The list is fixed before the first death and held as references, because Die can remove
    // other enemies on it; a plain pointer could dangle by the time its turn comes.
    std::vector<eng::Ref<EnemyAI>> living;
    for (EnemyAI* e : EnemyAI::Living())
        living.emplace_back(e);
    if (living.empty()) {
        ctx.Note("enemy-death", "no living enemy");
        return true;
    }
    int killed = 0;
    for (auto& ref : living) {
        if (!all && killed == count) break;
        EnemyAI* e = ref.get();
        // Skipped enemies do not count. With five living, a count of 3 and the third taken along
        // by the second's death, Die runs on the first, second and fourth.
        if (!e || e->dead()) continue;  // a death report may have taken others with it
        e->Die();
        ++killed;
    }
    if (!all && killed < count)
        ctx.Note("enemy-death", "only " + std::to_string(killed) + " living enemies");
    return true;
}

bool HostageRescue(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("hostage-rescue", a, error)) return false;
    PlayerBody* player = LivingPlayer(ctx, "hostage-rescue");
    if (!player) return true;
    // Remembers whether an unfired trigger was seen, to choose between the two notes at the end.
    bool unfired = false;
    for (RescueTrigger* t : eng::World::Get().FindObjectsOfType<RescueTrigger>()) {
        if (t->fired()) continue;
        unfired = true;
        // Stops at the first trigger that is ready, so one command makes at most one rescue, and
        // calls the trigger directly without moving the player.
        if (t->Ready()) {
            t->PlayerInside(*player);
            return true;
        }
    }
    ctx.Note("hostage-rescue", unfired
                                   ? "no rescue trigger is ready (its hostage is following or dead)"
                                   : "no rescue trigger left");
    return true;
}

bool HostageDeath(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("hostage-death", a, error)) return false;
    for (Hostage* h : eng::World::Get().FindObjectsOfType<Hostage>()) {
        if (!h->alive()) continue;
        auto* health = h->gameObject().GetComponent<CharacterDamage>();
        if (!health) continue;  // a hostage without health cannot die
        // Deals the hit points that are left, but at least 1, so a hostage still alive at 0 points
        // gets a real hit: 40 left gives 40, 0 left gives 1. One hostage is hit per command.
        health->ApplyDamage(std::max(health->hitPoints, 1.0f), {}, h->transform().position(),
                            nullptr, false, false);
        return true;
    }
    ctx.Note("hostage-death", "no living hostage");
    return true;
}

bool IntelPickupCmd(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("intel-pickup", a, error)) return false;
    // Only a living player walks into an item: a dead one (removed by the fail sequence) or an
    // absent one picks nothing up, so no objective is met after a death.
    if (!LivingPlayer(ctx, "intel-pickup")) return true;
    // Other items share this component, so the object's name decides which count as intel. The
    // first unused match is taken, not the nearest.
    for (IntelPickup* p : eng::World::Get().FindObjectsOfType<IntelPickup>())
        if (!p->used() && IntelPickup::IsIntelName(p->gameObject().name)) {
            p->PickUp();
            return true;
        }
    ctx.Note("intel-pickup", "no intel item left");
    return true;
}

bool PlayerDamage(Console::Context& ctx, const Args& a, std::string& error) {
    float amount = 0;
    // The argument is checked before the player is looked up, so a bad amount is an error even
    // when there is no player. An amount of 0 is accepted.
    if (a.size() != 1 || !ParseNumber(a[0], amount) || amount < 0) {
        error = "player-damage takes an amount of 0 or more";
        return false;
    }
    if (PlayerBody* p = LivingPlayer(ctx, "player-damage")) p->Damage(amount);
    return true;
}

bool PlayerDeath(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("player-death", a, error)) return false;
    // Goes through the same Damage call as player-damage, with the points that are left and never
    // less than 1.
    if (PlayerBody* p = LivingPlayer(ctx, "player-death")) p->Damage(std::max(p->hitPoints, 1.0f));
    return true;
}

bool WeaponSwitch(Console::Context& ctx, const Args& a, std::string& error) {
    // The number is a slot in the weapon order, not a place among the carried guns as in
    // SelectCarried: `weapon-switch 5` means weapon 5 even when only two guns are carried.
    int slot = 0;
    if (a.size() != 1 || !ParseInt(a[0], slot)) {
        error = "weapon-switch takes a weapon number";
        return false;
    }
    WeaponSet* ws = WeaponSet::Find();
    if (!ws) {
        ctx.Note("weapon-switch", "no weapon set");
        return true;
    }
    // Select would refuse both cases with the same false, so they are told apart here to give each
    // its own note.
    Weapon* w = ws->WeaponAt(slot);
    if (!w)
        ctx.Note("weapon-switch", "no weapon in slot " + std::to_string(slot));
    else if (!w->carried)
        ctx.Note("weapon-switch", "weapon " + std::to_string(slot) + " is not carried");
    else
        ws->Select(slot);
    return true;
}

bool GrenadeThrow(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("grenade-throw", a, error)) return false;
    WeaponSet* ws = PlayerWeapons(ctx, "grenade-throw");
    if (!ws) return true;
    // The tests repeat the reasons BeginGrenadeThrow can refuse, so that each gets a note. The
    // grenade has no magazine, so `ammo` alone tells what is left.
    Weapon* g = ws->WeaponAt(WeaponSet::GrenadeSlot());
    if (!g)
        ctx.Note("grenade-throw", "no grenade weapon");
    else if (ws->throwing())
        ctx.Note("grenade-throw", "a throw is under way");
    else if (g->ammo <= 0)
        ctx.Note("grenade-throw", "no grenades left");
    else
        ws->BeginGrenadeThrow();
    return true;
}

// `fire [N]`: N shots, each as soon as the weapon can (the interval, an empty magazine's
// reload), as holding the trigger would; a weapon with nothing left stops with a note.
bool FireCmd(Console::Context& ctx, const Args& a, std::string& error) {
    int shots = 1;
    if (a.size() > 1 || (a.size() == 1 && (!ParseInt(a[0], shots) || shots < 1))) {
        error = "fire takes a number of shots of at least 1";
        return false;
    }
    // Held as a reference because frames run inside the loop below, and a scene change there can
    // destroy the weapon set.
    eng::Ref<WeaponSet> ws(PlayerWeapons(ctx, "fire"));
    if (!ws) return true;
    Weapon* w = ws->WeaponAt(ws->selected());
    // The grenade slot holds a weapon too, but it is thrown rather than fired, so it counts as no
    // gun.
    if (!w || ws->selected() == WeaponSet::GrenadeSlot()) {
        ctx.Note("fire", "no gun in hand");
        return true;
    }
    // Waiting is bounded: the longest wait is an interval or a reload, a few seconds.
    const int patience = ctx.fps * 10;
    for (int fired = 0; fired < shots; ++fired) {
        int waited = 0;
        while (true) {
            if (!ws) return true;
            // Fetched again on each pass, since the frames just run may have changed the weapon in
            // hand. If the set or the weapon is gone, the command ends without a note.
            w = ws->WeaponAt(ws->selected());
            if (!w) return true;
            // No reload call is needed here: Fire on an empty magazine starts one itself, and the
            // loop keeps trying until it is done.
            if (ws->Fire()) break;
            PlayerBody* player = PlayerBody::FindIncludingInactive();
            // Counts the magazine and the reserve together, so an empty magazine with rounds in
            // reserve keeps waiting. If each shot spends one round, `fire 8` with 5 left reports 5
            // shots.
            if (w->TotalAmmo() <= 0 || (player && player->dead()) || ++waited > patience) {
                ctx.Note("fire", w->TotalAmmo() <= 0
                                     ? "out of ammunition after " + std::to_string(fired) + " shots"
                                     : "the weapon cannot fire");
                return true;
            }
            // Runs the game forward from inside the command, which is what lets the shot interval
            // and the reload pass. After the last shot no further frame is run.
            ctx.RunFrames(1);
        }
    }
    return true;
}

bool ReloadCmd(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("reload", a, error)) return false;
    WeaponSet* ws = PlayerWeapons(ctx, "reload");
    if (!ws) return true;
    Weapon* w = ws->WeaponAt(ws->selected());
    // Must come before the full-magazine test: a weapon without a magazine has clip 0 of 0, which
    // would be reported as full.
    if (!w || w->magazine <= 0)
        ctx.Note("reload", "the weapon in hand has no magazine");
    else if (ws->reloading())
        ctx.Note("reload", "a reload is under way");
    else if (w->clip >= w->magazine)
        ctx.Note("reload", "the magazine is full");
    else if (w->ammo <= 0)
        ctx.Note("reload", "no rounds left to load");
    else
        ws->Reload();
    return true;
}

bool AimCmd(Console::Context& ctx, const Args& a, std::string& error) {
    bool on = false;
    if (a.size() != 1 || !OnOff(a[0], on)) {
        error = "aim takes on|off";
        return false;
    }
    // SetAiming latches, so the aim stays on after the command returns, with no button held.
    if (WeaponSet* ws = PlayerWeapons(ctx, "aim")) ws->SetAiming(on);
    return true;
}

// `weapon-pickup`: the player walks into the nearest gun lying about.
bool WeaponPickupCmd(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("weapon-pickup", a, error)) return false;
    PlayerBody* player = LivingPlayer(ctx, "weapon-pickup");
    if (!player) return true;
    WeaponPickup* nearest = nullptr;
    float best = 0;
    for (WeaponPickup* p : eng::World::Get().FindObjectsOfType<WeaponPickup>()) {
        float d = eng::Distance(p->transform().position(), player->transform().position());
        // `best` means nothing until a first gun is found, hence the null test. On equal distances
        // the gun found first stays.
        if (!nearest || d < best) nearest = p, best = d;
    }
    // Only the nearest gun is tried; if it is refused, the command does not go on to one farther
    // away.
    if (!nearest)
        ctx.Note("weapon-pickup", "no gun lying about");
    else if (!nearest->PickUp())
        ctx.Note("weapon-pickup",
                 "no weapon set can take weapon " + std::to_string(nearest->weaponNumber));
    return true;
}

// `print weapon`: the weapon in hand and its rounds.
bool PrintWeapon(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("print weapon", a, error)) return false;
    WeaponSet* ws = WeaponSet::Find();
    // Needs no living player, so the weapon can still be printed after a death. No weapon set and
    // nothing in hand both print `weapon none`.
    Weapon* w = ws ? ws->WeaponAt(ws->selected()) : nullptr;
    if (!w) {
        ctx.Print("weapon none");
        return true;
    }
    ctx.Print("weapon " + std::to_string(ws->selected()) + " " + w->gameObject().name +
              " clip=" + std::to_string(w->clip) + " ammo=" + std::to_string(w->ammo) +
              " reloading=" + (ws->reloading() ? "true" : "false") +
              " aiming=" + (ws->aiming() ? "true" : "false"));
    return true;
}

bool TargetHit(Console::Context& ctx, const Args& a, std::string& error) {
    float amount = 0;
    if (a.empty() || a.size() > 2 || !ParseNumber(a[0], amount) || amount < 0 ||
        (a.size() == 2 && a[1] != "all")) {
        error = "target-hit takes an amount and optionally all";
        return false;
    }
    // A second argument can only be `all` once the check above has passed, so the count is enough.
    const bool all = a.size() == 2;
    // Collected before the first hit and held as references, because one target's destruction may
    // take others with it; those gone by their turn are skipped.
    std::vector<eng::Ref<eng::GameObject>> targets;
    for (eng::GameObject* o : eng::FindAllWithTag(plat::tags::kExplodeable))
        if (auto* r = o->GetComponent<DamageReceiver>(); r && r->IsStanding()) {
            targets.emplace_back(o);
            if (!all) break;
        }
    if (targets.empty()) {
        ctx.Note("target-hit", "no standing target");
        return true;
    }
    WeaponSet* ws = WeaponSet::Find();
    eng::GameObject* cam = eng::FindWithTag(plat::tags::kMainCamera);
    for (auto& ref : targets) {
        eng::GameObject* o = ref.get();
        if (!o) continue;
        eng::Vec3 at = o->transform.position();
        // Without a main camera the shot is taken to start one step behind the target, so `dir`
        // follows Vec3::Forward and is never built from a zero vector.
        eng::Vec3 from = cam ? cam->transform.position() : at - eng::Vec3::Forward();
        eng::Vec3 dir = (at - from).Normalized();
        if (ws) {
            // The normal is left at its zero default, which DeliverHit takes as a surface facing
            // the shot. The point is the target's own position, as no ray was cast.
            ws->DeliverHit(*o, amount, at, dir);
            continue;
        }
        // No weapon set in the scene: the hit still comes from the player.
        DamageInfo info;
        // Filled in by hand as a weapon hit by the player, so the receiver is still damaged. The
        // hit effect and bullet mark belong to DeliverHit and do not appear on this path.
        info.amount = amount;
        info.kind = DamageKind::Weapon;
        info.point = at;
        info.direction = dir;
        info.attackerPosition = from;
        info.fromPlayer = true;
        if (auto* r = o->GetComponent<DamageReceiver>()) r->ReceiveDamage(info);
    }
    return true;
}

bool AdReady(Console::Context&, const Args& a, std::string& error) {
    // Both words are checked before either network is touched, so a bad command changes nothing.
    // The setting lasts until the next runtime start resets the simulation.
    bool on = false;
    if (a.size() != 2 || (a[0] != "first" && a[0] != "second") || !OnOff(a[1], on)) {
        error = "ad-ready takes first|second on|off";
        return false;
    }
    if (a[0] == "first")
        AdSimulation::SetFirstLoaded(on);
    else
        AdSimulation::SetSecondReady(on);
    return true;
}

bool VideoResult(Console::Context&, const Args& a, std::string& error) {
    // A wrong word and a wrong number of arguments both fall through to the one usage error below.
    if (a.size() == 1) {
        if (a[0] == "finished") return AdSimulation::SetVideoResult(ShowResult::Finished), true;
        if (a[0] == "skipped") return AdSimulation::SetVideoResult(ShowResult::Skipped), true;
        if (a[0] == "failed") return AdSimulation::SetVideoResult(ShowResult::Failed), true;
    }
    error = "video-result takes finished|skipped|failed";
    return false;
}

bool PrintPlayer(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("print player", a, error)) return false;
    // Inactive players are included, so the hit points can still be read after a death has
    // switched the player off.
    PlayerBody* p = PlayerBody::FindIncludingInactive();
    if (!p) {
        ctx.Print("player absent");
        return true;
    }
    ctx.Print("player hitPoints=" + eng::FormatNumber(p->hitPoints) +
              " maxHitPoints=" + eng::FormatNumber(p->maxHitPoints));
    return true;
}

std::string Position(eng::Vec3 p) {
    return "(" + eng::FormatRounded(p.x, 1000) + " " + eng::FormatRounded(p.y, 1000) + " " +
           eng::FormatRounded(p.z, 1000) + ")";
}

// `print view`: where the main camera is and where it looks (the way the player's shots go):
// its compass heading, clockwise from +z, and its elevation, up positive, in degrees.
bool PrintView(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("print view", a, error)) return false;
    eng::GameObject* cam = eng::FindWithTag(plat::tags::kMainCamera);
    if (!cam) {
        ctx.Print("view none");
        return true;
    }
    const eng::Vec3 f = cam->transform.forward();
    // x comes before z so that the angle starts at +z and grows towards +x: facing +x gives 90,
    // facing -x gives -90, which the next line turns into 270.
    double yaw = std::atan2(f.x, f.z) * eng::kRad2Deg;
    if (yaw < 0) yaw += 360;
    // Height against horizontal length: a forward of (0, 0.6, 0.8) gives about 36.87 degrees.
    // Straight up the length is 0, and atan2 still gives 90.
    const double pitch = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)) * eng::kRad2Deg;
    std::string heading = eng::FormatRounded(yaw, 100);
    // A yaw just under 360, such as 359.999, rounds up to 360 in the text; it is printed as 0 so
    // that one direction has one name.
    if (heading == "360") heading = "0";
    ctx.Print("view position=" + Position(cam->transform.position()) + " yaw=" + heading +
              " pitch=" + eng::FormatRounded(pitch, 100));
    return true;
}

const char* StateName(EnemyAI::State s) {
    // There is no default case, so a compiler that warns about switches can point out a state
    // added to the enum but not here. Until it gets a case, such a state prints as dead.
    switch (s) {
        case EnemyAI::State::Patrol:
            return "patrol";
        case EnemyAI::State::Chase:
            return "chase";
        case EnemyAI::State::Attack:
            return "attack";
        case EnemyAI::State::Search:
            return "search";
        case EnemyAI::State::Cover:
            return "cover";
        case EnemyAI::State::Flank:
            return "flank";
        case EnemyAI::State::Dead:
            break;
    }
    return "dead";
}

// `print enemies`: every living enemy in creation order, where it stands and what it does.
bool PrintEnemies(Console::Context& ctx, const Args& a, std::string& error) {
    if (!NoArgs("print enemies", a, error)) return false;
    // Plain pointers are enough here, unlike in enemy-death: the loop only reads, so no enemy goes
    // away during it.
    const std::vector<EnemyAI*> living = EnemyAI::Living();
    if (living.empty()) ctx.Print("enemies none");
    for (EnemyAI* e : living)
        ctx.Print(
            "enemy " + e->gameObject().name + " position=" + Position(e->transform().position()) +
            " state=" + StateName(e->state()) + " hitPoints=" + eng::FormatNumber(e->hitPoints));
    return true;
}

// The lambda runs while static objects are being initialized, and the constant exists only to
// trigger it. Console::Register, RegisterPrint and AddStartHook must therefore work before main
// begins.
const bool registered = [] {
    using Command = bool (*)(Console::Context&, const Args&, std::string&);
    // A new command needs a handler with exactly this signature and a row here; the order of the
    // rows does not matter.
    const std::pair<const char*, Command> commands[] = {{"enemy-death", EnemyDeath},
                                                        {"hostage-rescue", HostageRescue},
                                                        {"hostage-death", HostageDeath},
                                                        {"intel-pickup", IntelPickupCmd},
                                                        {"player-damage", PlayerDamage},
                                                        {"player-death", PlayerDeath},
                                                        {"weapon-switch", WeaponSwitch},
                                                        {"grenade-throw", GrenadeThrow},
                                                        {"target-hit", TargetHit},
                                                        {"fire", FireCmd},
                                                        {"reload", ReloadCmd},
                                                        {"aim", AimCmd},
                                                        {"weapon-pickup", WeaponPickupCmd},
                                                        {"ad-ready", AdReady},
                                                        {"video-result", VideoResult}};
    // These are registered by the word that follows `print`, so `weapon` here answers `print
    // weapon` and does not clash with the commands above.
    const std::pair<const char*, Command> prints[] = {{"weapon", PrintWeapon},
                                                      {"player", PrintPlayer},
                                                      {"view", PrintView},
                                                      {"enemies", PrintEnemies}};
    for (const auto& [name, run] : commands)
        Console::Register(name, run);
    for (const auto& [what, run] : prints)
        Console::RegisterPrint(what, run);
    // Each runtime start begins with fresh simulated networks and an empty bridge record.
    eng::Runtime::AddStartHook([] {
        // Whatever ad-ready or video-result set in an earlier run is dropped here, so they have to
        // be given again after a start.
        AdSimulation::Reset();
        PhoneBridge::Reset();
    });
    return true;
}();

}  // namespace

}  // namespace plat
