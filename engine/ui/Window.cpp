/*
 * Drives a panel's fade and scale through a small state machine. Open and Close choose the next
 * state, then either start the C_Animate routine or jump straight to Finish. The routine feeds a
 * progress t from 0 to 1 into Apply, which turns it into alpha, scale and input blocking, and then
 * calls Finish to settle in Open or Closed and raise the event. m_Animation holds the running
 * routine and is stopped or cleared before another one starts.
 */
#include "engine/ui/Window.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectNode.h"

#include <cmath>

namespace ew {

namespace {
constexpr float kClosedScale = 0.9f;
constexpr float kRefreshPeak = 1.05f;
} // namespace

void Window::Awake() {
    m_Node = &EnsureRectNode(GetObject());
    m_Group = GetComponent<OpacityGroup>();
    if (!m_Group) m_Group = &GetObject().AddComponent<OpacityGroup>();
}

void Window::SetSpeeds(float show, float hide, float refresh) {
    m_ShowSpeed = show;
    m_HideSpeed = hide;
    m_RefreshSpeed = refresh;
}

SceneObject* Window::Content() const {
    auto& children = GetObject().Children();
    return children.empty() ? nullptr : children.front().get();
}

void Window::SetContentActive(bool active) {
    if (SceneObject* content = Content()) content->SetActive(active);
}

void Window::Apply(State state, float t) {
    // m_Group doubles as the mark that Awake has run, so a window opened or closed before that
    // gets its node and group here, ahead of their first use.
    if (!m_Group) Awake();
    m_Progress = t;
    switch (state) {
    case State::Opening:
        m_Group->SetAlpha(t);
        m_Node->SetScale(LerpUnclamped(kClosedScale, 1.f, t));
        break;
    case State::Closing:
        m_Group->SetAlpha(1.f - t);
        m_Node->SetScale(LerpUnclamped(1.f, kClosedScale, t));
        break;
    case State::Refreshing: {
        m_Group->SetAlpha(1.f);
        // At t 0, 0.5 and 1 the sine is 0, 1 and about 0, so the scale goes 1, 1.05, 1.
        float pulse = std::sin(t * kPi); // up and back down
        m_Node->SetScale(LerpUnclamped(1.f, kRefreshPeak, pulse));
        break;
    }
    case State::Open:
        m_Group->SetAlpha(1.f);
        m_Node->SetScale(1.f);
        break;
    case State::Closed:
        m_Group->SetAlpha(0.f);
        m_Node->SetScale(kClosedScale);
        break;
    }
    // Nothing in a closing or closed window takes a press.
    m_Group->SetBlocksRaycasts(state != State::Closing && state != State::Closed);
    m_Group->SetInteractable(state != State::Closing && state != State::Closed);
}

void Window::Finish(State animating) {
    // Handle and state are settled before the events go out, so a listener that calls Open or
    // Close finds the finished state and no routine to stop.
    m_Animation = {};
    if (animating == State::Closing) {
        m_State = State::Closed;
        Apply(State::Closed, 1.f);
        SetContentActive(false);
        onClosed.Invoke();
    } else {
        m_State = State::Open;
        Apply(State::Open, 1.f);
        if (animating == State::Opening) onOpened.Invoke();
    }
}

Routine Window::C_Animate(State animating, float speed) {
    double elapsed = 0.0;
    float t = 0.f;
    Apply(animating, 0.f);
    while (t < 1.f) {
        co_await NextFrame();
        elapsed += Time().UnscaledDeltaTime();
        t = static_cast<float>(elapsed * speed);
        // This also caps a long frame: the lerps in Apply do not clamp, so a t past 1 would
        // overshoot the end scale. At speed 5 with frames of 0.05 s, t goes 0.25, 0.5, 0.75, 1.
        if (t > 1.f - 1e-4f) t = 1.f; // frame times rarely add up exactly
        Apply(animating, t);
    }
    Finish(animating);
}

void Window::Open(bool instant) {
    State next = IsOpen() ? State::Refreshing : State::Opening;
    float speed = next == State::Refreshing ? m_RefreshSpeed : m_ShowSpeed;
    if (m_Animation) StopRoutine(m_Animation);
    m_Animation = {};
    SetContentActive(true);
    if (instant || speed <= 0.f || !IsActiveAndEnabled()) {
        m_State = State::Open;
        Finish(next);
        return;
    }
    m_State = next;
    m_Animation = StartRoutine(C_Animate(next, speed));
}

void Window::Close(bool instant) {
    if (m_State == State::Closed) return;
    // An instant close may cut short a closing already under way; a plain one lets it run on.
    if (m_State == State::Closing && !instant) return;
    if (m_Animation) StopRoutine(m_Animation);
    m_Animation = {};
    if (instant || m_HideSpeed <= 0.f || !IsActiveAndEnabled()) {
        Finish(State::Closing);
        return;
    }
    m_State = State::Closing;
    m_Animation = StartRoutine(C_Animate(State::Closing, m_HideSpeed));
}

void Window::OnDisable() {
    // Routines stop with the component; land the animation where it was going.
    if (!m_Animation) return;
    m_Animation = {};
    if (m_State == State::Closing) Finish(State::Closing);
    else if (m_State == State::Opening || m_State == State::Refreshing) Finish(m_State);
}

} // namespace ew
