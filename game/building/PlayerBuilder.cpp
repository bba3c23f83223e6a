/*
 * Connects the local player's hands and the building menu to the placement engine. A change of
 * equipped item or selected buildable rebuilds the preview, and Update then snaps, tests and
 * colours it each frame. Placing goes through the hub's PlaceObject: Try_Place decides and takes
 * the cost, and On_PlaceObject follows. A placeable item is placed inside the tryer, while a plan
 * piece is paid for there and placed in the listener, with m_PaidForPiece carrying that fact
 * between the two.
 */
#include "game/building/PlayerBuilder.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingPiece.h"
#include "game/core/GUIController.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/player/CameraShake.h"

#include <fmt/format.h>

namespace ew::game {

namespace {
constexpr const char* kIsPlaceable = "Is Placeable";
// Must match BuildingMenu::kAllowsBuilding; if they differed, the menu could open for an item that
// gets no preview here.
constexpr const char* kAllowsBuilding = "Allows Building";
} // namespace

void PlayerBuilder::SetPlayer() {
    PlayerEventHandler* hub = GameController::LocalPlayer(GetApp());
    if (!hub) {
        GetLog().Warning("[PlayerBuilder] - No local player to build for");
        return;
    }
    // The same hub is hooked up only once, or each change and each placement would be handled
    // twice.
    if (m_Player.Get() == hub) return;
    m_Player = Ref<PlayerEventHandler>(hub);
    // A payment flag left from the previous body must not place a piece for the new one.
    m_PaidForPiece = false;
    if (BuildingHelpers* helpers = m_BuildingHelpers.Get())
        helpers->Initialize(hub->GetObject(), *hub, m_AudioSource.Get());
    else
        GetLog().Error("[PlayerBuilder] - No building helpers assigned; nothing can be built");

    // Hands that nothing else answers for take the item at once, so plans and placeables work.
    if (!hub->ChangeEquippedItem.HasTryer())
        hub->ChangeEquippedItem.SetTryer(Tryer<std::shared_ptr<SavableItem>&, bool&>(
            *hub, [hub](std::shared_ptr<SavableItem>& item, bool&) {
                hub->EquippedItem.Set(item);
                return true;
            }));
    hub->PlaceObject.SetTryer(Tryer<>(*this, &PlayerBuilder::Try_Place));
    hub->PlaceObject.AddListener(Callback<>(*this, &PlayerBuilder::On_PlaceObject));
    hub->RotateObject.SetTryer(Tryer<float&>(*this, &PlayerBuilder::Try_RotateObject));
    hub->EquippedItem.AddChangeListener(Callback<>(*this, &PlayerBuilder::OnChanged_EquippedItem));
    hub->SelectedBuildable.AddChangeListener(Callback<>(*this, &PlayerBuilder::OnChanged_SelectedBuildable));

    // Without this container any piece that has requirements counts as unaffordable, while a piece
    // with none can still be placed.
    if (GUIController* gui = MonoSingleton<GUIController>::Instance(GetApp()))
        m_InventoryContainer = Ref<ItemContainer>(gui->GetContainer(kInventoryContainerName));
    // A new body starts with what the hands hold now.
    OnChanged_EquippedItem();
}

// False when no helpers are assigned, so a caller needs no check of its own.
bool PlayerBuilder::CanPlace() const {
    const BuildingHelpers* helpers = m_BuildingHelpers.Get();
    return helpers && helpers->m_PlacementAllowed;
}

bool PlayerBuilder::Equipped(const char* property) const {
    const PlayerEventHandler* hub = m_Player.Get();
    // The conditional yields a shared_ptr of its own, which the reference keeps alive until the
    // function returns, so the item can't vanish during the property test.
    const std::shared_ptr<SavableItem>& item = hub ? hub->EquippedItem.Get() : nullptr;
    return item && item->HasProperty(property);
}

// ---- following the hands and the menu

void PlayerBuilder::OnChanged_EquippedItem() {
    PlayerEventHandler* hub = m_Player.Get();
    BuildingHelpers* helpers = m_BuildingHelpers.Get();
    if (!hub || !helpers) return;
    const std::shared_ptr<SavableItem> item = hub->EquippedItem.Get();
    if (item && Equipped(kIsPlaceable)) {
        const std::string& worldObject = item->ItemData() ? item->ItemData()->m_WorldObject : std::string();
        BuildingPiece* piece = helpers->FindPieceTemplate(worldObject);
        if (!piece)
            GetLog().Warning("[PlayerBuilder] - The placeable item '{}' has no building piece '{}'; nothing to place",
                             item->Name(), worldObject);
        // An unknown template is still written, as an empty Ref, so the piece of the item held
        // before doesn't stay selected and UpdatePreview spawns nothing.
        hub->SelectedBuildable.Set(Ref<BuildingPiece>(piece));
        hub->CanShowObjectPreview.Set(true);
    }
    // Brings back the piece last chosen with a plan. After picking a wall, switching to a campfire
    // and returning to the plan, the wall is selected again.
    if (item && Equipped(kAllowsBuilding)) hub->SelectedBuildable.Set(m_SelectedPiece);
    // Called directly as well, because an item that is neither a plan nor placeable leaves the
    // selection untouched, yet its preview has to be cleared.
    UpdatePreview();
}

void PlayerBuilder::OnChanged_SelectedBuildable() {
    PlayerEventHandler* hub = m_Player.Get();
    if (!hub) return;
    // Remembered only while a plan is in hand; otherwise the piece of a placeable item would
    // overwrite the plan's choice.
    if (Equipped(kAllowsBuilding)) m_SelectedPiece = hub->SelectedBuildable.Get();
    UpdatePreview();
}

void PlayerBuilder::UpdatePreview() {
    PlayerEventHandler* hub = m_Player.Get();
    BuildingHelpers* helpers = m_BuildingHelpers.Get();
    if (!hub || !helpers) return;
    // The old preview goes first, before any early return, so putting the item away or selecting
    // nothing leaves no copy behind.
    helpers->ClearPreview();
    BuildingPiece* selected = hub->SelectedBuildable.Get().Get();
    if (!selected || !(Equipped(kAllowsBuilding) || Equipped(kIsPlaceable))) return;
    helpers->SpawnPreview(*selected);
    // Read after SpawnPreview, from the new copy: the first renderer with a material in slot 0
    // supplies the base colour, and later ones are ignored. With no such renderer the former
    // colour stays.
    if (const BuildingPiece* preview = helpers->m_CurrentPreviewPiece.Get())
        for (const Ref<Renderer>& r : preview->Renderers())
            if (r && r->SharedMaterial(0)) {
                helpers->m_PreviewColor = r->SharedMaterial(0)->GetColor();
                break;
            }
}

// ---- every frame

void PlayerBuilder::Update() {
    BuildingHelpers* helpers = m_BuildingHelpers.Get();
    if (!helpers || !m_Player) return;
    // Cleared each frame before the search, so a socket found last frame can't count as a snap in
    // this one.
    helpers->m_HasSocket = false;
    if (helpers->PreviewExists()) helpers->LookForSnaps();
    // Tested again after the snap step, since the collision and colour steps need a preview that
    // is still there.
    if (!helpers->PreviewExists()) return;
    helpers->ManageCollision();
    helpers->UpdatePulseAndColor();
}

// ---- the hub's attempts

bool PlayerBuilder::Try_RotateObject(float& rotationSign) {
    const PlayerEventHandler* hub = m_Player.Get();
    BuildingHelpers* helpers = m_BuildingHelpers.Get();
    if (!hub || !helpers || hub->ViewLocked.Get() || !helpers->PreviewExists()) return false;
    // Adds up per successful attempt, not per second, and is not wrapped. With a speed of 5, signs
    // of 1, 1 and -1 leave the offset 5 higher.
    helpers->m_RotationOffset += m_RotationSpeed * rotationSign;
    return true;
}

void PlayerBuilder::PlayPlacementFeedback() {
    BuildingHelpers* helpers = m_BuildingHelpers.Get();
    // The sound belongs to the preview copy but plays through the builder's own audio source; with
    // no preview only the shake remains.
    if (BuildingPiece* preview = helpers ? helpers->m_CurrentPreviewPiece.Get() : nullptr)
        preview->m_BuildAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, m_AudioSource.Get(), 1.f);
    if (CameraShake* shake = m_PlaceShake.Get()) shake->Shake(1.f);
}

