/*
 * Runs one pass through the map and the pause screen as a step machine, then stays in Done. Each
 * Update first lifts a finished tap, then checks the player and the time limit, and only then
 * works on the current step. Tap puts the finger down and Update lifts it, so a step sees the
 * effect of its tap in a later frame and keeps asking until the screen has changed.
 */
#include "content/bot/BotScreens.h"

#include "content/screens/MapScreen.h"
#include "content/screens/PauseScreen.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/core/GameStatics.h"

namespace ew::content {
namespace {

constexpr int kScreenTapFinger = 23;
constexpr float kScreenStepTimeout = 5.f;
// A button acts when the finger lifts; until its screen has changed, a second tap at the same
// spot would land on whatever is under it then.
constexpr double kScreenTapGap = 0.5;

// An object that exists but is hidden counts as not on screen, which is how the steps tell a
// closed screen from an open one.
SceneObject* FindOnScreen(App& app, std::string_view name) {
    SceneObject* o = app.Scenes().ActiveScene().FindObject(name);
    return o && o->ActiveInHierarchy() ? o : nullptr;
}

} // namespace

void BotScreens::Go(Step step) {
    m_Step = step;
    m_InStep = 0.f;
}

void BotScreens::Stop(std::string why) {
    if (!why.empty()) GetLog().Warning("[BotScreens] - Gave up: {}", why);
    m_GaveUp = std::move(why);
    Go(Step::Done);
}

// Update is what lifts the finger, so a tap cut short by disabling has to be ended here. The input
// service is checked first because it may be gone by then.
void BotScreens::OnDisable() {
    if (m_TapFrames >= 0 && GetApp().Service<Input>()) GetInput(GetApp()).EndTouch(kScreenTapFinger);
    m_TapFrames = -1;
}

bool BotScreens::Tap(const char* objectName) {
    SceneObject* o = FindOnScreen(GetApp(), objectName);
    auto* node = o ? o->GetComponent<RectNode>() : nullptr;
    // Callers simply try again next frame. After a tap at 10.0 seconds the next is accepted from
    // 10.5 on; the starting value of -1 lets the first one through at once.
    if (!node || m_TapFrames >= 0 || (m_LastTap >= 0.0 && Time().Time() - m_LastTap < kScreenTapGap)) return false;
    if (!GetInput(GetApp()).BeginTouch(kScreenTapFinger, node->ScreenCenter())) return false;
    m_TapFrames = 0;
    m_LastTap = Time().Time();
    return true;
}

void BotScreens::Await(const char* screenName, bool open, Step next) {
    if ((FindOnScreen(GetApp(), screenName) != nullptr) == open) Go(next);
}

void BotScreens::Update() {
    App& app = GetApp();
    const float dt = Time().DeltaTime();
    // A tap lasts two frames: down seen at the start of one, up at the start of the next.
    if (m_TapFrames >= 0 && ++m_TapFrames >= 2) {
        GetInput(app).EndTouch(kScreenTapFinger);
        m_TapFrames = -1;
    }
    // Comes after the lift above, so a finger that is down is still raised when the player is
    // gone. Play time starts over: losing the player after 10 seconds means waiting the full 15
    // again.
    if (!game::GameStatics::Of(app).LocalPlayer.Get()) {
        if (Busy()) Stop("the player went away");
        m_Playing = 0.f;
        return;
    }
    m_InStep += dt;
    // These two steps last a set time and end by themselves; the limit is for steps that wait for
    // a screen to react.
    const bool holding = m_Step == Step::LookAtMap || m_Step == Step::Paused;
    if (Busy() && !holding && m_InStep > kScreenStepTimeout) return Stop(fmt::format("step {} took too long", static_cast<int>(m_Step)));

    switch (m_Step) {
    case Step::Waiting: {
        m_Playing += dt;
        // If another part has the screen, the count keeps its value, so the map is opened in the
        // first free frame.
        if (m_Playing >= kStartAfter && !ScreenHolder(GetObject(), this)) Go(Step::OpenMap);
        return;
    }
    case Step::OpenMap:
        if (!FindOnScreen(app, kMapScreenName)) Tap(kMapButtonName);
        if (FindOnScreen(app, kMapScreenName)) {
            ++m_MapsOpened;
            Go(Step::LookAtMap);
        }
        return;
    case Step::LookAtMap:
        if (m_InStep >= kMapSeconds) Go(Step::CloseMap);
        return;
    case Step::CloseMap:
        // Tapped only while the map is still there, since afterwards the same spot belongs to
        // something else.
        if (FindOnScreen(app, kMapScreenName)) Tap(kMapCloseName);
        return Await(kMapScreenName, false, Step::OpenPause);
    case Step::OpenPause:
        if (!FindOnScreen(app, kPauseScreenName)) Tap(kPauseButtonName);
        if (FindOnScreen(app, kPauseScreenName)) {
            ++m_Pauses;
            Go(Step::Paused);
        }
        return;
    case Step::Paused:
        if (m_InStep >= kPauseSeconds) Go(Step::Resume);
        return;
    case Step::Resume:
        if (FindOnScreen(app, kPauseScreenName)) Tap(kResumeButtonName);
        return Await(kPauseScreenName, false, Step::Done);
    case Step::Done:
        return;
    }
}

BotScreens& StartBotScreens(Component& bot) { return bot.GetObject().AddComponent<BotScreens>(); }

} // namespace ew::content
