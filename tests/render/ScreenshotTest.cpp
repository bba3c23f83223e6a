// Pictures: the PNG round trip and measures, and the game itself under Xvfb with Mesa's software
// OpenGL: the island preview checked for sky above the horizon and ground below, and the
// first-person frame a player sees, both with the on-screen controls (and the hotbar's slots)
// where the interface puts them.
#include "content/scenes/GameContent.h"
#include "content/scenes/GameControls.h"
#include "content/screens/InventoryScreen.h"
#include "content/showcase/IslandShowcase.h"
#include "engine/ui/Ui.h"
#include "game/items/Slot.h"
#include "render/scene/Picture.h"
#include "rooms/MenuFixture.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ew::render {
namespace {

namespace fs = std::filesystem;

float Distance(const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

TEST(PictureTest, PngRoundTripKeepsPixelsWithTheOriginAtTheBottomLeft) {
    testkit::TestDevice device;
    Picture p;
    p.width = 4;
    p.height = 2;
    p.rgba.assign(4 * 2 * 4, 0);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    p.rgba[0] = 255;                // top-left pixel red
    p.rgba[(4 + 3) * 4 + 2] = 255;  // bottom-right pixel blue
    fs::path file = fs::temp_directory_path() / ("emberwild-picture-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(WritePng(p, file, device.app.GetLog()));
    Picture back;
    ASSERT_TRUE(ReadPng(file, back, device.app.GetLog()));
    fs::remove(file);
    EXPECT_EQ(back.width, 4);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, p.rgba);
    EXPECT_EQ(back.At(0, 1), Color::red);
    EXPECT_EQ(back.At(3, 0), Color::blue);
    EXPECT_EQ(back.At(99, -5), Color::blue); // clamped into the picture
    Color mean = back.Mean(Rect(0.f, 0.f, 4.f, 2.f));
    EXPECT_NEAR(mean.r, 1.f / 8.f, 1e-6f);
    EXPECT_GT(back.BrightnessSpread(), 0.05f);

    Picture flat = p;
    std::fill(flat.rgba.begin(), flat.rgba.end(), 128);
    EXPECT_NEAR(flat.BrightnessSpread(), 0.f, 1e-6f);
    EXPECT_FALSE(ReadPng(file, back, device.app.GetLog()));
    EXPECT_EQ(device.log.Count("could not be read"), 1);
}

// Runs the game under Xvfb; the output goes to a file that failures show.
class GameScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        game = fs::read_symlink("/proc/self/exe").parent_path() / "emberwild";
        if (!fs::exists(game)) GTEST_SKIP() << "the game is not built beside the tests";
        base = fs::temp_directory_path() / ("emberwild-shot-" + std::to_string(::getpid()));
    }
    void TearDown() override {
        fs::remove(base.string() + ".png");
        fs::remove(base.string() + ".txt");
    }
    int Run(const std::string& extra, std::string& output, const std::string& size = "640x360") {
        // Under the sanitizers the game's memory errors still stop it, but its leak check is left
        // to the in-process tests: the X11, D-Bus and GL drivers keep allocations past exit.
        std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" xvfb-run -a -s '-screen 0 " + size + "x24' '" +
                              game.string() + "' --screenshot '" + base.string() + ".png' --size " + size + " --data-dir '" +
                              base.string() + "-data' " + extra + " > '" + base.string() + ".txt' 2>&1";
        int rc = std::system(command.c_str());
        std::ifstream in(base.string() + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        fs::remove_all(base.string() + "-data");
        return rc;
    }

    fs::path game, base;
};

// Each named control of the interface built in `device` shows in the picture in its own colour,
// give or take what shows through it.
void ExpectControlsWhereTheirRectsAre(const Picture& shot, testkit::TestDevice& device) {
    struct Control { const char* name; float below; }; // sample this far under the centre (of the height), clear of labels
    const Control controls[] = {{"Knob", 0.f}, {"Attack Button", 0.35f}, {"Jump Button", 0.35f}, {"Crouch Button", 0.35f},
                                {"Interact Button", 0.35f}};
    for (const auto& c : controls) {
        Image* image = nullptr;
        for (Image* candidate : device.scene().FindComponents<Image>())
            if (candidate->GetObject().Name() == c.name) image = candidate;
        if (!image) {
            ADD_FAILURE() << c.name << " is not in the interface";
            continue;
        }
        RectNode& node = *image->GetObject().GetComponent<RectNode>();
        Color expected = image->DrawColor();
        Vector2 at = node.ScreenCenter() - Vector2(0.f, node.ScreenRect().height * c.below);
        Color seen = shot.Mean(Rect(at.x - 2.f, at.y - 2.f, 4.f, 4.f));
        // What shows through a control is at most (1 - its opacity) of the picture behind it.
        float slack = (1.f - expected.a) + 0.08f;
        EXPECT_NEAR(seen.r, expected.r, slack) << c.name;
        EXPECT_NEAR(seen.g, expected.g, slack) << c.name;
        EXPECT_NEAR(seen.b, expected.b, slack) << c.name;
    }
}

TEST_F(GameScreenshotTest, TheIslandShowsSkyAboveGroundBelowAndTheControlsWhereTheirRectsAre) {
    std::string output;
    ASSERT_EQ(Run("--showcase --seconds 1", output), 0) << output;
    EXPECT_NE(output.find("screenshot written"), std::string::npos) << output;
    testkit::TestDevice device;
    Picture shot;
    ASSERT_TRUE(ReadPng(base.string() + ".png", shot, device.app.GetLog()));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 360);
    EXPECT_GT(shot.BrightnessSpread(), 0.08f); // not one flat colour

