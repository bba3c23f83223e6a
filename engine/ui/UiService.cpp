#include "engine/ui/UiService.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace ew {

UiService::UiService(App& app) : m_App(app), m_Events(app, *this) {}

void UiService::SetScreenSize(Vector2 size) {
    if (!(size.x > 0.f && size.y > 0.f && std::isfinite(size.x) && std::isfinite(size.y))) {
        m_App.GetLog().Warning("[UI] - Screen size {}x{} ignored.", size.x, size.y);
        return;
    }
    m_ScreenSize = size;
}

void UiService::Register(Canvas& canvas) {
    for (auto& c : m_Canvases)
        if (c.Get() == &canvas) return;
    m_Canvases.emplace_back(&canvas);
}

void UiService::Unregister(Canvas& canvas) {
    std::erase_if(m_Canvases, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

std::vector<Canvas*> UiService::Canvases() const {
    std::vector<Canvas*> out;
    for (auto& c : m_Canvases)
        if (Canvas* canvas = c.Get(); canvas && canvas->IsActiveAndEnabled()) out.push_back(canvas);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
        return a->EnableOrder() < b->EnableOrder();
    });
    return out;
}

namespace {

std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    float x0 = std::max(a->xMin(), b.xMin()), y0 = std::max(a->yMin(), b.yMin());
    float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

using GraphicFn = std::function<void(Graphic&, const Affine2&, const std::optional<Rect>&)>;

void Walk(const SceneObject& object, const Affine2& parentToScreen, bool isCanvasRoot, std::optional<Rect> clip,
          const GraphicFn& fn) {
    if (!object.ActiveSelf()) return;
    auto* node = object.GetComponent<RectNode>();
    if (!node) return; // not an interface object: nothing below it is drawn by this canvas
    Affine2 toScreen = isCanvasRoot ? node->LocalToParent() : parentToScreen * node->LocalToParent();
    if (auto* mask = object.GetComponent<RectMask>(); mask && mask->Enabled()) {
        Rect r = node->LocalRect();
        Vector2 c[4] = {toScreen.Apply(r.Min()), toScreen.Apply({r.xMin(), r.yMax()}), toScreen.Apply(r.Max()),
                        toScreen.Apply({r.xMax(), r.yMin()})};
        Vector2 lo = c[0], hi = c[0];
        for (auto& p : c) { lo = glm::min(lo, p); hi = glm::max(hi, p); }
        clip = Intersect(clip, Rect::MinMax(lo.x, lo.y, hi.x, hi.y));
    }
    for (auto& component : object.Components())
        if (auto* g = dynamic_cast<Graphic*>(component.get()); g && g->IsActiveAndEnabled()) fn(*g, toScreen, clip);
    // Index loop: a callback never changes the hierarchy, but be safe against growth.
    const auto& children = object.Children();
    for (size_t i = 0; i < children.size(); ++i) Walk(*children[i], toScreen, false, clip, fn);
}

} // namespace

void UiService::ForEachGraphic(const GraphicFn& fn) const {
    for (Canvas* canvas : Canvases()) {
        SceneObject& root = canvas->GetObject();
        if (!root.ActiveInHierarchy()) continue;
        Walk(root, Affine2{}, true, std::nullopt, fn);
    }
}

void UiService::ApplyLayouts() {
    for (Canvas* canvas : Canvases()) {
        for (auto* group : canvas->GetObject().GetComponentsInChildren<VerticalLayoutGroup>())
            if (group->IsActiveAndEnabled()) group->Apply();
    }
}

std::vector<DrawItem> UiService::BuildDrawList() {
    ApplyLayouts();
    std::vector<DrawItem> items;
    ForEachGraphic([&](Graphic& g, const Affine2& toScreen, const std::optional<Rect>& clip) {
        DrawItem item;
        item.graphic = Ref<Graphic>(&g);
        item.object = Ref<SceneObject>(&g.GetObject());
        item.order = static_cast<int>(items.size());
        if (Canvas* c = g.Node().GetCanvas()) item.canvasSortingOrder = c->SortingOrder();
        Rect r = g.Node().LocalRect();
        item.corners = {toScreen.Apply(r.Min()), toScreen.Apply({r.xMin(), r.yMax()}), toScreen.Apply(r.Max()),
                        toScreen.Apply({r.xMax(), r.yMin()})};
        Vector2 lo = item.corners[0], hi = item.corners[0];
        for (auto& p : item.corners) { lo = glm::min(lo, p); hi = glm::max(hi, p); }
        item.screenRect = Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
        item.clip = clip;
        item.opacity = g.GroupOpacity();
        item.color = g.DrawColor();
        if (auto* image = dynamic_cast<Image*>(&g)) {
            item.kind = DrawItem::Kind::Image;
            item.sprite = image->Sprite();
            item.imageType = image->GetType();
            item.fillMethod = image->GetFillMethod();
            item.fillOrigin = image->FillOrigin();
            item.fillAmount = image->FillAmount();
        } else if (auto* text = dynamic_cast<Text*>(&g)) {
            item.kind = DrawItem::Kind::Text;
            item.runs = text->Runs();
            for (auto& run : item.runs) {
                run.color = run.color * g.Tint();
                run.color.a *= item.opacity;
            }
            item.lines = text->Lines();
            item.fontSize = text->FontSize();
            item.lineSpacing = text->LineSpacing();
            item.alignment = text->Alignment();
            item.font = text->Font();
        }
        items.push_back(std::move(item));
    });
    return items;
}

void UiService::OnFrameBegin() { m_Events.Process(); }

void UiService::OnFrameEnd() { m_Gui.RunPass(); }

UiService& GetUi(App& app) {
    if (auto* ui = app.Service<UiService>()) return *ui;
    GetInput(app); // the interface reads the input, so the input's hooks run first
    return app.SetService(std::make_unique<UiService>(app));
}

} // namespace ew
