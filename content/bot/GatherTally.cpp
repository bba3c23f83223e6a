/*
 * Awake adds one listener to each of the app's two gather events, and each call raises the
 * matching counter by one. The gain passed in is ignored, whatever it holds.
 */
#include "content/bot/GatherTally.h"

#include "engine/core/Core.h"
#include "game/world/objects/GatherEvents.h"

namespace ew::content {

void GatherTally::Awake() {
    game::GatherEvents& events = game::GatherEvents::Of(GetApp());
    events.Gathered.AddListener(game::Callback<game::ItemGain>(*this, [this](const game::ItemGain&) { ++m_Gathered; }));
    events.PickedUp.AddListener(game::Callback<game::ItemGain>(*this, [this](const game::ItemGain&) { ++m_PickedUp; }));
}

GatherTally& StartGatherTally(App& app) {
    SceneObject& o = app.Scenes().PersistentScene().CreateObject("Gather Tally");
    return o.AddComponent<GatherTally>();
}

} // namespace ew::content