    // Between the help panel and the horizon: a blue day sky.
    Color sky = shot.Mean(Rect(200.f, 245.f, 240.f, 20.f));
    EXPECT_GT(sky.b, 0.5f);
    EXPECT_GT(sky.b, sky.r + 0.1f);
    // Low in the middle, between the stick and the buttons: the island's ground, not sky.
    Color ground = shot.Mean(Rect(160.f, 10.f, 220.f, 50.f));
    EXPECT_GT(Distance(ground, sky), 0.15f);
    EXPECT_GT(ground.r, ground.b);

    // The same interface, built without a window at the picture's size, says where each control is.
    GetUi(device.app).SetScreenSize({640.f, 360.f});
    content::BuildIslandShowcase(device.scene());
    device.Frame();
    ExpectControlsWhereTheirRectsAre(shot, device);
}

float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3.f; }

// The game as a player sees it: the map scene from the spawned player's eyes, with the on-screen
// controls and the inventory's hotbar, whose six slots are see-through dark tiles in light frames.
TEST_F(GameScreenshotTest, TheFirstPersonFrameShowsTheControlsAndTheHotbarsSlots) {
    std::string output;
    ASSERT_EQ(Run("--join --seconds 3 --seed 1 --verbose", output, "1280x720"), 0) << output;
    EXPECT_NE(output.find("screenshot written"), std::string::npos) << output;
    EXPECT_EQ(output.find("No picture for the sprite"), std::string::npos) << output;
    testkit::TestDevice device;
    Picture shot;
    ASSERT_TRUE(ReadPng(base.string() + ".png", shot, device.app.GetLog()));
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    EXPECT_GT(shot.BrightnessSpread(), 0.08f); // the island, not one flat colour

    GetUi(device.app).SetScreenSize({1280.f, 720.f});
    content::InventoryScreen screen = content::BuildInventoryScreen(device.scene(), content::GameItemDatabase(device.app));
    Transform* group = screen.root->GetTransform().Find("ControlButtons");
    ASSERT_TRUE(group);
    content::BuildGameControls(device.scene(), group->GetObject());
    device.Frame();
    ExpectControlsWhereTheirRectsAre(shot, device);

    Transform* hotbar = screen.root->GetTransform().Find("HotbarPanel");
    ASSERT_TRUE(hotbar);
    std::vector<game::Slot*> slots = hotbar->GetObject().GetComponentsInChildren<game::Slot>();
    EXPECT_EQ(slots.size(), 6u);
    for (game::Slot* slot : slots) {
        const Rect box = slot->GetObject().GetComponent<RectNode>()->ScreenRect();
        const Color centre = shot.Mean(Rect(box.Center().x - 8.f, box.Center().y - 8.f, 16.f, 16.f));
        // The frame: a strip just inside the slot's left edge, half way up.
        const Color rim = shot.Mean(Rect(box.xMin() + 0.5f, box.Center().y - 10.f, 2.f, 20.f));
        if (slot->HasItem()) {
            // The starting items: their icons, not white boxes.
            EXPECT_LT(Brightness(centre), 0.85f) << slot->GetObject().Name() << ": an icon, not a white box";
            continue;
        }
        EXPECT_LT(Brightness(centre), 0.6f) << slot->GetObject().Name() << ": a dark tile, not a white box";
        EXPECT_GT(Brightness(rim), Brightness(centre) + 0.2f) << slot->GetObject().Name() << ": a light frame round it";
    }
}

