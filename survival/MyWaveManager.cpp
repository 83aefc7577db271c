#include "survival/MyWaveManager.h"

#include <algorithm>
#include <string>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"
#include "hud/HudMenuListener.h"
#include "hud/kv_AdsController.h"
#include "platform/EnemyAI.h"
#include "platform/WeaponSet.h"
#include "state/AudioManager.h"
#include "state/Cash.h"
#include "state/Constants.h"

BRASTION_COMPONENT(MyWaveManager)

namespace {

constexpr float kFirstWaveDelay = 5;
constexpr float kNextWaveDelay = 12;
constexpr double kCoverAfter = 3;
constexpr double kCoverFor = 2.5;

}  // namespace

void MyWaveManager::Created() {
    if (FakeLoading) FakeLoading->SetActive(false);
}

void MyWaveManager::FirstFrame() {
    Constants::sceneToLoad = 2;
    Instance = this;
    std::vector<eng::GameObject*> nodes = eng::FindAllWithTag("EnemySpawner");
    SpawnerNodes.assign(nodes.begin(), nodes.end());
    if (SpawnerNodes.empty()) eng::Log::Warning("no enemy spawner: the waves bring no enemies");
    ScheduleWave(kFirstWaveDelay);
    totalEnemies = enemies;
}

void MyWaveManager::ScheduleWave(float delay) {
    startsAt_.push_back(eng::Time::time() + delay);
    std::sort(startsAt_.begin(), startsAt_.end());
    Invoke(&MyWaveManager::StartWave, delay);
}

double MyWaveManager::secondsToNextWave() const {
    if (startsAt_.empty()) return -1;
    return std::max(0.0, startsAt_.front() - eng::Time::time());
}

void MyWaveManager::StartWave() {
    // The earliest scheduled start is this one (a call from outside leaves the schedule as is).
    if (!startsAt_.empty() && startsAt_.front() <= eng::Time::time() + 1e-6)
        startsAt_.erase(startsAt_.begin());
    ++waveNumber;
    ShowMessage("Wave Number " + std::to_string(waveNumber));
    AudioManager::PlayNamed("wavestarted");
    enemies = totalEnemies;

    // Markers removed since the first frame are passed over; several enemies may share one.
    std::vector<eng::GameObject*> nodes;
    for (auto& n : SpawnerNodes)
        if (n) nodes.push_back(n.get());
    if (nodes.empty()) return;
    if (EnemyTemplate.empty()) {
        eng::Log::Error("no enemy template: wave " + std::to_string(waveNumber) + " is empty");
        return;
    }
    const eng::Quat rotation = transform().rotation();
    for (int i = 0; i < enemies; ++i) {
        eng::GameObject* at =
            nodes[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(nodes.size())))];
        if (eng::GameObject* e =
                eng::Instantiate(EnemyTemplate, at->transform.position(), rotation))
            Strengthen(*e, waveNumber);
    }
}

void MyWaveManager::CheckEnemiesStatus() {
    --enemies;
    if (enemies > 0) return;
    // A death reported when the count is already 0 ends the wave again: it pays again and
    // schedules one more wave start.
    ++totalEnemies;
    ShowMessage("Wave " + std::to_string(waveNumber) + " Ended");
    AudioManager::PlayNamed("waveended");
    Cash::Add(WavePay(waveNumber));
    if (plat::WeaponSet* weapons = plat::WeaponSet::Find();
        resupply && weapons && weapons->Resupply()) {
        ++resupplies_;
        eng::Log::Info("ammunition resupplied");
        eng::AudioSource::PlayClipAtPoint(resupplySound, weapons->transform().position());
    }
    StartSequence(WaveLoading());
    ScheduleWave(kNextWaveDelay);
}

void MyWaveManager::Strengthen(eng::GameObject& enemy, int wave) const {
    plat::EnemyAI* ai = enemy.GetComponentInChildren<plat::EnemyAI>();
    if (!ai || wave <= 1) return;
    const float k = static_cast<float>(wave - 1);
    ai->hitPoints *= 1 + healthGrowth * k;
    ai->shotDamage *= 1 + damageGrowth * k;
    // A template already sharper than the cap keeps its aim.
    ai->hitChance = std::max(ai->hitChance, std::min(maxHitChance, ai->hitChance + aimGrowth * k));
}

void MyWaveManager::ShowMessage(const std::string& text) {
    // The HUD's message dialogue, run by the sequencer itself; without a HUD it is skipped.
    if (HudMenuListener* hud = HudMenuListener::Instance.get())
        StartSequence(hud->ShowDialogue(text, {}));
}

eng::Sequence MyWaveManager::WaveLoading() {
    co_await eng::Seconds(kCoverAfter);
    if (FakeLoading) FakeLoading->SetActive(true);
    // The call returns at once; the cover stays its fixed time whether or not an ad shows.
    if (kv_AdsController* ads = kv_AdsController::Instance()) ads->ShowInterstitial();
    co_await eng::Seconds(kCoverFor);
    if (FakeLoading) FakeLoading->SetActive(false);
}
