#pragma once
// Overlays of the menu drawn over everything else: the in-game form of the platform's dialog (on
// devices whose platform has none of its own) and the house interstitial.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ew {
class SceneObject;
class Text;
} // namespace ew

namespace ew::content {

// Shows the device's open in-game dialog, and answers it from its two buttons.
class DialogOverlay final : public Component {
public:
    Ref<SceneObject> panel;
    Ref<Text> title, text, positive, negative;

    void Answer(bool positiveButton);

protected:
    void Update() override;
};

// The game's own interstitial: a full-screen card the player closes (or that goes with its scene).
class HouseAdOverlay final : public Component {
public:
    Ref<SceneObject> card;

    void Open();
    void Close();

protected:
    void Start() override;
};

// Builds both under the menu's canvas, on top of what is there.
void BuildMenuOverlays(SceneObject& canvas);

} // namespace ew::content
