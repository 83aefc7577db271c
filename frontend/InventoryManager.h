// The weapon inventory ("Menus/Inventory", root tagged "InventoryMenu"): browses the gun
// catalogue one weapon at a time with animated stat bars, buys guns with cash, and chooses the
// primary and secondary weapons that the briefings and the missions read from the store.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "hud/ShopCounters.h"

class InventoryManager : public eng::Component, public ShopCounters {
public:
    // One catalogue weapon; catalogue index i is weapon number i + 1.
    struct _StoreElementProperties {
        std::string _Name;
        float _Price = 0;
        eng::Ref<eng::GameObject> _Element;  // the weapon's display, shown while it is selected
        eng::Ref<eng::GameObject> GunImage;  // the weapon's tile in the scrolling list
        // Target fills of the four stat bars, 0 to 1.
        float Damage = 0;
        float FireRate = 0;
        float ClipSize = 0;
        float ReloadTime = 0;

        BRASTION_FIELDS(_StoreElementProperties, _Name, _Price, _Element, GunImage, Damage,
                        FireRate, ClipSize, ReloadTime)
    };

    static inline eng::Ref<InventoryManager> Instance;

    float _TotalCash = 0;
    bool isPrimary = false, isSecondary = false;
    int Index = 0;
    int OldIndex = 0;
    bool isBuy = false;
    eng::Ref<eng::Text> TotalCash;
    eng::Ref<eng::Text> _NameText, _PriceText;
    eng::Ref<eng::Button> btnBuy;
    eng::Ref<eng::Image> LockImage;
    eng::Sprite BuyImage, NextImage;  // part of the layout
    eng::Ref<eng::GameObject> _DialoguePanel;
    eng::Ref<eng::Text> totalGranadesText, totalMedikitsText;
    eng::Ref<eng::Button> PrimaryButton, SecondaryButton;
    eng::Sprite primarySprite, secondarySprite;
    eng::Sprite primaryDefaultSprite, secondaryDefaultSprite;
    eng::Ref<eng::Image> damageBar, fireRateBar, clipSizeBar, reloadTimeBar;
    float fillRatio = 0;
    int isWeaponPriority = 0;  // part of the layout
    eng::Ref<eng::Image> Highlighter;
    std::vector<_StoreElementProperties> StoreElements;

    BRASTION_FIELDS(InventoryManager, _TotalCash, isPrimary, isSecondary, Index, OldIndex, isBuy,
                    TotalCash, _NameText, _PriceText, btnBuy, LockImage, BuyImage, NextImage,
                    _DialoguePanel, totalGranadesText, totalMedikitsText, PrimaryButton,
                    SecondaryButton, primarySprite, secondarySprite, primaryDefaultSprite,
                    secondaryDefaultSprite, damageBar, fireRateBar, clipSizeBar, reloadTimeBar,
                    fillRatio, isWeaponPriority, Highlighter, StoreElements)
    BRASTION_HANDLERS(InventoryManager, Next, Previous, ShowGun, Buy, SetPrimaryWeapon,
                      SetSecondaryWeapon, ShowMedikitPanel, ShowGrandesPanel, HideMedikitPanel,
                      HideGrandesPanel, ShowStore, Play, BackToMenu, BackToMenuAfterWait,
                      AddCashWatchVideo, RewardForWatchVideo, UpdateCashStatus)
    void FirstFrame() override;
    // The stat bars grow to the shown weapon's values over one second after every change.
    void LateFrame() override;

    void Next();
    void Previous();
    void ShowGun(int gunNumber);
    void Buy();
    void SetPrimaryWeapon();
    void SetSecondaryWeapon();
    void ShowMedikitPanel();
    void ShowGrandesPanel();
    void HideMedikitPanel();
    void HideGrandesPanel();
    void ShowStore();
    void Play();
    void BackToMenu();
    void BackToMenuAfterWait();
    void AddCashWatchVideo();
    void RewardForWatchVideo();
    void UpdateCashStatus();

    // The texts the shops opened from here refresh.
    eng::Text* CashCounter() const override { return TotalCash.get(); }
    eng::Text* GranadesCounter() const override { return totalGranadesText.get(); }
    eng::Text* MedikitsCounter() const override { return totalMedikitsText.get(); }

    // Shows `msg` in the dialogue panel for 3 seconds of play time.
    eng::Sequence ShowDialogue(std::string msg, bool watchVideo);

private:
    // Shows the weapon at catalogue index `index`, hiding the one shown before.
    void Browse(int index);
    // Shows the weapon at `Index`: its display, price, lock and choice buttons.
    void ShowWeapon();
    // The highlight, and the choice buttons of an owned weapon.
    void ShowChoice();
    // Takes the weapon shown into missions as the primary ("PrimaryWeapon") or secondary
    // ("SecondaryWeapon") choice: its flag set, every other weapon's cleared.
    void ChooseWeapon(const char* keyPrefix);
    // i + 1 of the owned weapon flagged as secondary and not as primary, else -1.
    int ChosenSecondary();
    // The catalogue's stat bars from the weapon table of the guns in play.
    void StatsFromWeaponTable();
    eng::Sequence Highlight();
    void ReloadCash();
    void ShowCounts();
    void SetFaces(const eng::Sprite& primary, const eng::Sprite& secondary);
    int count() const { return static_cast<int>(StoreElements.size()); }
};
