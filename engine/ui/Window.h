#pragma once
// A panel that opens and closes with a short animation: opening fades it in from 0 and grows it
// from 0.9 to full size, closing does the reverse, and opening a window that is already open
// plays a short pulse instead (the refresh). Each animation lasts 1 / its speed in real seconds.
// The content (the window's first child) is switched on when it opens and off once it is closed.
// Windows whose object is inactive change at once, as there is nothing to animate.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiEvent.h"

namespace ew {

class OpacityGroup;
class RectNode;
class SceneObject;

class Window : public Component {
public:
    enum class State { Closed, Opening, Open, Refreshing, Closing };

    // True from Open until Close.
    bool IsOpen() const { return m_State == State::Opening || m_State == State::Open || m_State == State::Refreshing; }
    State GetState() const { return m_State; }
    // Progress of the running animation, 0..1 (1 when none runs).
    float Progress() const { return m_Progress; }

    void Open(bool instant = false);
    void Close(bool instant = false);

    float ShowSpeed() const { return m_ShowSpeed; }
    float HideSpeed() const { return m_HideSpeed; }
    float RefreshSpeed() const { return m_RefreshSpeed; }
    // Speeds at or below 0 make that change instant.
    void SetSpeeds(float show, float hide, float refresh);

    // The first child, or none.
    SceneObject* Content() const;

    UiEvent<> onOpened; // when the opening animation ends (at once for instant opens)
    UiEvent<> onClosed; // when the content has been switched off

protected:
    void Awake() override;
    void OnDisable() override;

private:
    Routine C_Animate(State animating, float speed);
    void Apply(State state, float t);
    void Finish(State animating);
    void SetContentActive(bool active);

    State m_State = State::Open;
    float m_Progress = 1.f;
    float m_ShowSpeed = 5.f;
    float m_HideSpeed = 5.f;
    float m_RefreshSpeed = 6.f;
    RoutineHandle m_Animation;
    OpacityGroup* m_Group = nullptr;
    RectNode* m_Node = nullptr;
};

} // namespace ew
