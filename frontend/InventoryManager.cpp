/*
 * Runs a shop window over a persistent key-value store, in which numbered flags such as
 * "PlayerLock3" record what is owned and chosen. The first frame seeds missing keys, and after
 * that browsing goes through Browse, which remembers the old index and lets ShowWeapon redraw
 * everything from the flags. Buying and choosing write flags first and redraw second, so the
 * screen follows the store. ShowWeapon also sets isBuy, which Buy and ChooseWeapon rely on, so it
 * must have run for the current Index before either is called.
 */
#include "frontend/InventoryManager.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/world.h"
#include "frontend/ScrollViewAutoScroll.h"
#include "platform/WeaponTable.h"
#include "state/AudioManager.h"
#include "state/Cash.h"
#include "state/Names.h"
#include "state/Screens.h"

BRASTION_COMPONENT(InventoryManager)

namespace {
// The shops opened from the inventory refresh its cash and count texts.
[[maybe_unused]] const bool kProvided = eng::Runtime::AddStartHook([] {
    // Instance is read at each call, not once at start-up, so the hook can be registered before an
    // inventory exists.
    ShopCounters::Provide(
        [] { return static_cast<ShopCounters*>(InventoryManager::Instance.get()); });
});

// The balance given to a store with no cash key. A stored 0 is a real balance and is kept, because
// FirstFrame tests for the key and not for the value.
constexpr int kCashWhenAbsent = 4000;
constexpr int kVideoReward = 100;
constexpr float kDialogueSeconds = 3;
constexpr float kHighlightDelay = 0.2f;

eng::ProgressStore& Store() {
    return eng::ProgressStore::Get();
}
// Key("PlayerLock", 2) gives "PlayerLock2". The suffix is the catalogue index from 0, while the
// primary and secondary index keys hold that index plus 1.
std::string Key(const char* stem, int index) {
    return stem + std::to_string(index);
}
void SetText(const eng::Ref<eng::Text>& t, const std::string& s) {
    if (t) t->text = s;
}
void SetShown(eng::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void InventoryManager::FirstFrame() {
    Instance = this;
    // Dialogue messages are timed in play time, so a time scale left at 0 by an earlier screen
    // would keep them from ending.
    eng::Time::SetTimeScale(1);
    auto& store = Store();
    if (!store.HasKey(names::keys::kTotalCash))
        store.SetInt(names::keys::kTotalCash, kCashWhenAbsent);
    // The first key stands for the whole set. Despite the name, 1 means owned and 0 means locked,
    // so a new player starts with weapon 0 only.
    if (!store.HasKey("PlayerLock0"))
        for (int i = 0; i < count(); ++i)
            store.SetInt(Key("PlayerLock", i), i == 0 ? 1 : 0);
    if (!store.HasKey("SelectedPlayer")) store.SetInt("SelectedPlayer", 0);
    // The chosen secondary stays chosen: the opening stores the weapon flagged as secondary
    // (owned, and not the primary, whose choice wins), or -1 when none is.
    store.SetInt(names::keys::kSecondaryWeaponIndex, ChosenSecondary());
    // "FirstGranade" makes this a one-time gift: later visits leave the count alone, even when it
    // has dropped to 0. It runs before ShowCounts so that the text includes the gift.
    if (store.GetInt("FirstGranade") == 0) {
        store.SetInt(names::keys::kTotalGranades, 1);
        store.SetInt("FirstGranade", 1);
    }
    ReloadCash();
    ShowCounts();
    UpdateCashStatus();
    StatsFromWeaponTable();
    // An empty catalogue must leave here: std::clamp below would get an upper bound of -1 under a
    // lower bound of 0, which is undefined, and ShowWeapon would index an empty vector.
    if (count() == 0) {
        eng::Log::Error("inventory: the catalogue is empty");
        return;
    }
    Index = std::clamp(Index, 0, count() - 1);
    ShowWeapon();
}

int InventoryManager::ChosenSecondary() {
    auto& store = Store();
    // The lowest matching index wins. With secondary flags on 2 and 4, both owned, and 2 also
    // flagged as primary, index 2 is passed over and the result is 5.
    for (int i = 0; i < count(); ++i)
        if (store.GetInt(Key("SecondaryWeapon", i)) == 1 &&
            store.GetInt(Key("PrimaryWeapon", i)) != 1 && store.GetInt(Key("PlayerLock", i)) == 1)
            return i + 1;
    return -1;
}

void InventoryManager::StatsFromWeaponTable() {
    // Catalogue weapon i is weapon number i + 1 of the table the guns in play use.
    const plat::WeaponTable& table = plat::WeaponTable::Get();
    for (int i = 0; i < count(); ++i) {
        std::array<float, 4> bars{};
        // A weapon the table does not know keeps the bar values from the layout.
        if (!table.StatBars(i + 1, bars)) continue;
        auto& e = StoreElements[static_cast<size_t>(i)];
        e.Damage = bars[0];
        e.FireRate = bars[1];
        e.ClipSize = bars[2];
        e.ReloadTime = bars[3];
    }
}

void InventoryManager::LateFrame() {
    // fillRatio is the number of seconds since the last change of weapon or choice. It keeps
    // rising past 1, so only the capped copy is used: a Damage of 0.8 shows as 0.2 after a quarter
    // of a second and stays at 0.8 from one second on.
    fillRatio += eng::Time::deltaTime();
    if (Index < 0 || Index >= count()) return;
    const auto& e = StoreElements[static_cast<size_t>(Index)];
    float grow = std::min(fillRatio, 1.0f);
    if (damageBar) damageBar->fillAmount = e.Damage * grow;
    if (fireRateBar) fireRateBar->fillAmount = e.FireRate * grow;
    if (clipSizeBar) clipSizeBar->fillAmount = e.ClipSize * grow;
    if (reloadTimeBar) reloadTimeBar->fillAmount = e.ReloadTime * grow;
}

void InventoryManager::ReloadCash() {
    _TotalCash = static_cast<float>(Store().GetInt(names::keys::kTotalCash));
}

void InventoryManager::ShowCounts() {
    SetText(totalGranadesText, std::to_string(Store().GetInt(names::keys::kTotalGranades)));
    SetText(totalMedikitsText, std::to_string(Store().GetInt(names::keys::kTotalMedikits)));
}

void InventoryManager::UpdateCashStatus() {
    // The store is read again because the shops opened from here can change the balance behind the
    // _TotalCash copy.
    ReloadCash();
    SetText(TotalCash, std::to_string(eng::ClampToInt(_TotalCash)));
}

// The index is not range-checked here, so callers must pass 0 to count() - 1. Passing the current
// Index is allowed and simply redraws the weapon, as Buy does after a purchase.
void InventoryManager::Browse(int index) {
    if (count() == 0) return;
    OldIndex = Index;
    Index = index;
    ShowWeapon();
}

void InventoryManager::Next() {
    AudioManager::PlayNamed("buttonclick");
    if (count() > 0) Browse((Index + 1) % count());
}

void InventoryManager::Previous() {
    AudioManager::PlayNamed("buttonclick");
    // count() is added before the remainder because C++ gives a negative remainder for a negative
    // operand. From index 0 of 5 weapons, (0 - 1 + 5) % 5 gives 4, the last one.
    if (count() > 0) Browse((Index - 1 + count()) % count());
}

void InventoryManager::ShowGun(int gunNumber) {
    AudioManager::PlayNamed("buttonclick");
    if (gunNumber < 0 || gunNumber >= count()) {
        eng::Log::Warning("inventory: no weapon " + std::to_string(gunNumber));
        return;
    }
    Browse(gunNumber);
}

void InventoryManager::SetFaces(const eng::Sprite& primary, const eng::Sprite& secondary) {
    if (PrimaryButton)
        if (auto* image = PrimaryButton->gameObject().GetComponent<eng::Image>())
            image->sprite = primary;
    if (SecondaryButton)
        if (auto* image = SecondaryButton->gameObject().GetComponent<eng::Image>())
            image->sprite = secondary;
}

void InventoryManager::ShowWeapon() {
    // The old display is hidden before the new one is shown. The two indexes can be equal, and the
    // reverse order would then leave the weapon invisible.
    if (OldIndex >= 0 && OldIndex < count())
        SetShown(StoreElements[static_cast<size_t>(OldIndex)]._Element.get(), false);
    const auto& e = StoreElements[static_cast<size_t>(Index)];
    SetText(_NameText, e._Name);
    SetShown(e._Element.get(), true);

    fillRatio = 0;
    StartSequence(Highlight());

    bool owned = Store().GetInt(Key("PlayerLock", Index)) == 1;
    // This must be set before SetPrimaryWeapon is reached further down, since ChooseWeapon refuses
    // to act while isBuy is true.
    isBuy = !owned;
    if (btnBuy) btnBuy->gameObject().SetActive(!owned);
    if (LockImage) LockImage->gameObject().SetActive(!owned);
    if (PrimaryButton) PrimaryButton->interactable = owned;
    if (SecondaryButton) SecondaryButton->interactable = owned;
    if (!owned) {
        SetText(_PriceText, eng::FormatNumber(e._Price));
        SetFaces(primaryDefaultSprite, secondaryDefaultSprite);
        return;
    }
    SetText(_PriceText, "");
    // The first owned weapon ever shown becomes the primary.
    if (Store().GetInt("FirsrtTimePistolPrimary") == 0) {
        // The flag is stored once and for all, so later owned weapons are shown without taking
        // over the primary choice.
        Store().SetInt("FirsrtTimePistolPrimary", 1);
        SetPrimaryWeapon();
    }
    ShowChoice();
}

void InventoryManager::ShowChoice() {
    // Primary is tested first, so a weapon carrying both flags shows as primary and leaves the
    // secondary index alone. This also writes to the store: showing flagged weapon 2 saves 3 as
    // the weapon number.
    if (Store().GetInt(Key("PrimaryWeapon", Index)) == 1) {
        Store().SetInt(names::keys::kPrimaryWeaponIndex, Index + 1);
        SetFaces(primarySprite, secondaryDefaultSprite);
    } else if (Store().GetInt(Key("SecondaryWeapon", Index)) == 1) {
        Store().SetInt(names::keys::kSecondaryWeaponIndex, Index + 1);
        SetFaces(primaryDefaultSprite, secondarySprite);
    } else {
        isPrimary = isSecondary = false;
        SetFaces(primaryDefaultSprite, secondaryDefaultSprite);
    }
}

// Index is read after the delay, so when the player browses on during the wait, the frame goes to
// the weapon shown by then.
eng::Sequence InventoryManager::Highlight() {
    co_await eng::Seconds(kHighlightDelay);
    if (Index < 0 || Index >= count()) co_return;
    eng::GameObject* tile = StoreElements[static_cast<size_t>(Index)].GunImage.get();
    if (!tile) co_return;
    // The list is scrolled before the centres are measured, since scrolling can move the tile.
    if (ScrollViewAutoScroll* scroller = ScrollViewAutoScroll::Instance.get())
        scroller->SnapTo(tile);
    auto* tileRect = tile->GetComponent<eng::RectTransform>();
    auto* mark =
        Highlighter ? Highlighter->gameObject().GetComponent<eng::RectTransform>() : nullptr;
    if (tileRect && mark) {
        // Place the frame's centre on the tile's centre, whatever the frame's parent.
        eng::Vec2 offset = tileRect->ScreenCentre() - mark->ScreenCentre();
        mark->anchoredPosition = mark->anchoredPosition + offset;
    }
}

void InventoryManager::Buy() {
    if (Index < 0 || Index >= count()) return;
    if (!isBuy) {
        // For an owned weapon the same handler only records it as selected; no cash is involved.
        Store().SetInt("SelectedPlayer", Index);
        return;
    }
    const auto& e = StoreElements[static_cast<size_t>(Index)];
    ReloadCash();
    // A balance equal to the price is enough: 500 buys a weapon costing 500 and leaves 0.
    if (_TotalCash < e._Price) {
        // Running sequences are stopped first, so that two messages never time the same panel at
        // once.
        StopAllSequences();
        StartSequence(ShowDialogue("Not Enough Money!", false));
        return;
    }
    _TotalCash -= e._Price;
    SetText(TotalCash, std::to_string(eng::ClampToInt(_TotalCash)));
    Store().SetInt(names::keys::kTotalCash, eng::ClampToInt(std::round(_TotalCash)));
    // Ownership must be stored before Browse, because ShowWeapon reads this key to drop the lock
    // and enable the choice buttons.
    Store().SetInt(Key("PlayerLock", Index), 1);
    Browse(Index);
    StopAllSequences();
    StartSequence(ShowDialogue("Purchased!", false));
}

void InventoryManager::SetPrimaryWeapon() {
    ChooseWeapon("PrimaryWeapon");
}

void InventoryManager::SetSecondaryWeapon() {
    ChooseWeapon("SecondaryWeapon");
}

void InventoryManager::ChooseWeapon(const char* keyPrefix) {
    // Only an owned gun can be taken into a mission; the choice buttons of one not owned are
    // not interactable.
    if (isBuy) {
        eng::Log::Warning("inventory: a weapon not owned cannot be chosen");
        return;
    }
    AudioManager::PlayNamed("extrabutton");
    for (int i = 0; i < count(); ++i)
        Store().SetInt(Key(keyPrefix, i), 0);
    // Set after the loop, which clears this entry too. The result is exactly one flag per prefix:
    // choosing index 3 as primary leaves only "PrimaryWeapon3" at 1, and ShowChoice then stores
    // weapon number 4.
    Store().SetInt(Key(keyPrefix, Index), 1);
    fillRatio = 0;
    StartSequence(Highlight());
    ShowChoice();
}

void InventoryManager::ShowMedikitPanel() {
    Screens::OpenWithClick("Menus/MedikitPanel");
}

void InventoryManager::ShowGrandesPanel() {
    Screens::OpenWithClick("Menus/GranadePanel");
}

void InventoryManager::HideMedikitPanel() {
    eng::Destroy(eng::FindWithTag(names::tags::kMedikitMenu));
}

void InventoryManager::HideGrandesPanel() {
    eng::Destroy(eng::FindWithTag(names::tags::kGranadeMenu));
}

void InventoryManager::ShowStore() {
    Screens::OpenWithClick(names::templates::kStoreMenu);
}

void InventoryManager::Play() {
    eng::Destroy(eng::FindWithTag(names::tags::kInventoryMenu));
    eng::Instantiate("Menus/ModeSelectionMenu");
}

void InventoryManager::BackToMenu() {
    AudioManager::PlayNamed("back");
    // The inventory stays on screen for 0.3 seconds after the click, and only then does
    // BackToMenuAfterWait swap it for the main menu.
    Invoke(&InventoryManager::BackToMenuAfterWait, 0.3f);
}

void InventoryManager::BackToMenuAfterWait() {
    eng::Destroy(eng::FindWithTag(names::tags::kInventoryMenu));
    eng::Instantiate(names::templates::kMainMenu);
}

// Only shows the message; the cash itself is added by RewardForWatchVideo.
void InventoryManager::AddCashWatchVideo() {
    StopAllSequences();
    StartSequence(ShowDialogue("Watch to Get Cash", false));
}

void InventoryManager::RewardForWatchVideo() {
    // The stored sum is exact and stops at the largest balance; the float copy follows it.
    const int32_t total = Cash::Add(kVideoReward);
    _TotalCash = static_cast<float>(total);
    SetText(TotalCash, std::to_string(total));
}

eng::Sequence InventoryManager::ShowDialogue(std::string msg, bool watchVideo) {
    (void)watchVideo;  // both kinds of message look the same
    // This is not a coroutine itself: it passes on the sequence made by ShowMessage, which the
    // callers hand to StartSequence.
    return eng::ShowMessage(_DialoguePanel, std::move(msg), kDialogueSeconds);
}
