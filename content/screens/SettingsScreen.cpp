/*
 * Builds the settings panel and, beside it on the same canvas, an editor for the positions of the
 * game's buttons. Slider rows are laid out first, then handed to a settings component on the host
 * object, and only then are their change listeners attached. The editor gives its layout component
 * two parallel lists, the button nodes and their default positions. Panel and editor both start
 * hidden, and the returned struct lets the caller reach them and their components.
 */
#include "content/screens/SettingsScreen.h"

#include "content/scenes/GameControls.h"
#include "content/screens/MenuWidgets.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/frontend/ButtonDrag.h"
#include "game/frontend/ButtonPhysics.h"
#include "game/frontend/SetButtonsManager.h"
#include "game/frontend/SettingsManager.h"

namespace ew::content {
namespace {

using namespace menu;

constexpr Color kEditorBackdrop{0.05f, 0.07f, 0.09f, 0.97f};
// Opaque: the server list sits in the same place under it.
constexpr Color kSettingsPanel{0.10f, 0.12f, 0.15f, 1.f};
constexpr Color kHintColor{0.7f, 0.72f, 0.76f, 1.f};

// One setting: its name, its slider and the label that shows its value.
struct SettingRow {
    Slider* slider;
    Text* value;
};

// The start value and the shown text are given separately and nothing here converts one to the
// other, so a new default means changing both.
SettingRow Row(SceneObject& panel, const char* title, const char* sliderName, const char* valueName, float y, float min, float max,
               float start, const char* shown) {
    Label(panel, std::string(sliderName) + " Title", title, {-280.f, y}, {260.f, 40.f}, 22.f, TextAnchor::MiddleLeft);
    Slider& slider = SliderBar(panel, sliderName, {60.f, y}, {360.f, 26.f}, min, max);
    // SliderBar has already set the range. Setting the value silently keeps the layout from
    // counting as a change made by the player.
    slider.SetValueWithoutNotify(start);
    Text& value = Label(panel, valueName, shown, {320.f, y}, {120.f, 40.f}, 22.f);
    // Plain pointers to components held by the panel's children; they are used while building and
    // then kept as references.
    return {&slider, &value};
}

// The editor: the game's buttons where the layout has them, each dragged by physics, over the
// whole canvas as in the game, with its save, reset and close buttons on top.
SceneObject& BuildLayoutEditor(SceneObject& canvas, SettingsScreen& screen) {
    Scene& scene = canvas.GetScene();
    SceneObject& editor = FullNode(canvas, kLayoutEditorName);
    // Switched off before the drag and layout components are added, so these first wake when the
    // editor is opened.
    editor.SetActive(false);
    AddImage(editor, "", kEditorBackdrop);
    SceneObject& area = FullNode(editor, kLayoutAreaName);
    area.AddComponent<game::ButtonPhysics>();
    auto& layout = area.AddComponent<game::SetButtonsManager>();
    // FullNode has made sure of this node, so the lookup finds one.
    RectNode& areaNode = *area.GetComponent<RectNode>();
    // Uses the same looks and builder as the game's controls, so a new control appears in the
    // editor without a change here.
    for (const ControlButtonLook& look : ControlButtonLooks()) {
        SceneObject& button = BuildControlButton(scene, area, look);
        auto& drag = button.AddComponent<game::ButtonDrag>();
        // Each drag component gets the node it moves and the area it moves in, which is the parent
        // of all the buttons.
        drag.m_DraggedButtonRT = Ref<RectNode>(*button.GetComponent<RectNode>());
        drag.m_ParentCanvasRT = Ref<RectNode>(areaNode);
        drag.m_Round = look.round;
        // The two lists must stay in step: entry i of the defaults belongs to button i. Add to
        // both or to neither.
        layout.m_ButtonsRT.push_back(drag.m_DraggedButtonRT);
        layout.m_DefaultPos.push_back(look.position);
    }
    screen.layout = &layout;

    Label(editor, "Hint", "Drag the buttons to where your thumbs want them", {0.f, 300.f}, {760.f, 40.f}, 22.f).SetColor(kHintColor);
    const Ref<game::SetButtonsManager> ref(layout);
    TextButton(editor, kLayoutSaveName, "SAVE", {-230.f, 235.f}, {200.f, 56.f}, [ref] {
        if (ref) ref->SaveCustomPos();
    });
    TextButton(editor, kLayoutResetName, "RESET", {0.f, 235.f}, {200.f, 56.f}, [ref] {
        if (ref) ref->SetDefaultPos();
    }, kQuietButtonColor);
    const Ref<SceneObject> editorRef(editor);
    // Hides the editor and nothing more: it neither saves nor resets, so those stay separate
    // choices.
    TextButton(editor, kLayoutBackName, "BACK", {230.f, 235.f}, {200.f, 56.f}, [editorRef] {
        if (editorRef) editorRef->SetActive(false);
    }, kQuietButtonColor);
    return editor;
}

} // namespace

SettingsScreen BuildSettingsScreen(SceneObject& canvas, SceneObject& host, std::function<void()> back) {
    SettingsScreen screen;
    SceneObject& panel = Panel(canvas, kSettingsPanelName, {150.f, -30.f}, {900.f, 560.f}, kSettingsPanel);
    screen.panel = &panel;
    Label(panel, "Title", "SETTINGS", {0.f, 240.f}, {860.f, 44.f}, 28.f);
    // Authored at the defaults; the settings component shows what is stored when it starts.
    const SettingRow sensitivity = Row(panel, "LOOK SENSITIVITY", kSensitivitySliderName, kSensitivityValueName, 140.f,
                                       kSensitivitySliderMin, kSensitivitySliderMax, 10.f, "1.0");
    const SettingRow distance = Row(panel, "DRAW DISTANCE", kDrawDistanceSliderName, kDrawDistanceValueName, 60.f, kDrawDistanceMin,
                                    kDrawDistanceMax, 18.f, "1800");
    const SettingRow texture = Row(panel, "TEXTURE QUALITY", kTextureSliderName, kTextureValueName, -20.f, kTextureQualityMin,
                                   kTextureQualityMax, 4.f, "100%");
    Label(panel, "Draw Distance Note", "Draw distance applies from the next game on", {60.f, 20.f}, {560.f, 30.f}, 15.f)
        .SetColor(kHintColor);

    // Placed on the host and not on the panel, so the panel being hidden doesn't put the component
    // to sleep.
    auto& settings = host.AddComponent<game::SettingsManager>();
    screen.settings = &settings;
    settings.sensSlider = Ref<Slider>(*sensitivity.slider);
    settings.sensText = Ref<Text>(*sensitivity.value);
    settings.ddSlider = Ref<Slider>(*distance.slider);
    settings.ddText = Ref<Text>(*distance.value);
    settings.tqSlider = Ref<Slider>(*texture.slider);
    settings.tqText = Ref<Text>(*texture.value);
    const Ref<game::SettingsManager> ref(settings);
    // Makes a slider listener from a method of the settings component. The methods take no
    // argument, so the slider's new value is dropped; the component has the sliders in its own
    // fields. A change after the component is gone is ignored.
    auto on = [ref](void (game::SettingsManager::*handler)()) {
        return [ref, handler](float) {
            if (game::SettingsManager* s = ref.Get()) (s->*handler)();
        };
    };
    // Attached after the fields above are set, so a handler can't run with its slider or label
    // still missing.
    sensitivity.slider->onValueChanged.AddListener(on(&game::SettingsManager::SetSensValue));
    distance.slider->onValueChanged.AddListener(on(&game::SettingsManager::SetDDValue));
    texture.slider->onValueChanged.AddListener(on(&game::SettingsManager::SetTQValue));

    // Made after the panel and on the canvas itself, so the editor covers the panel and doesn't
    // depend on it being shown.
    SceneObject& editor = BuildLayoutEditor(canvas, screen);
    screen.editor = &editor;
    const Ref<SceneObject> editorRef(editor);
    TextButton(panel, kControlsOpenName, "CONTROL LAYOUT", {0.f, -110.f}, {300.f, 60.f}, [editorRef] {
        if (editorRef) editorRef->SetActive(true);
    }, kQuietButtonColor);
    // What going back means is left to the caller; with an empty function the button gets no
    // action. The function is moved, so it can't be used after this line.
    TextButton(panel, "Back", "BACK", {0.f, -220.f}, {220.f, 60.f}, std::move(back));
    // The caller shows the panel through the returned struct.
    panel.SetActive(false);
    return screen;
}

} // namespace ew::content
