/*
 * Takes the bot out of the room the way a player would, by tapping the pause button and then the
 * leave button, and waits for the menu scene. Update runs one step per frame, and each step moves
 * on only when the screen shows the result of the one before.
 */
#include "content/bot/BotLeaving.h"

#include "content/scenes/GameContent.h"
#include "content/screens/PauseScreen.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "game/core/GameStatics.h"

namespace ew::content {
namespace {

// Its hands use ids 51 to 54, apart from the gathering half's 31.
constexpr int kFirstFinger = 51;
constexpr float kLeaveStepTimeout = 8.f;
// Leaving takes a scene load and the room service's answer.
constexpr float kLeavingTimeout = 20.f;

bool ActiveShown(App& app, const char* name) {
    const SceneObject* o = app.Scenes().ActiveScene().FindObject(name);
    return o && o->ActiveInHierarchy();
}

} // namespace

BotLeaving::BotLeaving() : BotSteps("[BotLeaving] - Not leaving"), m_Hands(*this, kFirstFinger) {}

void BotLeaving::OnGo(Step) { m_Hands.LiftAll(); }
void BotLeaving::OnStop() { m_Hands.LiftAll(); }

void BotLeaving::OnDisable() {
    // Lifting needs the Input service, which may already be gone when the component is disabled.
    if (GetApp().Service<Input>()) m_Hands.LiftAll();
}

void BotLeaving::Update() {
    App& app = GetApp();
    // Before the time check and its early return, so that a tap is still lifted on that frame.
    m_Hands.Update();
    m_InStep += Time().DeltaTime();
    if (OutOfTime(m_Step == Step::Leaving ? kLeavingTimeout : kLeaveStepTimeout)) return;

    switch (m_Step) {
    case Step::Waiting:
        if (!m_Asked || !game::GameStatics::Of(app).LocalPlayer.Get() || ScreenHolder(GetObject(), this)) return;
        return Go(Step::OpenPause);
    case Step::OpenPause:
        if (ActiveShown(app, kPauseScreenName)) return Go(Step::Leave);
        // Asked every frame until the pause screen shows; the gap between taps spaces out the real
        // presses.
        if (m_InStep > 0.3f) m_Hands.TapObject(kPauseButtonName);
        return;
    case Step::Leave:
        if (m_InStep > 0.5f && m_Hands.TapObject(kLeaveButtonName)) Go(Step::Leaving);
        return;
    case Step::Leaving:
        // Only the menu being the active scene counts as having left, not the tap itself.
        if (app.Scenes().ActiveSceneIndex() != kMenuSceneIndex) return;
        m_Left = true;
        GetLog().Info("[BotLeaving] - Left the room through the pause screen");
        return Stop("");
    case Step::Done:
        return;
    }
}

BotLeaving& StartBotLeaving(Component& bot) { return bot.GetObject().AddComponent<BotLeaving>(); }

} // namespace ew::content
