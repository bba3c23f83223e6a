/*
 * Turns what a part of the bot wants into touches on the Input service, each kind of gesture with
 * its own finger, so turning and walking can overlap. Nothing here blocks: drags, turns and walks
 * do one frame's share per call, and the caller repeats the call until it returns true. Taps and
 * drags exclude each other through CanTap and share one time stamp, while looking and the stick
 * keep their own down flags. Update has to run before the other calls of a frame, since it ends a
 * tap, and LiftAll drops whatever is still held.
 */
#include "content/bot/BotHands.h"

#include "content/scenes/GameControls.h"
#include "engine/core/Core.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/GUIController.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/items/Hotbar.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/player/InteractableObject.h"

#include <algorithm>
#include <cmath>

namespace ew::content {
namespace {

// Seconds from the moment a tap goes down, or a drag lets go, until the next press may start.
constexpr double kHandTapGap = 0.25;
constexpr int kDragFrames = 12;
// Degrees either side of straight ahead within which it walks on toward a station.
constexpr float kFacingWithin = 12.f;

// Null for a slot without a RectNode; callers check that before they ask for its centre.
RectNode* NodeOf(const game::Slot& slot) { return slot.GetObject().GetComponent<RectNode>(); }

} // namespace

BotHands::BotHands(const Component& owner, int firstFinger)
    : m_Owner(owner), m_TapFinger(firstFinger), m_LookFinger(firstFinger + 1), m_StickFinger(firstFinger + 2),
      m_DragFinger(firstFinger + 3) {}

void BotHands::Update() {
    // A tap starts at 0, so the first Update after it counts 1 and the second counts 2 and lifts
    // the finger; -1 means no tap is down.
    if (m_TapFrames >= 0 && ++m_TapFrames >= 2) {
        GetInput(m_Owner.GetApp()).EndTouch(m_TapFinger);
        m_TapFrames = -1;
    }
}

std::optional<Vector2> BotHands::CenterOf(const std::string& objectName) const {
    SceneObject* o = m_Owner.GetApp().Scenes().ActiveScene().FindObject(objectName);
    // An object that is found but inactive counts as absent, so no finger lands where nothing is
    // drawn.
    auto* node = o && o->ActiveInHierarchy() ? o->GetComponent<RectNode>() : nullptr;
    if (!node) return std::nullopt;
    return node->ScreenCenter();
}

bool BotHands::CanTap() const {
    return m_TapFrames < 0 && m_DragFrame < 0 && m_Owner.Time().Time() - m_LastTap > kHandTapGap;
}

bool BotHands::Tap(Vector2 at) {
    if (!CanTap() || !GetInput(m_Owner.GetApp()).BeginTouch(m_TapFinger, at)) return false;
    m_TapFrames = 0;
    m_LastTap = m_Owner.Time().Time();
    return true;
}

// False also when the tap was refused, by the gap or a running drag, so a caller can simply ask
// again next frame.
bool BotHands::TapObject(const std::string& objectName) {
    const auto at = CenterOf(objectName);
    return at && Tap(*at);
}

bool BotHands::TapHotbarItem(const std::string& item) {
    auto* hotbar = m_Owner.GetApp().Scenes().ActiveScene().FindFirstComponent<game::Hotbar>();
    if (!hotbar) return false;
    for (const Ref<game::Slot>& ref : hotbar->HotbarSlots()) {
        const game::Slot* slot = ref.Get();
        const auto held = slot ? slot->CurrentItem() : nullptr;
        // Only the first slot with the item is tried, and a refused tap gives the same false as an
        // item that is not there.
        if (held && held->Name() == item && NodeOf(*slot)) return Tap(NodeOf(*slot)->ScreenCenter());
    }
    return false;
}

bool BotHands::StartDrag(Vector2 from, Vector2 to) {
    if (!GetInput(m_Owner.GetApp()).BeginTouch(m_DragFinger, from)) return false;
    m_DragFrom = from;
    m_DragTo = to;
    m_DragFrame = 0;
    return true;
}

bool BotHands::MoveDrag() {
    Input& input = GetInput(m_Owner.GetApp());
    // The finger slides over a few frames, then lets go on the target.
    if (++m_DragFrame < kDragFrames) {
        // Dividing by one less than the frame count puts the finger right on the target (t =
        // 11/11) on frame 11, a frame before it lifts there on frame 12.
        const float t = static_cast<float>(m_DragFrame) / static_cast<float>(kDragFrames - 1);
        input.MoveTouch(m_DragFinger, m_DragFrom + (m_DragTo - m_DragFrom) * t);
        return false;
    }
    input.EndTouch(m_DragFinger, m_DragTo);
    m_DragFrame = -1;
    // The end of a drag counts as a tap, so the next press keeps the same gap.
    m_LastTap = m_Owner.Time().Time();
    return true;
}

bool BotHands::DragSlot(const game::Slot& from, const game::Slot& to) {
    // A drag under way goes on to the end it began with; the slots passed now are not looked at.
    if (m_DragFrame >= 0) return MoveDrag();
    if (!CanTap() || !NodeOf(from) || !NodeOf(to)) return false;
    StartDrag(NodeOf(from)->ScreenCenter(), NodeOf(to)->ScreenCenter());
    return false;
}

bool BotHands::DragItemTo(const std::string& item, const std::string& container) {
    if (m_DragFrame >= 0) return MoveDrag();
    game::GUIController* gui = game::MonoSingleton<game::GUIController>::Instance(m_Owner.GetApp());
    const game::ItemContainer* from = gui ? gui->FindContainer("Inventory") : nullptr;
    const game::ItemContainer* to = gui ? gui->FindContainer(container) : nullptr;
    // The drop goes to the front slot whatever it holds, so a container without slots ends the
    // attempt here.
    if (!from || !to || to->Slots().empty() || !to->Slots().front() || !CanTap()) return false;
    const game::Slot* source = nullptr;
    for (const Ref<game::Slot>& slot : from->Slots())
        if (slot && slot->CurrentItem() && slot->CurrentItem()->Name() == item) {
            source = slot.Get();
            break;
        }
    if (!source || !NodeOf(*source) || !NodeOf(*to->Slots().front())) return false;
    StartDrag(NodeOf(*source)->ScreenCenter(), NodeOf(*to->Slots().front())->ScreenCenter());
    return false;
}

void BotHands::Look(Vector2 pixels) {
    App& app = m_Owner.GetApp();
    Input& input = GetInput(app);
    if (!m_LookDown) {
        const Vector2 screen = GetUi(app).ScreenSize();
        // The touch must begin where the look area is the topmost thing, so three spots are tried
        // in case something covers one. The call that puts the finger down does not turn yet; its
        // pixels are dropped.
        for (const Vector2 c : {Vector2(0.5f, 0.6f), Vector2(0.4f, 0.55f), Vector2(0.6f, 0.7f)}) {
            SceneObject* top = GetUi(app).Events().Raycast(c * screen);
            if (!top || top->Name() != kLookAreaName || !input.BeginTouch(m_LookFinger, c * screen)) continue;
            m_LookDown = true;
            m_LookAt = c * screen;
            return;
        }
        return;
    }
    m_LookAt += pixels;
    input.MoveTouch(m_LookFinger, m_LookAt);
}

float BotHands::CameraPitch() const {
    const Camera* camera = game::GameController::WorldCamera(m_Owner.GetApp());
    if (!camera) return 0.f;
    // The clamp keeps asin from returning NaN when rounding takes the component just past 1.
    // Looking down gives a positive pitch: a forward y of -0.5 comes out as 30 degrees.
    return -std::asin(std::clamp(camera->GetTransform().Forward().y, -1.f, 1.f)) * 180.f / kPi;
}

bool BotHands::LookToPitch(float target) {
    // Each call drags half the error in pixels, at most 6: an error of 8 degrees moves 4 pixels,
    // one of 20 moves 6. Within 3 degrees the finger lifts, which keeps it from hunting back and
    // forth.
    const float error = target - CameraPitch();
    if (std::fabs(error) < 3.f) {
        if (m_LookDown) GetInput(m_Owner.GetApp()).EndTouch(m_LookFinger, m_LookAt);
        m_LookDown = false;
        return true;
    }
    // A drag up the screen looks down.
    Look(Vector2(0.f, -std::clamp(error * 0.5f, -6.f, 6.f)));
    return false;
}

void BotHands::Stick(Vector2 direction) {
    SceneObject* stick = m_Owner.GetApp().Scenes().ActiveScene().FindObject(kStickName);
    auto* control = stick ? stick->GetComponent<OnScreenStick>() : nullptr;
    auto* node = stick ? stick->GetComponent<RectNode>() : nullptr;
    if (!control || !node) return;
    const Vector2 centre = node->ScreenCenter();
    Input& input = GetInput(m_Owner.GetApp());
    // The finger must first land on the centre, so the first call gives no deflection; later ones
    // move it by a share of the stick's radius, scaled to screen pixels.
    if (!m_StickDown) m_StickDown = input.BeginTouch(m_StickFinger, centre);
    else input.MoveTouch(m_StickFinger, centre + direction * control->Radius() * node->CanvasScale());
}

BotHands::Hold BotHands::HoldItem(const std::string& item, float inStep) {
    const game::PlayerEventHandler* player = game::GameStatics::Of(m_Owner.GetApp()).LocalPlayer.Get();
    const auto& held = player ? player->EquippedItem.Get() : nullptr;
    if (held && held->Name() == item) return Hold::Held;
    // CanTap is asked first so that a tap refused for the gap is not taken for a missing item.
    if (CanTap() && inStep > 0.3f && !TapHotbarItem(item)) return Hold::Missing;
    return Hold::Trying;
}

bool BotHands::WalkUpTo(const game::InteractableObject* target, float pitch) {
    const game::PlayerEventHandler* player = game::GameStatics::Of(m_Owner.GetApp()).LocalPlayer.Get();
    const auto& ray = player ? player->RaycastData.Get() : nullptr;
    const game::InteractableObject* aimed = ray && ray->ObjectIsInteractable ? ray->InteractableObject.Get() : nullptr;
    if (target && aimed == target) {
        LiftAll();
        return true;
    }
    // Turned toward it first: walking straight on passes it by when it lies to one side, or when
    // something else caught the crosshair.
    const Camera* camera = game::GameController::WorldCamera(m_Owner.GetApp());
    if (target && camera) {
        const Vector3 forward = camera->GetTransform().Forward();
        const Vector3 to = target->GetTransform().Position() - camera->GetTransform().Position();
        // Signed angle on the ground plane, positive to the right: facing +z with the target at x
        // = 1, z = 1 gives 45 degrees, and the drag below is capped at 8 pixels.
        const float off = std::atan2(forward.z * to.x - forward.x * to.z, forward.x * to.x + forward.z * to.z) * 180.f / kPi;
        if (std::fabs(off) > kFacingWithin) {
            // Let go of the stick so that it turns on the spot instead of walking in an arc.
            if (m_StickDown) {
                GetInput(m_Owner.GetApp()).EndTouch(m_StickFinger);
                m_StickDown = false;
            }
            Look(Vector2(std::clamp(off * 0.5f, -8.f, 8.f), 0.f));
            return false;
        }
    }
    // Also reached with no target or camera: then it walks straight on at this pitch and never
    // reports arrival.
    if (LookToPitch(pitch)) Stick(Vector2(0.f, 0.6f));
    return false;
}

bool BotHands::PlaceHeld(float dt) {
    App& app = m_Owner.GetApp();
    const game::BuildingHelpers* helpers = game::MonoSingleton<game::BuildingHelpers>::Instance(app);
    const game::PlayerBuilder* builder = game::MonoSingleton<game::PlayerBuilder>::Instance(app);
    if (!helpers || !builder || !helpers->PreviewExists() || Tapping()) return false;
    // One red frame starts the green count over.
    m_GreenFor = builder->CanPlace() ? m_GreenFor + dt : 0.f;
    if (m_GreenFor > 0.f) {
        if (m_StickDown || m_LookDown) LiftAll();
        // Green for a while, not a flicker on the edge of a slope.
        return m_GreenFor > 0.4f && TapObject(ControlButtonObject("Attack"));
    }
    // Red time adds up over calls: still until 0.6 s, turning until 1.2 s, walking until 2.2 s,
    // then round again. Green frames leave it as it is, so the search resumes where it stopped;
    // StartPlacing clears it.
    m_RedFor += dt;
    if (m_RedFor > 0.6f && m_RedFor < 1.2f) Look(Vector2(12.f, 0.f));
    if (m_RedFor > 1.2f) {
        if (m_LookDown) {
            GetInput(m_Owner.GetApp()).EndTouch(m_LookFinger, m_LookAt);
            m_LookDown = false;
        }
        Stick(Vector2(0.f, 0.7f));
    }
    if (m_RedFor > 2.2f) {
        LiftAll();
        m_RedFor = 0.f;
    }
    return false;
}

void BotHands::LiftAll() {
    Input& input = GetInput(m_Owner.GetApp());
    if (m_LookDown) input.EndTouch(m_LookFinger, m_LookAt);
    if (m_StickDown) input.EndTouch(m_StickFinger);
    if (m_TapFrames >= 0) input.EndTouch(m_TapFinger);
    // A drag cut short lets go at its starting point, not over the slot it was heading for.
    if (m_DragFrame >= 0) input.EndTouch(m_DragFinger, m_DragFrom);
    m_LookDown = m_StickDown = false;
    m_TapFrames = m_DragFrame = -1;
}

} // namespace ew::content
