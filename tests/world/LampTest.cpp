// Lamps: lit at night, switched by hand by anyone, and seen alike by every player of the room.
#include "engine/core/Core.h"
#include "engine/render/Light.h"
#include "game/core/PlayerEventHandler.h"
#include "game/world/TimeOfDay.h"
#include "game/world/objects/Lamp.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

namespace ew::game::testing {
namespace {

using ew::testkit::TestRoom;
using Mode = Lamp::Mode;

constexpr int kLampScene = 5;
constexpr int kLampEmptyScene = 6;
// Lamp i of kModes gets view 50 + i, so 50, 51 and 52, and the lamp without a light gets 59. The
// ids are the same on every device, which is how a message finds the same lamp elsewhere.
constexpr std::int32_t kFirstLampView = 50;
const Mode kModes[] = {Mode::TimeOfDay_Dependent, Mode::Manual, Mode::Both};

// Per device: the time of day it starts the lamp scene at.
struct Start {
    // Read while the lamp scene is built, so a test must change it before Play.
    ET::TimeOfDay time = ET::TimeOfDay::Day;
};

// The scene: a time of day and one lamp of every mode, plus one without a light.
class LampTest : public ::testing::Test {
public:
    // Each device gets the same scenes, starts in the empty one and connects, but enters no room:
    // a test decides with Play and Join in which order that happens.
    LampTest() : room(3), starts(3) {
        room.RegisterScene(kLampEmptyScene, "Empty", [](Scene&) {});
        room.RegisterScene(kLampScene, "Lamps", [this](Scene& scene) {
            // One builder serves all devices, so it has to look up whose scene it is building to
            // find the right start time.
            const Start& start = starts[DeviceOf(scene.GetApp())];
            scene.CreateObject("Time of day").AddComponent<TimeOfDay>().State.Set(start.time);
            for (std::size_t i = 0; i < std::size(kModes); ++i) {
                SceneObject& o = scene.CreateObject("Lamp " + std::to_string(i));
                o.AddComponent<net::NetworkView>().SetSceneViewId(kFirstLampView + static_cast<std::int32_t>(i));
                auto& light = o.AddComponent<Light>(LightType::Point);
                auto& lamp = o.AddComponent<Lamp>();
                lamp.m_Mode = kModes[i];
                lamp.m_Light = Ref<Light>(light);
            }
            // Its m_Light is left unset on purpose. It shares the mode Both with a working lamp,
            // so it is told apart by its view id or its missing light.
            SceneObject& dark = scene.CreateObject("Broken Lamp");
            dark.AddComponent<net::NetworkView>().SetSceneViewId(kFirstLampView + 9);
            dark.AddComponent<Lamp>().m_Mode = Mode::Both;
        });
        for (std::size_t i = 0; i < room.Size(); ++i) {
            room[i].app.Scenes().LoadSceneNow(kLampEmptyScene);
            // The hub lives in the persistent scene, so the pointer stays good when Play replaces
            // the empty scene.
            hubs.push_back(&room[i].app.Scenes().PersistentScene().CreateObject("Player").AddComponent<PlayerEventHandler>());
        }
        room.ConnectAll();
    }

    std::size_t DeviceOf(App& app) {
        for (std::size_t i = 0; i < room.Size(); ++i)
            if (&room[i].app == &app) return i;
        return 0;
    }
    void Play(std::size_t i) {
        room[i].app.Scenes().LoadSceneNow(kLampScene);
        // The step lets the lamps of the new scene start before a test looks at them.
        room.Step();
    }
    // Device 0 has to come first, since it creates the room that the others join.
    void Join(std::size_t i) {
        if (i == 0) room[0].net.CreateRoom("Lamps", {});
        else room[i].net.JoinRoom("Lamps");
        room.Settle();
    }
    // Two lamps have the mode Both, so the light is checked as well. A missing lamp throws and
    // fails the test rather than giving a null reference.
    Lamp& LampOf(std::size_t device, Mode mode) {
        for (Lamp* lamp : room[device].app.Scenes().ActiveScene().FindComponents<Lamp>())
            if (lamp->m_Mode == mode && lamp->m_Light) return *lamp;
        throw std::logic_error("no such lamp");
    }
    Lamp& Broken(std::size_t device) {
        return *room[device].net.FindView(kFirstLampView + 9)->GetComponent<Lamp>();
    }
    TimeOfDay& Time(std::size_t device) { return *room[device].app.Scenes().ActiveScene().FindFirstComponent<TimeOfDay>(); }

