/*
 * Keeps the lists of canvases and layout groups and turns the canvas trees into a flat,
 * back-to-front sequence of graphics. ForEachGraphic sorts the canvases and Walk descends each
 * one, passing position, clip, opacity and raycast state from parent to child; BuildDrawList turns
 * each visit into a DrawItem. Layouts must be applied before a walk for its rectangles to be
 * current, which BuildDrawList does itself and ForEachGraphic leaves to its caller. Walks share
 * the m_Parts cache, which is changed even from const methods.
 */
#include "engine/ui/UiService.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ew {

// The event system receives a service still under construction, with m_Gui not yet built, so its
// constructor may keep the reference but must not use the service through it.
UiService::UiService(App& app) : m_App(app), m_Events(app, *this) {}

void UiService::SetScreenSize(Vector2 size) {
    // Written as a negated "all good" test because comparisons with NaN are false, so NaN is
    // rejected along with zero, negative and infinite sides.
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
    // References whose canvas is already gone are dropped in the same pass.
    std::erase_if(m_Canvases, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

std::vector<Canvas*> UiService::Canvases() const {
    std::vector<Canvas*> out;
    for (auto& c : m_Canvases)
        if (Canvas* canvas = c.Get(); canvas && canvas->IsActiveAndEnabled()) out.push_back(canvas);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        // Lower sorting orders come first and are painted first; on a tie the canvas enabled later
        // ends up in front.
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
    // Boxes that do not overlap give an empty box, not a negative one: x ranges 0..10 and 20..30
    // give x0 = 20 and x1 = 10, and the max makes that 20..20.
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

using GraphicFn = std::function<void(Graphic&, const GraphicContext&)>;

Rect ScreenBox(const Affine2& toScreen, const Rect& r) {
    Vector2 c[4] = {toScreen.Apply(r.Min()), toScreen.Apply({r.xMin(), r.yMax()}), toScreen.Apply(r.Max()),
                    toScreen.Apply({r.xMax(), r.yMin()})};
    // All four corners are needed, since under rotation any of them can be the extreme one. A 10 x
    // 10 square turned by 45 degrees gets a box about 14.1 wide.
    Vector2 lo = c[0], hi = c[0];
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

} // namespace

const UiService::ObjectParts& UiService::PartsOf(const SceneObject& object) const {
    // Casting every component on every walk is most of a walk's cost, so the parts of an object
    // are kept while its component list is the same. Tokens make the check safe: a live token
    // only ever names its own component, so a new component at an old address is noticed.
    const auto& components = object.Components();
    auto it = m_Parts.find(&object);
    if (it != m_Parts.end()) {
        ObjectParts& parts = it->second;
        // The object's own token is checked too, because a new object may sit at the address used
        // as key. The size comparison also keeps the index in the loop below within the token
        // list.
        bool same = parts.objectToken->target == &object && parts.tokens.size() == components.size();
        for (size_t i = 0; same && i < components.size(); ++i)
            same = parts.tokens[i]->target == components[i].get();
        if (same) return parts;
    }
    ObjectParts parts;
    parts.objectToken = object.Token();
    for (auto& component : components) {
        Component* c = component.get();
        parts.tokens.push_back(c->Token());
        // The first RectNode wins, while graphics, groups and masks are all kept in component
        // order.
        if (auto* n = dynamic_cast<RectNode*>(c)) { if (!parts.node) parts.node = n; }
        else if (auto* g = dynamic_cast<Graphic*>(c)) parts.graphics.push_back(g);
        else if (auto* o = dynamic_cast<OpacityGroup*>(c)) parts.groups.push_back(o);
        else if (auto* m = dynamic_cast<RectMask*>(c)) parts.masks.push_back(m);
    }
    // Forget objects that are gone once the table has grown well past what is alive.
    if (m_Parts.size() > 2 * m_PartsAtLastPrune + 256) {
        // With 100 entries left after the last prune, the next one happens above 456 entries.
        // Spacing prunes by table size keeps the full scan rare.
        std::erase_if(m_Parts, [](auto& entry) { return !entry.second.objectToken->target; });
        m_PartsAtLastPrune = m_Parts.size();
    }
    return m_Parts[&object] = std::move(parts);
}

// Walks down one canvas carrying what every graphic needs, so nothing looks back up the tree.
void UiService::Walk(const SceneObject& object, const GraphicContext& parent, bool isCanvasRoot,
                     const GraphicFn& fn) const {
    // Its own flag is enough here: the walk only arrives through active parents, and
    // ForEachGraphic checks the canvas root against the whole hierarchy.
    if (!object.ActiveSelf()) return;
    const ObjectParts& parts = PartsOf(object);
    RectNode* node = parts.node;
    if (!node) return; // not an interface object: nothing below it is drawn by this canvas
    GraphicContext ctx = parent;
    for (OpacityGroup* g : parts.groups) {
        if (!g->Enabled()) continue;
        // Ignoring parents replaces what was inherited instead of multiplying it. Under a parent
        // at 0.5, a group with alpha 0.5 gives 0.25 normally and 0.5 when it ignores parents.
        // Groups earlier on the same object are discarded as well.
        if (g->IgnoreParentGroups()) {
            ctx.opacity = g->Alpha();
            ctx.raycasts = g->BlocksRaycasts();
        } else {
            ctx.opacity *= g->Alpha();
            ctx.raycasts = ctx.raycasts && g->BlocksRaycasts();
        }
    }
    Rect parentRect = isCanvasRoot ? Rect{} : parent.localRect;
    ctx.localRect = node->LocalRectIn(parentRect);
    ctx.toScreen = isCanvasRoot ? node->LocalToParentIn(parentRect) : parent.toScreen * node->LocalToParentIn(parentRect);
    for (RectMask* m : parts.masks)
        if (m->Enabled()) {
            // The narrowed clip applies to this object's own graphics as well as its descendants.
            // One enabled mask is enough, as a second on the same object would add the same box.
            ctx.clip = Intersect(ctx.clip, ScreenBox(ctx.toScreen, ctx.localRect));
            break;
        }
    // Copied: a callback may add components to this object, which rebuilds its parts.
    auto graphics = parts.graphics;
    // Own graphics are visited before the children, which puts children in front of their parent.
    for (Graphic* g : graphics)
        if (g->IsActiveAndEnabled()) fn(*g, ctx);
    const auto& children = object.Children();
    // Indexed, with the size read again each round, because a callback may add children and
    // invalidate iterators.
    for (size_t i = 0; i < children.size(); ++i) Walk(*children[i], ctx, false, fn);
}

void UiService::ForEachGraphic(const GraphicFn& fn) const {
    for (Canvas* canvas : Canvases()) {
        SceneObject& root = canvas->GetObject();
        if (!root.ActiveInHierarchy()) continue;
        GraphicContext start;
        start.canvasSortingOrder = canvas->SortingOrder();
        start.canvas = canvas;
        Walk(root, start, true, fn);
    }
}

void UiService::Register(VerticalLayoutGroup& group) {
    for (auto& g : m_LayoutGroups)
        if (g.Get() == &group) return;
    m_LayoutGroups.emplace_back(&group);
}

void UiService::Unregister(VerticalLayoutGroup& group) {
    std::erase_if(m_LayoutGroups, [&](const Ref<VerticalLayoutGroup>& g) { return !g || g.Get() == &group; });
}

void UiService::ApplyLayouts() {
    // Dead references must go first, since the loop below dereferences every entry.
    std::erase_if(m_LayoutGroups, [](const Ref<VerticalLayoutGroup>& g) { return !g; });
    if (m_LayoutGroups.empty()) return;
    // Parents first, so a group inside a laid-out row sees the row's final width.
    std::vector<std::pair<int, VerticalLayoutGroup*>> byDepth;
    for (auto& g : m_LayoutGroups) {
        // Counts the ancestors: a root object has depth 0, its child 1. Groups of equal depth keep
        // their registration order.
        int depth = 0;
        for (const SceneObject* o = g->GetObject().Parent(); o; o = o->Parent()) ++depth;
        byDepth.emplace_back(depth, g.Get());
    }
    std::stable_sort(byDepth.begin(), byDepth.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [depth, group] : byDepth)
        if (group->IsActiveAndEnabled()) group->Apply();
}

std::vector<DrawItem> UiService::BuildDrawList() {
    ApplyLayouts();
    std::vector<DrawItem> items;
    // The previous list's length is a good guess for this one and saves regrowing; a wrong guess
    // only costs memory or a reallocation.
    items.reserve(m_LastDrawCount);
    ForEachGraphic([&](Graphic& g, const GraphicContext& ctx) {
        DrawItem item;
        item.graphic = Ref<Graphic>(&g);
        item.object = Ref<SceneObject>(&g.GetObject());
        // Taken before the item is appended, so it equals the item's index.
        item.order = static_cast<int>(items.size());
        item.canvasSortingOrder = ctx.canvasSortingOrder;
        if (ctx.canvas && ctx.canvas->IsWorldSpace()) {
            item.worldSpace = true;
            item.worldTransform = ctx.canvas->GetTransform().LocalToWorldMatrix();
            item.worldScale = ctx.canvas->WorldUnitsPerCanvasUnit();
        }
        const Rect& r = ctx.localRect;
        item.corners = {ctx.toScreen.Apply(r.Min()), ctx.toScreen.Apply({r.xMin(), r.yMax()}),
                        ctx.toScreen.Apply(r.Max()), ctx.toScreen.Apply({r.xMax(), r.yMin()})};
        item.screenRect = ScreenBox(ctx.toScreen, r);
        item.clip = ctx.clip;
        item.opacity = ctx.opacity;
        item.color = g.GetColor() * g.Tint();
        item.color.a *= ctx.opacity;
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
            // Each run has its own colour, possibly from markup, so tint and opacity are applied
            // run by run: at opacity 0.5 a tinted alpha of 0.8 becomes 0.4. Runs() returns a copy,
            // so the text's cached runs stay untouched.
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
    m_LastDrawCount = items.size();
    return items;
}

void UiService::OnFrameBegin() {
    m_Events.Process();
    // Looked up without creating it, so a device with no Input service simply has no scrolling.
    if (Input* input = m_App.Service<Input>(); input && input->MouseScroll() != 0.f) {
        // Handlers run by Process may have changed the tree, so layouts are refreshed before the
        // scroll looks for its target.
        ApplyLayouts();
        m_Events.Scroll(input->MousePosition(), {0.f, input->MouseScroll()});
    }
}

void UiService::OnFrameEnd() { m_Gui.RunPass(); }

UiService& GetUi(App& app) {
    if (auto* ui = app.Service<UiService>()) return *ui;
    return app.SetService(std::make_unique<UiService>(app));
}

} // namespace ew
