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
#include <optional>
#include <string>
#include <vector>

namespace ew {

class Canvas;

// One graphic as it is to be drawn, back to front in list order.
struct DrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    Ref<Graphic> graphic;
    Ref<SceneObject> object;
    int order = 0;                    // position in the list
    int canvasSortingOrder = 0;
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
    // Back to front: by sorting order, then by the order they were enabled.
    std::vector<Canvas*> Canvases() const;

    // Lays out every vertical layout group, parents first.
    void ApplyLayouts();
    std::vector<DrawItem> BuildDrawList();

    // Calls fn(graphic, localToScreen, clip) for every active, enabled graphic, back to front.
    void ForEachGraphic(const std::function<void(Graphic&, const Affine2&, const std::optional<Rect>&)>& fn) const;

    void OnFrameBegin() override;
    void OnFrameEnd() override;

    uint64_t NextEnableOrder() { return ++m_EnableCounter; }

private:
    App& m_App;
    Vector2 m_ScreenSize{1280.f, 720.f};
    std::vector<Ref<Canvas>> m_Canvases;
    uint64_t m_EnableCounter = 0;
    EventSystem m_Events;
    DebugGui m_Gui;
};

// The device's interface, added (after its input) on first use.
UiService& GetUi(App& app);

} // namespace ew
