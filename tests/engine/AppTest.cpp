/*
 * Checks that several App devices in one process stay independent, and that services run their
 * frame hooks in a fixed order. The order tests register wrapped engine services that append to a
 * list of notes, step the device once and compare the list. The services hold that list by
 * reference, so it has to stay in place while frames are stepped. The preferences test instead
 * destroys one App and opens another on the same directory to see what was kept.
 */
#include "engine/animation/AnimationService.h"
#include "engine/audio/AudioService.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshService.h"
#include "engine/ui/UiService.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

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
    // The service is filed under the type deduced here, so Service<Counter>() finds this very
    // instance on a and null on b.
    auto& counter = a.app.SetService(std::make_unique<Counter>());
    EXPECT_EQ(a.app.Service<Counter>(), &counter);
    EXPECT_EQ(b.app.Service<Counter>(), nullptr);
    a.Frame(2);
    EXPECT_EQ(counter.frames, 2);
}

TEST(App, PreferencesLiveInTheDevicesDataDirectoryAndAreKeptOnQuit) {
    // The process id keeps test processes running side by side out of each other's directory; the
    // removal below clears what is left under a reused id.
    auto dir = std::filesystem::temp_directory_path() / ("emberwild-app-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        App device(AppOptions{.name = "p", .consoleLog = false, .dataDirectory = dir / "p"});
        device.Prefs().SetInt("DONATE_COINS", 40);
        device.Prefs().SetInt("unsaved", 1);
        device.Prefs().Save();
        // Set after the explicit Save(), so only the write made when this App is destroyed at the
        // closing brace can bring it to the second App.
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

// A real engine service that notes each of its frame hooks, then runs it.
template <typename Base>
struct Noted final : Base {
    Noted(App& app, std::string name_, std::vector<std::string>& notes_) : Base(app), name(std::move(name_)), notes(notes_) {}
    // The note comes before the engine's own work, so the list shows the order in which hooks are
    // entered.
    void OnFrameBegin() override { Note("begin"), Base::OnFrameBegin(); }
    void OnPhysicsStep(float dt) override { Note("step"), Base::OnPhysicsStep(dt); }
    void OnAfterUpdate() override { Note("after update"), Base::OnAfterUpdate(); }
    void OnFrameEnd() override { Note("end"), Base::OnFrameEnd(); }
    void Note(const char* hook) { notes.push_back(name + " " + hook); }
    std::string name;
    std::vector<std::string>& notes;
};

using AddService = std::function<void(App&, std::vector<std::string>&)>;

const AddService kAddInput = [](App& app, std::vector<std::string>& notes) {
    // The explicit type argument registers the wrapper as the device's Input; deduced, it would be
    // filed under Noted<Input> instead. The other adders do the same for their services.
    app.SetService<Input>(std::make_unique<Noted<Input>>(app, "input", notes));
};
const AddService kAddUi = [](App& app, std::vector<std::string>& notes) {
    app.SetService<UiService>(std::make_unique<Noted<UiService>>(app, "interface", notes));
};
const AddService kAddNavigation = [](App& app, std::vector<std::string>& notes) {
    app.SetService<NavMeshService>(std::make_unique<Noted<NavMeshService>>(app, "navigation", notes));
};
const AddService kAddAnimation = [](App& app, std::vector<std::string>& notes) {
    app.SetService<AnimationService>(std::make_unique<Noted<AnimationService>>(app, "animation", notes));
};
const AddService kAddAudio = [](App& app, std::vector<std::string>& notes) {
    app.SetService<AudioService>(std::make_unique<Noted<AudioService>>(app, "audio", notes));
};

// Which service something asks for first depends on the scene, the player and the program; the
// frame must not.
TEST(App, ServicesRunTheirHooksInOneOrderWhicheverWasAskedForFirst) {
    const std::vector<std::vector<AddService>> askings = {
        {kAddInput, kAddUi, kAddNavigation, kAddAnimation, kAddAudio},
        {kAddAudio, kAddAnimation, kAddNavigation, kAddUi, kAddInput},
        {kAddNavigation, kAddAudio, kAddInput, kAddAnimation, kAddUi},
    };
    // Sized before any service is made: the wrappers keep references to the inner vectors, which
    // growing the outer one later would invalidate.
    std::vector<std::vector<std::string>> notes(askings.size());
    for (size_t d = 0; d < askings.size(); ++d) {
        App device(AppOptions{.name = "device" + std::to_string(d), .seed = 1, .consoleLog = false});
        for (auto& add : askings[d]) add(device, notes[d]);
        device.Step(0.02f);
    }
    // Five services with four hooks each give 20 notes, so 0.02 s must run one physics step.
    // Without this check, devices that noted nothing would compare equal.
    ASSERT_EQ(notes[0].size(), 4u * 5u);
    for (size_t d = 1; d < askings.size(); ++d) EXPECT_EQ(notes[d], notes[0]) << "device " << d;
}

// Network messages build scenes, whose components ask for services in the middle of a frame.
TEST(App, AServiceAddedByAHookStartsAtItsPlaceInTheOrder) {
    App device(AppOptions{.name = "device", .seed = 1, .consoleLog = false});
    std::vector<std::string> notes;
    struct Adder final : AppService {
        Adder(App& app_, std::vector<std::string>& notes_) : app(app_), notes(notes_) {}
        ServiceStage Stage() const override { return ServiceStage::Interface; }
        void OnFrameBegin() override {
            notes.push_back("adder begin");
            // A second frame would otherwise register both services again.
            if (added) return;
            added = true;
            kAddInput(app, notes); // an earlier stage: from the next hook on
            kAddAudio(app, notes); // a later one: already in this pass
        }
        void OnFrameEnd() override { notes.push_back("adder end"); }
        App& app;
        std::vector<std::string>& notes;
        bool added = false;
    };
    device.SetService(std::make_unique<Adder>(device, notes));
    device.Step(0.02f);
    // Input's stage has already passed when it is added, so there is no "input begin", while audio
    // still gets its begin. From the physics step on, all three stand in stage order: input,
    // adder, audio. The adder notes only its begin and end, so it is absent from the two hooks
    // between.
    EXPECT_EQ(notes, (std::vector<std::string>{"adder begin", "audio begin", "input step", "audio step",
                                               "input after update", "audio after update", "input end",
                                               "adder end", "audio end"}));
}

} // namespace
} // namespace ew
