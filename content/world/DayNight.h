#pragma once
// The island's day and night: the authored sky curves and colours, the two ambience loops, and the
// builder that puts the sun, the moon, the time of day and the ambience into a map scene.
#include "engine/audio/AudioClip.h"
#include "engine/math/Curve.h"

namespace ew {
class Scene;
class SceneObject;
} // namespace ew

namespace ew::content {

// Everything over the normalized time (0 midnight, 0.5 noon).
struct DayNightLook {
    Curve sunIntensity;
    Curve moonIntensity;
    Curve fogDensity;
    Curve skyboxBlend; // 0 the day sky, 1 the night sky
    Gradient fogColor;
    Gradient ambientColor;
    Gradient sunColor;
    Gradient moonColor;
    Curve dayVolume;   // ambience, before the controller's factor
    Curve nightVolume;
};

DayNightLook IslandDayNight();

// Seamless loops made from a fixed seed: wind and birds by day, crickets by night.
AudioClipPtr MakeDayAmbienceClip();
AudioClipPtr MakeNightAmbienceClip();

// The "Day Night" object with the TimeOfDay, its "Sun" and "Moon" directional lights (the desktop
// client takes the light named "Moon" for the moon) and the "Ambience" with its two looping
// sources; also turns the fog on and gives the scene its day/night sky material.
SceneObject& BuildDayNight(Scene& scene);

} // namespace ew::content
