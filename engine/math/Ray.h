#pragma once
// A half-line: camera rays, physics ray casts and aim lines share it.
#include "engine/math/MathTypes.h"

namespace ew {

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f}; // unit length when made by the engine

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace ew
