// The console's `autoplay [SECONDS] [ATTEMPTS]`: the self-playing player plays the running mission
// or survival run and reports how it went.
//
// A mission is played until its clear or fail screen is on the way, or SECONDS of game time (600
// by default); a failed attempt is played again from the start, as the fail screen's restart
// does, up to ATTEMPTS in all (3 by default). Before each attempt, and in survival before the
// first wave and between waves, it buys medikits in the shop with the cash the store holds (up
// to two carried). One line per attempt and a summary:
//   autoplay attempt=1 result=failed time=<s> healthLost=<hp> shots=<n> medikits=<used>
//   autoplay level=<n> cleared=<0|1> time=<s of the clearing attempt> healthLost=<all attempts>
//            deaths=<failed attempts> medikits=<used in all> bought=<n>
// A survival run is played until the player falls (or SECONDS):
//   autoplay survival weapon=<number> wave=<reached> time=<s> healthLost=<hp> shots=<n>
//            hits=<shots that struck an enemy> kills=<n> ttk=<mean s from sight to kill>
//            reloads=<n> medikits=<used> bought=<n> held=<slot>:<s in hand>,...
//            death=<activity>,slot<n>[,reloading],near<enemies within 25 m>|none
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "engine/console.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/time.h"
#include "engine/world.h"
#include "hud/HudMenuListener.h"
#include "hud/MedikitMenuListener.h"
#include "mission/GameManager.h"
#include "platform/PlayerBody.h"
#include "state/Constants.h"
#include "state/Names.h"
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

// Medikits a player keeps in the pocket: it shops for more when it carries fewer.
constexpr int kMedikitsWanted = 2;

// A player with cash buys medikits before a fight, as a player would in the shop: the largest
// pack that brings it up to `kMedikitsWanted` and that it can pay for, through the HUD's
// medikit shop as its buttons do. Adds what it bought to `bought`.
void BuyMedikits(Console::Context& ctx, int& bought) {
    auto& store = eng::ProgressStore::Get();
    const int carried = std::max(0, store.GetInt(names::keys::kTotalMedikits));
    const int cash = store.GetInt(names::keys::kTotalCash);
    const ConsumableShop::Pack* pick = nullptr;
    for (const ConsumableShop::Pack& p : MedikitMenuListener::kMedikits.packs)
        if (carried + p.count <= kMedikitsWanted && p.price <= cash) pick = &p;
    HudMenuListener* hud = HudMenuListener::Instance.get();
    if (!pick || !hud) return;
    hud->ShowMedikitMenu();
    ctx.RunFrames(1);
    MedikitMenuListener* shop = eng::World::Get().FindObjectOfType<MedikitMenuListener>();
    if (shop) {
        shop->BuyMedikits(pick->price);
        // Counted while play is still stopped: once it goes on, one may be used at once.
        bought += std::max(0, store.GetInt(names::keys::kTotalMedikits) - carried);
        ctx.RunFrames(1);
        shop->HideMedikitMenu();
    }
    ctx.RunFrames(1);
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
    // It shops before the first wave and in each break between waves.
    int bought = 0, shoppedAfter = -1;
    BuyMedikits(ctx, bought);
    Play(ctx, seconds, [&] {
        if (const MyWaveManager* w = MyWaveManager::Instance.get();
            w && w->enemiesLeft() <= 0 && w->wave() != shoppedAfter && w->secondsToNextWave() > 0) {
            shoppedAfter = w->wave();
            BuyMedikits(ctx, bought);
        }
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
              " medikits=" + std::to_string(record.medikits) + " bought=" + std::to_string(bought) +
              " held=" + held + " death=" + (record.death.empty() ? "none" : record.death));
    return true;
}

bool Mission(Console::Context& ctx, double seconds, int attempts) {
    const int level = Constants::selectedLevel;
    float lostInAll = 0;
    int deaths = 0;
    bool cleared = false;
    double clearTime = 0;
    int bought = 0, used = 0;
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
        BuyMedikits(ctx, bought);
        float lost = 0;
        int shots = 0, medikits = 0;
        double played = 0;
        std::string result = "timeout";
        Play(ctx, seconds, [&] {
            if (AutoPlayer* p = player.get())
                lost = p->healthLost(), shots = p->shots(), played = p->secondsPlayed(),
                medikits = p->record().medikits;
            GameManager* gm = GameManager::Instance.get();
            if (gm && gm->clearStarted()) result = "cleared";
            if (gm && gm->failStarted()) result = "failed";
            return result != "timeout";
        });
        lostInAll += lost;
        used += medikits;
        if (result == "cleared") {
            cleared = true;
            clearTime = played;
        } else {
            ++deaths;
        }
        ctx.Print("autoplay attempt=" + std::to_string(attempt) + " result=" + result +
                  " time=" + Seconds(played) + " healthLost=" + FormatNumber(std::round(lost)) +
                  " shots=" + std::to_string(shots) + " medikits=" + std::to_string(medikits));
    }
    ctx.Print("autoplay level=" + std::to_string(level) + " cleared=" + (cleared ? "1" : "0") +
              " time=" + Seconds(clearTime) + " healthLost=" + FormatNumber(std::round(lostInAll)) +
              " deaths=" + std::to_string(deaths) + " medikits=" + std::to_string(used) +
              " bought=" + std::to_string(bought));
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
