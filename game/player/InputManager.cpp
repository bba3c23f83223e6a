/*
 * Looks up an axis by name and reads it through the engine's input. Both public getters end in
 * Read, and the raw flag matters only for Builtin axes, since keys have no smoothing here.
 */
#include "game/player/InputManager.h"

#include "engine/input/Input.h"

#include <algorithm>

namespace ew::game {

const InputManager::Axis* InputManager::FindAxis(std::string_view name) const {
    for (const Axis& axis : m_Axes)
        if (axis.name == name) return &axis;
    return nullptr;
}

float InputManager::GetAxis(std::string_view name) const { return Read(name, false); }
float InputManager::GetAxisRaw(std::string_view name) const { return Read(name, true); }

float InputManager::Read(std::string_view name, bool raw) const {
    const Axis* axis = FindAxis(name);
    if (!axis) return 0.f;
    const Input& input = GetInput(GetApp());
    float value = 0.f;
    if (axis->type == AxisType::Builtin) {
        value += raw ? input.GetAxisRaw(axis->axisName) : input.GetAxis(axis->axisName);
    } else if (axis->type == AxisType::Custom) {
        if (input.GetKey(axis->positiveKey)) value += 1.f;
        // Both keys held cancel out to 0.
        if (input.GetKey(axis->negativeKey)) value -= 1.f;
    }
    // Without normalize an engine axis may pass on values beyond 1, such as 3; with it that
    // becomes 1.
    if (axis->normalize) value = std::clamp(value, -1.f, 1.f);
    return value;
}

} // namespace ew::game
