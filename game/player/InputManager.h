#pragma once
// The game's own named axes over the engine's input: an axis either reads an engine axis by its
// engine name (Builtin) or is made of two keys (Custom: positive minus negative, +1/0/-1).
// The game controller's object carries one; the axis list is authored with the scene.
#include "engine/core/Component.h"
#include "engine/input/Key.h"
#include "game/core/ET.h"

#include <string>
#include <string_view>
#include <vector>

namespace ew::game {

class InputManager : public Component {
public:
    using AxisType = ET::StandaloneAxisType;

    struct Axis {
        std::string name;
        AxisType type = AxisType::Builtin;
        std::string axisName; // the engine axis a Builtin axis reads
        Key positiveKey = Key::None;
        Key negativeKey = Key::None;
        bool normalize = false; // clamp the sum to -1..1
    };

    std::vector<Axis> m_Axes;

    // The first axis of that name: the engine axis (eased) or the keys as its type says; 0 when
    // there is no such axis.
    float GetAxis(std::string_view name) const;
    // As GetAxis with the engine axis unsmoothed.
    float GetAxisRaw(std::string_view name) const;

    const Axis* FindAxis(std::string_view name) const;

private:
    float Read(std::string_view name, bool raw) const;
};

} // namespace ew::game
