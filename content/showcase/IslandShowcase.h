#pragma once
// What the window shows until the game's own scenes exist: the island of the game map with its
// trees and rocks, the sea, a camp with a few models of every kind, a day and night cycle, a
// camera flying round the island (until the player takes it over with the controls) and a
// small interface with the phone's on-screen controls.
#include "content/island/IslandMap.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

#include <string>

namespace ew {
class Scene;
class Light;
class Text;
class Image;
class Window;
class AudioSource;
} // namespace ew

namespace ew::content {

struct ShowcaseOptions {
    float startHour = 10.f;      // 0..24
    float dayLengthSeconds = 240.f;
    bool autoFly = true;         // the camera flies until the player moves it
    bool startAtCamp = false;    // or stands by the camp from the start
};

// Builds everything into the scene; the objects wake up at once.
void BuildIslandShowcase(Scene& scene, const ShowcaseOptions& options = {});

// The sun and moon, fog, ambient light and sky of an hour of the day.
class ShowcaseSky : public Component {
public:
    float hour = 10.f;
    float dayLengthSeconds = 240.f;
    Ref<Light> sun, moon;

protected:
    void Update() override;
};

// Holds the island's map data for whoever needs the ground's height.
class ShowcaseIsland : public Component {
public:
    IslandMap map;
};

// Flies round the island looking inland; the stick, keys and look area take it over.
class ShowcaseFlyer : public Component {
public:
    Vector3 centre{0.f};
    float radius = 260.f, height = 40.f;
    bool autoFly = true;
    bool startAtCamp = false;
    float groundClearance = 2.f;
    Ref<ShowcaseIsland> island;

protected:
    void Start() override;
    void Update() override;

private:
    float m_Angle = 0.f, m_Yaw = 0.f, m_Pitch = 10.f;
    bool m_Manual = false;
};

// Keeps the interface's texts and bars moving and answers the buttons.
class ShowcaseHud : public Component {
public:
    Ref<Text> info;
    Ref<Image> health, stamina, hunger, thirst;
    Ref<Window> help;
    Ref<AudioSource> clickSound;
    Ref<ShowcaseSky> sky;

protected:
    void Update() override;

private:
    float m_FrameTimes = 0.f;
    int m_Frames = 0;
    float m_Fps = 0.f;
};

} // namespace ew::content
