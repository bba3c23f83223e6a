#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace ew {
namespace {

using testkit::TestDevice;

TEST(App, EachDeviceHasItsOwnRandomPreferencesAndServices) {
    TestDevice a("a", 7), b("b", 7), c("c", 8);
    int fromA = a.app.GetRandom().Range(0, 1000000);
    a.app.GetRandom().Range(0, 10); // drawing on one device leaves the others alone
    EXPECT_EQ(b.app.GetRandom().Range(0, 1000000), fromA) << "same seed, same sequence";
    EXPECT_NE(c.app.GetRandom().Range(0, 1000000), fromA);

    a.app.Prefs().SetString("nickname", "Ash");
    EXPECT_FALSE(b.app.Prefs().HasKey("nickname"));

    struct Counter : AppService {
        int frames = 0;
        void OnFrameBegin() override { ++frames; }
    };
    auto& counter = a.app.SetService(std::make_unique<Counter>());
    EXPECT_EQ(a.app.Service<Counter>(), &counter);
    EXPECT_EQ(b.app.Service<Counter>(), nullptr);
    a.Frame(2);
    EXPECT_EQ(counter.frames, 2);
}

TEST(App, PreferencesLiveInTheDevicesDataDirectoryAndAreKeptOnQuit) {
    auto dir = std::filesystem::temp_directory_path() / ("emberwild-app-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        App device(AppOptions{.name = "p", .consoleLog = false, .dataDirectory = dir / "p"});
        device.Prefs().SetInt("DONATE_COINS", 40);
        device.Prefs().SetInt("unsaved", 1);
        device.Prefs().Save();
        device.Prefs().SetInt("after-save", 1);
    }
    {
        App device(AppOptions{.name = "p", .consoleLog = false, .dataDirectory = dir / "p"});
        EXPECT_EQ(device.Prefs().GetInt("DONATE_COINS"), 40);
        EXPECT_TRUE(device.Prefs().HasKey("unsaved"));
        EXPECT_TRUE(device.Prefs().HasKey("after-save")) << "quitting keeps what was set";
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "p" / "preferences.db"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace ew
