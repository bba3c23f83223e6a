/*
 * Runs the building menu as the start and stop conditions of the hub's SelectBuildable activity.
 * SetPlayer hooks the menu to the local player; starting then hides the control groups and opens
 * the window, while stopping closes it and picks which controls return. Category and piece buttons
 * call back into the menu, and a picked piece is written to the hub before the activity is
 * stopped, because the stop reads what the pick has set. An opened inventory or the player's death
 * also ends the activity.
 */
#include "game/building/BuildingMenu.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Window.h"
#include "game/building/BuildingPiece.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"

#include <cmath>

namespace ew::game {

void BuildingCategory::Awake() {
    // The click handler holds a Ref and resolves it at click time, so a click after this component
    // is gone does nothing. The menu link is also read only then, so it may be assigned after
    // Awake.
    if (auto* button = GetComponent<Button>())
        button->onClick.AddListener([self = Ref<BuildingCategory>(*this)] {
            if (BuildingCategory* c = self.Get())
                if (game::BuildingMenu* menu = c->BuildingMenu.Get()) menu->SelectCategory(*c);
        });
}

void GUISystem::BuildingPiece::Awake() {
    if (auto* button = GetComponent<Button>())
        button->onClick.AddListener([self = Ref<GUISystem::BuildingPiece>(*this)] {
            if (GUISystem::BuildingPiece* p = self.Get())
                if (game::BuildingMenu* menu = p->BuildingMenu.Get()) menu->SelectPiece(*p);
        });
}

void BuildingMenu::Show(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}

void BuildingMenu::SetPlayer() {
    PlayerEventHandler* hub = GameController::LocalPlayer(GetApp());
    if (!hub) {
        GetLog().Warning("[BuildingMenu] - No local player to build for");
        return;
    }
    // Runs on every spawn, so a hub already hooked up is left alone; otherwise its tryers and
    // listeners would be added a second time.
    if (m_Player.Get() == hub) return;
    m_Player = Ref<PlayerEventHandler>(hub);
    hub->SelectBuildable.AddStartTryer(Tryer<>(*this, &BuildingMenu::TryStart_SelectBuildable));
    hub->SelectBuildable.AddStopTryer(Tryer<>(*this, &BuildingMenu::TryStop_SelectBuildable));
    hub->Death.AddListener(Callback<>(*this, &BuildingMenu::On_Death));
    if (InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp()))
        inventory->State.AddChangeListener(Callback<>(*this, &BuildingMenu::OnChanged_InventoryState));
}

bool BuildingMenu::InventoryClosed() const { return InventoryIsClosed(GetApp()); }

bool BuildingMenu::TryStart_SelectBuildable() {
    const PlayerEventHandler* hub = m_Player.Get();
    const auto& item = hub ? hub->EquippedItem.Get() : nullptr;
    // Opening needs all three: a closed inventory, an item in hand, and the building property on
    // that item. Nothing is hidden before this test, so a refused start leaves the controls as
    // they were.
    if (!InventoryClosed() || !item || !item->HasProperty(kAllowsBuilding)) return false;
    Show(ControlButtons, false);
    Show(BuildButtons, false);
    Show(Hotbar, false);
    if (Button* close = CloseButton.Get()) {
        // Picking a piece stops the menu without removing this listener, so old ones are dropped
        // here; otherwise each reopening would add another stop request per click.
        close->onClick.RemoveAllListeners();
        close->onClick.AddListener([self = Ref<BuildingMenu>(*this)] {
            if (BuildingMenu* menu = self.Get())
                if (PlayerEventHandler* p = menu->m_Player.Get()) p->SelectBuildable.TryStop();
        });
        close->GetObject().SetActive(true);
    }
    if (ew::Window* window = m_Window.Get()) window->Open();
    return true;
}

bool BuildingMenu::TryStop_SelectBuildable() {
    if (ew::Window* window = m_Window.Get()) window->Close();
    Button* close = CloseButton.Get();
    if (close) close->GetObject().SetActive(false);
    const PlayerEventHandler* hub = m_Player.Get();
    // CanShowObjectPreview decides the outcome: when true, as after SelectPiece, the build buttons
    // appear; when false, or without a hub, the normal controls and hotbar come back.
    if (!hub || !hub->CanShowObjectPreview.Get()) {
        Show(ControlButtons, true);
        Show(Hotbar, true);
        if (close) close->onClick.RemoveAllListeners();
    } else {
        Show(BuildButtons, true);
    }
    return true;
}

void BuildingMenu::OnChanged_InventoryState() {
    PlayerEventHandler* hub = m_Player.Get();
    if (hub && hub->SelectBuildable.Active() && !InventoryClosed()) hub->SelectBuildable.TryStop();
}

void BuildingMenu::Update() {
    // A stop refused while the inventory opened is tried again until it goes through.
    OnChanged_InventoryState();
}

void BuildingMenu::On_Death() {
    PlayerEventHandler* hub = m_Player.Get();
    if (hub && hub->SelectBuildable.Active()) {
        hub->SelectBuildable.ForceStop();
        if (ew::Window* window = m_Window.Get()) window->Close(true);
    }
    // Done even when the menu was not open, because a piece picked earlier leaves the build
    // buttons on screen and the normal controls hidden.
    Show(BuildButtons, false);
    Show(ControlButtons, true);
    Show(Hotbar, true);
    if (Button* close = CloseButton.Get()) {
        close->onClick.RemoveAllListeners();
        close->GetObject().SetActive(false);
    }
}

void BuildingMenu::SelectCategory(BuildingCategory& category) {
    // The old category is hidden before the new one is shown, so choosing the same category again
    // still ends with its pieces visible.
    if (BuildingCategory* previous = m_SelectedCategory.Get()) Show(previous->m_PiecesParent, false);
    m_SelectedCategory = Ref<BuildingCategory>(category);
    if (category.CategoryIndex > 0) Show(category.m_PiecesParent, true);
    m_CategoryIndex = category.CategoryIndex;
    if (SceneObject* highlight = m_SelectionHighlight.Get()) {
        // The negative angle steps clockwise from the top. With a spacing of 90 and index 1 the
        // turn is -90 degrees, so up becomes right and the highlight sits at (211.7, 0) for the
        // default distance.
        const Quaternion turn = AngleAxis(-m_Spacing * static_cast<float>(m_CategoryIndex), Vector3(0.f, 0.f, 1.f));
        const Vector3 at = turn * Vector3(0.f, 1.f, 0.f) * m_Distance;
        RectNode& node = EnsureRectNode(*highlight);
        node.SetAnchoredPosition(Vector2(at.x, at.y));
        highlight->GetTransform().SetLocalRotation(turn);
    }
    m_RefreshAudio.Play2D(GetApp(), ItemSelectionMethod::RandomlyButExcludeLast);
    if (Text* label = m_CategoryName.Get()) label->SetText(category.m_CategoryName);
}

void BuildingMenu::SelectPiece(GUISystem::BuildingPiece& piece) {
    PlayerEventHandler* hub = m_Player.Get();
    if (!hub) return;
    hub->SelectedBuildable.Set(piece.m_BuildableObject);
    // Must be set before TryStop, which reads it to choose the build buttons over the normal
    // controls.
    hub->CanShowObjectPreview.Set(true);
    hub->SelectBuildable.TryStop();
}

} // namespace ew::game
