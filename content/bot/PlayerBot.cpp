/*
 * Update plays on two independent timers, one for the walking thumb and one for the other hand,
 * and each draws its next stroke from the seeded random numbers when its time runs out. Strokes
 * become touches through Down, MoveTo and Up, which keep each finger's state in step with the
 * input. Three things come before this schedule: another part holding the screen, missing
 * controls, and steering from the fighting or gathering half. Finger positions are looked up from
 * the live layout, not fixed in advance.
 */
#include "content/bot/PlayerBot.h"

#include "content/bot/BotBuilding.h"
#include "content/bot/BotCrafting.h"
#include "content/bot/BotFighting.h"
#include "content/bot/BotGathering.h"
#include "content/bot/BotLeaving.h"
#include "content/bot/BotPart.h"
#include "content/bot/BotStations.h"
#include "content/bot/BotStorage.h"
#include "content/bot/BotScreens.h"
#include "content/bot/BotShopping.h"
#include "content/scenes/GameControls.h"
#include "engine/core/Core.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Ui.h"
#include "game/core/GameStatics.h"
#include "game/items/Hotbar.h"
#include "game/items/Slot.h"

#include <cmath>

namespace ew::content {
namespace {

SceneObject* FindActive(const Scene& scene, std::string_view name) { return scene.FindObject(name); }

} // namespace

std::optional<Vector2> PlayerBot::CenterOf(const std::string& objectName) const {
    SceneObject* o = FindActive(GetApp().Scenes().ActiveScene(), objectName);
    if (!o) return std::nullopt;
    auto* node = o->GetComponent<RectNode>();
    if (!node) return std::nullopt;
    return node->ScreenCenter();
}

// Layouts are applied first so that the centres read here and later in the frame are current. Both
// the stick and the look area must be found, or the bot does not play.
bool PlayerBot::FindControls() {
    App& app = GetApp();
    if (!game::GameStatics::Of(app).LocalPlayer.Get()) return false;
    GetUi(app).ApplyLayouts();
    return CenterOf(kStickName) && CenterOf(kLookAreaName);
}

// A finger already down is lifted first, so an id never begins two touches. If the input refuses
// the touch, down stays false and later moves and lifts do nothing.
void PlayerBot::Down(Finger& finger, Vector2 at) {
    if (finger.down) Up(finger);
    finger.down = GetInput(GetApp()).BeginTouch(finger.id, at);
    finger.at = at;
}

void PlayerBot::MoveTo(Finger& finger, Vector2 at) {
    if (!finger.down) return;
    GetInput(GetApp()).MoveTouch(finger.id, at);
    finger.at = at;
}

// The touch ends where the finger last was, and a second call is harmless, which lets LiftAll run
// every frame.
void PlayerBot::Up(Finger& finger) {
    if (!finger.down) return;
    GetInput(GetApp()).EndTouch(finger.id, finger.at);
    finger.down = false;
}

void PlayerBot::LiftAll() {
    Up(m_StickFinger);
    Up(m_LookFinger);
    Up(m_ButtonFinger);
    Up(m_RunFinger);
}

void PlayerBot::OnDisable() {
    // A disabled bot leaves no finger on the screen.
    if (GetApp().Service<Input>()) LiftAll();
    // The next Update that finds the controls then starts afresh, as after a load.
    m_Playing = false;
}

// While another part holds the screen both timers stand still. Afterwards a walk puts its thumb
// down again through SteerStick, but an interrupted look has lost its finger and just runs out its
// time.
void PlayerBot::Update() {
    // While another part of the bot works (builds, crafts, shops...), it alone has its fingers on the screen.
    if (ScreenHolder(GetObject())) {
        LiftAll();
        return;
    }
    const bool playing = FindControls();
    if (!playing) {
        if (m_Playing) LiftAll();
        m_Playing = false;
        return;
    }
    if (!m_Playing) {
        // Fresh on screen (first spawn, or back after a load): start from nothing held.
        m_Playing = true;
        // Empty strokes are idle with no time left, so a walk and a gesture are both chosen in
        // this same frame unless steering takes over.
        m_Walk = Stroke{};
        m_Gesture = Stroke{};
        m_Crouched = false;
    }
    const float dt = Time().DeltaTime();

    // A tap lasts two frames: down is seen at the start of one, up at the start of the next.
    if (m_ButtonFinger.down && ++m_ButtonFrames >= 2) Up(m_ButtonFinger);

    // Fighting is asked before gathering, and either one skips the schedule by returning. The
    // button finger is dealt with above this, so a tap still ends while the bot is steered.
    if (const BotFighting* fighting = m_Fighting.Get())
        if (const auto steering = fighting->Steering()) {
            FollowSteering(steering->stick, Vector2(steering->turn, steering->tilt), dt);
            return;
        }
    if (const BotGathering* gathering = m_Gathering.Get())
        if (const auto steering = gathering->Steering()) {
            FollowSteering(steering->stick, Vector2(steering->turn, steering->tilt), dt);
            return;
        }

    m_Walk.left -= dt;
    if (m_Walk.left <= 0.f) NextWalk();
    else if (m_Walk.kind == Action::Walk) SteerStick();

    m_Gesture.left -= dt;
    if (m_Gesture.left <= 0.f) NextGesture();
    else if (m_Gesture.kind == Action::Look) DragLook(dt);
}

// Strokes alternate: a walk is followed by a stop, a stop by a new walk. Lifting the run finger
// here is what ends a run.
void PlayerBot::NextWalk() {
    Up(m_StickFinger);
    Up(m_RunFinger);
    if (m_Walk.kind == Action::Walk) {
        // A short stop between two strokes.
        m_Walk = Stroke{Action::Idle, m_Random.Range(0.2f, 0.8f)};
        return;
    }
    // Mostly ahead, a little to the sides, now and then backwards.
    float angle = m_Random.Range(-65.f, 65.f);
    // About one stroke in eight replaces the forward angle by one from 150 to 210 degrees.
    if (m_Random.Value() < 0.12f) angle = 180.f + m_Random.Range(-30.f, 30.f);
    const float radians = angle * kPi / 180.f;
    const float strength = m_Random.Range(0.6f, 1.f);
    m_Walk = Stroke{Action::Walk, m_Random.Range(1.2f, 3.2f)};
    // Zero degrees is straight ahead, so sine gives the sideways part and cosine the forward part.
    // An angle of 30 with strength 0.8 gives about (0.4, 0.69).
    m_Walk.direction = Vector2(std::sin(radians), std::cos(radians)) * strength;
    ++m_Tally.walks;
    SteerStick();
    // Some strokes are runs: the run button held as long as the stroke lasts.
    if (!m_Crouched && m_Random.Value() < 0.25f)
        if (auto run = CenterOf(ControlButtonObject("Run"))) {
            Down(m_RunFinger, *run);
            ++m_Tally.runs;
        }
}

// Runs every frame of a walk, so the thumb follows the stick if the layout shifts, and a refused
// touch is tried again in the next frame.
void PlayerBot::SteerStick() {
    SceneObject* stick = FindActive(GetApp().Scenes().ActiveScene(), kStickName);
    auto* control = stick ? stick->GetComponent<OnScreenStick>() : nullptr;
    auto* node = stick ? stick->GetComponent<RectNode>() : nullptr;
    if (!control || !node) return;
    const Vector2 centre = node->ScreenCenter();
    // The direction is a fraction of the stick's reach, which the canvas scale turns into screen
    // pixels: (0, 0.7) with radius 100 and scale 2 is an offset of (0, 140).
    const Vector2 at = centre + m_Walk.direction * control->Radius() * node->CanvasScale();
    if (!m_StickFinger.down) {
        // The thumb lands on the stick's centre, then slides out.
        Down(m_StickFinger, centre);
        m_StickFinger.at = centre;
    }
    if (m_StickFinger.at != at) MoveTo(m_StickFinger, at);
}

std::optional<Vector2> PlayerBot::LookStart() const {
    const Vector2 screen = GetUi(GetApp()).ScreenSize();
    // Open sky above the centre first, then a few other places, where no other control lies.
    const Vector2 candidates[] = {{0.55f, 0.62f}, {0.45f, 0.55f}, {0.6f, 0.75f}, {0.4f, 0.7f}, {0.5f, 0.45f}};
    // Candidates are fractions of the screen, tried in order. A point counts only if the topmost
    // thing hit is the look area itself, since a control lying over it would take the touch.
    for (const Vector2& c : candidates) {
        const Vector2 at = c * screen;
        SceneObject* top = GetUi(GetApp()).Events().Raycast(at);
        if (top && top->Name() == kLookAreaName) return at;
    }
    return std::nullopt;
}

void PlayerBot::DragLook(float dt) {
    if (!m_LookFinger.down) return;
    // The direction is in pixels per second, so 200 over a frame of 0.02 seconds moves 4 pixels.
    // The vertical part is summed for NextGesture to steer back by.
    m_LookPitch += m_Gesture.direction.y * dt;
    MoveTo(m_LookFinger, m_LookFinger.at + m_Gesture.direction * dt);
}

void PlayerBot::NextGesture() {
    Up(m_LookFinger);
    if (m_Gesture.kind != Action::Idle) {
        m_Gesture = Stroke{Action::Idle, m_Random.Range(0.3f, 1.2f)};
        return;
    }
    // Back up from a crouch after a while, or the bot would creep about for ever.
    const float pick = m_Random.Value();
    // Standing, the odds are 55% look, 20% jump, 10% hotbar and 15% crouch. Crouched, the first
    // half of the range goes to crouch as well, which makes 65% crouch and leaves 5% for look.
    Action next = m_Crouched && pick < 0.5f ? Action::Crouch
                  : pick < 0.55f           ? Action::Look
                  : pick < 0.75f           ? Action::Jump
                  : pick < 0.85f           ? Action::Hotbar
                                           : Action::Crouch;
    if (next == Action::Hotbar) {
        m_Gesture = Stroke{Action::Hotbar, m_Random.Range(0.5f, 1.5f)};
        if (!m_ButtonFinger.down) TapHotbarSlot();
        return;
    }
    if (next == Action::Look) {
        auto start = LookStart();
        if (!start) {
            m_Gesture = Stroke{Action::Idle, 0.5f};
            return;
        }
        m_Gesture = Stroke{Action::Look, m_Random.Range(0.5f, 1.2f)};
        const float sideways = m_Random.Range(90.f, 260.f) * (m_Random.Value() < 0.5f ? -1.f : 1.f);
        // Up or down a little, drawn back toward level when the look has wandered.
        float upDown = m_Random.Range(-50.f, 50.f);
        // Past 60 pixels either way the drag goes back at 50 per second: from 80, a one-second
        // look ends at 30.
        if (std::fabs(m_LookPitch) > 60.f) upDown = m_LookPitch > 0.f ? -50.f : 50.f;
        m_Gesture.direction = Vector2(sideways, upDown);
        Down(m_LookFinger, *start);
        ++m_Tally.looks;
        return;
    }
    const std::string button = next == Action::Jump ? "Jump" : "Crouch";
    auto at = CenterOf(ControlButtonObject(button));
    // The stroke is set before the button is checked, so a missing button or a busy finger still
    // uses up the time, but is not tallied and does not flip m_Crouched.
    m_Gesture = Stroke{next, next == Action::Jump ? 0.9f : m_Random.Range(1.f, 2.5f)};
    if (!at || m_ButtonFinger.down) return;
    Down(m_ButtonFinger, *at);
    m_ButtonFrames = 0;
    if (next == Action::Jump) {
        ++m_Tally.jumps;
    } else {
        ++m_Tally.crouches;
        m_Crouched = !m_Crouched;
    }
}

bool PlayerBot::TapHotbarSlot() {
    auto* hotbar = GetApp().Scenes().ActiveScene().FindFirstComponent<game::Hotbar>();
    const int count = hotbar ? static_cast<int>(hotbar->HotbarSlots().size()) : 0;
    if (count < 2) return false;
    // Any slot but the one in hand.
    int slot = m_Random.Range(0, count - 1);
    // Draws from the selected index upward shift by one to step over it. With slot 2 selected,
    // draws 0 and 1 stand, 2 becomes 3 and 4 becomes 5.
    if (slot >= hotbar->GetSelectedItemIndex()) ++slot;
    game::Slot* target = hotbar->HotbarSlots()[static_cast<std::size_t>(slot)].Get();
    auto* node = target ? target->GetObject().GetComponent<RectNode>() : nullptr;
    if (!node || !target->GetObject().ActiveInHierarchy()) return false;
    Down(m_ButtonFinger, node->ScreenCenter());
    m_ButtonFrames = 0;
    ++m_Tally.hotbarTaps;
    m_Tally.lastHotbarSlot = slot;
    return true;
}

// Either half may be unset: Update tests the reference each frame and falls back to the schedule.
void PlayerBot::SetFighting(BotFighting& fighting) { m_Fighting = Ref<BotFighting>(fighting); }
void PlayerBot::SetGathering(BotGathering& gathering) { m_Gathering = Ref<BotGathering>(gathering); }

void PlayerBot::FollowSteering(const Vector2& stick, const Vector2& drag, float dt) {
    Up(m_RunFinger);
    // Zero time left means that once steering ends, the schedule takes over at once: the walk
    // turns into a short stop and the idle gesture into a new one.
    m_Walk = Stroke{Action::Walk, 0.f};
    m_Walk.direction = stick;
    if (glm::length(stick) > 0.f) SteerStick();
    else Up(m_StickFinger);
    m_Gesture = Stroke{Action::Idle, 0.f};
    // Long drags start again where the look area is free.
    if (m_LookFinger.down && glm::length(m_LookFinger.at - m_LookDragStart) > 250.f) Up(m_LookFinger);
    // Landing takes this whole frame and the drag starts in the next. With no free spot the finger
    // stays up and the search is repeated.
    if (!m_LookFinger.down) {
        if (auto start = LookStart()) {
            Down(m_LookFinger, *start);
            m_LookDragStart = *start;
        }
        return;
    }
    m_LookPitch += drag.y * dt;
    MoveTo(m_LookFinger, m_LookFinger.at + drag * dt);
}

// The parts must share the bot's object: BotStorage finds BotStations there with GetComponent and
// would not wait for the campfire otherwise.
PlayerBot& StartPlayerBot(App& app, std::uint32_t seed) {
    SceneObject& o = app.Scenes().PersistentScene().CreateObject("Player Bot");
    PlayerBot& bot = o.AddComponent<PlayerBot>();
    bot.SetSeed(seed);
    StartBotBuilding(bot);
    StartBotStations(bot);
    StartBotStorage(bot);
    StartBotScreens(bot);
    StartBotCrafting(bot);
    StartBotShopping(bot);
    StartBotLeaving(bot);
    return bot;
}

} // namespace ew::content
