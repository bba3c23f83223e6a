/*
 * Turns the object's local rotation a quarter turn backwards in a routine that Enable starts at
 * most once.
 */
#include "game/player/Ragdoll.h"

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"
#include "engine/math/Rotation.h"

#include <algorithm>

namespace ew::game {

void Ragdoll::Enable() {
    if (m_Enabled) return;
    m_Enabled = true;
    StartRoutine(C_Fall());
}

Routine Ragdoll::C_Fall() {
    Transform& body = GetTransform();
    const Quaternion standing = body.LocalRotation();
    // On its back: turned about its own right axis.
    const Quaternion lying = standing * Euler(-90.f, 0.f, 0.f);
    for (float t = 0.f; t < 1.f;) {
        // A duration of 0 or less jumps straight to 1, which avoids dividing by zero.
        t = m_FallDuration > 0.f ? std::min(1.f, t + Time().DeltaTime() / m_FallDuration) : 1.f;
        body.SetLocalRotation(Slerp(standing, lying, t * t)); // falling speeds up
        co_await NextFrame{};
    }
}

} // namespace ew::game
