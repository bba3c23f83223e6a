// The terms check at the start of the menu: the one-time reset that keeps only the coins, and
// the terms window that hides the main menu until the player accepts.
#include "MenuFixture.h"

#include "engine/prefs/Preferences.h"
#include "game/frontend/PrivacyTerms.h"

#include <sqlite3.h>

#include <filesystem>

namespace ew::testkit {
namespace {

// A device with its store in a file, as a phone keeps it.
struct FileDevice {
    // Handing the same folder to a second FileDevice gives it the store the first one left behind,
    // which is how the tests play a restart of the app.
    explicit FileDevice(const std::filesystem::path& folder)
        : app(AppOptions{.name = "phone", .seed = 1, .consoleLog = false, .dataDirectory = folder}) {
        services::InstallFakeDeviceServices(app, TestPhone("phone-1"), nullptr);
        // OpenMenu loads the menu by its build index, so the game's scenes have to be registered
        // before it is called.
        content::RegisterGameContent(app);
    }
    void OpenMenu() {
        app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
        for (int i = 0; i < 3; ++i) app.Step(TestDevice::kFrame);
    }
    App app;
};

// The process id in the name keeps test processes running side by side out of each other's store.
// The folder is cleared on entry as well, because a run that was killed never reaches the
// destructor, and its leftovers would count as saved data.
struct TempFolder {
    TempFolder() : path(std::filesystem::temp_directory_path() / ("emberwild-terms-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// The result follows the order of the candidates, not that of the store, so an expected list must
// name its keys in the order of kEveryKey.
std::vector<std::string> Keys(const Preferences& prefs, const std::vector<std::string>& candidates) {
    std::vector<std::string> present;
    for (const std::string& key : candidates)
        if (prefs.HasKey(key)) present.push_back(key);
    return present;
}

// A key missing from this list goes unnoticed by the checks, so a new preference that the reset
// should delete or keep has to be added here.
const std::vector<std::string> kEveryKey = {"ITEM", "HOTBAR", "POS", "OBJID", "USER_ID", "terms_accepted", "nickname",
                                            "DONATE_COINS", "wipeddd", "sensitivity", "draw_distance", "tex_quality"};

TEST(MenuTermsTest, TheFirstStartOfThisBuildKeepsOnlyTheCoinsOnDiskAndTheNextDeletesNothing) {
    TempFolder folder;
    std::filesystem::path file;
    {
        // The block destroys the device before the file is opened again, so what is read below
        // comes from disk and not from this device's memory.
        FileDevice phone(folder.path);
        Preferences& prefs = phone.app.Prefs();
        prefs.SetString("ITEM", "3/1/100|");
        prefs.SetString("HOTBAR", "-1|");
        prefs.SetString("POS", "1,2,3,");
        prefs.SetString("OBJID", "4|");
        prefs.SetString("USER_ID", "00000000000000AB");
        prefs.SetInt("terms_accepted", 1);
        prefs.SetString("nickname", "Ann");
        prefs.SetInt("DONATE_COINS", 250);
        // No "wipeddd" is among the saved keys, which is what makes the reset due when the menu
        // opens.
        ASSERT_TRUE(prefs.Save());
        file = prefs.FilePath();
        phone.OpenMenu();
    }
    Log log("check");
    log.SetConsole(false);
    auto stored = Preferences::OpenFile(file, log);
    // Of the twelve keys in kEveryKey the first seven go, the accepted terms and the player id
    // among them, and these five are left.
    const std::vector<std::string> kept = {"DONATE_COINS", "wipeddd", "sensitivity", "draw_distance", "tex_quality"};
    EXPECT_EQ(Keys(*stored, kEveryKey), kept) << "the settings' defaults are written after the reset";
    EXPECT_EQ(stored->GetInt("DONATE_COINS"), 250);
    EXPECT_EQ(stored->GetString("wipeddd"), "1.2");
    // Closes this handle on the file before the second device opens the same store.
    stored.reset();

    // Accepted again and played: the next start resets nothing.
    {
        FileDevice phone(folder.path);
        phone.app.Prefs().SetInt("terms_accepted", 1);
        phone.app.Prefs().SetString("ITEM", "5/2/100|");
        phone.app.Prefs().Save();
        phone.OpenMenu();
        EXPECT_EQ(phone.app.Prefs().GetString("ITEM"), "5/2/100|");
        EXPECT_TRUE(phone.app.Prefs().HasKey("terms_accepted"));
        EXPECT_EQ(phone.app.Prefs().GetInt("DONATE_COINS"), 250);
    }
}

TEST(MenuTermsTest, AResetWhoseSaveFailsLeavesTheOldStoreWholeOnDiskNeverOneWithoutCoins) {
    TempFolder folder;
    Log log("check");
    log.SetConsole(false);
    const std::filesystem::path file = folder.path / "preferences.db";
    {
        auto prefs = Preferences::OpenFile(file, log);
        prefs->SetString("ITEM", "3/1/100|");
        prefs->SetInt("DONATE_COINS", 250);
        ASSERT_TRUE(prefs->Save());
        // Another writer holds the file while the reset saves: the save fails as one piece.
        sqlite3* blocker = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
        // An exclusive transaction takes the lock at once, so no other connection can write until
        // the rollback.
        ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // True tells that the reset was due and ran on the values in memory, not that they reached
        // the disk.
        EXPECT_TRUE(game::WipeOnce(*prefs, "1.2"));
        // The lock is gone before prefs is destroyed, so the checks below would also catch a late
        // write from its destructor.
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker);
    }
    auto stored = Preferences::OpenFile(file, log);
    EXPECT_EQ(stored->GetString("ITEM"), "3/1/100|");
    EXPECT_EQ(stored->GetInt("DONATE_COINS"), 250);
    // Marker, deletions and coins have to be stored together: a marker saved alone would stop the
    // reset from ever being repeated.
    EXPECT_FALSE(stored->HasKey("wipeddd")) << "the reset runs again on the next start";
}

TEST(MenuTermsTest, TheResetWithoutCoinsWritesABalanceOfNothingAndTheMarker) {
    TestDevice device;
    device.app.Prefs().SetString("ITEM", "3/1/100|");
    EXPECT_TRUE(game::WipeOnce(device.app.Prefs(), "1.2"));
    // No menu is opened here, so the settings' defaults that the first test finds are absent.
    EXPECT_EQ(Keys(device.app.Prefs(), kEveryKey), (std::vector<std::string>{"DONATE_COINS", "wipeddd"}));
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(device.app.Prefs().GetInt("DONATE_COINS", -1), 0);
    EXPECT_FALSE(game::WipeOnce(device.app.Prefs(), "1.2"));
}

TEST(MenuTermsTest, UntilTheTermsAreAcceptedTheMainMenuStaysHidden) {
    MenuDevice phone(nullptr);
    // With the marker already in place no reset runs, and the window appears only because
    // "terms_accepted" is missing.
    phone.app().Prefs().SetString("wipeddd", "1.2");
    phone.OpenMenu();
    EXPECT_TRUE(phone.IsShown(content::kTermsWindowName));
    EXPECT_FALSE(phone.IsShown("MainUI"));
    ASSERT_TRUE(phone.Press("Terms", content::kTermsWindowName));
    ASSERT_TRUE(phone.Press("Privacy", content::kTermsWindowName));
    // The addresses are compared in the order of the presses. Reading either text neither accepts
    // nor closes the window, as Accept can still be pressed on it afterwards.
    EXPECT_EQ(phone.fakes.device->OpenedUrls(), (std::vector<std::string>{content::kTermsUrl, content::kPrivacyUrl}));
    ASSERT_TRUE(phone.Press("Accept", content::kTermsWindowName));
    phone.device.Frame();
    EXPECT_TRUE(phone.IsShown("MainUI"));
    EXPECT_EQ(FindObject(phone.app(), content::kTermsWindowName), nullptr);
    EXPECT_EQ(phone.app().Prefs().GetInt("terms_accepted"), 1);
    EXPECT_FALSE(phone.app().QuitRequested());

    // Remembered: the next menu shows at once, without the window.
    phone.app().Scenes().LoadSceneNow(content::kMenuSceneIndex);
    phone.device.Frame(2);
    EXPECT_TRUE(phone.IsShown("MainUI"));
    EXPECT_EQ(FindObject(phone.app(), content::kTermsWindowName), nullptr);
}

TEST(MenuTermsTest, DecliningTheTermsOrTheBackKeyOnThemQuits) {
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "decline");
        // Each pass needs a new device, since a quit requested in the first pass would satisfy the
        // check in the second.
        MenuDevice phone(nullptr);
        phone.app().Prefs().SetString("wipeddd", "1.2");
        phone.OpenMenu();
        if (backKey) {
            GetInput(phone.app()).TapKey(Key::Escape);
            phone.device.Frame();
        } else {
            ASSERT_TRUE(phone.Press("Decline", content::kTermsWindowName));
        }
        EXPECT_TRUE(phone.app().QuitRequested());
        // Nothing is remembered of a refusal, so the next start asks again.
        EXPECT_FALSE(phone.app().Prefs().HasKey("terms_accepted"));
    }
}

} // namespace
} // namespace ew::testkit
