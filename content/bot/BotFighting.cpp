#include "content/bot/BotFighting.h"

#include "content/bot/BotGathering.h"
#include "content/bot/BotPart.h"
#include "content/bot/PlayerBot.h"
#include "content/scenes/GameControls.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "content/bot/BotStorage.h"
#include "content/creatures/CreatureTemplates.h"
#include "game/core/AIEventHandler.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/items/Hotbar.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/world/groups/AIGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ew::content {
namespace {

constexpr float kSwingEvery = 0.9f;   // a little over the slowest tool's pause
constexpr float kSlotTapEvery = 2.f;
constexpr float kFightTurnGain = 6.f;      // pixels per second of drag per degree off
constexpr float kFightMaxTurn = 320.f;
constexpr int kSwingsAtOneSpot = 4;
constexpr float kWanderFor = 8.f;
constexpr float kFightGiveUpAfter = 12.f;
// A blow of the axe reaches this far from the eyes.
constexpr float kReach = 2.f;
// A prey not hit within this long is out of reach where it is.
constexpr float kPreyGiveUpAfter = 20.f;
// Seconds of gathering between the end of one fight and the next hunt.
constexpr float kBetweenHunts = 90.f;
// Farther than this, it walks with the stick all the way over.
constexpr float kFarAway = 8.f;
// The walk to a den is given up after this long without getting this much nearer.
constexpr float kDenGiveUpAfter = 20.f;
constexpr float kDenHeadway = 2.f;
// Near enough to a den for its creatures to come out.
constexpr float kDenReached = 6.f;

std::optional<Vector2> ScreenCenterOf(App& app, const std::string& objectName) {
    SceneObject* o = app.Scenes().ActiveScene().FindObject(objectName);
    auto* node = o ? o->GetComponent<RectNode>() : nullptr;
    if (!node || !o->ActiveInHierarchy()) return std::nullopt;
    return node->ScreenCenter();
}

} // namespace

void BotFighting::OnDisable() {
    if (m_FingerDown && GetApp().Service<Input>()) GetInput(GetApp()).EndTouch(12, m_FingerAt);
    m_FingerDown = false;
    m_Steering.reset();
}

void BotFighting::Tap(const Vector2& at) {
    if (m_FingerDown) return;
    m_FingerDown = GetInput(GetApp()).BeginTouch(12, at);
    m_FingerAt = at;
    m_FingerFrames = 0;
}

void BotFighting::Update() {
    // A tap lasts two frames, as the walking half's do.
    if (m_FingerDown && ++m_FingerFrames >= 2) {
        GetInput(GetApp()).EndTouch(12, m_FingerAt);
        m_FingerDown = false;
    }
    // While another part of the bot has the screen (it builds with the plan in hand, looks at the
    // map, has paused...), the axe waits.
    if (ControlsHolder(GetObject())) {
        m_Steering.reset();
        return;
    }
    game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    if (!player || player->Health.Get() <= 0.f || !ScreenCenterOf(GetApp(), kLookAreaName)) {
        m_Steering.reset();
        // A fight lost: the next life starts afresh, with a spell of gathering first.
        if (!player || player->Health.Get() <= 0.f) EndHunt(Hunting());
        return;
    }
    if (!HoldStarter()) {
        m_Steering.reset();
        return;
    }
    const float now = Time().TimeF();
    bool facing = false;
    if (Hunting()) {
        facing = Hunt();
        // Nothing to hunt near: no blows at the air.
        if (!m_Prey) return;
    } else {
        // Blows at a rock the axe cannot break are for want of anything better to do.
        if (const auto* gathering = GetComponent<BotGathering>(); gathering && gathering->HasWork()) {
            m_Steering.reset();
            return;
        }
        Seek();
        facing = player->RaycastData.Get() != nullptr;
    }
    if (now < m_NextSwing || m_FingerDown) return;
    // At what it faces, or now and then at the air on the way.
    if (auto attack = ScreenCenterOf(GetApp(), ControlButtonObject("Attack"))) {
        Tap(*attack);
        ++m_Swings;
        if (facing && !m_Prey) ++m_SwingsHere;
        m_NextSwing = now + (facing ? kSwingEvery : 4.f * kSwingEvery);
    }
}

bool BotFighting::HoldStarter() {
    game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    const std::shared_ptr<game::SavableItem> held = player->EquippedItem.Get();
    if (held && held->Id() == kStarterItemId) return true;
    const float now = Time().TimeF();
    if (now < m_NextSlotTap || m_FingerDown) return false;
    m_NextSlotTap = now + kSlotTapEvery;
    auto* hotbar = GetApp().Scenes().ActiveScene().FindFirstComponent<game::Hotbar>();
    if (!hotbar) return false;
    for (const Ref<game::Slot>& slot : hotbar->HotbarSlots()) {
        const game::Slot* s = slot.Get();
        const std::shared_ptr<game::SavableItem> item = s ? s->CurrentItem() : nullptr;
        if (!item || item->Id() != kStarterItemId) continue;
        auto* node = s->GetObject().GetComponent<RectNode>();
        if (node && s->GetObject().ActiveInHierarchy()) Tap(node->ScreenCenter());
        return false;
    }
    return false;
}

