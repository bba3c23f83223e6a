// What the main menu shows around the login: the notices of the last game in stacked message
// boxes, the social button for the system's language, the exit dialog, and the settings the
// game reads written on a fresh device.
#include "MenuFixture.h"

#include "content/showcase/IslandShowcase.h"
#include "game/frontend/MessageTemplate.h"

namespace ew::testkit {
namespace {

// Gives the open boxes as \"title | description\", oldest first. It looks in the active scene and
// does not check the manager it finds, so the menu has to be open.
std::vector<std::string> OpenTexts(MenuDevice& phone) {
    std::vector<std::string> texts;
    for (game::MessageTemplate* box : game::MessageManager::Find(phone.app().Scenes().ActiveScene())->OpenBoxes())
        texts.push_back(box->title->GetText() + " | " + box->description->GetText());
    return texts;
}

TEST(MenuScreensTest, TheLastGamesNoticesStackInOrderAndGoFromTheStoreAndCloseNewestFirst) {
    MenuBackend backend;
    MenuDevice phone(&backend);
    MarkReturningDevice(phone.app());
    // Written in a different order from the one expected below, so the stacking order must come
    // from the menu and not from the order of writing.
    for (const char* key : {"disconnected", "kicked", "serveroff"}) phone.app().Prefs().SetInt(key, 1);
    phone.OpenMenu();
    const std::vector<std::string> expected = {
        "INFORMATION | You were kicked from the server",
        "INFORMATION | Server owner left the game",
        "INFORMATION | Connection aborted.\nCheck your Internet connection",
    };
    EXPECT_EQ(OpenTexts(phone), expected) << "the last one, \"disconnected\", is on top";
    for (const char* key : {"kicked", "serveroff", "disconnected"}) EXPECT_FALSE(phone.app().Prefs().HasKey(key)) << key;
    EXPECT_TRUE(phone.IsShown("Boxes"));

    // Each close takes the newest; the older ones stay visible until the last one goes.
    for (std::size_t open = expected.size(); open > 0; --open) {
        ASSERT_TRUE(phone.Press("Close", "Boxes"));
        phone.device.Frame();
        const std::vector<std::string> left(expected.begin(), expected.begin() + static_cast<long>(open - 1));
        EXPECT_EQ(OpenTexts(phone), left);
        EXPECT_EQ(phone.IsShown("Boxes"), open > 1);
    }
    // Gone from the store: the next menu is quiet.
    phone.app().Scenes().LoadSceneNow(content::kMenuSceneIndex);
    phone.device.Frame(2);
    EXPECT_TRUE(OpenTexts(phone).empty());
}

// The list of open boxes must shrink within each call. If the newest box stayed listed until the
// end of the frame, the second call would pick the same box again and two would remain.
TEST(MenuScreensTest, TwoClosesInOneFrameCloseTwoBoxes) {
    MenuDevice phone(nullptr);
    MarkReturningDevice(phone.app());
    phone.OpenMenu();
    auto* messages = game::MessageManager::Find(phone.app().Scenes().ActiveScene());
    messages->ShowMessage("ERROR", "one");
    messages->ShowMessage("ERROR", "two");
    messages->ShowMessage("ERROR", "three");
    messages->HideMessage();
    messages->HideMessage();
    EXPECT_EQ(OpenTexts(phone), std::vector<std::string>{"ERROR | one"});
    // Work put off to the frame must not close a further box: one is left before it and after it.
    phone.device.Frame();
    EXPECT_EQ(OpenTexts(phone), std::vector<std::string>{"ERROR | one"});
    EXPECT_TRUE(phone.IsShown("Boxes"));
}

TEST(MenuScreensTest, TheSocialButtonFollowsTheSystemLanguage) {
    struct Case {
        const char* language;
        bool vk;
    };
    // The language is part of the device info given at construction, so each row needs a new
    // device. Exactly one of the two buttons is visible in each.
    for (const Case c : {Case{"English", false}, Case{"Russian", true}, Case{"Ukrainian", true},
                         Case{"Belarusian", true}, Case{"German", false}}) {
        SCOPED_TRACE(c.language);
        MenuDevice phone(nullptr, "phone-1", c.language);
        MarkReturningDevice(phone.app());
        phone.OpenMenu();
        EXPECT_EQ(phone.IsShown("VK"), c.vk);
        EXPECT_EQ(phone.IsShown("Facebook"), !c.vk);
    }
}

// A store review is asked for only when the answer is yes and the device has not rated yet.
// Answering no leaves the game running and asks for nothing.
TEST(MenuScreensTest, TheBackKeyAsksBeforeQuittingAndYesQuitsAfterAskingForAReview) {
    struct Case {
        bool rated;
        services::DialogButton answer;
        bool quits;
        int reviews;
    };
    const Case cases[] = {
        {false, services::DialogButton::Positive, true, 1},
        {true, services::DialogButton::Positive, true, 0},
        {false, services::DialogButton::Negative, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rated " << c.rated << ", yes " << (c.answer == services::DialogButton::Positive));
        MenuDevice phone(nullptr);
        MarkReturningDevice(phone.app());
        if (c.rated) phone.app().Prefs().SetInt("Rated", 1);
        phone.OpenMenu();
        GetInput(phone.app()).TapKey(Key::Escape);
        // The key tap is only queued as input; the menu reacts to it when a frame runs.
        phone.device.Frame();
        // Stops the row if no dialog came up, since the next check reads the first entry.
        ASSERT_EQ(phone.fakes.dialog->shown.size(), 1u);
        const services::DialogRequest asked{"Confirm Exit", "Do you want to quit the game?", "Yes", "No"};
        EXPECT_EQ(phone.fakes.dialog->shown[0], asked);
        EXPECT_FALSE(phone.app().QuitRequested()) << "nothing happens before the answer";
        // The answer takes effect inside this call, so the quit flag and the review count are read
        // without another frame.
        ASSERT_TRUE(phone.fakes.dialog->Answer(c.answer));
        EXPECT_EQ(phone.app().QuitRequested(), c.quits);
        EXPECT_EQ(phone.fakes.dialog->storeReviews, c.reviews);
    }
}

TEST(MenuScreensTest, TheInGameDialogIsDrawnAndAnsweredFromItsButtons) {
    MenuDevice phone(nullptr);
    // The desktop's own dialog instead of the fake.
    services::DeviceServices& device = phone.app().SetService(std::make_unique<services::DeviceServices>(
        phone.app().GetLog(), TestPhone("phone-1"), nullptr, services::PlatformServices::Embedded(phone.app().GetLog())));
    MarkReturningDevice(phone.app());
    phone.OpenMenu();
    EXPECT_FALSE(phone.IsShown("Shade"));
    ASSERT_TRUE(phone.Press("Exit", "MainUI"));
    phone.device.Frame();
    EXPECT_TRUE(phone.IsShown("Shade"));
    // FindObject compares whole names, so the message panel \"Boxes\" is not mistaken for this
    // one. The title is the first text below the box.
    auto* title = FindObject(phone.app(), "Box")->GetComponentInChildren<Text>();
    EXPECT_EQ(title->GetText(), "Confirm Exit");
    ASSERT_TRUE(phone.Press("Negative", "Shade"));
    phone.device.Frame();
    EXPECT_FALSE(phone.IsShown("Shade"));
    EXPECT_FALSE(phone.app().QuitRequested());
    // Asks a second time to show that a refused dialog can be opened again.
    ASSERT_TRUE(phone.Press("Exit", "MainUI"));
    phone.device.Frame();
    ASSERT_TRUE(phone.Press("Positive", "Shade"));
    EXPECT_TRUE(phone.app().QuitRequested());
    // A count of one also shows that the earlier no requested no review.
    EXPECT_EQ(phone.device.log.Count("Store review requested"), 1);
    EXPECT_EQ(&device, services::DeviceServices::Of(phone.app()));
}

TEST(MenuScreensTest, AFreshDeviceGetsTheSettingsDefaultsAtMenuStartAndKeepsItsOwnValues) {
    {
        MenuDevice fresh(nullptr);
        fresh.OpenMenu();
        EXPECT_FLOAT_EQ(fresh.app().Prefs().GetFloat("sensitivity"), 1.f);
        EXPECT_EQ(fresh.app().Prefs().GetInt("draw_distance"), 18);
        EXPECT_EQ(fresh.app().Prefs().GetInt("tex_quality"), 4);
    }
    MenuDevice set(nullptr);
    // Marked as returning, so that the one-time reset of a fresh device cannot clear the values
    // stored below.
    MarkReturningDevice(set.app());
    set.app().Prefs().SetFloat("sensitivity", 2.5f);
    set.app().Prefs().SetInt("draw_distance", 7);
    // Zero is a value of its own here. The default of 4 may be written only where the key is
    // missing, not where it reads as zero.
    set.app().Prefs().SetInt("tex_quality", 0);
    set.OpenMenu();
    EXPECT_FLOAT_EQ(set.app().Prefs().GetFloat("sensitivity"), 2.5f);
    EXPECT_EQ(set.app().Prefs().GetInt("draw_distance"), 7);
    EXPECT_EQ(set.app().Prefs().GetInt("tex_quality"), 0);
}

TEST(MenuScreensTest, SettingsOpenAndCloseAndTheOfflineButtonEntersTheOfflineScene) {
    MenuDevice phone(nullptr);
    MarkReturningDevice(phone.app());
    // A small stand-in for the offline island: the test is about the way there.
    phone.app().Scenes().Register(content::kOfflineSceneIndex, content::kOfflineSceneName, [](Scene&) {});
    phone.OpenMenu();
    EXPECT_FALSE(phone.IsShown("SettingsUI"));
    ASSERT_TRUE(phone.Press("Settings", "MainUI"));
    EXPECT_TRUE(phone.IsShown("SettingsUI"));
    ASSERT_TRUE(phone.Press("Back", "SettingsUI"));
    EXPECT_FALSE(phone.IsShown("SettingsUI"));
    // The press only asks for the scene; the change is complete after the next frame.
    ASSERT_TRUE(phone.Press("Offline", "MainUI"));
    phone.device.Frame();
    EXPECT_EQ(phone.app().Scenes().ActiveSceneIndex(), content::kOfflineSceneIndex);
}

// Registers nothing over the offline scene, so the island built here is the game's own content.
// The component lookup proves that it was really built and not merely made the active scene.
TEST(MenuScreensTest, TheOfflineIslandIsBuiltAndItsMenuButtonLeadsBack) {
    MenuDevice phone(nullptr);
    MarkReturningDevice(phone.app());
    phone.OpenMenu();
    ASSERT_TRUE(phone.Press("Offline", "MainUI"));
    phone.device.Frame(2);
    ASSERT_EQ(phone.app().Scenes().ActiveSceneIndex(), content::kOfflineSceneIndex);
    EXPECT_NE(phone.app().Scenes().ActiveScene().FindFirstComponent<content::ShowcaseIsland>(), nullptr);
    ASSERT_TRUE(phone.Press("Menu", "OfflineUI"));
    phone.device.Frame(2);
    EXPECT_EQ(phone.app().Scenes().ActiveSceneIndex(), content::kMenuSceneIndex);
    EXPECT_TRUE(phone.IsShown("MainUI"));
}

} // namespace
} // namespace ew::testkit
