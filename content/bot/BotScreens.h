#pragma once
// The bot's look at the map and the pause screen: once, a while into the game and when the
// builder is done, it taps the Map button, looks at the map for a few seconds and closes it, then
// pauses and resumes. Only through the on-screen buttons; meanwhile the wandering bot keeps its
// fingers off the screen.
#include "content/bot/BotPart.h"

#include <string>

namespace ew::content {

class BotScreens final : public BotPart {
public:
    enum class Step : int { Waiting, OpenMap, LookAtMap, CloseMap, OpenPause, Paused, Resume, Done };

    // Seconds of play before the map is opened, and how long each screen stays open.
    static constexpr float kStartAfter = 15.f;
    static constexpr float kMapSeconds = 3.f;
    static constexpr float kPauseSeconds = 2.f;

    bool Busy() const { return m_Step != Step::Waiting && m_Step != Step::Done; }
    bool HasScreen() const override { return Busy(); }
    Step CurrentStep() const { return m_Step; }
    int MapsOpened() const { return m_MapsOpened; }
    int Pauses() const { return m_Pauses; }
    // Why it stopped before the end; empty while it has not.
    const std::string& GaveUp() const { return m_GaveUp; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Go(Step step);
    void Stop(std::string why);
    // Taps the object's centre once it is on screen; false while it is not.
    bool Tap(const char* objectName);
    // Waits for the screen to be open (or closed), then goes on.
    void Await(const char* screenName, bool open, Step next);

    Step m_Step = Step::Waiting;
    float m_Playing = 0.f;
    float m_InStep = 0.f;
    int m_TapFrames = -1; // frames the finger has been down; -1 when up
    double m_LastTap = -1.0; // game time of the last tap
    int m_MapsOpened = 0;
    int m_Pauses = 0;
    std::string m_GaveUp;
};

// Put beside the wandering bot, on its object.
BotScreens& StartBotScreens(Component& bot);

} // namespace ew::content