    TestRoom room;
    std::vector<Start> starts;
    std::vector<PlayerEventHandler*> hubs;
};

TEST_F(LampTest, EveryModeLightsAtANightStartAndOnlyTheTimeOfDayOnesFollowTheDay) {
    starts[0].time = ET::TimeOfDay::Night;
    // No room is joined here: lamps follow the time of day without one.
    Play(0);
    for (Mode mode : kModes) EXPECT_TRUE(LampOf(0, mode).State()) << static_cast<int>(mode);
    Time(0).State.Set(ET::TimeOfDay::Day);
    EXPECT_FALSE(LampOf(0, Mode::TimeOfDay_Dependent).State());
    EXPECT_FALSE(LampOf(0, Mode::Both).State());
    EXPECT_TRUE(LampOf(0, Mode::Manual).State()) << "a manual lamp followed the night once, at start";
    Time(0).State.Set(ET::TimeOfDay::Night);
    EXPECT_TRUE(LampOf(0, Mode::Both).State());
    EXPECT_TRUE(LampOf(0, Mode::Manual).State());
}

TEST_F(LampTest, ASwitchedLampIsSeenByTheOthersAndByAPlayerWhoComesLater) {
    for (std::size_t i = 0; i < 2; ++i) {
        Play(i);
        Join(i);
    }
    // By day, a player lights the time-of-day lamp and puts the manual one out again.
    LampOf(1, Mode::TimeOfDay_Dependent).OnInteract(*hubs[1]);
    LampOf(0, Mode::Manual).OnInteract(*hubs[0]);
    // The first switch must reach device 1 before it uses the same lamp, because OnInteract turns
    // over the state that device sees.
    room.Settle();
    ASSERT_TRUE(LampOf(1, Mode::Manual).State());
    LampOf(1, Mode::Manual).OnInteract(*hubs[1]);
    room.Settle();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(LampOf(i, Mode::TimeOfDay_Dependent).State()) << "device " << i;
        EXPECT_FALSE(LampOf(i, Mode::Manual).State()) << "device " << i;
        // Nobody touched this lamp, and by day it stays dark.
        EXPECT_FALSE(LampOf(i, Mode::Both).State()) << "device " << i;
    }
    // The scene's lamps never hear of an instantiation: they ask when they start.
    Join(2);
    // The other way round from the first two devices: device 2 is in the room before its lamps
    // exist, so they can't have received the earlier switches and must learn the state at start.
    Play(2);
    room.Settle();
    EXPECT_TRUE(LampOf(2, Mode::TimeOfDay_Dependent).State());
    EXPECT_FALSE(LampOf(2, Mode::Manual).State());
    EXPECT_FALSE(LampOf(2, Mode::Both).State());
}

TEST_F(LampTest, ALampWithoutALightSaysSoAtStartAtEachChangeAndEachUseAndDoesNothingElse) {
    Play(0);
    Join(0);
    const char* error = Lamp::kNoLightError;
    // The other three lamps have a light, so each error counted here is the broken lamp's: one at
    // start, a second at the change to night, a third at the use.
    EXPECT_EQ(room[0].log.Count(error), 1);
    Time(0).State.Set(ET::TimeOfDay::Night);
    EXPECT_EQ(room[0].log.Count(error), 2);
    Broken(0).OnInteract(*hubs[0]);
    EXPECT_EQ(room[0].log.Count(error), 3);
    EXPECT_FALSE(Broken(0).State());
    // A newcomer would be sent whatever the use had left behind in the room, so its log shows
    // whether a message went out.
    Play(1);
    Join(1);
    EXPECT_EQ(room[1].log.Count("Dropped RPC"), 0) << "nothing went out for it";
}

} // namespace
} // namespace ew::game::testing
