#pragma once
// The fingers of one part of the bot that works a station: one taps buttons and hotbar slots, one
// drags the look area, one holds the movement stick and one drags items between slots. Each tap
// lasts two frames (down seen at the start of one, up at the start of the next), and between two
// taps the finger stays up a while, so that no two taps merge into one.
#include "engine/math/MathTypes.h"

#include <optional>
#include <string>

namespace ew {
class Component;
}
namespace ew::game {
class InteractableObject;
class Slot;
} // namespace ew::game

namespace ew::content {

class BotHands {
public:
    // Four finger ids from `firstFinger` on; `owner` is the part whose device they touch.
    BotHands(const Component& owner, int firstFinger);

    // Once a frame, first: lifts a tap that has lasted its two frames.
    void Update();
    bool CanTap() const;
    bool Tap(Vector2 at);
    // Taps an object on screen by name; false while it is not shown.
    bool TapObject(const std::string& objectName);
    bool TapHotbarItem(const std::string& item);
    bool Tapping() const { return m_TapFrames >= 0; }
    // Drags from one slot onto another over a few frames; true once the drag has ended.
    bool DragSlot(const game::Slot& from, const game::Slot& to);
    bool Dragging() const { return m_DragFrame >= 0; }
    // Moves a drag on; true once it has ended.
    bool ContinueDrag() { return Dragging() && MoveDrag(); }
    // Drags an item from the first inventory slot holding it onto the first slot of a container;
    // true once the drag has ended.
    bool DragItemTo(const std::string& item, const std::string& container);
    void Look(Vector2 pixels);
    // Drags the look toward that pitch (degrees, down positive); true once it is there.
    bool LookToPitch(float target);
    float CameraPitch() const;
    void Stick(Vector2 direction);
    bool StickDown() const { return m_StickDown; }
    void LiftAll();
    // With a placeable in hand and its preview showing: looks for a spot where the preview stays
    // green and taps Attack to place it. Red (the camp in the way, a slope), it turns a little,
    // walks on a few steps and looks again. True once Attack is tapped.
    bool PlaceHeld(float dt);
    // Taps the hotbar slot of `item` until it is in hand (Held); Missing when no slot holds it.
    enum class Hold { Trying, Held, Missing };
    Hold HoldItem(const std::string& item, float inStep);
    // Looks down at `target` and walks on until the crosshair rests on it; true once it does.
    bool WalkUpTo(const game::InteractableObject* target, float pitch);
    void StartPlacing() { m_GreenFor = m_RedFor = 0.f; }
    std::optional<Vector2> CenterOf(const std::string& objectName) const;

private:
    bool StartDrag(Vector2 from, Vector2 to);
    bool MoveDrag();

    const Component& m_Owner;
    int m_TapFinger;
    int m_LookFinger;
    int m_StickFinger;
    int m_DragFinger;
    int m_TapFrames = -1;
    double m_LastTap = -1.0;
    bool m_LookDown = false;
    Vector2 m_LookAt{0.f};
    bool m_StickDown = false;
    int m_DragFrame = -1; // frames into a drag; -1 when none
    Vector2 m_DragFrom{0.f};
    Vector2 m_DragTo{0.f};
    float m_GreenFor = 0.f; // seconds the preview has been green
    float m_RedFor = 0.f;   // and red
};

} // namespace ew::content
