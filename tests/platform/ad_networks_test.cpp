/*
 * Drives two simulated ad networks with console lines and timed waits, then checks readiness,
 * results and the trace. A first-network ad is an object that must be loaded and is used up by
 * showing it. The second network is reached through static calls, and the console switches its
 * readiness and picks how a video ends.
 */
#include <gtest/gtest.h>

#include "platform/AdNetworks.h"
#include "platform_world.h"

namespace platform_test {

class AdNetworksTest : public PlatformWorld {
protected:
    // A first-network interstitial asked to load is ready a second later, not before.
    void ExpectLoadsInASecond(plat::InterstitialAd& ad) {
        ad.LoadAd({});
        EXPECT_TRUE(ad.loading());
        // The waits bracket the one-second delay: 0.9 s is too early, 0.9 + 0.15 = 1.05 s is just
        // past it.
        Wait(0.9);
        EXPECT_FALSE(ad.IsLoaded());
        Wait(0.15);
        EXPECT_TRUE(ad.IsLoaded());
    }
};

TEST_F(AdNetworksTest, AFirstNetworkInterstitialLoadsAfterAShortTimeAndShowsOnce) {
    plat::InterstitialAd ad("unit");
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_FALSE(ad.Show());
    ExpectLoadsInASecond(ad);
    EXPECT_TRUE(ad.Show());
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_FALSE(ad.Show());
    // Of the three Show calls only the middle one succeeded, so the refused ones must leave no
    // trace.
    EXPECT_EQ(CountTraced("ad: interstitial first"), 1);
}

TEST_F(AdNetworksTest, ConsoleHoldsOrCompletesFirstNetworkLoading) {
    plat::InterstitialAd ad("unit");
    Run("ad-ready first off");
    ad.LoadAd({});
    // Twice the normal delay, so only the console's hold can explain an ad still not loaded.
    Wait(2);
    EXPECT_FALSE(ad.IsLoaded());
    Run("ad-ready first on");
    EXPECT_TRUE(ad.IsLoaded());
    EXPECT_TRUE(ad.Show());
    // Loading works normally again afterwards.
    ExpectLoadsInASecond(ad);
}

TEST_F(AdNetworksTest, SecondNetworkShowsOnlyWhenReady) {
    EXPECT_FALSE(plat::SecondAdNetwork::IsReady());
    EXPECT_FALSE(plat::SecondAdNetwork::Show());
    Run("ad-ready second on");
    EXPECT_TRUE(plat::SecondAdNetwork::IsReady());
    EXPECT_TRUE(plat::SecondAdNetwork::Show());
    EXPECT_TRUE(Traced("ad: interstitial second"));
    Run("ad-ready second off");
    EXPECT_FALSE(plat::SecondAdNetwork::IsReady());
}

TEST_F(AdNetworksTest, RewardedVideosEndAsTheConsoleSays) {
    struct Case {
        const char* script;
        plat::ShowResult result;
        bool shown;
    };
    // In the last case readiness outweighs the chosen result: finished is asked for, yet the
    // callback gets Failed and nothing is shown.
    const Case cases[] = {
        {"ad-ready second on", plat::ShowResult::Finished, true},
        {"ad-ready second on\nvideo-result skipped", plat::ShowResult::Skipped, true},
        {"ad-ready second on\nvideo-result failed", plat::ShowResult::Failed, true},
        {"ad-ready second off\nvideo-result finished", plat::ShowResult::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        plat::AdSimulation::Reset();
        // Without this the last case would still find the earlier videos' trace line.
        ClearTrace();
        Run(c.script);
        std::vector<plat::ShowResult> results;
        plat::SecondAdNetwork::ShowVideo([&](plat::ShowResult r) { results.push_back(r); });
        // Comparing the whole list checks that the callback ran exactly once, and before ShowVideo
        // returned, as no frame runs in between.
        EXPECT_EQ(results, std::vector<plat::ShowResult>{c.result});
        EXPECT_EQ(Traced("ad: video"), c.shown);
    }
}

TEST_F(AdNetworksTest, ConsoleRefusesUnknownForms) {
    for (const char* line : {"ad-ready third on", "ad-ready first maybe", "ad-ready first",
                             "video-result great", "video-result"}) {
        std::string error;
        eng::Console::Context ctx;
        ctx.out = [](std::string_view) {};
        EXPECT_FALSE(eng::Console::RunLine(line, ctx, error)) << line;
    }
}

}  // namespace platform_test
