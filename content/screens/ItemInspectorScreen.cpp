/*
 * Assembles the item panel under the interface root. BuildItemInspector puts a window and an
 * inspector on one object, lays the visible parts out under a child named Content, and stores in
 * the inspector a reference to each part it works with. The sounds are synthesised in code: Takes
 * derives numbered variants from one voice, and ConsumeClips makes the separate clips for
 * consuming.
 */
#include "content/screens/ItemInspectorScreen.h"

#include "content/audio/Synth.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/items/ItemInspector.h"
#include "game/items/Window.h"

#include <string>

namespace ew::content {
namespace {

using menu::Label;
using menu::Node;

constexpr Vector2 kPanelSize{300.f, 400.f};
constexpr Vector2 kPanelAt{420.f, 40.f};
constexpr Color kInspectorMuted{0.72f, 0.74f, 0.78f, 1.f};

// A few takes of one sound, each a little different.
game::SoundPlayer Takes(const std::string& name, const SynthVoice& voice, std::uint32_t seed, int count) {
    game::SoundPlayer set;
    for (int i = 0; i < count; ++i) {
        // Works on a copy, so the lengthening does not add up from take to take. Item Drop, with
        // length 0.18, seed 0x2D0 and a count of 3, gives lengths 0.18, 0.20 and 0.22 with seeds
        // 0x2D0 to 0x2D2.
        SynthVoice take = voice;
        take.length += 0.02f * static_cast<float>(i);
        set.m_Sounds.push_back(SynthClip(name + " " + std::to_string(i + 1), take, seed + static_cast<std::uint32_t>(i)));
    }
    set.m_VolumeRange = {0.8f, 1.f};
    set.m_PitchRange = {0.95f, 1.05f};
    return set;
}

// The clips the item database names as "Consume Sound".
std::vector<AudioClipPtr> ConsumeClips() {
    return {SynthClip("Sounds/Eat", {.length = 0.3f, .smoothing = 0.25f, .decay = 0.1f, .gain = 0.6f}, 0x2E1u),
            SynthClip("Sounds/Drink", {.length = 0.4f, .smoothing = 0.1f, .tone = 300.f, .toneEnd = 180.f, .toneMix = 0.4f,
                                       .decay = 0.15f, .gain = 0.5f},
                      0x2E2u),
            SynthClip("Sounds/Bandage", {.length = 0.35f, .smoothing = 0.7f, .decay = 0.12f, .gain = 0.45f}, 0x2E3u)};
}

} // namespace

game::ItemInspector& BuildItemInspector(SceneObject& root) {
    SceneObject& panelObject = Node(root, kItemPanelName, kPanelAt, kPanelSize);
    auto& window = panelObject.AddComponent<game::Window>();
    window.m_OpenTrigger = game::Window::OpenTrigger::Manual;
    // The visuals hang below Content while both components sit on the panel object itself, so
    // hiding Content does not deactivate the inspector.
    SceneObject& content = menu::FullNode(panelObject, "Content");
    AddImage(content, "UI/Panel", menu::kPanelColor);

    auto& inspector = panelObject.AddComponent<game::ItemInspector>();
    // The inspector refers to the window by the engine's type, ew::Window; the qualifier keeps it
    // apart from game::Window.
    inspector.m_Window = Ref<ew::Window>(window);
    inspector.m_ItemName = Ref<Text>(Label(content, "Item Name", "", {0.f, 170.f}, {270.f, 34.f}, 22.f));
    SceneObject& icon = Node(content, "Icon", {0.f, 110.f}, {76.f, 76.f});
    Image& iconImage = AddImage(icon, "", Color::white, false);
    iconImage.SetPreserveAspect(true);
    inspector.m_Icon = Ref<Image>(iconImage);
    SceneObject& bar = Node(content, "Durability", {0.f, 62.f}, {120.f, 6.f});
    Image& fill = AddImage(bar, "UI/DurabilityBar", Color{0.35f, 0.85f, 0.3f, 1.f}, false);
    fill.SetType(Image::Type::Filled);
    fill.SetFillMethod(Image::FillMethod::Horizontal);
    inspector.m_DurabilityBar = Ref<Image>(fill);
    // The box is 50 high around y 35, so it covers 60 down to 10, and the secondary text begins at
    // 3. Wrapped lines fill it from the top, and a text needing more height would reach into the
    // secondary one.
    Text& main = Label(content, "Main Description", "", {0.f, 35.f}, {270.f, 50.f}, 16.f, TextAnchor::UpperCenter);
    main.SetWrap(true);
    inspector.m_MainDescription = Ref<Text>(main);
    Text& secondary = Label(content, "Secondary Description", "", {0.f, -15.f}, {270.f, 36.f}, 15.f, TextAnchor::UpperCenter);
    secondary.SetWrap(true);
    secondary.SetColor(kInspectorMuted);
    inspector.m_SecondaryDescription = Ref<Text>(secondary);
    inspector.m_Magazine = Ref<Text>(Label(content, "Magazine", "", {0.f, -48.f}, {270.f, 22.f}, 15.f));
    // The empty braces pass no click action: this function only places the three buttons and gives
    // the inspector references to them.
    inspector.m_ConsumeButton =
        Ref<Button>(menu::TextButton(content, kConsumeButtonName, "Consume", {0.f, -85.f}, {200.f, 36.f}, {}));
    inspector.m_DismantleButton = Ref<Button>(
        menu::TextButton(content, kDismantleButtonName, "Dismantle", {0.f, -128.f}, {200.f, 36.f}, {}, menu::kQuietButtonColor));
    inspector.m_DropButton = Ref<Button>(
        menu::TextButton(content, kDropButtonName, "Drop", {0.f, -171.f}, {200.f, 36.f}, {}, menu::kQuietButtonColor));

    inspector.m_ItemDropAudio = Takes("UI/Item Drop", {.length = 0.18f, .smoothing = 0.35f, .decay = 0.07f, .gain = 0.5f}, 0x2D0u, 3);
    inspector.m_DismantleAudio = Takes("UI/Dismantle", {.length = 0.25f, .smoothing = 0.6f, .tone = 140.f, .toneMix = 0.2f,
                                                        .decay = 0.09f, .gain = 0.55f},
                                       0x2D8u, 3);
    inspector.m_ConsumeClips = ConsumeClips();
    return inspector;
}

} // namespace ew::content
