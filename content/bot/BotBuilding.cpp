/*
 * Builds a short list of pieces by touching the on-screen controls, as a state machine run once
 * per frame. A step usually starts a tap and then waits until the game's own state (held item,
 * open menu, preview, placement tally) shows that it worked, tapping again if not. Taps and camera
 * drags use separate fingers whose state is kept between frames, so both have to be lifted when a
 * step or the whole run is abandoned.
 */
#include "content/bot/BotBuilding.h"

#include "content/building/BuildingScreen.h"
#include "content/scenes/GameControls.h"
#include "engine/core/Core.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingPiece.h"
#include "game/building/PlacementTally.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/GUIController.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/Hotbar.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

#include <cmath>
#include <map>

namespace ew::content {
namespace {

constexpr int kTapFinger = 21;
constexpr int kLookFinger = 22;
constexpr float kSettleSeconds = 2.f;
// Between two taps the finger stays up a while, so no two taps merge into one.
constexpr double kTapGap = 0.25;
constexpr float kStepTimeout = 8.f;
// Placing gets longer because each red spell costs 1.2 seconds of waiting and turning before the
// next look.
constexpr float kPlaceTimeout = 20.f;
// Looking this far down puts the ground a few metres ahead, well within reach.
constexpr float kAimPitch = 32.f;
constexpr float kLevelPitch = 8.f;
constexpr const char* kPlan = "Allows Building";
// What it builds, in order, with the category each sits in.
constexpr const char* kPieces[] = {"Foundation", "Wall"};
// Runs parallel to kPieces: m_PieceIndex picks from both, so the wall at index 1 is looked up in
// category 2. A new piece needs an entry in each.
constexpr int kCategories[] = {1, 2};
constexpr int kMaxRetries = 5;
constexpr float kSteadyGreen = 0.4f;

game::BuildingHelpers* Helpers(App& app) { return game::MonoSingleton<game::BuildingHelpers>::Instance(app); }
game::PlayerBuilder* Builder(App& app) { return game::MonoSingleton<game::PlayerBuilder>::Instance(app); }

} // namespace

BotBuilding::BotBuilding() : BotSteps("[BotBuilding] - Not building") {}

void BotBuilding::OnGo(Step step) {
    // Finish must see the menu open during its own run before it may take a closed menu as the
    // end.
    if (step == Step::Finish) m_ClosingMenu = false;
    m_RedFor = 0.f;
    m_GreenFor = 0.f;
}

void BotBuilding::OnStop() { LiftFingers(); }

void BotBuilding::LeaveBuildMode(std::string why) {
    // Giving up in build mode still leaves it: the others find no controls while it lasts.
    GiveUp(std::move(why));
    LiftFingers();
    // Finish does the tapping that gets out of build mode, so this does not simply stop.
    Go(Step::Finish);
}



std::optional<Vector2> BotBuilding::CenterOf(const std::string& objectName) const {
    SceneObject* o = GetApp().Scenes().ActiveScene().FindObject(objectName);
    auto* node = o ? o->GetComponent<RectNode>() : nullptr;
    if (!node) return std::nullopt;
    return node->ScreenCenter();
}

// The gap is counted from the moment the last finger went down, not from when it was lifted.
bool BotBuilding::CanTap() const { return m_TapFrames < 0 && Time().Time() - m_LastTap > kTapGap; }

// True means only that the finger went down on the object; Update lifts it later. Whether the
// button did anything has to be read from the game's state.
bool BotBuilding::TapObject(const std::string& objectName) {
    if (!CanTap()) return false;
    const auto at = CenterOf(objectName);
    if (!at) return false;
    if (!GetInput(GetApp()).BeginTouch(kTapFinger, *at)) return false;
    m_TapFrames = 0;
    m_LastTap = Time().Time();
    return true;
}

// Takes the first visible slot whose item has the plan property, wherever it sits in the hotbar.
bool BotBuilding::TapHotbarPlan() {
    auto* hotbar = GetApp().Scenes().ActiveScene().FindFirstComponent<game::Hotbar>();
    if (!hotbar || !CanTap()) return false;
    for (const Ref<game::Slot>& ref : hotbar->HotbarSlots()) {
        game::Slot* slot = ref.Get();
        const auto item = slot ? slot->CurrentItem() : nullptr;
        auto* node = slot ? slot->GetObject().GetComponent<RectNode>() : nullptr;
        if (!item || !item->HasProperty(kPlan) || !node || !slot->GetObject().ActiveInHierarchy()) continue;
        if (!GetInput(GetApp()).BeginTouch(kTapFinger, node->ScreenCenter())) return false;
        m_TapFrames = 0;
        m_LastTap = Time().Time();
        return true;
    }
    return false;
}

// Tries a few points and takes the first where the look area is on top, so a drag never begins on
// a button. On a 1280 by 720 screen the first try is (640, 432).
std::optional<Vector2> BotBuilding::LookSpot() const {
    const Vector2 screen = GetUi(GetApp()).ScreenSize();
    for (const Vector2 c : {Vector2(0.5f, 0.6f), Vector2(0.4f, 0.55f), Vector2(0.6f, 0.7f), Vector2(0.45f, 0.4f)}) {
        const Vector2 at = c * screen;
        SceneObject* top = GetUi(GetApp()).Events().Raycast(at);
        if (top && top->Name() == kLookAreaName) return at;
    }
    return std::nullopt;
}

void BotBuilding::Drag(Vector2 pixels) {
    Input& input = GetInput(GetApp());
    // The first call only puts the finger down and drops its pixels; movement starts with the next
    // call. If no free spot is found, a later call tries again.
    if (!m_LookDown) {
        const auto start = LookSpot();
        if (!start || !input.BeginTouch(kLookFinger, *start)) return;
        m_LookDown = true;
        m_LookAt = *start;
        return;
    }
    m_LookAt += pixels;
    input.MoveTouch(kLookFinger, m_LookAt);
}

// Can be called at any time: each finger is ended only if it is down, and the state is reset
// either way.
void BotBuilding::LiftFingers() {
    Input& input = GetInput(GetApp());
    if (m_LookDown) input.EndTouch(kLookFinger, m_LookAt);
    m_LookDown = false;
    if (m_TapFrames >= 0) input.EndTouch(kTapFinger);
    m_TapFrames = -1;
}

// Called every frame until it returns true. It drags by half the error, at most 6 pixels a frame,
// and counts within 3 degrees as reached: from 8 to 32 degrees the error is 24, half is 12, so the
// drag is the full 6.
bool BotBuilding::LookToPitch(float target) {
    const float error = target - CameraPitch();
    if (std::fabs(error) < 3.f) {
        LiftFingers();
        return true;
    }
    // A drag up the screen looks down.
    Drag(Vector2(0.f, -std::clamp(error * 0.5f, -6.f, 6.f)));
    return false;
}

float BotBuilding::CameraPitch() const {
    const Camera* camera = game::GameController::WorldCamera(GetApp());
    if (!camera) return 0.f;
    const Vector3 forward = camera->GetTransform().Forward();
    // Positive is down: a forward.y of -0.5 gives 30 degrees. The clamp keeps a rounding error
    // just past 1 from making asin return NaN.
    return -std::asin(std::clamp(forward.y, -1.f, 1.f)) * 180.f / kPi;
}

bool BotBuilding::HasMaterials() const {
    App& app = GetApp();
    game::BuildingHelpers* helpers = Helpers(app);
    game::GUIController* gui = game::MonoSingleton<game::GUIController>::Instance(app);
    const game::ItemContainer* inventory = gui ? gui->FindContainer("Inventory") : nullptr;
    if (!helpers || !inventory) return false;
    std::map<std::string, int> needed;
    for (const char* name : kPieces) {
        const game::BuildingPiece* piece = helpers->FindPieceTemplate(name);
        if (!piece) return false;
        // Summed over all pieces first, so a material that two of them share has to cover both.
        for (const game::RequiredItem& r : piece->m_RequiredItems) needed[r.m_Name] += r.m_Amount;
    }
    for (const auto& [name, amount] : needed)
        if (inventory->GetItemCount(name) < amount) return false;
    return true;
}

void BotBuilding::Update() {
    App& app = GetApp();
    const float dt = Time().DeltaTime();
    // A tap lasts two frames: down seen at the start of one, up at the start of the next.
    if (m_TapFrames >= 0 && ++m_TapFrames >= 2) {
        // Comes before every early return below, so a tap is still lifted when the player has gone
        // away.
        GetInput(app).EndTouch(kTapFinger);
        m_TapFrames = -1;
    }
    game::PlayerEventHandler* player = game::GameStatics::Of(app).LocalPlayer.Get();
    game::BuildingHelpers* helpers = Helpers(app);
    game::PlayerBuilder* builder = Builder(app);
    if (!player || !helpers || !builder) {
        if (Busy()) Stop("the player or the builder went away");
        // The settling time starts over when a player is back.
        m_Playing = 0.f;
        return;
    }
    m_InStep += dt;
    const float limit = m_Step == Step::Place ? kPlaceTimeout : kStepTimeout;
    // Compares by the order of the Step values: from OpenMenu to NextPiece a timeout has to leave
    // build mode through Finish, while other steps go to OutOfTime. A new step must be put on the
    // right side of these bounds.
    if (m_Step >= Step::OpenMenu && m_Step <= Step::NextPiece && m_InStep > limit) {
        return LeaveBuildMode(fmt::format("step {} took too long", static_cast<int>(m_Step)));
    }
    if (OutOfTime(limit)) return;

    switch (m_Step) {
    case Step::Waiting:
        m_Playing += dt;
        if (m_Playing < kSettleSeconds) return;
        if (!HasMaterials()) return Stop("no building plan in the hotbar or not enough materials");
        Go(Step::Equip);
        return;
    case Step::Equip: {
        const auto& held = player->EquippedItem.Get();
        if (held && held->HasProperty(kPlan)) return Go(Step::Aim);
        // CanTap is asked first, so a false from TapHotbarPlan means no tap could be started, not
        // that it is too early for one.
        if (CanTap() && !TapHotbarPlan()) return Stop("no building plan in the hotbar");
        return;
    }
    case Step::Aim:
        if (LookToPitch(kAimPitch)) Go(Step::OpenMenu);
        return;
    case Step::LookUp:
        // A last look at what it built, level with the horizon.
        if (LookToPitch(kLevelPitch)) Stop("");
        return;
    case Step::OpenMenu:
        if (player->SelectBuildable.Active()) return Go(Step::Category);
        if (m_TapFrames < 0 && m_InStep > 0.2f) TapObject("Attack Button");
        return;
    case Step::Category: {
        const std::string name = CategoryButtonName(kCategories[m_PieceIndex]);
        // Moves on as soon as the finger is down, without proof that the category opened; if it
        // did not, the piece step runs into its time limit.
        if (m_InStep > 0.3f && TapObject(name)) Go(Step::Piece);
        return;
    }
    case Step::Piece:
        if (!player->SelectBuildable.Active() && helpers->PreviewExists()) {
            // Taken before the placing tap, so that Placed can tell a new piece by the higher
            // count. A retry keeps this value, so a piece that appears late still counts.
            m_TallyBefore = game::PlacementTally::Of(app).placed;
            return Go(Step::Place);
        }
        if (m_TapFrames < 0 && m_InStep > 0.3f) TapObject(std::string(kPieceButtonPrefix) + kPieces[m_PieceIndex]);
        return;
    case Step::Place:
        // While the turn tap is still down the preview is not judged.
        if (m_InStep < 0.3f || m_TapFrames >= 0) return;
        // The foundation is turned once with the on-screen turn button, as a player squares it up.
        if (m_PieceIndex == 0 && m_Turns == 0) {
            if (TapObject(fmt::format("{} Button", kTurnRightButtonName))) ++m_Turns;
            return;
        }
        // Green for a while, not a flicker on the edge of a slope.
        m_GreenFor = builder->CanPlace() && player->CanShowObjectPreview.Get() ? m_GreenFor + dt : 0.f;
        if (m_GreenFor > 0.f) {
            // Lifted at the first green frame, so the view stops turning while the green time adds
            // up.
            LiftFingers();
            if (m_GreenFor > kSteadyGreen && TapObject("PlaceObject Button")) Go(Step::Placed);
            return;
        }
        // Red: turn a little and look again.
        m_RedFor += dt;
        // One red round: 0.6 seconds of holding still, then 0.6 seconds of dragging sideways, then
        // the finger is lifted and the round starts again.
        if (m_RedFor > 0.6f) {
            Drag(Vector2(40.f, 0.f));
            if (m_RedFor > 1.2f) {
                LiftFingers();
                m_RedFor = 0.f;
            }
        }
        return;
    case Step::Placed:
        if (game::PlacementTally::Of(app).placed > m_TallyBefore) {
            ++m_Built;
            m_Retries = 0;
            // With two pieces the index goes from 0 to 1 and on to NextPiece, then from 1 to 2 and
            // on to Finish.
            return Go(++m_PieceIndex < kPieceCount ? Step::NextPiece : Step::Finish);
        }
        // The preview turned red between the look and the tap: look again.
        if (m_InStep > 1.5f) {
            // Retries are counted per piece: five are allowed, and the sixth wait that runs out
            // gives up.
            if (++m_Retries > kMaxRetries) return LeaveBuildMode("the piece was never created");
            Go(Step::Place);
        }
        return;
    case Step::NextPiece:
        // Exit reopens the menu for the next piece.
        if (player->SelectBuildable.Active()) return Go(Step::Category);
        if (m_InStep > 0.2f) TapObject("ExitBuildMode Button");
        return;
    case Step::Finish:
        // Exit opens the menu, its close button brings back the normal controls.
        if (m_TapFrames >= 0 || m_InStep < 0.3f) return;
        if (player->SelectBuildable.Active()) {
            TapObject(kBuildingCloseButtonName);
            // Tells apart the two times the menu is closed here: before the exit button has opened
            // it, and after its close button has worked.
            m_ClosingMenu = true;
        } else if (m_ClosingMenu) {
            Go(Step::LookUp);
        } else if (!TapObject("ExitBuildMode Button")) {
            Stop("");
        }
        return;
    case Step::Done:
        return;
    }
}

BotBuilding& StartBotBuilding(Component& bot) { return bot.GetObject().AddComponent<BotBuilding>(); }

} // namespace ew::content
