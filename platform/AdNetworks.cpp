/*
 * Simulates both advertising networks from one in-memory state, S(), shared by the ads, the
 * networks and the simulation's controls. Interstitials of the first network register themselves
 * there and work out from the clock, when asked, whether their load has completed, so no timer
 * runs. The second network looks at a ready flag or live mode; its videos report a result at once
 * or hand the callback to the video screen. Live mode is stored apart from S() so that Reset
 * leaves it alone.
 */
#include "platform/AdNetworks.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"
#include "platform/RewardedVideoScreen.h"

namespace plat {

namespace {

struct AdState {
    bool firstInitialized = false;
    std::string firstAppId;
    bool firstAutoLoad = true;
    double firstLoadDelay = 1;
    std::vector<InterstitialAd*> interstitials;  // live ones, for the simulation's controls

    bool secondInitialized = false;
    std::string secondGameId;
    bool secondTestMode = false;
    bool secondReady = false;
    ShowResult videoResult = ShowResult::Finished;
};

// The window's setting, kept over runtime restarts.
bool& Live() {
    static bool live = false;
    return live;
}

AdState& S() {
    static AdState s;
    return s;
}

double Now() {
    return eng::Time::realtimeSinceStartup();
}

}  // namespace

// ---- first network ----

void FirstAdNetwork::Initialize(const std::string& appId) {
    S().firstInitialized = true;
    S().firstAppId = appId;
}

bool FirstAdNetwork::initialized() {
    return S().firstInitialized;
}

const std::string& FirstAdNetwork::TestAdUnit() {
    static const std::string unit = "test/interstitial";
    return unit;
}

InterstitialAd::InterstitialAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {
    S().interstitials.push_back(this);
}

InterstitialAd::~InterstitialAd() {
    // The list holds plain pointers, so an ad must leave it before it dies or SetFirstLoaded would
    // write to freed memory.
    std::erase(S().interstitials, this);
}

void InterstitialAd::LoadAd(const AdRequest& /*request*/) {
    if (IsLoaded()) return;  // a loaded interstitial keeps its advertisement
    requested_ = true;
    loaded_ = false;
    // The deadline is fixed here: a later change of the delay does not move it, while another
    // LoadAd during the wait starts it afresh. Requested at 10 s with delay 1, the ad is loaded
    // from 11 s on.
    readyAt_ = Now() + S().firstLoadDelay;
}

bool InterstitialAd::IsLoaded() const {
    if (loaded_) return true;
    // A load that completes by time leaves loaded_ false; that flag is set by SetFirstLoaded
    // alone. The small tolerance absorbs rounding in the sum of the times.
    return requested_ && S().firstAutoLoad && Now() + 1e-9 >= readyAt_;
}

bool InterstitialAd::Show() {
    if (!IsLoaded()) return false;
    loaded_ = false;
    // Must be cleared too: the deadline has passed, so a request left standing would make the ad
    // count as loaded again at once.
    requested_ = false;
    eng::Trace::Emit("ad: interstitial first");
    return true;
}

// ---- second network ----

const char* ToString(ShowResult r) {
    switch (r) {
        case ShowResult::Failed:
            return "failed";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Finished:
            return "finished";
    }
    return "failed";
}

void SecondAdNetwork::Initialize(const std::string& gameId, bool testMode) {
    S().secondInitialized = true;
    S().secondGameId = gameId;
    S().secondTestMode = testMode;
}

bool SecondAdNetwork::initialized() {
    return S().secondInitialized;
}

const std::string& SecondAdNetwork::gameId() {
    return S().secondGameId;
}

bool SecondAdNetwork::testMode() {
    return S().secondTestMode;
}

bool SecondAdNetwork::IsReady() {
    return S().secondReady || Live();
}

bool SecondAdNetwork::Show() {
    if (!IsReady()) return false;
    eng::Trace::Emit("ad: interstitial second");
    return true;
}

void SecondAdNetwork::ShowVideo(std::function<void(ShowResult)> done) {
    if (!IsReady()) {
        if (done) done(ShowResult::Failed);
        return;
    }
    eng::Trace::Emit("ad: video");
    if (Live()) {
        // The player watches it: the result comes when the video screen closes.
        RewardedVideoScreen::Present(std::move(done));
        return;
    }
    if (done) done(S().videoResult);
}

// ---- simulation ----

void AdSimulation::SetFirstLoaded(bool on) {
    S().firstAutoLoad = on;
    // Off also holds pending requests back: they complete once loading is turned on again.
    for (InterstitialAd* ad : S().interstitials) {
        // Turning off leaves requested_ set, so a pending ad whose deadline passes meanwhile is
        // loaded as soon as loading is turned on.
        ad->loaded_ = on;
        if (on) ad->requested_ = true;
    }
}

bool AdSimulation::firstAutoLoad() {
    return S().firstAutoLoad;
}

void AdSimulation::SetFirstLoadDelay(double seconds) {
    S().firstLoadDelay = std::max(0.0, seconds);
}

void AdSimulation::SetSecondReady(bool ready) {
    S().secondReady = ready;
}

void AdSimulation::SetVideoResult(ShowResult r) {
    S().videoResult = r;
}

ShowResult AdSimulation::videoResult() {
    return S().videoResult;
}

void AdSimulation::SetLive(bool on) {
    Live() = on;
}

bool AdSimulation::live() {
    return Live();
}

void AdSimulation::Reset() {
    auto& s = S();
    // Ads register only in their constructor, so the list is carried across the reset; emptied, it
    // would hide living ads from SetFirstLoaded. Their own load flags are not reset.
    auto live = std::move(s.interstitials);
    s = AdState{};
    s.interstitials = std::move(live);
}

}  // namespace plat
