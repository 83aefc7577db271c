/*
 * Frame polls the ad network for readiness, a click runs ShowWatchVideo, and the network's
 * callback carries the result to HandleShowResult. Only a finished video runs the bound actions,
 * in their list order; a skipped or failed one is just logged. CashReward and HealthReward are
 * handlers such an action can call.
 */
#include "frontend/kv_WatchVideo.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "frontend/InventoryManager.h"
#include "frontend/LevelSelectionListener.h"
#include "frontend/MainMenuListener.h"
#include "hud/GamePausedMenuListener.h"
#include "hud/StoreMenuListner.h"
#include "platform/AdNetworks.h"
#include "platform/CameraControl.h"
#include "platform/PlayerBody.h"
#include "state/Cash.h"
#include "state/Constants.h"
#include "state/Names.h"

BRASTION_COMPONENT(kv_WatchVideo)

namespace {
constexpr int kCashReward = 500;
constexpr float kHealthReward = 25;
constexpr float kDialogueSeconds = 2;
}  // namespace

void kv_WatchVideo::FirstFrame() {
    if (eng::Button* b = WatchVideoButton.get()) {
        // The listener may outlive the component, so it holds a Ref and checks it on each click.
        eng::Ref<kv_WatchVideo> self(this);
        b->listeners.push_back([self] {
            if (self) self->ShowWatchVideo();
        });
    }
    // For other values the body stays unset, and HealthReward then does nothing.
    if (Constants::sceneToLoad == 1 || Constants::sceneToLoad == 2)
        if (plat::CameraControl* cam = plat::CameraControl::OfMainCamera())
            playerBodyComponent = cam->playerBody();
}

// Only sets the flag, so readiness once seen holds until ShowWatchVideo uses it up by starting a
// video.
void kv_WatchVideo::Frame() {
    if (plat::SecondAdNetwork::IsReady()) isReady = true;
}

void kv_WatchVideo::ShowWatchVideo() {
    if (!isReady) {
        StartSequence(ShowDialogue("NO VIDEO ADS AVALIBLE!"));
        return;
    }
    // The video may end after this component is gone (its panel closed): the result then has
    // nothing to reward.
    eng::Ref<kv_WatchVideo> self(this);
    plat::SecondAdNetwork::ShowVideo([self](plat::ShowResult r) {
        if (self) self->HandleShowResult(r);
    });
    isReady = false;
}

void kv_WatchVideo::HandleShowResult(plat::ShowResult result) {
    switch (result) {
        case plat::ShowResult::Finished:
            for (const eng::ButtonAction& a : RewadFunction)
                a.Run();
            break;
        case plat::ShowResult::Skipped:
            eng::Log::Info("The ad was skipped before reaching the end.");
            break;
        case plat::ShowResult::Failed:
            eng::Log::Error("The ad failed to be shown.");
            break;
    }
}

void kv_WatchVideo::CashReward() {
    Cash::Add(kCashReward);
    // The checks are independent, since more than one of these menus can be present, and each
    // looks for the tagged object before it uses that menu's Instance.
    if (eng::FindWithTag(names::tags::kMainMenu))
        if (MainMenuListener* m = MainMenuListener::Instance.get()) m->UpdateCashStatus();
    if (eng::FindWithTag(names::tags::kModeMenu))
        if (LevelSelectionListener* l = LevelSelectionListener::Instance.get())
            l->UpdateCashStatus();
    if (eng::FindWithTag(names::tags::kInventoryMenu))
        if (InventoryManager* i = InventoryManager::Instance.get()) i->UpdateCashStatus();
    if (eng::FindWithTag(names::tags::kPausedMenu))
        if (GamePausedMenuListener* p = GamePausedMenuListener::Instance.get())
            p->UpdateCashStatus();
    // The store hub offers the video too, over any of these.
    if (eng::FindWithTag(names::tags::kStoreMenu))
        if (StoreMenuListner* s = StoreMenuListner::Instance.get()) s->UpdateCashStatus();
}

void kv_WatchVideo::HealthReward() {
    plat::PlayerBody* body = playerBodyComponent.get();
    if (!body) return;
    // A body at full health is left alone; one just a point short still has the whole 25 passed to
    // Heal.
    if (body->hitPoints < body->maxHitPoints) body->Heal(kHealthReward, false);
}

eng::Sequence kv_WatchVideo::ShowDialogue(std::string msg) {
    return eng::ShowMessage(_DialoguePanel, std::move(msg), kDialogueSeconds);
}
