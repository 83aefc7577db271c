/*
 * Checks the single ad service and its choice between two networks. The accessor adopts a service
 * found in the scene or makes one from a template, and that service then survives scene loads, so
 * it stays the same object when a test brings up another scene. The console command ad-ready sets
 * whether a network has an ad, a request goes through the service, and the trace tells whether an
 * ad was shown.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/world.h"
#include "hud/kv_AdsController.h"
#include "mission_world.h"
#include "platform/AdNetworks.h"

namespace mission_test {
namespace {

class AdsControllerTest : public MissionWorld {
protected:
    // An ad from either network leaves a trace line with this prefix, so counting since the last
    // ClearTrace also catches two ads shown for one request.
    int Ads() {
        int n = 0;
        for (auto& e : trace())
            n += e.starts_with("ad: ") ? 1 : 0;
        return n;
    }
    int Services() {
        return static_cast<int>(world().FindObjectsOfType<kv_AdsController>(true).size());
    }
};

TEST_F(AdsControllerTest, TheAccessorMakesOneSurvivingServiceFromItsTemplate) {
    kv_AdsController* ads = kv_AdsController::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->gameObject().name, "AdsController(Clone)");
    EXPECT_EQ(kv_AdsController::Instance(), ads);
    EXPECT_TRUE(plat::FirstAdNetwork::initialized());
    EXPECT_TRUE(plat::SecondAdNetwork::initialized());
    // The template runs the networks in test mode.
    EXPECT_TRUE(plat::SecondAdNetwork::testMode());
    ASSERT_NE(ads->interstitial(), nullptr);
    EXPECT_EQ(ads->interstitial()->adUnitId(), plat::FirstAdNetwork::TestAdUnit());

    // A scene that brings a second service keeps the first.
    LoadScene("Chapters");
    EXPECT_EQ(kv_AdsController::Instance(), ads);
    BuildScene(R"({"objects": [{"name": "Other", "components": [{"type": "kv_AdsController"}]}]})");
    // The newcomer gets a frame to start before the count, which must then be one, with the first
    // service still in charge.
    Step();
    EXPECT_EQ(Services(), 1);
    EXPECT_EQ(kv_AdsController::Instance(), ads);
}

TEST_F(AdsControllerTest, TheAccessorFindsAServiceInTheScene) {
    BuildScene(R"({"objects": [{"name": "Ads", "components": [
        {"type": "kv_AdsController", "interstitialAdUnit": "unit-1"}]}]})");
    // The service in the scene must be adopted with its own unit-1, rather than a template clone
    // being made beside it.
    kv_AdsController* ads = kv_AdsController::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->gameObject().name, "Ads");
    EXPECT_EQ(ads->interstitial()->adUnitId(), "unit-1");
    EXPECT_TRUE(ads->gameObject().survivesSceneLoads());
    EXPECT_EQ(Services(), 1);
}

// The scene starter makes the service when its scene comes up; the test button asks quietly.
TEST_F(AdsControllerTest, TheStarterMakesTheServiceAndTheTestButtonAsksQuietly) {
    BuildScene(R"({"objects": [{"name": "Start", "components": [{"type": "kv_InitializeAds"}]},
        {"name": "AdButton", "components": [{"type": "test"}]}]})");
    // Counted without calling Instance(), which would make the service itself and so hide a
    // starter that did nothing.
    EXPECT_EQ(Services(), 1);
    ClearTrace();
    Console("ad-ready second on\ncall test.PlayAd");
    EXPECT_TRUE(Traced("ad: interstitial second"));
    EXPECT_FALSE(Traced("log info: Show interstitial called"));
}

TEST_F(AdsControllerTest, ShowsTheReadyNetworkOrNothing) {
    struct Case {
        // The second network wins when both are ready, and the first is the fallback. With neither
        // ready the request is still logged, but no ad appears.
        bool first, second;
        const char* ad;  // the ad line, or nullptr
        bool firstLine;  // "showing first network interstitial"
    } cases[] = {
        {false, false, nullptr, false},
        {true, false, "ad: interstitial first", true},
        {false, true, "ad: interstitial second", false},
        {true, true, "ad: interstitial second", false},
    };
    kv_AdsController* ads = kv_AdsController::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("first ") + (c.first ? "on" : "off") + ", second " +
                     (c.second ? "on" : "off"));
        Console(std::string("ad-ready first ") + (c.first ? "on" : "off") + "\nad-ready second " +
                (c.second ? "on" : "off"));
        ClearTrace();
        ads->ShowInterstitial();
        // The request line must come before the ad lines, so it is looked for at the front of the
        // freshly cleared trace.
        EXPECT_EQ(trace().front(), "log info: Show interstitial called");
        EXPECT_EQ(Traced("log info: showing first network interstitial"), c.firstLine);
        EXPECT_EQ(Ads(), c.ad ? 1 : 0);
        if (c.ad) {
            EXPECT_TRUE(Traced(c.ad));
        }

        ClearTrace();
        // Showing used up the first network's ad, so its readiness is set again for the quiet
        // request. The second network stays ready after a show and needs no such step.
        Console(std::string("ad-ready first ") + (c.first ? "on" : "off"));
        ads->ShowInterstitialQuiet();
        EXPECT_FALSE(Traced("log info: Show interstitial called"));
        EXPECT_FALSE(Traced("log info: showing first network interstitial"));
        EXPECT_EQ(Ads(), c.ad ? 1 : 0);
    }
}

TEST_F(AdsControllerTest, TheNextFirstNetworkInterstitialLoadsAfterOneIsShown) {
    kv_AdsController* ads = kv_AdsController::Instance();
    Wait(1);  // the first load completes
    ClearTrace();
    ads->ShowInterstitial();
    EXPECT_TRUE(Traced("ad: interstitial first"));
    ClearTrace();
    ads->ShowInterstitial();  // still loading the next one
    // Showing an ad starts the next load, and a request made meanwhile finds nothing. The log line
    // still appears because it marks the request, not the ad.
    EXPECT_EQ(Ads(), 0);
    EXPECT_TRUE(Traced("log info: Show interstitial called"));
    Console("ad-ready second on");
    ads->ShowInterstitial();
    EXPECT_TRUE(Traced("ad: interstitial second"));
    // A ready second network would be chosen ahead of the first and hide whether the first has
    // loaded again.
    Console("ad-ready second off");
    Wait(1);
    ClearTrace();
    ads->ShowInterstitial();
    EXPECT_TRUE(Traced("ad: interstitial first"));
}

// The clear and fail sequences ask for an interstitial behind their cover panel.
TEST_F(AdsControllerTest, TheEndSequencesShowAnInterstitialWhenOneIsReady) {
    // The last two rows set both networks, so their results do not depend on what an earlier row
    // left ready.
    struct Case {
        const char* setup;
        const char* end;
        const char* ad;
    } cases[] = {
        {"ad-ready first on", "enemy-death all", "ad: interstitial first"},
        {"ad-ready first off", "enemy-death all", nullptr},
        {"ad-ready first off\nad-ready second on", "player-death", "ad: interstitial second"},
        {"ad-ready first off\nad-ready second off", "player-death", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " / " + c.end);
        StartMission(1, 1);
        Console(c.setup);
        ClearTrace();
        Console(c.end);
        // Two seconds reach the step that raises the cover and makes the request. The 1.5 seconds
        // at the end let the sequence finish before the next row starts a mission.
        Wait(2);
        EXPECT_TRUE(Traced("log info: Show interstitial called"));
        EXPECT_EQ(Ads(), c.ad ? 1 : 0);
        if (c.ad) {
            EXPECT_TRUE(Traced(c.ad));
        }
        Wait(1.5);
    }
}

}  // namespace
}  // namespace mission_test
