/*
 * Ties each station window to the station open in it. Opening hooks listeners onto the station's
 * values and copies the current ones in at once; closing unhooks the same listeners and saves the
 * contents. The listeners carry no value, so the handlers read it again from CurrentStation() and
 * do nothing when there is none. FlamesIcon listens to the window's own IsBurning, not to the
 * station, so it need not follow which station is open.
 */
#include "game/stations/StationScreens.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/GUIController.h"
#include "game/core/MonoSingleton.h"
#include "game/items/Slot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ew::game {

namespace {
// Tries Find first and searches the descendants by object name only when that finds nothing. An
// object that Find does return settles the result, so one without an ItemContainer gives null.
// Callers keep the result in a Ref and test it before use.
ItemContainer* ContainerBelow(const Component& owner, const char* name) {
    Transform* found = owner.GetTransform().Find(name);
    if (!found) {
        for (ItemContainer* container : owner.GetComponentsInChildren<ItemContainer>(true))
            if (container->GetObject().Name() == name) return container;
        return nullptr;
    }
    return found->GetObject().GetComponent<ItemContainer>();
}

// Clamps, so a progress of 1.2 shows a full bar and -0.1 an empty one. A window without a bar is
// left alone.
void Fill(const Ref<Image>& bar, float value) {
    if (Image* image = bar.Get()) image->SetFillAmount(std::clamp(value, 0.f, 1.f));
}
} // namespace

// ---- smelting station window

void SmeltingStationGUI::Awake() {
    m_Input = Ref<ItemContainer>(ContainerBelow(*this, "Input"));
    m_Fuel = Ref<ItemContainer>(ContainerBelow(*this, "Fuel"));
}

Attempt<Ref<SmeltingStation>>& SmeltingStationGUI::OpeningAttempt(InventoryController& inventory) const {
    return m_Type == SmeltingStationType::Campfire ? inventory.OpenCampfire : inventory.OpenFurnace;
}

ET::InventoryState SmeltingStationGUI::WindowState() const {
    return m_Type == SmeltingStationType::Campfire ? ET::InventoryState::Campfire : ET::InventoryState::Furnace;
}

// Progress and burning are copied here as well as listened to; otherwise a window opened on a
// station already burning would show old values until the next change. Setting IsBurning passes
// the state on to the flames.
void SmeltingStationGUI::OnStationOpened(SmeltingStation& station) {
    station.IsBurning.AddChangeListener(Callback<>(*this, &SmeltingStationGUI::OnChanged_StationBurning));
    station.Progress.AddChangeListener(Callback<>(*this, &SmeltingStationGUI::OnChanged_StationProgress));
    Fill(m_ProgressBar, station.Progress.Get());
    if (ItemContainer* input = m_Input.Get()) input->Setup(station.InputSlot);
    if (ItemContainer* fuel = m_Fuel.Get()) fuel->Setup(station.FuelSlot);
    IsBurning.Set(station.IsBurning.Get());
}

void SmeltingStationGUI::OnStationClosed(SmeltingStation& station) {
    // The callbacks must name the same object and methods as in OnStationOpened, or the listeners
    // would stay on a station this window no longer shows.
    station.IsBurning.RemoveChangeListener(Callback<>(*this, &SmeltingStationGUI::OnChanged_StationBurning));
    station.Progress.RemoveChangeListener(Callback<>(*this, &SmeltingStationGUI::OnChanged_StationProgress));
    station.SaveItems();
}

void SmeltingStationGUI::OnChanged_StationBurning() {
    if (SmeltingStation* station = CurrentStation()) IsBurning.Set(station->IsBurning.Get());
}

void SmeltingStationGUI::OnChanged_StationProgress() {
    if (SmeltingStation* station = CurrentStation()) Fill(m_ProgressBar, station->Progress.Get());
}

// ---- flames

void FlamesIcon::Start() {
    if (SmeltingStationGUI* screen = m_Screen.Get())
        screen->IsBurning.AddChangeListener(Callback<>(*this, &FlamesIcon::OnChanged_Burning));
    m_Inventory = Ref<InventoryController>(InventoryController::Find(GetScene()));
    if (InventoryController* inventory = m_Inventory.Get())
        inventory->State.AddChangeListener(Callback<>(*this, &FlamesIcon::OnChanged_InventoryState));
    // Hidden until a burning change or an inventory state change asks for the flames.
    Show(false);
}

void FlamesIcon::Show(bool loop) {
    if (Image* image = m_Image.Get()) image->SetEnabled(loop);
}

void FlamesIcon::OnChanged_Burning() {
    if (SmeltingStationGUI* screen = m_Screen.Get()) Show(screen->IsBurning.Get());
}

