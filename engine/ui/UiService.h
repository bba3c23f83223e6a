#pragma once
// The device's interface: the screen, the canvases, the event system, the debug panels and the
// draw list the desktop client paints from.
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Shapes.h"
#include "engine/ui/DebugGui.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Text.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

namespace ew {

class Canvas;
class OpacityGroup;
class RectMask;
class VerticalLayoutGroup;

// What a walk down the interface tree knows about one graphic.
struct GraphicContext {
    Affine2 toScreen;          // the graphic's local space to screen pixels
    Rect localRect;            // its rectangle in that space
    std::optional<Rect> clip;  // screen box of the masks above, if any
    float opacity = 1.f;       // of the opacity groups above and on it
    bool raycasts = true;      // no group above stops pointer input
    int canvasSortingOrder = 0;
    const Canvas* canvas = nullptr;
};

// One graphic as it is to be drawn, back to front in list order.
struct DrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    Ref<Graphic> graphic;
    Ref<SceneObject> object;
    int order = 0;                    // position in the list
    int canvasSortingOrder = 0;
    // On a world-space canvas the corners and boxes are in canvas units, and the item is drawn at
    // worldTransform x (corner x worldScale, corner y x worldScale, 0).
    bool worldSpace = false;
    Matrix4 worldTransform{1.f};
    float worldScale = 1.f;
    std::array<Vector2, 4> corners{}; // screen: bottom-left, top-left, top-right, bottom-right
    Rect screenRect;                  // box around the corners
    std::optional<Rect> clip;         // draw only inside this screen box
    Color color;                      // colour x tint, alpha x opacity
    float opacity = 1.f;              // of the opacity groups above
    // Images.
    std::string sprite;
    Image::Type imageType = Image::Type::Simple;
    Image::FillMethod fillMethod = Image::FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.f;
    // Texts: runs carry their final colours.
    std::vector<TextRun> runs;
    std::vector<std::string> lines;
    float fontSize = 0.f;
    float lineSpacing = 1.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font;
};

class UiService : public AppService {
public:
    explicit UiService(App& app);

    // Screen pixels; 1280 x 720 until the device says otherwise.
    Vector2 ScreenSize() const { return m_ScreenSize; }
    // Ignored (with a log line) unless both sides are positive and finite.
    void SetScreenSize(Vector2 size);

    EventSystem& Events() { return m_Events; }
    const EventSystem& Events() const { return m_Events; }
    DebugGui& Gui() { return m_Gui; }

    // Canvases register themselves while enabled.
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    // Back to front: by sorting order, then by the order they were enabled; world-space canvases
    // are listed too (the draw list keeps them apart by their flag).
    std::vector<Canvas*> Canvases() const;

    // Lays out every vertical layout group, parents first.
    void ApplyLayouts();
    std::vector<DrawItem> BuildDrawList();

    // Calls fn for every active, enabled graphic of the canvases, back to front. An object without
    // a RectNode ends the interface tree: nothing below it is drawn.
    void ForEachGraphic(const std::function<void(Graphic&, const GraphicContext&)>& fn) const;

    // Layout groups register themselves while enabled.
    void Register(VerticalLayoutGroup& group);
    void Unregister(VerticalLayoutGroup& group);

    ServiceStage Stage() const override { return ServiceStage::Interface; }
    void OnFrameBegin() override;
    void OnFrameEnd() override;

    uint64_t NextEnableOrder() { return ++m_EnableCounter; }

private:
    using GraphicFn = std::function<void(Graphic&, const GraphicContext&)>;
    struct ObjectParts {
        std::shared_ptr<LifeToken> objectToken;
        std::vector<std::shared_ptr<LifeToken>> tokens; // of the components, in order
        RectNode* node = nullptr;
        std::vector<Graphic*> graphics;
        std::vector<OpacityGroup*> groups;
        std::vector<RectMask*> masks;
    };
    const ObjectParts& PartsOf(const SceneObject& object) const;
    void Walk(const SceneObject& object, const GraphicContext& parent, bool isCanvasRoot, const GraphicFn& fn) const;

    App& m_App;
    mutable std::unordered_map<const SceneObject*, ObjectParts> m_Parts;
    mutable size_t m_PartsAtLastPrune = 0;
    size_t m_LastDrawCount = 0;
    Vector2 m_ScreenSize{1280.f, 720.f};
    std::vector<Ref<Canvas>> m_Canvases;
    std::vector<Ref<VerticalLayoutGroup>> m_LayoutGroups;
    uint64_t m_EnableCounter = 0;
    EventSystem m_Events;
    DebugGui m_Gui;
};

// The device's interface, added (after its input) on first use.
UiService& GetUi(App& app);

} // namespace ew