void BotFighting::Seek() {
    m_Steering.reset();
    game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    const float now = Time().TimeF();
    // A few blows at one spot, then a wander before the next rock.
    if (now < m_WanderUntil) return;
    if (m_SwingsHere >= kSwingsAtOneSpot) {
        m_SwingsHere = 0;
        m_Target.Reset();
        m_WanderUntil = now + kWanderFor;
        return;
    }
    // At something to hit: stand still while the blows land.
    if (player->RaycastData.Get()) {
        m_TargetSince = now;
        m_Steering = Approach{};
        return;
    }
    SceneObject* rocks = GetApp().Scenes().ActiveScene().FindObject("Rocks");
    if (!rocks) return;
    const Vector3 at = player->GetTransform().Position();
    const SceneObject* nearest = nullptr;
    float best = kSeekRange;
    for (const auto& rock : rocks->Children()) {
        const float d = glm::length(rock->GetTransform().Position() - at);
        if (d < best) best = d, nearest = rock.get();
    }
    if (!nearest) return;
    if (nearest != m_Target.Get()) {
        m_Target = Ref<SceneObject>(const_cast<SceneObject*>(nearest));
        m_TargetSince = now;
    } else if (now - m_TargetSince > kFightGiveUpAfter) {
        // Out of reach where it lies (down a slope, behind another): wander off instead.
        m_WanderUntil = now + kWanderFor;
        m_Target.Reset();
        return;
    }
    // The point of the rock's block nearest the eyes; the bot stops short of the block.
    const Camera* camera = Camera::Main(GetApp().Scenes().ActiveScene());
    const Vector3 eye = camera ? camera->GetTransform().Position() : at;
    const auto* box = nearest->GetComponentInChildren<BoxCollider>();
    // The block sits on the rock's stone, below the rock's own node.
    const Transform& node = box ? box->GetTransform() : nearest->GetTransform();
    Vector3 target = node.Position();
    float stopAt = 1.f;
    if (box) {
        const Vector3 half = box->Size() * 0.5f;
        target = node.TransformPoint(glm::clamp(node.InverseTransformPoint(eye), box->Center() - half, box->Center() + half));
        // Its corner, however it is turned: near enough to reach, never on top of it.
        stopAt += std::hypot(half.x, half.z) * std::max(node.LossyScale().x, node.LossyScale().z);
    }
    if (auto approach = SteerTo(target, nearest->GetTransform().Position(), best, stopAt)) m_Steering = approach;
}

std::optional<BotFighting::Approach> BotFighting::SteerTo(const Vector3& aim, const Vector3& feet, float distance, float stopAt) const {
    const game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    const Vector3 at = player->GetTransform().Position();
    const Camera* camera = Camera::Main(GetApp().Scenes().ActiveScene());
    const Vector3 eye = camera ? camera->GetTransform().Position() : at;
    const Vector3 toTarget = aim - eye;
    const float level = std::sqrt(toTarget.x * toTarget.x + toTarget.z * toTarget.z);
    const float wantedPitch = std::atan2(-toTarget.y, std::max(level, 0.1f)) * 57.2958f;
    Vector3 look = player->LookDirection.Get();
    const float pitch = std::asin(std::clamp(-look.y, -1.f, 1.f)) * 57.2958f;
    Vector3 to = feet - at;
    look.y = to.y = 0.f;
    if (glm::length(look) < 1e-3f || glm::length(to) < 1e-3f) return std::nullopt;
    look = glm::normalize(look);
    to = glm::normalize(to);
    // Positive: the target lies to the right.
    const float off = std::atan2(look.z * to.x - look.x * to.z, glm::dot(look, to)) * 57.2958f;
    Approach approach;
    approach.turn = std::clamp(off * kFightTurnGain, -kFightMaxTurn, kFightMaxTurn);
    // Dragging up looks down.
    approach.tilt = std::clamp((pitch - wantedPitch) * kFightTurnGain, -kFightMaxTurn, kFightMaxTurn);
    // Up to it, or back off when too near (or on top of it).
    const bool ahead = std::fabs(off) < 30.f;
    // The stick all the way over a long way, eased near it so as not to overshoot.
    const float forward = distance > stopAt + kFarAway ? 1.f : 0.7f;
    approach.stick = Vector2(0.f, ahead && distance > stopAt ? forward : (distance < stopAt - 0.3f ? -0.6f : 0.f));
    return approach;
}

bool BotFighting::Hunting() const {
    // After the box, the last of its chores; a bot without one hunts from the start.
    const auto* storage = GetComponent<BotStorage>();
    if (storage && storage->CurrentStep() != BotStorage::Step::Done) return false;
    return Time().TimeF() >= m_NextHunt;
}

