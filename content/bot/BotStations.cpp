#include "content/bot/BotStations.h"

#include "content/bot/BotBuilding.h"
#include "content/bot/BotScreens.h"
#include "content/scenes/GameControls.h"
#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/PlacementTally.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/GUIController.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/items/Hotbar.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/player/InteractableObject.h"
#include "game/stations/SmeltingStation.h"

#include <cmath>
#include <limits>

namespace ew::content {
namespace {

constexpr int kTapFinger = 31;
constexpr int kLookFinger = 32;
constexpr int kStickFinger = 33;
constexpr int kDragFinger = 34;
constexpr double kTapGap = 0.25;
constexpr int kDragFrames = 12;
constexpr float kStepTimeout = 10.f;
constexpr float kStartAfter = 25.f;
constexpr float kAimPitch = 32.f;
// Steep enough to see the top of the fire from beside it.
constexpr float kNearPitch = 62.f;
constexpr float kWatchPitch = 25.f;
constexpr float kWatchSeconds = 4.f;
constexpr float kPi = 3.14159265f;
constexpr const char* kCampfire = "Campfire";
constexpr const char* kFuel = "Stick";
constexpr const char* kBurnable = "Wood";
constexpr int kFuelCount = 6;

RectNode* NodeOf(const game::Slot& slot) { return slot.GetObject().GetComponent<RectNode>(); }

} // namespace

void BotStations::Go(Step step) {
    LiftFingers();
    m_Step = step;
    m_InStep = 0.f;
    m_GreenFor = 0.f;
    m_RedFor = 0.f;
}

void BotStations::Stop(std::string why) {
    LiftFingers();
    if (!why.empty() && m_GaveUp.empty()) {
        m_GaveUp = std::move(why);
        GetLog().Info("[BotStations] - Not lighting a campfire: {}", m_GaveUp);
    }
    m_Step = Step::Done;
}

std::optional<Vector2> BotStations::CenterOf(const std::string& objectName) const {
    SceneObject* o = GetApp().Scenes().ActiveScene().FindObject(objectName);
    auto* node = o && o->ActiveInHierarchy() ? o->GetComponent<RectNode>() : nullptr;
    if (!node) return std::nullopt;
    return node->ScreenCenter();
}

bool BotStations::CanTap() const {
    return m_TapFrames < 0 && m_DragFrame < 0 && Time().Time() - m_LastTap > kTapGap;
}

bool BotStations::Tap(Vector2 at) {
    if (!CanTap() || !GetInput(GetApp()).BeginTouch(kTapFinger, at)) return false;
    m_TapFrames = 0;
    m_LastTap = Time().Time();
    return true;
}

bool BotStations::TapObject(const std::string& objectName) {
    const auto at = CenterOf(objectName);
    return at && Tap(*at);
}

bool BotStations::TapHotbarItem(const std::string& item) {
    auto* hotbar = GetApp().Scenes().ActiveScene().FindFirstComponent<game::Hotbar>();
    if (!hotbar) return false;
    for (const Ref<game::Slot>& ref : hotbar->HotbarSlots()) {
        const game::Slot* slot = ref.Get();
        const auto held = slot ? slot->CurrentItem() : nullptr;
        if (held && held->Name() == item && NodeOf(*slot)) return Tap(NodeOf(*slot)->ScreenCenter());
    }
    return false;
}

bool BotStations::DragItemTo(const std::string& item, const std::string& container) {
    Input& input = GetInput(GetApp());
    if (m_DragFrame < 0) {
        game::GUIController* gui = game::MonoSingleton<game::GUIController>::Instance(GetApp());
        const game::ItemContainer* from = gui ? gui->FindContainer("Inventory") : nullptr;
        const game::ItemContainer* to = gui ? gui->FindContainer(container) : nullptr;
        if (!from || !to || to->Slots().empty() || !to->Slots().front() || !CanTap()) return false;
        const game::Slot* source = nullptr;
        for (const Ref<game::Slot>& slot : from->Slots())
            if (slot && slot->CurrentItem() && slot->CurrentItem()->Name() == item) {
                source = slot.Get();
                break;
            }
        if (!source || !NodeOf(*source) || !NodeOf(*to->Slots().front())) return false;
        m_DragFrom = NodeOf(*source)->ScreenCenter();
        m_DragTo = NodeOf(*to->Slots().front())->ScreenCenter();
        if (!input.BeginTouch(kDragFinger, m_DragFrom)) return false;
        m_DragFrame = 0;
        return false;
    }
    // The finger slides over a few frames, then lets go on the target.
    if (++m_DragFrame < kDragFrames) {
        const float t = static_cast<float>(m_DragFrame) / static_cast<float>(kDragFrames - 1);
        input.MoveTouch(kDragFinger, m_DragFrom + (m_DragTo - m_DragFrom) * t);
        return false;
    }
    input.EndTouch(kDragFinger, m_DragTo);
    m_DragFrame = -1;
    m_LastTap = Time().Time();
    return true;
}

void BotStations::Look(Vector2 pixels) {
    Input& input = GetInput(GetApp());
    if (!m_LookDown) {
        const Vector2 screen = GetUi(GetApp()).ScreenSize();
        for (const Vector2 c : {Vector2(0.5f, 0.6f), Vector2(0.4f, 0.55f), Vector2(0.6f, 0.7f)}) {
            SceneObject* top = GetUi(GetApp()).Events().Raycast(c * screen);
            if (!top || top->Name() != kLookAreaName || !input.BeginTouch(kLookFinger, c * screen)) continue;
            m_LookDown = true;
            m_LookAt = c * screen;
            return;
        }
        return;
    }
    m_LookAt += pixels;
    input.MoveTouch(kLookFinger, m_LookAt);
}

float BotStations::CameraPitch() const {
    const Camera* camera = game::GameController::WorldCamera(GetApp());
    if (!camera) return 0.f;
    return -std::asin(std::clamp(camera->GetTransform().Forward().y, -1.f, 1.f)) * 180.f / kPi;
}

bool BotStations::LookToPitch(float target) {
    const float error = target - CameraPitch();
    if (std::fabs(error) < 3.f) {
        if (m_LookDown) GetInput(GetApp()).EndTouch(kLookFinger, m_LookAt);
        m_LookDown = false;
        return true;
    }
    // A drag up the screen looks down.
    Look(Vector2(0.f, -std::clamp(error * 0.5f, -6.f, 6.f)));
    return false;
}

void BotStations::Stick(Vector2 direction) {
    SceneObject* stick = GetApp().Scenes().ActiveScene().FindObject(kStickName);
    auto* control = stick ? stick->GetComponent<OnScreenStick>() : nullptr;
    auto* node = stick ? stick->GetComponent<RectNode>() : nullptr;
    if (!control || !node) return;
    const Vector2 centre = node->ScreenCenter();
    Input& input = GetInput(GetApp());
    if (!m_StickDown) m_StickDown = input.BeginTouch(kStickFinger, centre);
    else input.MoveTouch(kStickFinger, centre + direction * control->Radius() * node->CanvasScale());
}

void BotStations::LiftFingers() {
    Input& input = GetInput(GetApp());
    if (m_LookDown) input.EndTouch(kLookFinger, m_LookAt);
    if (m_StickDown) input.EndTouch(kStickFinger);
    if (m_TapFrames >= 0) input.EndTouch(kTapFinger);
    if (m_DragFrame >= 0) input.EndTouch(kDragFinger, m_DragFrom);
    m_LookDown = m_StickDown = false;
    m_TapFrames = m_DragFrame = -1;
}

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
    // A tap lasts two frames: down seen at the start of one, up at the start of the next.
    if (m_TapFrames >= 0 && ++m_TapFrames >= 2) {
        GetInput(app).EndTouch(kTapFinger);
        m_TapFrames = -1;
    }
    game::PlayerEventHandler* player = game::GameStatics::Of(app).LocalPlayer.Get();
    game::InventoryController* inventory = game::MonoSingleton<game::InventoryController>::Instance(app);
    game::PlayerBuilder* builder = game::MonoSingleton<game::PlayerBuilder>::Instance(app);
    if (!player || !inventory || !builder) {
        if (Busy()) Stop("the player went away");
        m_Settled = 0.f;
        return;
    }
    m_InStep += dt;
    if (Busy() && m_InStep > kStepTimeout) return Stop(fmt::format("step {} took too long", static_cast<int>(m_Step)));

