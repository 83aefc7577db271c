// Drives the enemy waves of the survival scene. The first wave starts 5 seconds after the
// scene's first frame; wave k spawns k + 2 enemies at random spawner markers, and when the last
// of them is reported dead the sequencer announces the end, pays 100 x k + 500 cash, covers the
// screen for an interstitial between 3 and 5.5 seconds later and starts the next wave 12
// seconds after the end. Waves never stop: a run ends only with the player's death.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/sequence.h"

class MyWaveManager : public eng::Component {
public:
    // The running sequencer, set on its first frame; the enemy-death report reaches it here.
    static inline eng::Ref<MyWaveManager> Instance;

    // Cover panel shown between waves while an advertisement may play; hidden on creation.
    eng::Ref<eng::GameObject> FakeLoading;
    // Every object tagged "EnemySpawner", found on the first frame: the spawn points.
    std::vector<eng::Ref<eng::GameObject>> SpawnerNodes;
    // The enemy spawned for each place in a wave.
    eng::TemplateRef EnemyTemplate;
    // Each wave's enemies are stronger than the first's: their hit points and shot damage grow
    // by these fractions a wave, their hit chance by `aimGrowth` a wave up to `maxHitChance`.
    float healthGrowth = 0.1f;
    float damageGrowth = 0.06f;
    float aimGrowth = 0.015f;
    float maxHitChance = 0.55f;
    // When a wave ends the player's guns are topped up to the rounds they start with.
    bool resupply = true;
    eng::ClipRef resupplySound{"pickup", nullptr};

private:
    // Enemies of the running wave not yet reported dead; before the first wave, its size.
    int enemies = 3;
    // Size of the next wave to start.
    int totalEnemies = 0;
    // Number of the wave started last; the first wave is 1.
    int waveNumber = 0;

public:
    BRASTION_FIELDS(MyWaveManager, FakeLoading, SpawnerNodes, EnemyTemplate, enemies, totalEnemies,
                    waveNumber, healthGrowth, damageGrowth, aimGrowth, maxHitChance, resupply,
                    resupplySound)
    BRASTION_HANDLERS(MyWaveManager, StartWave, CheckEnemiesStatus)
    void Created() override;
    void FirstFrame() override;

    // Starts the next wave: its message and sound, then its enemies.
    void StartWave();
    // Counts one enemy of the running wave dead; at 0 the wave ends.
    void CheckEnemiesStatus();
    // The between-waves sequence: the cover panel and the interstitial (scaled time).
    eng::Sequence WaveLoading();
    // Makes a spawned enemy as strong as wave `wave` asks.
    void Strengthen(eng::GameObject& enemy, int wave) const;

    int enemiesLeft() const { return enemies; }
    int nextWaveSize() const { return totalEnemies; }
    int wave() const { return waveNumber; }
    // Game seconds (scaled) until the next wave starts; -1 when none is on the way.
    double secondsToNextWave() const;
    // How many wave ends have refilled the player's guns.
    int resupplies() const { return resupplies_; }

    // The cash wave `wave` pays when it ends.
    static int64_t WavePay(int wave) { return 100 * static_cast<int64_t>(wave) + 500; }

private:
    // Shows `text` in the HUD's message panel for its 2 seconds.
    void ShowMessage(const std::string& text);
    // Schedules the next StartWave `delay` seconds from now.
    void ScheduleWave(float delay);
    // Game times of the wave starts scheduled and not yet run, earliest first.
    std::vector<double> startsAt_;
    int resupplies_ = 0;
};