game::EntityEventHandler* BotFighting::ChoosePrey() const {
    const Vector3 at = game::GameStatics::Of(GetApp()).LocalPlayer.Get()->GetTransform().Position();
    game::EntityEventHandler* nearest = nullptr;
    float best = kHuntRange;
    for (game::AIEventHandler* creature : GetApp().Scenes().ActiveScene().FindComponents<game::AIEventHandler>()) {
        // Deer and boar outrun an axe; the hunt is for what stands and fights.
        const std::string& kind = creature->GetObject().Name();
        if (kind == kDeerName || kind == kBoarName) continue;
        const float d = glm::length(creature->GetTransform().Position() - at);
        if (creature->Health.Get() > 0.f && !creature->GetObject().IsDestroyRequested() && d < best) {
            best = d;
            nearest = creature;
        }
    }
    return nearest;
}

void BotFighting::SeekDen(const Vector3& at) {
    // Grazers run from people and come and go by the shore; wolves keep to their den inland and
    // come for whoever walks up to it.
    const game::AIGroup* den = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const game::AIGroup* group : GetApp().Scenes().ActiveScene().FindComponents<game::AIGroup>()) {
        const auto& kinds = group->m_Prefabs;
        const float d = glm::length(group->GetTransform().Position() - at);
        if (std::find(kinds.begin(), kinds.end(), kWolfName) != kinds.end() && d < best) {
            best = d;
            den = group;
        }
    }
    if (!den || best < kDenReached) return;
    const Vector3 to = den->GetTransform().Position();
    m_Steering = SteerTo(to + Vector3(0.f, 1.5f, 0.f), to, best, kDenReached);
    if (!m_Steering) return;
    m_WayRound.Steer(m_Steering->stick, at, Time().TimeF());
    // A den it cannot get nearer to (across water, up a cliff) is left for the next hunt.
    if (best < m_DenBest - kDenHeadway) {
        m_DenBest = best;
        m_DenSince = Time().TimeF();
    } else if (Time().TimeF() - m_DenSince > kDenGiveUpAfter) {
        GetLog().Info("[BotFighting] - No way to the wolves' den from here");
        EndHunt(true);
    }
}

void BotFighting::EndHunt(bool fightOver) {
    m_Prey.Reset();
    m_PreyHit = false;
    m_DenBest = std::numeric_limits<float>::max();
    m_DenSince = Time().TimeF();
    // After a fight, won, fled or lost, the bot goes back to gathering for a while.
    if (fightOver) m_NextHunt = Time().TimeF() + kBetweenHunts;
}

bool BotFighting::Hunt() {
    m_Steering.reset();
    const float now = Time().TimeF();
    const Vector3 at = game::GameStatics::Of(GetApp()).LocalPlayer.Get()->GetTransform().Position();
    if (game::EntityEventHandler* prey = m_Prey.Get()) {
        const float health = prey->Health.Get();
        const float d = glm::length(prey->GetTransform().Position() - at);
        const std::string& kind = prey->GetObject().Name();
        if (!m_PreyHit && health < m_PreyHealth) {
            m_PreyHit = true;
            ++m_Fought;
            GetLog().Info("[BotFighting] - Fighting a {}", kind);
        }
        if (m_PreyHit && health <= 0.f) {
            ++m_Killed;
            GetLog().Info("[BotFighting] - Killed a {}", kind);
            EndHunt(true);
        } else if (m_PreyHit && d > kHuntRange) {
            GetLog().Info("[BotFighting] - The {} fled", kind);
            EndHunt(true);
        } else if (health <= 0.f || d > kHuntRange || (!m_PreyHit && now - m_PreySince > kPreyGiveUpAfter)) {
            // Somebody else's kill, gone out of sight, or out of reach where it stands.
            EndHunt(false);
        }
    }
    if (!m_Prey) {
        if (now < m_WanderUntil) return false;
        game::EntityEventHandler* prey = ChoosePrey();
        if (!prey) {
            SeekDen(at);
            return false;
        }
        m_Prey = Ref<game::EntityEventHandler>(*prey);
        m_PreyHealth = prey->Health.Get();
        m_PreySince = now;
    }
    game::EntityEventHandler& prey = *m_Prey.Get();
    // A blow lands on the middle of its body.
    const auto* box = prey.GetObject().GetComponentInChildren<BoxCollider>();
    const Vector3 feet = prey.GetTransform().Position();
    const Vector3 aim = box ? box->GetTransform().TransformPoint(box->Center()) : feet + Vector3(0.f, 0.5f, 0.f);
    const float d = glm::length(feet - at);
    m_Steering = SteerTo(aim, feet, d, 1.2f);
    if (m_Steering) m_WayRound.Steer(m_Steering->stick, at, now);
    return m_Steering && d < kReach && std::fabs(m_Steering->turn) < 20.f * kFightTurnGain;
}

BotFighting& StartBotFighting(PlayerBot& bot) {
    BotFighting& fighting = bot.GetObject().AddComponent<BotFighting>();
    bot.SetFighting(fighting);
    return fighting;
}

} // namespace ew::content
