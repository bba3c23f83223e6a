/*
 * Has the bot place a campfire, fill it and step back to watch, one step at a time from Waiting to
 * Done. Update advances the hands, checks that player, inventory and builder exist, applies the
 * time limit and then runs the current step. Most steps repeat a gesture through m_Hands and move
 * on once the game's own state shows the result, such as a filled slot or a closed inventory. The
 * fire found after placing is kept in m_Station for the steps that follow.
 */
#include "content/bot/BotStations.h"

#include "content/bot/BotBuilding.h"
#include "content/scenes/GameControls.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/building/PlacementTally.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/GUIController.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/Hotbar.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/stations/SmeltingStation.h"

#include <cmath>
#include <limits>

namespace ew::content {
namespace {

// Its four fingers, from this one on.
constexpr int kStationFirstFinger = 31;
constexpr float kStationStepTimeout = 10.f;
// Finding a free spot beside the shelter may take a few walks.
constexpr float kStationPlaceTimeout = 25.f;
// Counted from the moment the builder is done, not from the start of play.
constexpr float kStartAfter = 25.f;
constexpr float kStationAimPitch = 32.f;
// Steep enough to see the top of the fire from beside it.
constexpr float kNearPitch = 62.f;
constexpr float kWatchPitch = 25.f;
constexpr float kWatchSeconds = 4.f;
constexpr const char* kCampfire = "Campfire";
constexpr const char* kFuel = "Stick";
constexpr const char* kBurnable = "Wood";
constexpr int kFuelCount = 6;

} // namespace

BotStations::BotStations() : BotSteps("[BotStations] - Not lighting a campfire"), m_Hands(*this, kStationFirstFinger) {}

// Runs before the step changes, so a finger held in one step, such as the one on the stick, does
// not stay down into the next.
void BotStations::OnGo(Step) {
    m_Hands.LiftAll();
    m_Hands.StartPlacing();
}

// Stop sets Done directly without passing through OnGo, so the fingers have to be lifted here as
// well.
void BotStations::OnStop() { m_Hands.LiftAll(); }

// Gives null without a player or with no campfire closer than 12 units. With fires at 5 and 9 the
// one at 5 is chosen; a single one at 13 is ignored.
game::SmeltingStation* BotStations::NearestCampfire() const {
    const game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    if (!player) return nullptr;
    const Vector3 at = player->GetTransform().Position();
    game::SmeltingStation* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (game::SmeltingStation* station : GetApp().Scenes().ActiveScene().FindComponents<game::SmeltingStation>()) {
        const float d = glm::length(station->GetTransform().Position() - at);
        if (station->m_Type == game::SmeltingStationType::Campfire && d < best) {
            best = d;
            nearest = station;
        }
    }
    return best < 12.f ? nearest : nullptr;
}

void BotStations::Update() {
    App& app = GetApp();
    const float dt = Time().DeltaTime();
    m_Hands.Update();
    game::PlayerEventHandler* player = game::GameStatics::Of(app).LocalPlayer.Get();
    game::InventoryController* inventory = game::MonoSingleton<game::InventoryController>::Instance(app);
    game::PlayerBuilder* builder = game::MonoSingleton<game::PlayerBuilder>::Instance(app);
    if (!player || !inventory || !builder) {
        if (Busy()) Stop("the player went away");
        m_Settled = 0.f;
        return;
    }
    m_InStep += dt;
    // Waiting is not a busy step, so it has no limit however long the builder takes.
    if (OutOfTime(m_Step == Step::Place ? kStationPlaceTimeout : kStationStepTimeout)) return;

    switch (m_Step) {
    case Step::Waiting: {
        // Beside the shelter the builder has put up, once it is done: one bot at a time has its
        // fingers on the screen, and a bot that built nothing keeps wandering.
        const auto* building = GetComponent<BotBuilding>();
        if (!building || building->CurrentStep() != BotBuilding::Step::Done) return;
        // An empty reason ends the job without a log line and leaves GaveUp empty.
        if (building->Built() == 0) return Stop("");
        // It lets the wandering bot have the screen for a while first.
        m_Settled += dt;
        // The count is not reset by an open inventory or a busy screen, so once 25 seconds have
        // passed the bot starts as soon as both are free.
        if (m_Settled < kStartAfter || !inventory->IsClosed()) return;
        if (ScreenHolder(GetObject(), this)) return;
        if (!m_KitGiven) {
            int added = 0;
            inventory->AddItemToCollection(kCampfire, 1, "Hotbar", added);
            inventory->AddItemToCollection(kFuel, kFuelCount, "Inventory", added);
            m_KitGiven = true;
        }
        // Wood is not part of the kit: it has to be left over in the inventory, or the Input step
        // would have nothing to drag.
        if (inventory->GetItemCount(kBurnable) < 1) return Stop("no wood left to burn");
        return Go(Step::Equip);
    }
    case Step::Equip:
        switch (m_Hands.HoldItem(kCampfire, m_InStep)) {
        case BotHands::Hold::Held: return Go(Step::Aim);
        case BotHands::Hold::Missing: return Stop("no campfire in the hotbar");
        case BotHands::Hold::Trying: return;
        }
        return;
    case Step::Aim:
        if (m_Hands.LookToPitch(kStationAimPitch)) Go(Step::Place);
        return;
    case Step::Place: {
        // Read before the call, so a placement counted during it still shows as an increase. With
        // 3 placed before, the next step waits for at least 4.
        const int before = game::PlacementTally::Of(app).placed;
        if (m_Hands.PlaceHeld(dt)) {
            m_TallyBefore = before;
            Go(Step::Placed);
        }
        return;
    }
    case Step::Placed:
        if (game::PlacementTally::Of(app).placed <= m_TallyBefore) return;
        // If no campfire is found near the player yet, the step looks again each frame until its
        // time runs out.
        if (game::SmeltingStation* station = NearestCampfire()) {
            m_Station = Ref<game::SmeltingStation>(station);
            return Go(Step::Approach);
        }
        return;
    case Step::Approach:
        if (m_Hands.WalkUpTo(m_Station.Get(), kNearPitch)) Go(Step::Open);
        return;
    case Step::Open:
        // The state is checked before tapping, so the button is left alone once the campfire's
        // view is open.
        if (inventory->State.Get() == game::ET::InventoryState::Campfire) return Go(Step::Fuel);
        if (m_InStep > 0.3f && m_Hands.CanTap()) m_Hands.TapObject(ControlButtonObject("Interact"));
        return;
    case Step::Fuel:
        // The station's own slot decides, not the drag: a drag that missed is tried again until
        // the slot holds something or the time runs out.
        if (m_Station && m_Station->FuelSlot && m_Station->FuelSlot->HasItem()) return Go(Step::Input);
        if (m_InStep > 0.3f) m_Hands.DragItemTo(kFuel, "Fuel");
        return;
    case Step::Input:
        if (m_Station && m_Station->InputSlot && m_Station->InputSlot->HasItem()) return Go(Step::Close);
        if (m_InStep > 0.3f) m_Hands.DragItemTo(kBurnable, "Input");
        return;
    case Step::Close:
        // Both slots were seen filled on the way here, so closing the inventory is what counts the
        // fire as lit.
        if (inventory->IsClosed()) {
            ++m_Lit;
            GetLog().Info("[BotStations] - Lit a campfire");
            return Go(Step::StepBack);
        }
        if (m_InStep > 0.3f && m_Hands.CanTap()) m_Hands.TapObject("CloseButton");
        return;
    case Step::StepBack:
        // A few steps back, eyes on the fire.
        if (m_InStep < 1.2f) return m_Hands.Stick(Vector2(0.f, -0.8f));
        // The stick is let go first, so the bot stands still while it turns its eyes to the fire.
        if (m_Hands.StickDown()) m_Hands.LiftAll();
        if (m_Hands.LookToPitch(kWatchPitch)) Go(Step::Watch);
        return;
    case Step::Watch:
        // The normal end: no reason is given, and reaching Done frees the screen for the other
        // parts.
        if (m_InStep > kWatchSeconds) Stop("");
        return;
    case Step::Done:
        return;
    }
}

BotStations& StartBotStations(Component& bot) { return bot.GetObject().AddComponent<BotStations>(); }

} // namespace ew::content
