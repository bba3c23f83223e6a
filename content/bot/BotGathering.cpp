#include "content/bot/BotGathering.h"

#include "content/bot/BotPart.h"
#include "content/bot/PlayerBot.h"
#include "content/scenes/GameControls.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/items/ItemPickup.h"
#include "game/player/weapons/FPMelee.h"
#include "game/world/objects/MineableObject.h"

#include <algorithm>
#include <cmath>

namespace ew::content {
namespace {

constexpr int kFinger = 31;
constexpr float kTapEvery = 0.9f;    // a little over the slowest tool's pause
constexpr float kLookEvery = 0.5f;   // seconds between two searches of the scene
constexpr float kGiveUpAfter = 15.f; // on a target it cannot reach
constexpr float kTurnGain = 6.f;     // pixels per second of drag per degree off
constexpr float kMaxTurn = 320.f;
constexpr float kDegrees = 57.2958f;

std::optional<Vector2> CenterOf(App& app, const std::string& objectName) {
    SceneObject* o = app.Scenes().ActiveScene().FindObject(objectName);
    auto* node = o ? o->GetComponent<RectNode>() : nullptr;
    if (!node || !o->ActiveInHierarchy()) return std::nullopt;
    return node->ScreenCenter();
}

// The tool in the player's hands now, if it is one.
const game::FPTool* HeldTool(const game::PlayerEventHandler& player) {
    return player.GetObject().GetComponentInChildren<game::FPTool>(false);
}

bool Works(const game::FPTool& tool, const game::MineableObject& object) {
    const auto& purposes = tool.m_ToolPurposes;
    return std::find(purposes.begin(), purposes.end(), object.m_RequiredToolPurpose) != purposes.end();
}

// Whether the crosshair rests on the object or one of its parts.
bool Facing(const game::PlayerEventHandler& player, const SceneObject& target) {
    const auto& looked = player.RaycastData.Get();
    for (SceneObject* o = looked ? looked->HitObject.Get() : nullptr; o; o = o->Parent())
        if (o == &target) return true;
    return false;
}

float Level(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

} // namespace

void BotGathering::OnDisable() {
    Lift();
    m_Steering.reset();
}

void BotGathering::Lift() {
    if (m_FingerDown && GetApp().Service<Input>()) GetInput(GetApp()).EndTouch(kFinger, m_FingerAt);
    m_FingerDown = false;
}

void BotGathering::Tap(const std::string& button) {
    if (m_FingerDown) return;
    const auto at = CenterOf(GetApp(), ControlButtonObject(button));
    if (!at) return;
    m_FingerDown = GetInput(GetApp()).BeginTouch(kFinger, *at);
    m_FingerAt = *at;
    m_FingerFrames = 0;
}

bool BotGathering::Yielding() const {
    const auto* fighting = GetComponent<BotFighting>();
    return fighting && fighting->Steering().has_value();
}

SceneObject* BotGathering::ChooseTarget(const Vector3& from) {
    const Scene& scene = GetApp().Scenes().ActiveScene();
    const float now = Time().TimeF();
    SceneObject* best = nullptr;
    float bestDistance = kSeekRange;
    auto consider = [&](SceneObject& o) {
        if (o.IsDestroyRequested() || (now < m_IgnoreUntil && &o == m_GivenUp.Get())) return;
        const float d = glm::length(o.GetTransform().Position() - from);
        if (d < bestDistance) best = &o, bestDistance = d;
    };
    for (game::ItemPickup* pickup : scene.FindComponents<game::ItemPickup>())
        if (pickup->ItemToAdd && !pickup->pickup) consider(pickup->GetObject());
    m_TargetIsPickup = best != nullptr;
    if (best) return best;
    const game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    const game::FPTool* tool = player ? HeldTool(*player) : nullptr;
    if (!tool) return nullptr;
    for (game::MineableObject* mineable : scene.FindComponents<game::MineableObject>())
        if (Works(*tool, *mineable)) consider(mineable->GetObject());
    return best;
}

void BotGathering::Steer(const Bounds& bounds, bool onTheGround) {
    const game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    const Camera* camera = Camera::Main(GetApp().Scenes().ActiveScene());
    if (!player || !camera) return;
    const Vector3 eye = camera->GetTransform().Position();
    // The point of the block nearest the eyes: its top for a thing on the ground, chest high on a trunk.
    Vector3 aim = glm::clamp(eye, bounds.Min(), bounds.Max());
    aim.y = onTheGround ? bounds.Max().y : std::clamp(eye.y - 0.4f, bounds.Min().y, bounds.Max().y);
    const Vector3 toAim = aim - eye;
    const float distance = Level(toAim);
    const float wantedPitch = std::atan2(-toAim.y, std::max(distance, 0.1f)) * kDegrees;
    Vector3 look = player->LookDirection.Get();
    const float pitch = std::asin(std::clamp(-look.y, -1.f, 1.f)) * kDegrees;
    // Right over it, the way to turn comes from its middle.
    Vector3 to = distance > 0.25f ? toAim : bounds.center - eye;
    look.y = to.y = 0.f;
    if (glm::length(look) < 1e-3f || glm::length(to) < 1e-3f) return;
    look = glm::normalize(look);
    to = glm::normalize(to);
    // Positive: the target lies to the right.
    const float off = std::atan2(look.z * to.x - look.x * to.z, glm::dot(look, to)) * kDegrees;
    BotFighting::Approach approach;
    approach.turn = std::clamp(off * kTurnGain, -kMaxTurn, kMaxTurn);
    // Dragging up looks down.
    approach.tilt = std::clamp((pitch - wantedPitch) * kTurnGain, -kMaxTurn, kMaxTurn);
    const float stopAt = onTheGround ? 0.5f : 0.6f;
    const bool ahead = std::fabs(off) < 30.f;
    approach.stick = Vector2(0.f, ahead && distance > stopAt ? 0.6f : (distance < 0.15f ? -0.4f : 0.f));
    m_Steering = approach;
}

void BotGathering::Update() {
    // A tap lasts two frames, as the other halves' do.
    if (m_FingerDown && ++m_FingerFrames >= 2) Lift();
    m_Steering.reset();
    game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    if (!player || player->Health.Get() <= 0.f || !CenterOf(GetApp(), kLookAreaName) || ControlsHolder(GetObject())) {
        m_Target.Reset();
        return;
    }

    const float now = Time().TimeF();
    const Vector3 at = player->GetTransform().Position();
    // Chosen even while the fighting half steers: it leaves the rocks alone while there is work here.
    if (!m_Target || now >= m_NextLook) {
        SceneObject* chosen = ChooseTarget(at);
        if (chosen != m_Target.Get()) m_Seeking = 0.f;
        m_Target = Ref<SceneObject>(chosen);
        m_NextLook = now + kLookEvery;
    }
    SceneObject* target = m_Target.Get();
    if (!target || Yielding()) return;
    if (m_Seeking > kGiveUpAfter) {
        // Out of reach where it stands (up a slope, behind another): try something else for a while.
        m_GivenUp = m_Target;
        m_IgnoreUntil = now + 3.f * kGiveUpAfter;
        m_Target.Reset();
        return;
    }

    if (Facing(*player, *target)) {
        // Stand still while it works or takes.
        m_Steering = BotFighting::Approach{};
        m_Seeking = 0.f;
        if (now >= m_NextTap && !m_FingerDown) {
            Tap(m_TargetIsPickup ? "Interact" : "Attack");
            if (m_TargetIsPickup) ++m_Takes;
            else ++m_Blows;
            m_NextTap = now + kTapEvery;
        }
        return;
    }
    // Only the time spent walking up to it counts toward giving up, not the chores in between.
    m_Seeking += Time().DeltaTime();
    const Collider* collider = target->GetComponentInChildren<Collider>();
    Steer(collider ? collider->WorldBounds() : Bounds(target->GetTransform().Position(), Vector3(0.5f)), m_TargetIsPickup);
}

BotGathering& StartBotGathering(PlayerBot& bot) {
    BotGathering& gathering = bot.GetObject().AddComponent<BotGathering>();
    bot.SetGathering(gathering);
    return gathering;
}

} // namespace ew::content
