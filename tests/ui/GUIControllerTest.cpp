#include "game/core/GUIController.h"
#include "game/core/PlayerEventHandler.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

namespace ew::game {
namespace {

class HealthBar : public GUIBehaviour {};

TEST(GUIControllerTest, BehavioursReachThePlayerThroughTheNearestController) {
    testkit::TestDevice device;
    Scene& scene = device.scene();
    SceneObject& outerRoot = scene.CreateObject("Outer");
    auto& outer = outerRoot.AddComponent<GUIController>();
    SceneObject& innerRoot = scene.CreateObject("Inner", &outerRoot);
    auto& inner = innerRoot.AddComponent<GUIController>();
    SceneObject& panel = scene.CreateObject("Panel", &innerRoot);
    SceneObject& hidden = scene.CreateObject("Hidden", &panel);
    hidden.SetActive(false);
    auto& behaviour = hidden.AddComponent<HealthBar>();

    SceneObject& playerObject = scene.CreateObject("Player");
    auto& player = playerObject.AddComponent<PlayerEventHandler>();

    // The nearest controller, even from an inactive object; no player before the spawn.
    EXPECT_EQ(behaviour.Controller(), &inner);
    EXPECT_EQ(behaviour.Player(), nullptr);
    inner.SetPlayer(&player);
    outer.SetPlayer(nullptr);
    EXPECT_EQ(behaviour.Player(), &player);

    // Kept once found: a nearer controller added later is not picked up.
    auto& nearer = panel.AddComponent<GUIController>();
    EXPECT_EQ(behaviour.Controller(), &inner);

    // Once the kept one is gone, the next access looks again.
    device.app.Destroy(inner);
    device.Frame();
    EXPECT_EQ(behaviour.Controller(), &nearer);
    EXPECT_EQ(behaviour.Player(), nullptr);

    // The player's object going away leaves the controller without a player.
    nearer.SetPlayer(&player);
    device.app.Destroy(playerObject);
    device.Frame();
    EXPECT_EQ(behaviour.Player(), nullptr);

    // Without any controller above, there is no player.
    SceneObject& loose = scene.CreateObject("Loose");
    EXPECT_EQ(loose.AddComponent<HealthBar>().Player(), nullptr);
}

} // namespace
} // namespace ew::game