    switch (m_Step) {
    case Step::Waiting: {
        // Beside the shelter the builder has put up, once it is done: one bot at a time has its
        // fingers on the screen, and a bot that built nothing keeps wandering.
        const auto* building = GetComponent<BotBuilding>();
        if (!building || building->CurrentStep() != BotBuilding::Step::Done) return;
        if (building->Built() == 0) return Stop("");
        // It lets the wandering bot have the screen for a while first.
        m_Settled += dt;
        if (m_Settled < kStartAfter || !inventory->IsClosed()) return;
        if (const auto* screens = GetComponent<BotScreens>(); screens && screens->Busy()) return;
        if (!m_KitGiven) {
            int added = 0;
            inventory->AddItemToCollection(kCampfire, 1, "Hotbar", added);
            inventory->AddItemToCollection(kFuel, kFuelCount, "Inventory", added);
            m_KitGiven = true;
        }
        if (inventory->GetItemCount(kBurnable) < 1) return Stop("no wood left to burn");
        return Go(Step::Equip);
    }
    case Step::Equip: {
        const auto& held = player->EquippedItem.Get();
        if (held && held->Name() == kCampfire) return Go(Step::Aim);
        if (CanTap() && m_InStep > 0.3f && !TapHotbarItem(kCampfire)) return Stop("no campfire in the hotbar");
        return;
    }
    case Step::Aim:
        if (LookToPitch(kAimPitch)) Go(Step::Place);
        return;
    case Step::Place: {
        game::BuildingHelpers* helpers = game::MonoSingleton<game::BuildingHelpers>::Instance(app);
        if (!helpers || !helpers->PreviewExists() || m_TapFrames >= 0) return;
        m_GreenFor = builder->CanPlace() ? m_GreenFor + dt : 0.f;
        if (m_GreenFor > 0.4f) {
            m_TallyBefore = game::PlacementTally::Of(app).placed;
            if (TapObject(ControlButtonObject("Attack"))) Go(Step::Placed);
            return;
        }
        // Red: turn a little and look again.
        m_RedFor += dt;
        if (m_RedFor > 0.6f) Look(Vector2(40.f, 0.f));
        if (m_RedFor > 1.2f) {
            LiftFingers();
            m_RedFor = 0.f;
        }
        return;
    }
    case Step::Placed:
        if (game::PlacementTally::Of(app).placed <= m_TallyBefore) return;
        if (game::SmeltingStation* station = NearestCampfire()) {
            m_Station = Ref<game::SmeltingStation>(station);
            return Go(Step::Approach);
        }
        return;
    case Step::Approach: {
        // Look down at it and walk on until the crosshair rests on it.
        const auto& ray = player->RaycastData.Get();
        const game::InteractableObject* aimed = ray && ray->ObjectIsInteractable ? ray->InteractableObject.Get() : nullptr;
        if (aimed && aimed == m_Station.Get()) {
            LiftFingers();
            return Go(Step::Open);
        }
        if (!LookToPitch(kNearPitch)) return;
        Stick(Vector2(0.f, 0.6f));
        return;
    }
    case Step::Open:
        if (inventory->State.Get() == game::ET::InventoryState::Campfire) return Go(Step::Fuel);
        if (m_InStep > 0.3f && CanTap()) TapObject(ControlButtonObject("Interact"));
        return;
    case Step::Fuel:
        if (m_Station && m_Station->FuelSlot && m_Station->FuelSlot->HasItem()) return Go(Step::Input);
        if (m_InStep > 0.3f) DragItemTo(kFuel, "Fuel");
        return;
    case Step::Input:
        if (m_Station && m_Station->InputSlot && m_Station->InputSlot->HasItem()) return Go(Step::Close);
        if (m_InStep > 0.3f) DragItemTo(kBurnable, "Input");
        return;
    case Step::Close:
        if (inventory->IsClosed()) {
            ++m_Lit;
            GetLog().Info("[BotStations] - Lit a campfire");
            return Go(Step::StepBack);
        }
        if (m_InStep > 0.3f && CanTap()) TapObject("CloseButton");
        return;
    case Step::StepBack:
        // A few steps back, eyes on the fire.
        if (m_InStep < 1.2f) return Stick(Vector2(0.f, -0.8f));
        if (m_StickDown) LiftFingers();
        if (LookToPitch(kWatchPitch)) Go(Step::Watch);
        return;
    case Step::Watch:
        if (m_InStep > kWatchSeconds) Stop("");
        return;
    case Step::Done:
        return;
    }
}

BotStations& StartBotStations(Component& bot) { return bot.GetObject().AddComponent<BotStations>(); }

} // namespace ew::content
