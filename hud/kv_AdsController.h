// The process-wide ad service: starts both advertising networks and shows an interstitial on
// request. Every interstitial of the game goes through it; rewarded videos go to the second
// network directly. It lives from its creation until the process ends, across scene loads.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"

namespace plat {
class InterstitialAd;
}

class kv_AdsController : public eng::Component {
public:
    // The live service: the one remembered, else a service found in the loaded scenes, else one
    // made from the template "AdsController". nullptr when that template cannot be made.
    static kv_AdsController* Instance();

    // The game's identifiers on the two networks and its interstitial unit, set in the template.
    std::string firstNetworkAppId;
    std::string interstitialAdUnit;
    std::string secondNetworkGameId;
    // Asks the networks for their test advertisements instead of the game's own.
    bool testMode = false;

    kv_AdsController();
    ~kv_AdsController() override;

    BRASTION_FIELDS(kv_AdsController, firstNetworkAppId, interstitialAdUnit, secondNetworkGameId,
                    testMode)
    BRASTION_HANDLERS(kv_AdsController, ShowInterstitial, ShowInterstitialQuiet)
    void Created() override;

    // Shows the second network's advertisement when one is ready, else the first network's
    // loaded interstitial (and starts loading the next one at once), else nothing. Returns at
    // once; callers cover the screen for a fixed time of their own.
    void ShowInterstitial();
    // The same, without the diagnostic lines.
    void ShowInterstitialQuiet();

    // The first network's interstitial, once the service has started (tests, console).
    const plat::InterstitialAd* interstitial() const { return interstitial_.get(); }

private:
    void Show(bool diagnostics);
    void RequestInterstitial();

    static inline eng::Ref<kv_AdsController> instance_;
    std::unique_ptr<plat::InterstitialAd> interstitial_;
    bool duplicate_ = false;
};