// Without a bot the window is the player's: a fresh device shows the terms over the menu and
// stays there, entering no room by itself.
TEST_F(GameScreenshotTest, WithoutABotTheWindowShowsTheTermsAndStaysInTheMenu) {
    std::string output;
    ASSERT_EQ(Run("--seconds 2 --seed 2", output), 0) << output;
    EXPECT_NE(output.find("opens the menu"), std::string::npos) << output;
    EXPECT_NE(output.find("stayed in the menu"), std::string::npos) << output;
    EXPECT_EQ(output.find("enters room"), std::string::npos) << output;
    EXPECT_NE(output.find("summary: room=- "), std::string::npos) << output;
    testkit::TestDevice device;
    Picture shot;
    ASSERT_TRUE(ReadPng(base.string() + ".png", shot, device.app.GetLog()));

    // The same menu built without a window says where the terms' accept button is.
    GetUi(device.app).SetScreenSize({640.f, 360.f});
    services::InstallFakeDeviceServices(device.app, testkit::TestPhone("phone-1"), nullptr);
    content::RegisterGameContent(device.app);
    device.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
    device.Frame(2);
    SceneObject* accept = testkit::FindObject(device.app, "Accept");
    ASSERT_NE(accept, nullptr);
    const Rect box = accept->GetComponent<RectNode>()->ScreenRect();
    const Color seen = shot.Mean(Rect(box.Center().x - 20.f, box.Center().y + 6.f, 40.f, 4.f)); // above its caption
    const Color expected = accept->GetComponent<Image>()->DrawColor();
    EXPECT_LT(Distance(seen, expected), 0.12f);
}

TEST_F(GameScreenshotTest, TheSameShadersRunOnOpenGlEs) {
    std::string output;
    ASSERT_EQ(Run("--showcase --seconds 0.2 --gles --hour 22", output), 0) << output;
    EXPECT_NE(output.find("OpenGL ES"), std::string::npos) << output;
    testkit::TestDevice device;
    Picture shot;
    ASSERT_TRUE(ReadPng(base.string() + ".png", shot, device.app.GetLog()));
    EXPECT_GT(shot.BrightnessSpread(), 0.05f);
    Color sky = shot.Mean(Rect(200.f, 245.f, 240.f, 20.f));
    EXPECT_LT(sky.r + sky.g + sky.b, 0.9f); // ten at night: a dark sky
}

TEST_F(GameScreenshotTest, AScreenshotWithoutADisplaySaysSoAndFails) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + game.string() + "' --screenshot '" + base.string() +
                          ".png' --seconds 0.1 > '" + base.string() + ".txt' 2>&1";
    int rc = std::system(command.c_str());
    std::ifstream in(base.string() + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(rc, 0);
    EXPECT_NE(text.str().find("no display"), std::string::npos) << text.str();
    EXPECT_FALSE(fs::exists(base.string() + ".png"));
    // Without a display and without a screenshot it runs headless, as the summary line says. Its frames
    // follow the wall clock, so a loaded machine gets few of them: a second leaves enough to enter the room.
    command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + game.string() + "' --seconds 1 --data-dir '" + base.string() + "-data' > '" +
              base.string() + ".txt' 2>&1";
    const int headlessRc = std::system(command.c_str());
    fs::remove_all(base.string() + "-data");
    std::ifstream again(base.string() + ".txt");
    std::stringstream headless;
    headless << again.rdbuf();
    EXPECT_EQ(headlessRc, 0) << headless.str();
    EXPECT_NE(headless.str().find("running headless"), std::string::npos) << headless.str();
    EXPECT_NE(headless.str().find("headless in"), std::string::npos) << headless.str();
}

} // namespace
} // namespace ew::render
