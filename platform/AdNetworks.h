// The two advertising networks, simulated. Nothing leaves the machine: showing an advertisement
// prints a trace line ("ad: interstitial first", "ad: interstitial second", "ad: video"), and
// readiness and video results are set by tests and the console (`ad-ready`, `video-result`)
// through AdSimulation.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

// ---- the first network: interstitials ----

struct AdRequest {
    std::vector<std::string> keywords;
    bool testDevice = false;
};

class FirstAdNetwork {
public:
    // Starts the network's library; interstitials work only once it started.
    static void Initialize(const std::string& appId);
    static bool initialized();
    // The network's published test advertisement unit, used in test mode.
    static const std::string& TestAdUnit();
};

// One interstitial of an advertisement unit: load it with a request, then show it once loaded.
// A load completes `AdSimulation` load delay seconds of real time later, unless the simulation
// holds loading back (`ad-ready first off`).
class InterstitialAd {
public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    const std::string& adUnitId() const { return adUnitId_; }
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    bool loading() const { return requested_ && !IsLoaded(); }
    // Shows the loaded interstitial (trace "ad: interstitial first") and uses it up; nothing
    // when it is not loaded. True when shown.
    bool Show();

private:
    friend class AdSimulation;
    std::string adUnitId_;
    bool requested_ = false;
    bool loaded_ = false;
    double readyAt_ = 0;  // real time at which the pending request completes
};

// ---- the second network: interstitials and rewarded videos ----

enum class ShowResult { Failed, Skipped, Finished };
const char* ToString(ShowResult r);

class SecondAdNetwork {
public:
    static void Initialize(const std::string& gameId, bool testMode);
    static bool initialized();
    static const std::string& gameId();
    static bool testMode();
    // An advertisement is ready to show.
    static bool IsReady();
    // Shows an interstitial (trace "ad: interstitial second") when one is ready. True when shown.
    static bool Show();
    // Shows a rewarded video (trace "ad: video") and reports how it ended; without a ready
    // advertisement nothing shows and the report is Failed. Simulated, the report is delivered
    // before this returns; live, when the video screen closes. Always on the main thread.
    static void ShowVideo(std::function<void(ShowResult)> done);
};

// ---- the controls of the simulation ----

class AdSimulation {
public:
    // First network: on makes every interstitial loaded now and lets later loads complete after
    // the load delay; off unloads them and holds later loads back until turned on.
    static void SetFirstLoaded(bool on);
    static bool firstAutoLoad();
    // Seconds of real time a first-network load takes (default 1).
    static void SetFirstLoadDelay(double seconds);
    // Second network: an advertisement is ready (default off).
    static void SetSecondReady(bool ready);
    // How rewarded videos shown from now on end (default finished).
    static void SetVideoResult(ShowResult r);
    static ShowResult videoResult();
    // Live, as in the window: the second network always has an advertisement, and a rewarded
    // video plays on a screen of its own that the player watches to the end or skips. Not
    // changed by Reset.
    static void SetLive(bool on);
    static bool live();
    // Back to the defaults: loads complete, second network not ready, videos finish. Runs at
    // every runtime start.
    static void Reset();
};

}  // namespace plat
