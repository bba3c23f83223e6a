#pragma once
// One device with one living thing outside any room: its hub and vitals on one object, so the
// vitals own it and run every rule themselves.
#include "engine/core/Core.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/AnimalVitals.h"
#include "game/player/PlayerVitals.h"
#include "testkit/TestDevice.h"

#include <vector>

namespace ew::testkit {

template <typename Hub, typename Vitals>
struct VitalsScene : TestDevice {
    SceneObject& object;
    Hub& hub;
    Vitals& vitals;
    // Every accepted health change, as its listeners saw it, and when.
    struct Change {
        double time;
        float delta;
    };
    std::vector<Change> changes;

    VitalsScene() : object(scene().CreateObject("Entity")), hub(object.AddComponent<Hub>()), vitals(object.AddComponent<Vitals>()) {
        hub.ChangeHealth.AddListener(game::Callback<game::HealthEventData>::Unowned(
            [this](const game::HealthEventData& d) { changes.push_back({app.Time().Time(), d.Delta}); }));
    }
    float Health() const { return hub.Health.Get(); }
    bool Hurt(float delta) { return hub.ChangeHealth.Try(game::HealthEventData(delta)); }
    std::vector<Change> Losses() const {
        std::vector<Change> out;
        for (const Change& c : changes)
            if (c.delta < 0.f) out.push_back(c);
        return out;
    }
};

using PlayerScene = VitalsScene<game::PlayerEventHandler, game::PlayerVitals>;
using AnimalScene = VitalsScene<game::EntityEventHandler, game::AnimalVitals>;

} // namespace ew::testkit
