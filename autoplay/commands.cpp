// The console's `autoplay [SECONDS] [ATTEMPTS]`: the self-playing player plays the running mission
// or survival run and reports how it went.
//
// A mission is played until its clear or fail screen is on the way, or SECONDS of game time (600
// by default); a failed attempt is played again from the start, as the fail screen's restart
// does, up to ATTEMPTS in all (3 by default). One line per attempt and a summary:
//   autoplay attempt=1 result=failed time=<s> healthLost=<hp> shots=<n>
//   autoplay level=<n> cleared=<0|1> time=<s of the clearing attempt> healthLost=<all attempts>
//            deaths=<failed attempts>
// A survival run is played until the player falls (or SECONDS):
//   autoplay survival weapon=<number> wave=<reached> time=<s> healthLost=<hp> shots=<n>
//            hits=<shots that struck an enemy> kills=<n> ttk=<mean s from sight to kill>
//            reloads=<n> medikits=<used> held=<slot>:<s in hand>,...
//            death=<activity>,slot<n>[,reloading],near<enemies within 25 m>|none
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "engine/console.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"
#include "mission/GameManager.h"
#include "platform/PlayerBody.h"
#include "state/Constants.h"
#include "survival/MyWaveManager.h"

namespace {

using eng::Console;
using eng::FormatNumber;

std::string Seconds(double s) {
    return FormatNumber(static_cast<float>(std::round(s * 10) / 10));
}

// The self-playing player on the player's object, put there when it is not yet; null when
// there is no player.
AutoPlayer* Attach() {
    plat::PlayerBody* body = plat::PlayerBody::Find();
    if (!body) return nullptr;
    eng::GameObject& o = body->gameObject();
    if (AutoPlayer* old = o.GetComponent<AutoPlayer>()) return old;
    return o.AddComponent<AutoPlayer>();
}

// Runs frames until `done` holds or `seconds` of game time have passed.
template <class Done>
void Play(Console::Context& ctx, double seconds, Done done) {
    const double until = eng::Time::time() + seconds;
    while (!done() && eng::Time::time() < until)
        ctx.RunFrames(1);
}

bool Survival(Console::Context& ctx, double seconds) {
    eng::Ref<AutoPlayer> player(Attach());
    if (!player) {
        ctx.Note("autoplay", "no player");
        return true;
    }
    const int weapon = Constants::currentWeapon;
    float lost = 0;
    int shots = 0;
    double played = 0;
    AutoPlayer::Record record;
    Play(ctx, seconds, [&] {
        if (AutoPlayer* p = player.get())
            lost = p->healthLost(), shots = p->shots(), played = p->secondsPlayed(),
            record = p->record();
        plat::PlayerBody* body = plat::PlayerBody::FindIncludingInactive();
        if (body && body->dead())
            if (AutoPlayer* p = player.get()) p->NoteDeath(*body);
        return !body || body->dead();
    });
    if (AutoPlayer* p = player.get()) record = p->record();
    const MyWaveManager* waves = MyWaveManager::Instance.get();
    std::string held;
    for (size_t slot = 0; slot < record.secondsBySlot.size(); ++slot)
        if (record.secondsBySlot[slot] > 0)
            held += (held.empty() ? "" : ",") + std::to_string(slot) + ":" +
                    Seconds(record.secondsBySlot[slot]);
    ctx.Print("autoplay survival weapon=" + std::to_string(weapon) +
              " wave=" + std::to_string(waves ? waves->wave() : 0) + " time=" + Seconds(played) +
              " healthLost=" + FormatNumber(std::round(lost)) + " shots=" + std::to_string(shots) +
              " hits=" + std::to_string(record.hits) + " kills=" + std::to_string(record.kills) +
              " ttk=" + Seconds(record.kills ? record.killSeconds / record.kills : 0) +
              " reloads=" + std::to_string(record.reloads) +
              " medikits=" + std::to_string(record.medikits) + " held=" + held +
              " death=" + (record.death.empty() ? "none" : record.death));
    return true;
}

bool Mission(Console::Context& ctx, double seconds, int attempts) {
    const int level = Constants::selectedLevel;
    float lostInAll = 0;
    int deaths = 0;
    bool cleared = false;
    double clearTime = 0;
    for (int attempt = 1; attempt <= attempts && !cleared; ++attempt) {
        if (attempt > 1) {
            // As the fail screen's restart: the level again from its start.
            eng::World& w = eng::World::Get();
            w.LoadSceneNow(w.SceneIndex("Chapters"));
            ctx.RunFrames(1);
        }
        eng::Ref<AutoPlayer> player(Attach());
        if (!player) {
            ctx.Note("autoplay", "no player");
            return true;
        }
        float lost = 0;
        int shots = 0;
        double played = 0;
        std::string result = "timeout";
        Play(ctx, seconds, [&] {
            if (AutoPlayer* p = player.get())
                lost = p->healthLost(), shots = p->shots(), played = p->secondsPlayed();
            GameManager* gm = GameManager::Instance.get();
            if (gm && gm->clearStarted()) result = "cleared";
            if (gm && gm->failStarted()) result = "failed";
            return result != "timeout";
        });
        lostInAll += lost;
        if (result == "cleared") {
            cleared = true;
            clearTime = played;
        } else {
            ++deaths;
        }
        ctx.Print("autoplay attempt=" + std::to_string(attempt) + " result=" + result +
                  " time=" + Seconds(played) + " healthLost=" + FormatNumber(std::round(lost)) +
                  " shots=" + std::to_string(shots));
    }
    ctx.Print("autoplay level=" + std::to_string(level) + " cleared=" + (cleared ? "1" : "0") +
              " time=" + Seconds(clearTime) + " healthLost=" + FormatNumber(std::round(lostInAll)) +
              " deaths=" + std::to_string(deaths));
    return true;
}

bool Autoplay(Console::Context& ctx, const std::vector<std::string>& a, std::string& error) {
    double seconds = 600;
    int attempts = 3;
    try {
        if (a.size() > 2) throw std::invalid_argument("too many");
        if (!a.empty()) seconds = std::stod(a[0]);
        if (a.size() > 1) attempts = std::stoi(a[1]);
    } catch (const std::exception&) {
        error = "autoplay [SECONDS] [ATTEMPTS] takes a number of seconds and of attempts";
        return false;
    }
    if (!(seconds > 0) || attempts < 1) {
        error = "autoplay needs seconds above 0 and at least one attempt";
        return false;
    }
    if (Constants::sceneToLoad == 2 || MyWaveManager::Instance) return Survival(ctx, seconds);
    if (!GameManager::Instance) {
        ctx.Note("autoplay", "no mission or survival run is playing");
        return true;
    }
    return Mission(ctx, seconds, attempts);
}

const bool registered = [] {
    Console::Register("autoplay", Autoplay);
    return true;
}();

}  // namespace
