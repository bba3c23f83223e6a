#pragma once
// The local player's builder: keeps the preview in step with the item in hand and the piece chosen
// in the building menu, runs the preview engine every frame, turns the preview, and answers the
// hub's PlaceObject and RotateObject. A placeable item (a campfire...) is itself the piece and is
// used up one per placement; a building plan places the chosen piece and pays its cost from the
// inventory.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>

namespace ew {
class AudioSource;
}

namespace ew::game {

class BuildingHelpers;
class BuildingPiece;
class CameraShake;
class ItemContainer;
class PlayerEventHandler;
class SavableItem;

class PlayerBuilder : public Component {
public:
    static constexpr const char* kInventoryContainerName = "Inventory";
    static constexpr const char* kMissingMaterials = "You don't have all the required materials: \n";
    static constexpr float kMessageLineHeight = 48.f;

    Ref<BuildingHelpers> m_BuildingHelpers;
    float m_RotationSpeed = 120.f; // degrees per call
    Ref<AudioSource> m_AudioSource;
    Ref<CameraShake> m_PlaceShake; // shaken with scale 1 on placement
    Ref<PlayerEventHandler> m_Player;
    Ref<ItemContainer> m_InventoryContainer;
    Ref<BuildingPiece> m_SelectedPiece;

    // Called by the game controller on every spawn of the local player.
    void SetPlayer();
    bool CanPlace() const;

protected:
    void Update() override;

private:
    bool Try_Place();
    bool Try_RotateObject(float& rotationSign);
    void On_PlaceObject();
    void OnChanged_EquippedItem();
    void OnChanged_SelectedBuildable();
    void UpdatePreview();
    // Whether the item in hand has that property.
    bool Equipped(const char* property) const;
    // True when the inventory holds every required item of the piece; else tells the player.
    bool CanAfford(const BuildingPiece& piece);
    // The build sound and the camera's shake of a placement.
    void PlayPlacementFeedback();

    // Set by a building plan's place attempt that paid: its success places the piece once.
    bool m_PaidForPiece = false;
};

} // namespace ew::game
