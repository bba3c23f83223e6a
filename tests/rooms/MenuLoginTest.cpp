// The main menu signing the device in to the game backend: the player id it keeps, the lobby it
// opens, the failure window and its retry, one request at a time, and the version check.
#include "MenuFixture.h"

#include "services/backend/BackendJson.h"

namespace ew::testkit {
namespace {

// The device is not marked as returning, so the login must start without any earlier state in the
// preferences.
TEST(MenuLoginTest, AFreshDeviceLogsInKeepsItsPlayerIdAndOpensTheLobby) {
    MenuBackend backend;
    MenuDevice phone(&backend);
    phone.OpenMenu();
    game::MenuManager* menu = phone.Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->LoginSettled());
    // The same id has to turn up in three places: the stored preferences, the menu's field and the
    // backend's log.
    const std::string id = phone.app().Prefs().GetString("USER_ID");
    EXPECT_TRUE(services::IsPlayerId(id)) << id;
    EXPECT_EQ(menu->PlayerID, id);
    EXPECT_TRUE(phone.IsShown("ServersUI"));
    EXPECT_TRUE(phone.IsShown("TopPanel"));
    EXPECT_FALSE(phone.IsShown("LoadingIndicator"));
    EXPECT_FALSE(phone.IsShown("ErrorWindow"));
    EXPECT_EQ(backend.captured.Count("Backend login: player " + id + " (new)"), 1);
    // The login asked for the account to be made, for this game, from this device.
    EXPECT_EQ(phone.gate->sent.front(), services::kLoginRoute);
}

TEST(MenuLoginTest, AKnownDeviceKeepsItsIdAndTheBackendCreatesNoSecondPlayer) {
    MenuBackend backend;
    std::string firstId;
    {
        MenuDevice phone(&backend, "phone-known");
        phone.OpenMenu();
        firstId = phone.app().Prefs().GetString("USER_ID");
    }
    // A new MenuDevice does not take over the first one's preferences, so the id is copied by hand
    // below. The equal device id is what lets the backend recognise the phone.
    MenuDevice again(&backend, "phone-known");
    again.app().Prefs().SetString("USER_ID", firstId);
    MarkReturningDevice(again.app());
    again.OpenMenu();
    ASSERT_TRUE(again.Menu()->LoginSettled());
    EXPECT_EQ(again.Menu()->PlayerID, firstId);
    EXPECT_TRUE(again.IsShown("ServersUI"));
    EXPECT_EQ(backend.captured.Count("(new)"), 1);
    // Both login lines contain this text, the first with \"(new)\" after it, so the count is 2
    // here and 1 above.
    EXPECT_EQ(backend.captured.Count("Backend login: player " + firstId), 2);
}

TEST(MenuLoginTest, AFirstLoginThatFailsShowsTheFailureWindowUntilARetrySucceeds) {
    MenuBackend backend;
    MenuDevice phone(&backend);
    // Cut off before the menu opens, because the first login is sent while it opens. The gate
    // still records a route that it refuses.
    phone.gate->down = true;
    MarkReturningDevice(phone.app());
    phone.OpenMenu();
    EXPECT_TRUE(phone.IsShown("ErrorWindow"));
    EXPECT_FALSE(phone.IsShown("LoadingIndicator"));
    EXPECT_FALSE(phone.IsShown("ServersUI"));
    // A failure counts as an answer but does not settle the login; only the second of these two
    // states lets a test tell \"failed\" from \"still waiting\".
    EXPECT_FALSE(phone.Menu()->LoginSettled());
    EXPECT_TRUE(phone.Menu()->LoginAnswered());
    EXPECT_FALSE(phone.app().Prefs().HasKey("USER_ID"));

    // Still down: the retry ends in the same window.
    ASSERT_TRUE(phone.Press("Button", "ErrorWindow"));
    phone.device.Frame(2);
    EXPECT_TRUE(phone.IsShown("ErrorWindow"));
    EXPECT_FALSE(phone.IsShown("ServersUI"));

    phone.gate->down = false;
    ASSERT_TRUE(phone.Press("Button", "ErrorWindow"));
    // With hold off, the gate answers inside the send. The window still gives way to the loading
    // indicator first, and the lobby follows only once frames are stepped.
    EXPECT_FALSE(phone.IsShown("ErrorWindow"));
    EXPECT_TRUE(phone.IsShown("LoadingIndicator"));
    phone.device.Frame(2);
    EXPECT_TRUE(phone.IsShown("ServersUI"));
    EXPECT_FALSE(phone.IsShown("LoadingIndicator"));
    EXPECT_TRUE(services::IsPlayerId(phone.Menu()->PlayerID));
    EXPECT_EQ(phone.gate->sent.size(), 4u) << "three logins and, after the good one, the version check";
}

// Covers two ways of having no backend: a client whose routes all fail, and no client at all, in
// which case gate stays null and has to be tested before use.
TEST(MenuLoginTest, WithAStoredIdAndNoBackendTheLobbyOpensWithTheStoredIdAndNoFailureWindow) {
    MenuBackend backend;
    for (bool hasBackend : {true, false}) {
        SCOPED_TRACE(hasBackend ? "backend unreachable" : "no backend on the device");
        MenuDevice phone(hasBackend ? &backend : nullptr);
        if (phone.gate) phone.gate->down = true;
        MarkReturningDevice(phone.app());
        phone.app().Prefs().SetString("USER_ID", "00000000000000AB");
        phone.OpenMenu();
        EXPECT_TRUE(phone.IsShown("ServersUI"));
        EXPECT_FALSE(phone.IsShown("ErrorWindow"));
        EXPECT_FALSE(phone.IsShown("UpdateWindow"));
        EXPECT_EQ(phone.Menu()->PlayerID, "00000000000000AB");
        if (phone.gate) {
            EXPECT_EQ(phone.gate->sent.size(), 1u) << "no version check after a failed login";
        }
    }
}

TEST(MenuLoginTest, AStoredIdThatCannotBeAUserIdIsDroppedAndTheDeviceCountsAsNew) {
    MenuBackend backend;
    const std::vector<std::string> damaged = {"", std::string(65, 'A'), "bad id", "bad\nid", "A.B"};
    for (const std::string& stored : damaged) {
        SCOPED_TRACE("stored '" + stored + "'");
        MenuDevice phone(&backend);
        // The backend is kept out of reach on purpose. A successful login would store a new id at
        // once and hide whether the damaged one had been dropped.
        phone.gate->down = true;
        MarkReturningDevice(phone.app());
        phone.app().Prefs().SetString("USER_ID", stored);
        phone.OpenMenu();
        EXPECT_TRUE(phone.Menu()->PlayerID.empty());
        EXPECT_FALSE(phone.app().Prefs().HasKey("USER_ID"));
        EXPECT_TRUE(phone.IsShown("ErrorWindow"));
        EXPECT_FALSE(phone.IsShown("ServersUI"));
        EXPECT_EQ(phone.device.log.Count("[MenuManager] - The stored user id is not usable"), 1);
    }
    // Stored as a number, it reads as no text at all.
    MenuDevice phone(&backend);
    // The gate is up this time, so the login goes through and its text id takes the place of the
    // number under the same key.
    MarkReturningDevice(phone.app());
    phone.app().Prefs().SetInt("USER_ID", 7);
    phone.OpenMenu();
    EXPECT_TRUE(services::IsPlayerId(phone.Menu()->PlayerID));
    EXPECT_EQ(phone.app().Prefs().GetString("USER_ID"), phone.Menu()->PlayerID);
}

// That a login is under way must be remembered outside the menu scene, since the scene that sent
// it is replaced before the answer comes.
TEST(MenuLoginTest, ASecondMenuStartWhileTheLoginIsUnderWaySendsNoSecondRequest) {
    MenuBackend backend;
    MenuDevice phone(&backend);
    // A held request is recorded as sent at once; only its answer waits for Release.
    phone.gate->hold = true;
    phone.OpenMenu();
    EXPECT_TRUE(phone.IsShown("LoadingIndicator"));
    phone.app().Scenes().LoadSceneNow(content::kMenuSceneIndex);
    phone.device.Frame(3);
    EXPECT_EQ(phone.gate->sent.size(), 1u);
    // The answer reaches the menu that is open when it comes.
    phone.gate->hold = false;
    // Holding is switched off before the release, so that a request sent as a result of the
    // answer, such as the version check, is answered and not held in its turn.
    phone.gate->Release();
    phone.device.Frame(2);
    EXPECT_TRUE(phone.IsShown("ServersUI"));
    EXPECT_TRUE(services::IsPlayerId(phone.Menu()->PlayerID));
    // Logged in already: a later menu opens the lobby without asking again.
    phone.app().Scenes().LoadSceneNow(content::kMenuSceneIndex);
    phone.device.Frame(3);
    EXPECT_TRUE(phone.IsShown("ServersUI"));
    // Counts the login route alone, because the version check adds its own entry to the same list.
    EXPECT_EQ(std::count(phone.gate->sent.begin(), phone.gate->sent.end(), std::string(services::kLoginRoute)), 1);
}

TEST(MenuLoginTest, AStoredIdTheBackendDoesNotGiveThisDeviceIsReplacedByTheOneItsTicketProves) {
    MenuBackend backend;
    MenuDevice phone(&backend);
    MarkReturningDevice(phone.app());
    phone.app().Prefs().SetString("USER_ID", "00000000000000AB");
    phone.OpenMenu();
    auto* device = services::DeviceServices::Of(phone.app());
    // Read from the backend client and not from the menu, so the comparison below has an
    // independent source.
    const std::string proven = device->Backend()->PlayerId();
    ASSERT_TRUE(services::IsPlayerId(proven));
    EXPECT_EQ(phone.Menu()->PlayerID, proven);
    EXPECT_EQ(phone.app().Prefs().GetString("USER_ID"), proven);
    EXPECT_EQ(phone.device.log.Count("not as the stored 00000000000000AB"), 1);
}

// Published text is compared as a whole number with the build's version, 1. \"12\" is above it and
// shows the window. \"2.5\" does not, so text is not read up to its first odd character, which
// would give 2. Empty text and no entry at all count as nothing published.
TEST(MenuLoginTest, TheUpdateWindowShowsOnlyForAPublishedVersionAboveTheBuilds) {
    struct Case {
        const char* published; // nullptr: none published
        bool shown;
    };
    const Case cases[] = {{"1", false}, {"2", true}, {"0", false}, {"12", true},
                          {"2.5", false}, {"two", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.published ? c.published : "(none)");
        MenuBackend backend;
        services::BackendSettings settings;
        // Without this, a default entry could answer for the version in the row that publishes
        // none.
        settings.titleDataDefaults.clear();
        // Must come before the device is made, because the device's client keeps a reference to
        // this backend's Api.
        backend.backend = services::EmbeddedBackend::Create(backend.log, settings);
        if (c.published) {
            ASSERT_TRUE(backend.backend->Backend().PublishTitleData("version", c.published));
        }
        MenuDevice phone(&backend);
        MarkReturningDevice(phone.app());
        phone.OpenMenu();
        // The table is written for a build of version 1. If the build's number changes, the test
        // stops here instead of failing row by row.
        ASSERT_EQ(phone.Menu()->version, 1);
        EXPECT_EQ(phone.IsShown("UpdateWindow"), c.shown);
        if (c.shown) {
            ASSERT_TRUE(phone.Press("Button", "UpdateWindow"));
            ASSERT_EQ(phone.fakes.device->OpenedUrls().size(), 1u);
            EXPECT_EQ(phone.fakes.device->OpenedUrls()[0], content::kStoreUrl);
        }
    }
}

TEST(MenuLoginTest, AFailedVersionCheckIsLoggedAndShowsNothing) {
    MenuBackend backend;
    // Version 5 would bring up the update window if the check got through, so a hidden window
    // below really comes from the failed request.
    ASSERT_TRUE(backend.backend->Backend().PublishTitleData("version", "5"));
    MenuDevice phone(&backend);
    // Cuts off only the title data, so the login succeeds and the lobby opens as usual.
    phone.gate->downRoute = services::kTitleDataRoute;
    phone.OpenMenu();
    EXPECT_TRUE(phone.IsShown("ServersUI"));
    EXPECT_FALSE(phone.IsShown("UpdateWindow"));
    EXPECT_EQ(phone.device.log.Count("[MenuManager] - Version check failed: Cannot reach the game backend"), 1);
}

} // namespace
} // namespace ew::testkit