void FlamesIcon::OnChanged_InventoryState() {
    InventoryController* inventory = m_Inventory.Get();
    SmeltingStationGUI* screen = m_Screen.Get();
    if (!inventory || !screen) return;
    // A closed inventory hides the flames whatever IsBurning says, since the station may go on
    // burning without its window.
    if (inventory->IsClosed()) Show(false);
    else if (screen->IsBurning.Get()) Show(true);
}

// ---- anvil window

void AnvilGUI::Awake() {
    m_ResultContainer = Ref<ItemContainer>(ContainerBelow(*this, "Result"));
    // A container set where the scene is authored wins; the "Input" lookup only fills the gap.
    if (!m_ItemContainer) m_ItemContainer = Ref<ItemContainer>(ContainerBelow(*this, "Input"));
    if (Button* button = m_RepairButton.Get()) {
        // The click handler holds a Ref instead of a bare pointer, so a click after the window is
        // gone finds null and does nothing.
        Ref<AnvilGUI> self(this);
        button->onClick.AddListener([self] {
            if (AnvilGUI* gui = self.Get())
                if (Anvil* anvil = gui->CurrentStation()) anvil->Repairing.TryStart();
        });
    }
}

void AnvilGUI::Start() {
    StationWindowOpener<Anvil>::Start();
    // Both colour strings must exist before the first Redraw, because RequirementsText writes them
    // into the text.
    m_EnoughHex = ColorToHex(m_HasEnoughColor);
    m_NotEnoughHex = ColorToHex(m_NotEnoughColor);
    if (GUIController* gui = MonoSingleton<GUIController>::Instance(GetApp()))
        if (ItemContainer* inventory = gui->FindContainer("Inventory"))
            inventory->Slot_Refreshed.AddListener(Callback<Slot&>(*this, &AnvilGUI::On_InventorySlotRefreshed));
    Redraw();
}

void AnvilGUI::OnStationOpened(Anvil& anvil) {
    if (ItemContainer* result = m_ResultContainer.Get()) result->Setup(anvil.ResultHolder);
    anvil.RepairProgress.AddChangeListener(Callback<>(*this, &AnvilGUI::OnChanged_Progress));
    // Readiness decides which of the messages RequirementsText returns, so its change redraws the
    // text, while progress only moves the bar.
    anvil.InputItemReadyForRepair.AddChangeListener(Callback<>(*this, &AnvilGUI::Redraw));
    Fill(m_ProgressBar, anvil.RepairProgress.Get());
    Redraw();
}

void AnvilGUI::OnStationClosed(Anvil& anvil) {
    anvil.RepairProgress.RemoveChangeListener(Callback<>(*this, &AnvilGUI::OnChanged_Progress));
    anvil.InputItemReadyForRepair.RemoveChangeListener(Callback<>(*this, &AnvilGUI::Redraw));
    anvil.SaveItems();
}

void AnvilGUI::OnChanged_Progress() {
    if (Anvil* anvil = CurrentStation()) Fill(m_ProgressBar, anvil->RepairProgress.Get());
}

void AnvilGUI::On_InventorySlotRefreshed(Slot&) { Redraw(); }

void AnvilGUI::Redraw() {
    if (Text* text = m_RequiredItemsText.Get()) text->SetText(RequirementsText());
}

std::string AnvilGUI::RequirementsText() const {
    const Anvil* anvil = CurrentStation();
    const ItemContainer* input = m_ItemContainer.Get();
    // The order of the tests matters: front() may only be called once Slots() is known not to be
    // empty, and the slot pointer is tested before its item is read.
    const bool empty = !input || input->Slots().empty() || !input->Slots().front() ||
                       !input->Slots().front()->CurrentItem();
    if (!anvil || empty) return "<size=10><i>Place an item here...</i></size>";
    // Both tests guard the code below, which reads the recipe through its pointer.
    if (!anvil->InputItemReadyForRepair.Get() || !anvil->InputItem.Recipe)
        return "<size=10><i>This item doesn't require repairing...</i></size>";
    std::string text = "Requires: \n";
    const auto& ingredients = anvil->InputItem.Recipe->RequiredItems();
    for (std::size_t i = 0; i < anvil->RequiredItems.size(); ++i) {
        const Anvil::RequiredItem& required = anvil->RequiredItems[i];
        // Names are matched to the recipe by index, and an entry past the recipe's end falls back
        // to its own name. An entry named Wood that needs 3 reads "Wood x 3", in the enough or the
        // not enough colour.
        const std::string& name = i < ingredients.size() ? ingredients[i].Name() : required.Name;
        text += fmt::format("<color={0}>{1} x {2}</color> \n", required.HasEnough() ? m_EnoughHex : m_NotEnoughHex,
                            name, required.Needs);
    }
    return text;
}

} // namespace ew::game
