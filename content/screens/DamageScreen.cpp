/*
 * Makes a stretched root object that carries the damage component, then hangs three children under
 * it: the flash, the marker and the countdown. Each child's fader, rectangle or timer goes back to
 * that component as a Ref, so the code here only wires parts together and sets starting values.
 * Nothing shows at first: both coloured images start at alpha 0 and the timer object starts
 * inactive.
 */
#include "content/screens/DamageScreen.h"

#include "engine/core/Core.h"
#include "engine/math/Color.h"
#include "engine/ui/Ui.h"
#include "game/player/DamageGUI.h"
#include "game/player/ImageFader.h"
#include "game/player/RespawnTimer.h"

namespace ew::content {
namespace {

// The last value is alpha: at 0 the full-view image starts out invisible.
constexpr Color kBlood{0.62f, 0.02f, 0.02f, 0.f};

SceneObject& OverlayChild(SceneObject& parent, const char* name) { return parent.GetScene().CreateObject(name, &parent); }

game::ImageFader& AddFader(SceneObject& o, Image& image, float minOpacity, float fadeOutSpeed) {
    auto& fader = o.AddComponent<game::ImageFader>();
    fader.m_Image = Ref<Image>(image);
    fader.m_MinOpacity = minOpacity;
    fader.m_FadeOutSpeed = fadeOutSpeed;
    return fader;
}

} // namespace

game::DamageGUI& BuildDamageScreen(SceneObject& parent) {
    SceneObject& root = OverlayChild(parent, kDamageScreenName);
    EnsureRectNode(root).Stretch();
    // Added before the children, because the marker's starting place is read from its
    // m_IndicatorDistance.
    auto& screen = root.AddComponent<game::DamageGUI>();

    SceneObject& blood = OverlayChild(root, "Blood Screen");
    EnsureRectNode(blood).Stretch();
    Image& bloodImage = AddImage(blood, "", kBlood, false);
    screen.m_BloodScreenFader = Ref<game::ImageFader>(AddFader(blood, bloodImage, 0.25f, 1.5f));

    // A short bar around the crosshair, turned towards the hit.
    SceneObject& indicator = OverlayChild(root, "Hit Indicator");
    // Anchors and pivot are all at the centre, so the offset puts the marker straight above the
    // crosshair.
    RectNode& arrow = PlaceRect(indicator, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, screen.m_IndicatorDistance},
                                {90.f, 16.f});
    Image& arrowImage = AddImage(indicator, "UI/Round Bar", Color{0.9f, 0.08f, 0.05f, 0.f}, false);
    screen.m_IndicatorFader = Ref<game::ImageFader>(AddFader(indicator, arrowImage, 1.f, 1.f));
    screen.m_IndicatorRT = Ref<RectNode>(arrow);

    SceneObject& timer = OverlayChild(root, kRespawnTimerName);
    PlaceRect(timer, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -120.f}, {300.f, 80.f});
    Text& label = timer.AddComponent<Text>();
    label.SetFontSize(56.f);
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetRaycastTarget(false);
    label.SetColor(Color{1.f, 1.f, 1.f, 0.95f});
    auto& countdown = timer.AddComponent<game::RespawnTimer>();
    countdown.timerText = Ref<Text>(label);
    screen.m_RespawnTimer = Ref<game::RespawnTimer>(countdown);
    // Switched off only after its text and Ref are set.
    timer.SetActive(false);
    return screen;
}

} // namespace ew::content
