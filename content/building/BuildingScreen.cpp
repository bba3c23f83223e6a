/*
 * Builds the build-mode buttons and the ring-shaped building menu, and wires them to the menu
 * component. BuildBuildingScreen places the category buttons around the ring by angle, gives each
 * a hidden row of piece buttons and links every piece button to its template. The helpers must
 * already hold their piece templates, so BuildBuildingPart has to run first. The build buttons,
 * the rows, the menu content and the close button all start inactive, while the menu component
 * sits on the root and stays active.
 */
#include "content/building/BuildingScreen.h"

#include "content/building/BuildingContent.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenControls.h"
#include "engine/math/Rotation.h"
#include "engine/ui/Ui.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingMenu.h"
#include "game/building/BuildingPiece.h"

#include <string>
#include <vector>

namespace ew::content {
namespace {

// The strings in `pieces` serve as button captions and as keys for FindPieceTemplate, so they must
// match the piece names exactly.
struct CategoryData {
    const char* name;
    std::vector<std::string> pieces;
};

// Index i + 1 on the ring; 0 would show no pieces.
std::vector<CategoryData> Categories() {
    return {{"Foundations", {"Foundation", "Pillar"}},
            {"Walls", {"Wall", "Door", "Window"}},
            {"Floors", {"Floor", "Roof"}},
            {"Stairs", {"Outer Stairs", "Inner Stairs"}}};
}

// Indexed by ring index, not by position in Categories(). Entry 0 has a name here but gets no
// button.
constexpr const char* kCategoryButtonNames[] = {"Category 0", "Category 1", "Category 2", "Category 3", "Category 4"};
constexpr Color kPanel{0.1f, 0.11f, 0.12f, 0.82f};
constexpr Color kButton{0.22f, 0.24f, 0.26f, 0.95f};

SceneObject& Node(Scene& scene, const std::string& name, SceneObject& parent, Vector2 at, Vector2 size) {
    SceneObject& o = scene.CreateObject(name, &parent);
    RectNode& node = EnsureRectNode(o);
    node.SetAnchoredPosition(at);
    node.SetSizeDelta(size);
    return o;
}

void PaletteLabel(Scene& scene, SceneObject& parent, const std::string& text, float size) {
    SceneObject& o = scene.CreateObject("Label", &parent);
    EnsureRectNode(o).Stretch();
    Text& t = o.AddComponent<Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetAlignment(TextAnchor::MiddleCenter);
    // The label covers its whole parent. If it took pointer hits, it would catch the presses meant
    // for the button below it.
    t.SetRaycastTarget(false);
}

Button& MenuButton(Scene& scene, const std::string& name, const std::string& text, SceneObject& parent, Vector2 at,
                   Vector2 size, const char* sprite) {
    SceneObject& o = Node(scene, name, parent, at, size);
    Image& image = AddImage(o, sprite, kButton);
    auto& button = o.AddComponent<Button>();
    // The button needs to know its image, so that it can show its state on it.
    button.SetTargetGraphic(&image);
    PaletteLabel(scene, o, text, 20.f);
    return button;
}

// A round on-screen control held like the other action buttons.
OnScreenButton& BuildControl(Scene& scene, SceneObject& parent, const char* buttonName, const char* text, Vector2 at,
                             float size, Color color) {
    SceneObject& b = scene.CreateObject(std::string(buttonName) + " Button", &parent);
    // The anchors are the bottom right corner and the pivot is the middle, so `at` runs from that
    // corner to the button's centre: {-150, 200} is 150 to the left and 200 up. This keeps the
    // controls in place at any screen size.
    PlaceRect(b, {1.f, 0.f}, {1.f, 0.f}, {0.5f, 0.5f}, at, {size, size});
    AddImage(b, "UI/Button Circle", color);
    auto& button = b.AddComponent<OnScreenButton>();
    button.SetButtonName(buttonName);
    PaletteLabel(scene, b, text, 22.f);
    return button;
}

// A turn button moves the "Rotate Object" axis for the frame it is pressed in, as a tap of Q or E
// would: one press turns a free preview by one step of the builder.
void TurnControl(Scene& scene, SceneObject& parent, const char* buttonName, const char* text, Vector2 at, float sign) {
    OnScreenButton& button = BuildControl(scene, parent, buttonName, text, at, 90.f, Color{0.16f, 0.18f, 0.2f, 0.85f});
    App& app = scene.GetApp();
    // The listener keeps the app by reference, so the button must not outlive it; the sign is
    // copied.
    button.onPress.AddListener([&app, sign] { GetInput(app).AddVirtualAxisDelta(kRotateObjectAxis, sign); });
}

} // namespace

const char* CategoryButtonName(int index) {
    // An index outside 0 to 4 gives an empty string instead of reading past the array. The 5 has
    // to follow the array's length.
    return index >= 0 && index < 5 ? kCategoryButtonNames[index] : "";
}

BuildingScreen BuildBuildingScreen(Scene& scene, SceneObject& root, SceneObject& controlButtons, SceneObject& hotbar,
                                   const game::BuildingHelpers& helpers) {
    BuildingScreen screen;

    // Build mode: place and leave, where the attack and jump buttons sit.
    SceneObject& build = scene.CreateObject(kBuildButtonsName, &root);
    // Stretched over the whole root, so the corner its buttons are anchored to is the corner of
    // the screen area and not of a small box.
    EnsureRectNode(build).Stretch();
    BuildControl(scene, build, "PlaceObject", "Place", {-150.f, 200.f}, 150.f, Color{0.2f, 0.6f, 0.25f, 0.9f});
    BuildControl(scene, build, "ExitBuildMode", "Exit", {-300.f, 110.f}, 110.f, Color{0.16f, 0.18f, 0.2f, 0.85f});
    TurnControl(scene, build, kTurnLeftButtonName, "<", {-225.f, 335.f}, -1.f);
    TurnControl(scene, build, kTurnRightButtonName, ">", {-75.f, 335.f}, 1.f);
    // Hidden until a piece is being placed; the menu gets this group below as its BuildButtons.
    build.SetActive(false);
    screen.buildButtons = &build;

    SceneObject& menuObject = Node(scene, kBuildingMenuName, root, {0.f, 20.f}, {620.f, 620.f});
    auto& window = menuObject.AddComponent<ew::Window>();
    SceneObject& content = Node(scene, "Content", menuObject, {0.f, 0.f}, {620.f, 620.f});
    AddImage(content, "UI/Stick Circle", kPanel, false);
    // On the root and not inside the window's content, so switching the content off does not
    // switch off the menu itself.
    auto& menu = root.AddComponent<game::BuildingMenu>();
    menu.m_Window = Ref<ew::Window>(window);
    // Degrees between neighbours on the ring: four categories at 90 fill the circle. A different
    // number of categories needs a different spacing, or buttons overlap or leave a gap.
    menu.m_Spacing = 90.f;
    menu.ControlButtons = Ref<SceneObject>(controlButtons);
    menu.BuildButtons = Ref<SceneObject>(build);
    menu.Hotbar = Ref<SceneObject>(hotbar);

    // Starts straight up at the ring's distance, which is the place of index 4.
    SceneObject& highlight = Node(scene, "Selection", content, {0.f, menu.m_Distance}, {150.f, 70.f});
    AddImage(highlight, "UI/Round Panel", Color{0.95f, 0.75f, 0.2f, 0.9f}, false);
    menu.m_SelectionHighlight = Ref<SceneObject>(highlight);
    SceneObject& nameObject = Node(scene, "Category Name", content, {0.f, 90.f}, {300.f, 40.f});
    Text& name = nameObject.AddComponent<Text>();
    name.SetFontSize(26.f);
    name.SetAlignment(TextAnchor::MiddleCenter);
    name.SetRaycastTarget(false);
    menu.m_CategoryName = Ref<Text>(name);

    const std::vector<CategoryData> categories = Categories();
    for (std::size_t c = 0; c < categories.size(); ++c) {
        const int index = static_cast<int>(c) + 1;
        // The negative angle goes clockwise from straight up: index 1 turns by -90 and lands on
        // the right, 2 at the bottom, 3 on the left, and 4 comes full circle to the top.
        const Quaternion turn = AngleAxis(-menu.m_Spacing * static_cast<float>(index), Vector3(0.f, 0.f, 1.f));
        const Vector3 at = turn * Vector3(0.f, 1.f, 0.f) * menu.m_Distance;
        Button& button = MenuButton(scene, kCategoryButtonNames[index], categories[c].name, content, {at.x, at.y},
                                    {140.f, 60.f}, "UI/Round Panel");
        auto& category = button.GetObject().AddComponent<game::BuildingCategory>();
        category.BuildingMenu = Ref<game::BuildingMenu>(menu);
        category.CategoryIndex = index;
        category.m_CategoryName = categories[c].name;

        // All rows sit on the same spot in the middle of the ring, so no more than one should be
        // active at a time.
        SceneObject& pieces = Node(scene, std::string(categories[c].name) + " Pieces", content, {0.f, 0.f}, {400.f, 80.f});
        const float width = 120.f;
        // Centres the row on its parent. Three pieces start at -120 and stand at -120, 0 and 120;
        // two stand at -60 and 60.
        const float left = -0.5f * width * static_cast<float>(categories[c].pieces.size() - 1);
        for (std::size_t p = 0; p < categories[c].pieces.size(); ++p) {
            const std::string& pieceName = categories[c].pieces[p];
            const Vector2 offset(left + width * static_cast<float>(p), 0.f);
            Button& pieceButton = MenuButton(scene, kPieceButtonPrefix + pieceName, pieceName, pieces, offset,
                                             {112.f, 64.f}, "UI/Button");
            auto& entry = pieceButton.GetObject().AddComponent<game::GUISystem::BuildingPiece>();
            entry.BuildingMenu = Ref<game::BuildingMenu>(menu);
            entry.m_PieceName = pieceName;
            // The same offset the button was just placed at, so the menu's idea of its place
            // agrees with the layout.
            entry.m_DesiredOffset = offset;
            // Looked up once, while the screen is built. Templates added to the helpers later do
            // not reach the buttons.
            entry.m_BuildableObject = Ref<game::BuildingPiece>(helpers.FindPieceTemplate(pieceName));
        }
        pieces.SetActive(false);
        category.m_PiecesParent = Ref<SceneObject>(pieces);
        // Added in ring order, so position 0 of the list holds the category with index 1.
        menu.m_Categories.emplace_back(category);
    }
    // The content goes off, not the object with the window component, which stays active.
    content.SetActive(false);

    // A child of the root, outside the content, so it has to be hidden on its own and is handed to
    // the menu separately.
    Button& close = MenuButton(scene, kBuildingCloseButtonName, "X", root, {600.f, 320.f}, {60.f, 60.f}, "UI/Button");
    close.GetObject().SetActive(false);
    menu.CloseButton = Ref<Button>(close);
    screen.menu = &menu;
    return screen;
}

} // namespace ew::content