bool PlayerBuilder::CanAfford(const BuildingPiece& piece) {
    const ItemContainer* inventory = m_InventoryContainer.Get();
    bool missing = false;
    // Checks without removing anything. For 10 wood and 5 stone, holding 10 wood and 3 stone fails
    // on the stone alone, as 10 < 10 is false and 3 < 5 is true. An empty requirement list passes.
    for (const RequiredItem& required : piece.m_RequiredItems)
        if (!inventory || inventory->GetItemCount(required.m_Name) < required.m_Amount) missing = true;
    if (!missing) return true;
    std::string message = kMissingMaterials;
    // Lists the full cost of the piece, not just the materials that are short.
    for (const RequiredItem& required : piece.m_RequiredItems)
        message += fmt::format("<color=yellow>{0}</color> x {1}, ", required.m_Name, required.m_Amount);
    if (MessageDisplayer* list = MessageDisplayer::Find(GetScene()))
        list->PushMessage(message, list->m_BaseMessageColor, kMessageLineHeight);
    else
        GetLog().Info("{}", message);
    return false;
}

bool PlayerBuilder::Try_Place() {
    PlayerEventHandler* hub = m_Player.Get();
    BuildingHelpers* helpers = m_BuildingHelpers.Get();
    // Reset before any test, so a refused attempt can't leave an earlier payment standing.
    m_PaidForPiece = false;
    if (!hub || !helpers || !helpers->PreviewExists() || !helpers->m_PlacementAllowed) return false;

    if (Equipped(kIsPlaceable)) {
        // The item is the piece: placed here, once, before one of it is used up.
        const std::shared_ptr<SavableItem> item = hub->EquippedItem.Get();
        // Comes before the stack changes because a change of equipped item runs UpdatePreview,
        // which clears the preview being placed.
        helpers->PlacePiece();
        PlayPlacementFeedback();
        // The last one of a stack is removed through the hub, while a stack of 3 simply becomes 2.
        // The local shared_ptr keeps the item valid throughout.
        if (item->CurrentInStack() < 2) hub->DestroyEquippedItem.Try();
        else item->SetCurrentInStack(item->CurrentInStack() - 1);
        return true;
    }
    if (!Equipped(kAllowsBuilding)) return false;
    const BuildingPiece* piece = helpers->m_CurrentPrefab.Get();
    // The cost comes from the template behind the preview. Everything is checked before anything
    // is taken, so a refusal costs no materials.
    if (!piece || !CanAfford(*piece)) return false;
    PlayPlacementFeedback();
    if (ItemContainer* inventory = m_InventoryContainer.Get())
        for (const RequiredItem& required : piece->m_RequiredItems) inventory->RemoveItems(required.m_Name, required.m_Amount);
    m_PaidForPiece = true;
    return true;
}

void PlayerBuilder::On_PlaceObject() {
    // Only a paid-for plan piece is placed here; a placeable item placed itself in the tryer.
    if (!m_PaidForPiece) return;
    // Cleared before placing, so one payment yields one placement request.
    m_PaidForPiece = false;
    if (BuildingHelpers* helpers = m_BuildingHelpers.Get()) helpers->PlacePiece();
}

} // namespace ew::game
