#pragma once
// The device's input: keys, typed text, mouse, touches, and the named axes and buttons that
// gameplay reads. Devices (the desktop client, tests, bots) feed it; on-screen controls add to the
// named axes and buttons through the virtual inputs.
//
// Frames: whatever is fed between two frames is what the next frame sees. "Down" and "up" of a key
// or button, typed text, mouse and look deltas last one frame and are cleared when it ends.
//
// Screen coordinates are pixels with the origin at the bottom-left corner, y up.
#include "engine/core/App.h"
#include "engine/input/Key.h"
#include "engine/math/MathTypes.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.f};
    Vector2 deltaPosition{0.f}; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// One pointer happening for the event system, in the order it was fed. Touches use their finger id
// (0 and up); the mouse buttons use -1 (left), -2 (right) and -3 (middle).
struct PointerInput {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int pointerId = 0;
    Vector2 position{0.f};
    PointerButton button = PointerButton::Left;
};

constexpr int MousePointerId(PointerButton button) { return -1 - static_cast<int>(button); }

// Where a named axis reads its device value from.
enum class AxisSource {
    Keys,        // positive minus negative key, eased by sensitivity and gravity
    MouseX,      // mouse movement this frame, pixels x sensitivity
    MouseY,
    MouseScroll, // wheel notches this frame x sensitivity
};

struct AxisDefinition {
    std::string name;
    AxisSource source = AxisSource::Keys;
    Key positive = Key::None, negative = Key::None;
    Key altPositive = Key::None, altNegative = Key::None;
    float gravity = 3.f;     // units per second back to zero when no key is held
    float sensitivity = 3.f; // units per second toward the held direction; for mouse axes, a factor
    float dead = 0.001f;     // smoothed values closer to zero than this read 0
    bool snap = true;        // pressing the opposite direction starts from zero
    bool invert = false;
};

struct ButtonDefinition {
    std::string name;
    Key key = Key::None;
    Key altKey = Key::None;
    int mouseButton = -1; // 0 left, 1 right, 2 middle; -1 none
};

class Input : public AppService {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr size_t kMaxQueuedPointerInputs = 4096;

    // Comes with the engine's default axes and buttons (see DefineDefaults).
    explicit Input(App& app);

    // ---- feeding (devices, tests, bots) ----
    void PressKey(Key key);
    void ReleaseKey(Key key);
    // Down this frame, released when the next frame ends.
    void TapKey(Key key);
    // Text typed on a keyboard. Broken UTF-8 is logged and dropped; control characters are dropped
    // (editing keys arrive as keys).
    void TypeText(std::string_view utf8);
    void SetMousePosition(Vector2 position);
    void PressMouseButton(PointerButton button);
    void ReleaseMouseButton(PointerButton button);
    void ScrollMouse(float notches);
    // False (with a log line) for a finger already down, too many fingers or a bad position.
    bool BeginTouch(int fingerId, Vector2 position);
    void MoveTouch(int fingerId, Vector2 position);
    void EndTouch(int fingerId);
    void EndTouch(int fingerId, Vector2 position);

    // ---- raw reading ----
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    bool AnyKeyDown() const;
    // The back key of the phone (Escape) went down this frame.
    bool BackKeyDown() const { return GetKeyDown(kBackKey); }
    const std::string& InputString() const { return m_TypedText; }

    Vector2 MousePosition() const { return m_MousePosition; }
    Vector2 MouseDelta() const { return m_MousePosition - m_MouseAtFrameStart; }
    float MouseScroll() const { return m_Scroll; }
    bool GetMouseButton(PointerButton button) const;
    bool GetMouseButtonDown(PointerButton button) const;
    bool GetMouseButtonUp(PointerButton button) const;

    // Fingers of this frame, including those lifted during it (phase Ended).
    const std::vector<Touch>& Touches() const { return m_Touches; }
    // Fingers on the screen now.
    int TouchCount() const;
    const Touch* FindTouch(int fingerId) const;

    // ---- named axes and buttons ----
    void DefineAxis(AxisDefinition axis);   // replaces an axis of the same name
    void DefineButton(ButtonDefinition button);
    bool HasAxis(std::string_view name) const;
    bool HasButton(std::string_view name) const;
    // Device value (eased for key axes) plus the on-screen controls; key axes stay within -1..1.
    // An unknown name reads 0.
    float GetAxis(std::string_view name) const;
    // As GetAxis without easing: -1, 0 or 1 for key axes.
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;

    // ---- on-screen controls ----
    // A value held until changed (the movement stick).
    void SetVirtualAxis(std::string_view name, float value);
    // Added for this frame only (look deltas).
    void AddVirtualAxisDelta(std::string_view name, float delta);
    void SetVirtualButton(std::string_view name, bool held);

    // ---- for the event system ----
    // Pointer happenings since the last call, in order.
    std::vector<PointerInput> TakePointerInputs();

    ServiceStage Stage() const override { return ServiceStage::Input; }
    void OnFrameBegin() override;
    void OnFrameEnd() override;

    // "Horizontal", "Vertical" (W/S/A/D and arrows), "Mouse X", "Mouse Y", "Mouse ScrollWheel",
    // "Rotate Object" (E/Q), and the action buttons "Inventory" (Tab), "Interact" (F), "Jump"
    // (Space), "Run" (left shift), "Crouch" (C), "Attack" (left mouse), "Aim" (right mouse),
    // "PlaceObject" (B), "ExitBuildMode" (X).
    void DefineDefaults();

private:
    struct AxisState {
        AxisDefinition def;
        float smoothed = 0.f;
    };
    struct VirtualAxis {
        std::string name;
        float held = 0.f;
        float frameDelta = 0.f;
    };
    struct VirtualButton {
        std::string name;
        bool held = false, down = false, up = false;
    };

    const AxisState* FindAxis(std::string_view name) const;
    const VirtualAxis* FindVirtualAxis(std::string_view name) const;
    VirtualAxis& VirtualAxisFor(std::string_view name);
    const VirtualButton* FindVirtualButton(std::string_view name) const;
    float KeyDirection(const AxisDefinition& def) const;
    float DeviceRaw(const AxisDefinition& def) const;
    float VirtualValue(std::string_view name) const;
    static bool ValidPosition(Vector2 p);
    Touch* FindTouchMutable(int fingerId);
    void QueuePointer(const PointerInput& input);

    App& m_App;
    static constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
    std::array<bool, kKeyCount> m_Held{};
    std::array<bool, kKeyCount> m_Down{};
    std::array<bool, kKeyCount> m_Up{};
    std::vector<Key> m_ReleaseAfterFrame;
    std::string m_TypedText;

    Vector2 m_MousePosition{0.f};
    Vector2 m_MouseAtFrameStart{0.f};
    bool m_MouseKnown = false;
    float m_Scroll = 0.f;
    std::array<bool, 3> m_MouseHeld{}, m_MouseDown{}, m_MouseUp{};

    std::vector<Touch> m_Touches;
    std::vector<PointerInput> m_PointerQueue;
    bool m_QueueOverflowLogged = false;

    std::vector<AxisState> m_Axes;
    std::vector<ButtonDefinition> m_Buttons;
    std::vector<VirtualAxis> m_VirtualAxes;
    std::vector<VirtualButton> m_VirtualButtons;
};

// The device's input, added on first use.
Input& GetInput(App& app);

} // namespace ew
