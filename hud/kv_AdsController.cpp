#include "hud/kv_AdsController.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "platform/AdNetworks.h"

BRASTION_COMPONENT(kv_AdsController)

namespace {
constexpr const char* kTemplate = "AdsController";
}

kv_AdsController::kv_AdsController() = default;
kv_AdsController::~kv_AdsController() = default;

kv_AdsController* kv_AdsController::Instance() {
    if (kv_AdsController* live = instance_.get()) return live;
    // A service in the loaded scenes that has not come to life as the one service yet.
    for (kv_AdsController* found : eng::World::Get().FindObjectsOfType<kv_AdsController>(true))
        if (!found->duplicate_ && !found->gameObject().isBeingDestroyed()) {
            instance_ = found;
            return found;
        }
    eng::GameObject* made = eng::Instantiate(kTemplate);
    kv_AdsController* service = made ? made->GetComponent<kv_AdsController>() : nullptr;
    if (made && !service) {
        eng::Log::Error(std::string("template '") + kTemplate + "' has no kv_AdsController");
        eng::Destroy(made);
    }
    // The template's own creation made it the one service; remember it in any case.
    if (service && !service->duplicate_) instance_ = service;
    return instance_.get();
}

void kv_AdsController::Created() {
    if (instance_ && instance_.get() != this) {
        // One service per process: a second one, brought by a scene, goes again at once.
        duplicate_ = true;
        eng::Destroy(&gameObject());
        return;
    }
    instance_ = this;
    eng::World::Get().SurviveSceneLoads(&gameObject());
    plat::FirstAdNetwork::Initialize(firstNetworkAppId);
    interstitial_ = std::make_unique<plat::InterstitialAd>(
        testMode ? plat::FirstAdNetwork::TestAdUnit() : interstitialAdUnit);
    RequestInterstitial();
    plat::SecondAdNetwork::Initialize(secondNetworkGameId, testMode);
}

void kv_AdsController::RequestInterstitial() {
    plat::AdRequest request;
    request.testDevice = testMode;
    interstitial_->LoadAd(request);
}

void kv_AdsController::ShowInterstitial() {
    Show(true);
}

void kv_AdsController::ShowInterstitialQuiet() {
    Show(false);
}

void kv_AdsController::Show(bool diagnostics) {
    if (diagnostics) eng::Log::Info("Show interstitial called");
    if (plat::SecondAdNetwork::IsReady()) {
        plat::SecondAdNetwork::Show();
        return;
    }
    if (interstitial_ && interstitial_->IsLoaded()) {
        if (diagnostics) eng::Log::Info("showing first network interstitial");
        interstitial_->Show();
        RequestInterstitial();
    }
}
