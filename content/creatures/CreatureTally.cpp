/*
 * Every 0.2 s of unscaled time, collects the life tokens of the active scene's creatures in a set,
 * where a token seen before adds nothing.
 */
#include "content/creatures/CreatureTally.h"

#include "engine/core/Core.h"
#include "game/core/AIEventHandler.h"

namespace ew::content {

void CreatureTally::Update() {
    m_SinceLook += Time().UnscaledDeltaTime();
    if (m_SinceLook < 0.2f) return;
    Look();
}

void CreatureTally::Look() {
    // Reset here, so a direct call also puts off the next timed look.
    m_SinceLook = 0.f;
    for (game::AIEventHandler* creature : GetApp().Scenes().ActiveScene().FindComponents<game::AIEventHandler>(true))
        m_Seen.insert(creature->GetObject().Token());
}

CreatureTally& StartCreatureTally(App& app) {
    SceneObject& o = app.Scenes().PersistentScene().CreateObject("Creature Tally");
    return o.AddComponent<CreatureTally>();
}

} // namespace ew::content
