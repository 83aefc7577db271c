/*
 * Runs a shop panel from opening to closing, with the goods themselves supplied by the derived
 * class through `kind_` and the virtual methods. A purchase goes from the price to its pack, then
 * to the player's kit, the progress store and the displays, and ends in a timed message. Play is
 * stopped on the first frame, so messages run on real time, and closing the panel decides whether
 * play resumes.
 */
#include "hud/ConsumableShop.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "hud/HudMenuListener.h"
#include "hud/ShopCounters.h"
#include "state/AudioManager.h"
#include "state/Constants.h"
#include "state/Names.h"

namespace {

constexpr const char* kCash = names::keys::kTotalCash;
constexpr float kRefusalSeconds = 2;
constexpr float kSuccessSeconds = 1.5f;

void ShowNumber(eng::Text* text, int value) {
    if (text) text->text = std::to_string(value);
}

}  // namespace

void ConsumableShop::FirstFrame() {
    eng::Time::SetTimeScale(0);
    ShowCounts();
    FindGoods();
}

void ConsumableShop::ShowCounts() {
    auto& store = eng::ProgressStore::Get();
    ShowNumber(cashText.get(), store.GetInt(kCash));
    ShowNumber(countText(), store.GetInt(kind_.countKey));
}

const ConsumableShop::Pack* ConsumableShop::PackFor(int money) const {
    for (const Pack& p : kind_.packs)
        if (p.price == money) return &p;
    return nullptr;
}

// The price is the only thing a button passes, and it selects the pack. With 4500 cash and one
// grenade carried, 4000 buys the pack of 2 and leaves 500 cash and three grenades.
void ConsumableShop::Buy(int money) {
    const Pack* pack = PackFor(money);
    if (!pack) {
        // The buy buttons pass only the three prices; anything else sells nothing.
        eng::Log::Warning(std::string(kind_.goods) + " shop: no pack costs " +
                          std::to_string(money) + "; nothing bought");
        return;
    }
    auto& store = eng::ProgressStore::Get();
    const int cash = store.GetInt(kCash);
    // Absent cash reads 0 and negative cash is short of every price.
    if (cash < money) {
        // An earlier message may still be waiting, and its follow-up could close the shop.
        // Stopping it leaves one message and one follow-up at a time.
        StopAllSequences();
        StartSequence(
            ShowDialogue(kNotEnoughCash, kRefusalSeconds, [this] { DestroyAndShowStore(); }));
        return;
    }
    AudioManager::PlayNamed("buttonclick");
    Equip(pack->count);
    store.SetInt(kCash, cash - money);
    // A count gone negative counts as none: the player gets every item paid for.
    const int64_t had = std::max(0, store.GetInt(kind_.countKey));
    // The sum is made in 64 bits and then capped: 2147483646 carried plus 3 is stored as
    // 2147483647 instead of overflowing.
    store.SetInt(kind_.countKey, static_cast<int>(std::min<int64_t>(
                                     had + pack->count, std::numeric_limits<int32_t>::max())));
    ShowCounts();
    RefreshOtherDisplays();
    StopAllSequences();
    StartSequence(ShowDialogue(kPaymentSuccessful, kSuccessSeconds, {}));
}

void ConsumableShop::RefreshOtherDisplays() {
    // A nonzero `sceneToLoad` means play, where the HUD shows the count; at 0 the open menu
    // screen's counters are refreshed instead.
    if (Constants::sceneToLoad != 0) {
        if (HudMenuListener* hud = HudMenuListener::Instance.get()) RefreshHud(*hud);
        return;
    }
    auto& store = eng::ProgressStore::Get();
    ShowNumber(countText(), store.GetInt(kind_.countKey));
    if (ShopCounters* screen = ShopCounters::Open()) {
        ShowNumber(MenuCountText(*screen), store.GetInt(kind_.countKey));
        ShowNumber(screen->CashCounter(), store.GetInt(kCash));
    }
}

eng::Sequence ConsumableShop::ShowDialogue(std::string msg, float duration,
                                           std::function<void()> callMethord) {
    return eng::ShowMessage(_DialoguePanel, std::move(msg), duration, eng::MessageClock::Real,
                            std::move(callMethord));
}

void ConsumableShop::Hide() {
    // Over the pause menu the time scale stays 0, since closing a shop there must not restart the
    // game underneath.
    eng::Time::SetTimeScale(eng::FindWithTag(names::tags::kPausedMenu) ? 0.0f : 1.0f);
    AudioManager::PlayNamed("back");
    DestroyPanel();
}

void ConsumableShop::ShowStore() {
    if (kind_.storeSound) AudioManager::PlayNamed(kind_.storeSound);
    OpenStoreHub();
}

void ConsumableShop::DestroyAndShowStore() {
    OpenStoreHub();
    DestroyPanel();
}

void ConsumableShop::OpenStoreHub() {
    // The refusal's follow-up may come after the player opened the hub by its button: one hub.
    if (!eng::FindWithTag(names::tags::kStoreMenu)) eng::Instantiate(names::templates::kStoreMenu);
}

void ConsumableShop::DestroyPanel() {
    if (eng::GameObject* panel = eng::FindWithTag(kind_.tag)) eng::Destroy(panel);
}
