#pragma once
// The radial building menu behind the hub's SelectBuildable activity: a ring of categories, each
// showing its piece buttons, opened by attacking with a building plan in hand. Picking a piece
// closes it and switches the on-screen controls to build mode (place, exit); closing it returns
// to the normal controls.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/player/SoundPlayer.h"

#include <string>
#include <vector>

namespace ew {
class Button;
class SceneObject;
class Text;
class Window;
} // namespace ew

namespace ew::game {

class BuildingMenu;
class BuildingPiece;
class PlayerEventHandler;

// One category on the ring; index 0 shows no pieces.
class BuildingCategory : public Component {
public:
    Ref<game::BuildingMenu> BuildingMenu;
    int CategoryIndex = 0;
    std::string m_CategoryName;
    Ref<SceneObject> m_PiecesParent;

protected:
    void Awake() override;
};

namespace GUISystem {
// One piece button of a category.
class BuildingPiece : public Component {
public:
    Ref<game::BuildingMenu> BuildingMenu;
    std::string m_PieceName;
    Vector2 m_DesiredOffset{0.f};
    Ref<game::BuildingPiece> m_BuildableObject;

protected:
    void Awake() override;
};
} // namespace GUISystem

class BuildingMenu : public Component {
public:
    static constexpr const char* kAllowsBuilding = "Allows Building";

    Ref<ew::Window> m_Window;
    Ref<SceneObject> m_SelectionHighlight;
    Ref<Text> m_CategoryName;
    SoundPlayer m_RefreshAudio;
    float m_Distance = 211.7f;
    float m_Spacing = 90.f; // degrees
    std::vector<Ref<BuildingCategory>> m_Categories;
    Ref<BuildingCategory> m_SelectedCategory;
    int m_CategoryIndex = 0;
    Ref<SceneObject> ControlButtons;
    Ref<SceneObject> BuildButtons;
    Ref<SceneObject> Hotbar;
    Ref<Button> CloseButton;

    // Called by the game controller on every spawn of the local player.
    void SetPlayer();
    void SelectCategory(BuildingCategory& category);
    void SelectPiece(GUISystem::BuildingPiece& piece);

protected:
    void Update() override;

private:
    bool TryStart_SelectBuildable();
    bool TryStop_SelectBuildable();
    void On_Death();
    void OnChanged_InventoryState();
    bool InventoryClosed() const;
    static void Show(const Ref<SceneObject>& object, bool shown);

    Ref<PlayerEventHandler> m_Player;
};

} // namespace ew::game
