#pragma once
// A creature's body that can be searched only once the creature is dead: its loot container stays
// disabled while it lives and is enabled by its hub's Death message.
#include "engine/core/Object.h"
#include "game/core/EntityBehaviour.h"

namespace ew {
class Component;
}

namespace ew::game {

class LootOnDeath : public EntityBehaviour {
public:
    // The body's storage container (a loot object), set where the creature is authored.
    Ref<Component> m_LootContainer;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void On_Death();
    Component* Container() const { return m_LootContainer.Get(); }

    bool m_Listening = false;
};

} // namespace ew::game
