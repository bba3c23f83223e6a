#pragma once
// The 2D physics of one control layout area (Box2D): every button of the area is a body in the
// area's plane, static (fixed where it is) until a drag makes it dynamic. A dynamic button moves by
// the velocity it is given and is stopped by the others, so buttons never end up on each other.
//
// Lives on the area's object; the buttons are its direct children. Static bodies follow their
// buttons (code may place them); a dynamic one places its button after each step.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

#include <memory>
#include <vector>

namespace ew {
class RectNode;
}

namespace ew::game {

class ButtonPhysics final : public Component {
public:
    // Box2D works best with bodies of a few of its units: one unit is 100 canvas units.
    static constexpr float kUnitsPerCanvasUnit = 0.01f;
    static constexpr float kMaxStep = 1.f / 60.f;

    ButtonPhysics();
    ~ButtonPhysics() override;

    // Adds the button's body (static); a round one collides as a circle, any other as its box.
    // A button added twice keeps its first body.
    void Add(RectNode& button, bool round);
    bool Has(const RectNode& button) const;
    void SetDynamic(const RectNode& button, bool dynamic);
    bool IsDynamic(const RectNode& button) const;
    // Canvas units a second, in the area's space; static bodies ignore it.
    void SetVelocity(const RectNode& button, Vector2 velocity);

    // The area's node, and a button's centre in the area's space.
    RectNode* Area() const;
    static Vector2 CentreInArea(const RectNode& button);

protected:
    void LateUpdate() override;

private:
    struct World;
    struct Body;
    Body* Find(const RectNode& button) const;

    std::unique_ptr<World> m_World;
};

} // namespace ew::game
