#pragma once
// The parts of the bot that take the screen for a while (the builder, the campfire, the shop, the
// map...) and the one rule between them: while one of them has the screen, the others and the
// wandering bot keep their fingers off it. A part with a job of several steps derives from
// BotSteps, which keeps its step, the time spent in it and why it gave up.
#include "engine/core/Component.h"
#include "engine/core/Core.h"

#include <fmt/format.h>

#include <string>

namespace ew::content {

class BotPart : public Component {
public:
    // Whether this part has the screen now.
    virtual bool HasScreen() const = 0;
    // Whether, while it has the screen, it works the game's own controls (the stick, the look area,
    // the action buttons). A part that plays in a window over them (the inventory, the shop) leaves
    // the fighting and gathering halves be: their taps find no control to land on.
    virtual bool WorksControls() const { return true; }
};

// The part of the bot on `bot` that has the screen now, other than `asking`; none when it is free.
const BotPart* ScreenHolder(const SceneObject& bot, const Component* asking = nullptr);
// The same, among the parts that work the game's own controls.
const BotPart* ControlsHolder(const SceneObject& bot);

// A job of steps from Step::Waiting to Step::Done; busy (holding the screen) in between.
template <typename StepEnum>
class BotSteps : public BotPart {
public:
    using Step = StepEnum;

    bool Busy() const { return m_Step != Step::Waiting && m_Step != Step::Done; }
    bool HasScreen() const override { return Busy(); }
    Step CurrentStep() const { return m_Step; }
    // Why it stopped before the end; empty while it has not.
    const std::string& GaveUp() const { return m_GaveUp; }

protected:
    // `giveUpLine` starts the log line that says why it gave up: "[BotShopping] - Not shopping".
    explicit BotSteps(const char* giveUpLine) : m_GiveUpLine(giveUpLine) {}

    void Go(Step step) {
        OnGo(step);
        m_Step = step;
        m_InStep = 0.f;
    }
    // Ends the job; a reason, the first one only, is kept and logged.
    void Stop(std::string why) {
        OnStop();
        GiveUp(std::move(why));
        m_Step = Step::Done;
    }
    // Keeps and logs why it gives up (the first reason only) while it still tidies up.
    void GiveUp(std::string why) {
        if (!why.empty() && m_GaveUp.empty() && KeepsWhy()) {
            m_GaveUp = std::move(why);
            GetLog().Info("{}: {}", m_GiveUpLine, m_GaveUp);
        }
    }
    // Stops (true) when a busy step has lasted longer than `limit` seconds.
    bool OutOfTime(float limit) {
        if (!Busy() || m_InStep <= limit) return false;
        Stop(fmt::format("step {} took too long", static_cast<int>(m_Step)));
        return true;
    }
    // Before each step change, and before stopping.
    virtual void OnGo(Step) {}
    virtual void OnStop() {}
    // Whether a reason given to Stop now counts as giving up.
    virtual bool KeepsWhy() const { return true; }

    Step m_Step = Step::Waiting;
    float m_InStep = 0.f; // seconds in the current step

private:
    const char* m_GiveUpLine;
    std::string m_GaveUp;
};

} // namespace ew::content
