#pragma once
// A headless player: it plays one device only through the on-screen controls, as fingers would.
// One finger holds and steers the movement stick, one drags the look area, one taps the action
// buttons; what it does next comes from a seeded schedule, so a seed always plays the same game.
// Its touches go to the device's input between frames and reach the controls at the start of the
// next frame, like a real screen's.
//
// It lives on an object that survives scene changes and waits while the device has no local
// player or no controls (the menu, a load).
#include "engine/base/Random.h"
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ew {
class App;
}

namespace ew::content {

class BotFighting;
class BotGathering;

class PlayerBot final : public Component {
public:
    enum class Action : std::uint8_t { Idle, Walk, Look, Jump, Crouch, Hotbar };

    // What it has done so far.
    struct Tally {
        int walks = 0;    // stick strokes
        int runs = 0;     // strokes with Run held
        int looks = 0;    // look-area drags
        int jumps = 0;    // taps on Jump
        int crouches = 0; // taps on Crouch (down or up again)
        int hotbarTaps = 0;     // taps on a hotbar slot other than the selected one
        int lastHotbarSlot = -1; // the slot last tapped
    };

    void SetSeed(std::uint32_t seed) { m_Random.SetSeed(seed); }
    // Its fighting half, which may steer it toward something to hit.
    void SetFighting(BotFighting& fighting);
    // Its gathering half, which steers it while the fighting half does not.
    void SetGathering(BotGathering& gathering);
    const Tally& Done() const { return m_Tally; }
    // Playing: the device has a local player and its controls are on screen.
    bool IsPlaying() const { return m_Playing; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    struct Finger {
        int id;
        bool down = false;
        Vector2 at{0.f};
    };
    // One thing done for a while: on the walking thumb (walk or stand) or the other hand
    // (look, jump, crouch or rest).
    struct Stroke {
        Action kind = Action::Idle;
        float left = 0.f;          // seconds
        Vector2 direction{0.f};    // walk: stick deflection; look: drag in pixels per second
    };

    bool FindControls();
    void NextWalk();
    void SteerStick();
    void NextGesture();
    void DragLook(float dt);
    // Taps a hotbar slot other than the selected one; false when there is none on screen.
    bool TapHotbarSlot();
    // A point where a finger lands on the look area and nothing else.
    std::optional<Vector2> LookStart() const;
    // Where a control's centre is on screen; none when it is not there.
    std::optional<Vector2> CenterOf(const std::string& objectName) const;
    void Down(Finger& finger, Vector2 at);
    void MoveTo(Finger& finger, Vector2 at);
    void Up(Finger& finger);
    void LiftAll();
    // Walks and turns as the fighting half asks.
    void FollowSteering(const Vector2& stick, const Vector2& drag, float dt);

    Random m_Random{1};
    Tally m_Tally;
    bool m_Playing = false;
    Stroke m_Walk;
    Stroke m_Gesture;
    bool m_Crouched = false; // tapped Crouch an odd number of times
    float m_LookPitch = 0.f; // vertical pixels dragged so far, down positive
    Finger m_StickFinger{7};
    Finger m_LookFinger{8};
    Finger m_ButtonFinger{9};
    Finger m_RunFinger{10};
    int m_ButtonFrames = 0; // frames the button finger has been down
    Ref<BotFighting> m_Fighting;
    Ref<BotGathering> m_Gathering;
    Vector2 m_LookDragStart{0.f};
};

// Puts a bot on the device, on an object that survives scene changes; the same seed plays the same.
PlayerBot& StartPlayerBot(App& app, std::uint32_t seed);

} // namespace ew::content
