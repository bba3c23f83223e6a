#include "game/core/GUIController.h"

#include "engine/core/SceneObject.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/ItemContainer.h"

namespace ew::game {

void GUIController::SetPlayer(PlayerEventHandler* player) { m_Player = Ref<PlayerEventHandler>(player); }

void GUIController::Awake() { Containers(); }

const std::vector<Ref<ItemContainer>>& GUIController::Containers() const {
    if (!m_ContainersFound) {
        m_ContainersFound = true;
        for (ItemContainer* container : GetComponentsInChildren<ItemContainer>(true)) m_Containers.emplace_back(container);
    }
    return m_Containers;
}

ItemContainer* GUIController::FindContainer(std::string_view name) const {
    for (auto& container : Containers())
        if (container && container->Name() == name) return container.Get();
    return nullptr;
}

ItemContainer* GUIController::GetContainer(std::string_view name) const {
    ItemContainer* container = FindContainer(name);
    if (!container) GetLog().Warning("No container with the name {} found!", name);
    return container;
}

GUIController* GUIBehaviour::Controller() const {
    if (GUIController* cached = m_Controller.Get()) return cached;
    m_Controller = Ref<GUIController>(GetComponentInParent<GUIController>(true));
    return m_Controller.Get();
}

PlayerEventHandler* GUIBehaviour::Player() const {
    GUIController* controller = Controller();
    return controller ? controller->Player() : nullptr;
}

} // namespace ew::game
