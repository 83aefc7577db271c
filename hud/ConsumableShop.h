// What the grenade shop and the medikit shop share: a panel that stops play while it is open,
// shows the cash and the number carried, sells three packs at fixed prices, confirms or refuses
// each purchase with a message that times out in real time, and on refusal takes the player to
// the store hub. Each shop names its own stored count, packs, tag and displays.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"

class HudMenuListener;
class ShopCounters;

class ConsumableShop : public eng::Component {
public:
    struct Pack {
        int price;
        int count;
    };
    struct Kind {
        const char* countKey;  // the stored count: "TotalGranades", "TotalMedikits"
        const char* tag;       // the panel's root tag
        std::array<Pack, 3> packs;
        const char* storeSound;  // played by ShowStore, or nullptr
        const char* goods;       // for the log: "grenade", "medikit"
    };

    static constexpr const char* kNotEnoughCash = "Not Enough Cash";
    static constexpr const char* kPaymentSuccessful = "Payment Successfull";

    eng::Ref<eng::Text> cashText;
    // The shop's message panel; its first text receives the message.
    eng::Ref<eng::GameObject> _DialoguePanel;

    void FirstFrame() override;

    // The store button: the store hub on top, the shop stays open beneath it.
    void ShowStore();
    // The follow-up of "Not Enough Cash": the store hub, and this shop closes.
    void DestroyAndShowStore();
    // The shop's message: `msg` for `duration` real-time seconds, then `callMethord` if given.
    eng::Sequence ShowDialogue(std::string msg, float duration, std::function<void()> callMethord);

    const Kind& kind() const { return kind_; }

    BRASTION_FIELDS(ConsumableShop, cashText, _DialoguePanel)
    BRASTION_HANDLERS(ConsumableShop, ShowStore, DestroyAndShowStore)

protected:
    explicit ConsumableShop(const Kind& kind) : kind_(kind) {}

    // A buy button, with the price of its pack.
    void Buy(int money);
    // The close button: play stays stopped over the pause menu and resumes otherwise.
    void Hide();

    // The text that shows the stored count.
    virtual eng::Text* countText() const = 0;
    // Looks up what the purchase feeds besides the store (the grenade weapon); first frame.
    virtual void FindGoods() {}
    // Hands `n` bought items to the player's kit (the grenade weapon's ammunition).
    virtual void Equip(int n) {}
    // The HUD's refresh of this shop's button pair, in play.
    virtual void RefreshHud(HudMenuListener& hud) const = 0;
    // The open menu screen's text for this shop's count, in the menus.
    virtual eng::Text* MenuCountText(const ShopCounters& screen) const = 0;

private:
    const Pack* PackFor(int money) const;
    void ShowCounts();
    void RefreshOtherDisplays();
    void DestroyPanel();
    void OpenStoreHub();

    const Kind& kind_;
};
