// Interstitials before a game: one loaded per scene, shown at most once, during the fixed 2 s
// wait of the main menu's Play, which goes on whether an ad is shown or not.
#include "MenuFixture.h"

#include "game/frontend/InterstitialAds.h"
#include "game/rooms/MultiplayerConnector.h"

namespace ew::testkit {
namespace {

// The device is a member, so it exists before the constructor body prepares it. The menu is left
// closed, and each test opens it when its own setup is done.
struct MenuAdsTest : ::testing::Test {
    MenuAdsTest() {
        MarkReturningDevice(phone.app());
        // A stand-in for the map: what is tested is the way there.
        phone.app().Scenes().Register(game::MultiplayerConnector::kMapScene, "Map", [](Scene&) {});
    }
    // Dereferences the menu without a check, so call it only while the menu scene is open.
    game::InterstitialAds& Ads() { return *phone.Menu()->GetComponent<game::InterstitialAds>(); }
    int Active() { return phone.app().Scenes().ActiveSceneIndex(); }

    MenuDevice phone{nullptr};
};

TEST_F(MenuAdsTest, PlayShowsTheInterstitialDuringTheTwoSecondWaitThenEntersTheMap) {
    phone.OpenMenu();
    ASSERT_TRUE(phone.fakes.ads->FinishLoad(true));
    // No frame runs between this call and the next two checks, so hiding the main screen and
    // showing the ad must both happen inside Play.
    phone.Menu()->Play();
    EXPECT_FALSE(phone.IsShown("MainUI"));
    EXPECT_EQ(phone.fakes.ads->Shows(), 1);
    // The cast drops a part frame, so no more than about 1.9 s pass here. The further 0.2 s below
    // bring the total to about 2.1 s, just past the wait.
    phone.device.Frame(static_cast<int>(1.9f / TestDevice::kFrame));
    EXPECT_EQ(Active(), content::kMenuSceneIndex);
    phone.device.Frame(static_cast<int>(0.2f / TestDevice::kFrame));
    EXPECT_EQ(Active(), game::MultiplayerConnector::kMapScene);
}

TEST_F(MenuAdsTest, AnInterstitialAskedForBeforeItLoadedShowsOnceWhenItLoads) {
    phone.OpenMenu();
    ASSERT_TRUE(phone.fakes.ads->Loading());
    // Neither call can show anything yet. The request is kept as a flag and not as a count, which
    // is why two requests end in a single show.
    Ads().ShowAdvertisement();
    Ads().ShowAdvertisement();
    EXPECT_EQ(phone.fakes.ads->Shows(), 0);
    EXPECT_TRUE(Ads().showAd);
    // Finishing the load is enough to show the ad; no frame and no further request is needed.
    ASSERT_TRUE(phone.fakes.ads->FinishLoad(true));
    EXPECT_EQ(phone.fakes.ads->Shows(), 1);
    // The ad is used up by now. A later request must neither show it again nor start another load.
    Ads().ShowAdvertisement();
    EXPECT_EQ(phone.fakes.ads->Shows(), 1);
    EXPECT_EQ(phone.fakes.ads->Loads(), 1) << "one interstitial per scene";
}

// Builds its own device for each case instead of using the fixture's, since whether the service
// initialises must be decided before the menu opens.
TEST_F(MenuAdsTest, WithoutAnAdThePlayWaitsTheSameTwoSeconds) {
    struct Case {
        const char* what;
        bool initialises;
        bool loads;
    };
    for (const Case c : {Case{"no advertising service", false, false}, Case{"nothing loaded", true, false}}) {
        SCOPED_TRACE(c.what);
        MenuDevice device(nullptr);
        MarkReturningDevice(device.app());
        device.app().Scenes().Register(game::MultiplayerConnector::kMapScene, "Map", [](ew::Scene&) {});
        device.fakes.ads->initialiseSucceeds = c.initialises;
        device.OpenMenu();
        // A load may not have started when the service failed to initialise, so it is finished
        // only if one is under way.
        if (device.fakes.ads->Loading()) device.fakes.ads->FinishLoad(c.loads);
        device.Menu()->Play();
        device.device.Frame(static_cast<int>(1.9f / TestDevice::kFrame));
        EXPECT_EQ(device.app().Scenes().ActiveSceneIndex(), content::kMenuSceneIndex);
        device.device.Frame(static_cast<int>(0.2f / TestDevice::kFrame));
        EXPECT_EQ(device.app().Scenes().ActiveSceneIndex(), game::MultiplayerConnector::kMapScene);
        EXPECT_EQ(device.fakes.ads->Shows(), 0);
    }
}

TEST(MenuHouseAdTest, TheHouseInterstitialOpensItsCardAndTheCloseButtonTakesItAway) {
    MenuDevice phone(nullptr);
    // Replaces the fakes with the embedded platform services, so from here on the test looks at
    // the screen and not at phone.fakes. It must happen before the menu opens and starts using the
    // service.
    phone.app().SetService(std::make_unique<services::DeviceServices>(
        phone.app().GetLog(), TestPhone("phone-1"), nullptr, services::PlatformServices::Embedded(phone.app().GetLog())));
    MarkReturningDevice(phone.app());
    phone.app().Scenes().Register(game::MultiplayerConnector::kMapScene, "Map", [](Scene&) {});
    phone.OpenMenu();
    EXPECT_FALSE(phone.IsShown("Card"));
    phone.Menu()->Play();
    EXPECT_TRUE(phone.IsShown("Card"));
    ASSERT_TRUE(phone.Press("Close", "Card"));
    EXPECT_FALSE(phone.IsShown("Card"));
    // The service outlives the menu: a show after the scene is gone opens nothing and breaks nothing.
    phone.device.Frame(static_cast<int>(2.2f / TestDevice::kFrame));
    // Closing the card neither cancels nor restarts the wait: 2.2 s after Play the map is open.
    ASSERT_EQ(phone.app().Scenes().ActiveSceneIndex(), game::MultiplayerConnector::kMapScene);
    auto& house = services::DeviceServices::Of(phone.app())->Ads();
    house.LoadInterstitial({});
    EXPECT_TRUE(house.ShowInterstitial());
}

} // namespace
} // namespace ew::testkit
