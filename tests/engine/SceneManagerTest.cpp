/*
 * Checks how scenes are registered, loaded and replaced. A scene is a build function stored under
 * an index; LoadSceneNow switches at once, while LoadScene only books the change for the end of
 * the current frame, so tests call Frame before looking at the result. Destruction is observed
 * through a counting component and through Ref handles that turn false once their object is gone.
 */
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew {
namespace {

using testkit::TestDevice;

// Adds to a number owned by the test, so the count can still be read after the component itself is
// destroyed. Left null, it counts nothing.
struct Counter : Component {
    int* destroyed = nullptr;
    void OnDestroy() override {
        if (destroyed) ++*destroyed;
    }
};

struct SceneManagerTest : ::testing::Test {
    TestDevice d;
    int destroyed = 0;

    void SetUp() override {
        // The build function runs on each load, so loading the menu twice creates two canvases
        // that share one counter.
        d.app.Scenes().Register(0, "Menu", [this](Scene& s) {
            s.CreateObject("MenuCanvas").AddComponent<Counter>().destroyed = &destroyed;
        });
        d.app.Scenes().Register(1, "Island", [](Scene& s) {
            auto& root = s.CreateObject("GameController");
            s.CreateObject("Sun", &root);
        });
    }
};

TEST_F(SceneManagerTest, LoadReplacesTheSceneAtTheEndOfTheFrame) {
    ASSERT_TRUE(d.app.Scenes().LoadSceneNow(0));
    EXPECT_EQ(d.app.Scenes().ActiveSceneName(), "Menu");
    // A Ref can still be tested after the object is destroyed, where a plain pointer would dangle.
    Ref<SceneObject> canvas(d.scene().FindObject("MenuCanvas"));
    ASSERT_TRUE(canvas);

    std::vector<std::string> loaded;
    d.app.Scenes().AddSceneLoadedListener([&](Scene& s) { loaded.push_back(s.Name()); });
    EXPECT_TRUE(d.app.Scenes().LoadScene(1));
    EXPECT_EQ(d.app.Scenes().ActiveSceneName(), "Menu") << "nothing changes before the frame ends";
    EXPECT_TRUE(canvas);
    d.Frame();
    EXPECT_EQ(d.app.Scenes().ActiveSceneName(), "Island");
    EXPECT_EQ(d.app.Scenes().ActiveSceneIndex(), 1);
    EXPECT_FALSE(canvas);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Island"}));
    EXPECT_NE(d.scene().FindObject("Sun"), nullptr);
}

TEST_F(SceneManagerTest, MarkedObjectsSurviveSceneChanges) {
    d.app.Scenes().LoadSceneNow(0);
    auto& connector = d.scene().CreateObject("MultiplayerConnector");
    auto& part = d.scene().CreateObject("part", &connector);
    int survivorDestroyed = 0;
    connector.AddComponent<Counter>().destroyed = &survivorDestroyed;
    d.app.Scenes().MarkSurvivesSceneChanges(part); // marks its root
    Ref<SceneObject> ref(connector);
    d.app.Scenes().LoadScene(1);
    d.Frame();
    d.app.Scenes().LoadScene(0);
    d.Frame();
    EXPECT_TRUE(ref);
    EXPECT_EQ(survivorDestroyed, 0);
    EXPECT_EQ(&ref->GetScene(), &d.app.Scenes().PersistentScene());
    // The sequence is menu, island, menu: only leaving the first menu destroys a canvas.
    EXPECT_EQ(destroyed, 1) << "the first menu's canvas went, the second one is alive";
}

TEST_F(SceneManagerTest, UnknownIndexIsLoggedAndIgnored) {
    d.app.Scenes().LoadSceneNow(0);
    EXPECT_FALSE(d.app.Scenes().LoadScene(7));
    d.Frame();
    EXPECT_EQ(d.app.Scenes().ActiveSceneName(), "Menu");
    EXPECT_TRUE(d.log.Contains(LogLevel::Error, "Scene with build index 7 is not registered."));
}

TEST_F(SceneManagerTest, ObjectsOfABuildingSceneWakeTogether) {
    struct Finder : Component {
        bool foundLater = false;
        // First is created before Later, so this succeeds only if Awake waits until the whole
        // build function has run.
        void Awake() override { foundLater = GetScene().FindObject("Later") != nullptr; }
    };
    Finder* finder = nullptr;
    d.app.Scenes().Register(2, "Offline", [&](Scene& s) {
        finder = &s.CreateObject("First").AddComponent<Finder>();
        s.CreateObject("Later");
    });
    d.app.Scenes().LoadSceneNow(2);
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(finder->foundLater);
}

} // namespace
} // namespace ew
