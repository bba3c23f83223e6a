/*
 * Runs the debug panels and lets their controls answer from queued pointer events. QueuePointer
 * collects events between passes; RunPass then calls each live panel, whose controls claim presses
 * in m_ActiveControl and append to the command list. Control ids are handed out in call order, so
 * a press and a release in different passes match only if the panels make the same sequence of
 * calls in both.
 */
#include "engine/ui/DebugGui.h"

#include "engine/math/MathUtil.h"

#include <algorithm>

namespace ew {

void DebugGui::AddPanel(Component& owner, PanelFn panel) { m_Panels.push_back({Ref<Component>(owner), std::move(panel)}); }

void DebugGui::RemovePanels(const Component& owner) {
    std::erase_if(m_Panels, [&](const Panel& p) { return p.owner.Get() == &owner || !p.owner; });
}

void DebugGui::QueuePointer(const PointerInput& input, float screenHeight) {
    PointerInput gui = input;
    // Input has y up and the GUI has y down: on a 720 pixel high screen, y = 700 becomes 20.
    gui.position.y = screenHeight - input.position.y;
    m_Pending.push_back(gui);
}

void DebugGui::RunPass() {
    m_Commands.clear();
    m_NextControlId = 0;
    std::erase_if(m_Panels, [](const Panel& p) { return !p.owner; });
    // Iterates over a copy so that a panel function may add or remove panels during the pass. The
    // owner is tested again in the loop because an earlier panel may have destroyed or disabled
    // it.
    auto panels = m_Panels;
    for (auto& p : panels)
        if (Component* owner = p.owner.Get(); owner && owner->IsActiveAndEnabled()) p.fn(*this);
    // A press that no control took is forgotten with the pass.
    for (auto& e : m_Pending)
        if (e.kind == PointerInput::Kind::Up) m_ActiveControl.erase(e.pointerId);
    // Cleared after the last panel, because each control scans the whole queue for itself.
    m_Pending.clear();
}

void DebugGui::Label(const Rect& rect, std::string_view text) {
    // Labels use up an id too, so showing or hiding one shifts the ids of the controls after it.
    m_Commands.push_back({GuiCommand::Kind::Label, rect, std::string(text), 0.f, 0.f, 0.f, m_NextControlId++});
}

bool DebugGui::Clicked(int id, const Rect& rect) {
    bool clicked = false;
    for (auto& e : m_Pending) {
        // Events are replayed in order, so a press and release queued for the same pass still
        // count as a click. A release outside the rectangle frees the pointer without clicking.
        if (e.kind == PointerInput::Kind::Down && rect.Contains(e.position)) m_ActiveControl[e.pointerId] = id;
        else if (e.kind == PointerInput::Kind::Up) {
            auto it = m_ActiveControl.find(e.pointerId);
            if (it != m_ActiveControl.end() && it->second == id) {
                clicked = clicked || rect.Contains(e.position);
                m_ActiveControl.erase(it);
            }
        }
    }
    return clicked;
}

bool DebugGui::Toggle(const Rect& rect, bool value, std::string_view text) {
    int id = m_NextControlId++;
    if (Clicked(id, rect)) value = !value;
    m_Commands.push_back({GuiCommand::Kind::Toggle, rect, std::string(text), value ? 1.f : 0.f, 0.f, 1.f, id});
    return value;
}

bool DebugGui::Button(const Rect& rect, std::string_view text) {
    int id = m_NextControlId++;
    bool clicked = Clicked(id, rect);
    m_Commands.push_back({GuiCommand::Kind::Button, rect, std::string(text), clicked ? 1.f : 0.f, 0.f, 1.f, id});
    return clicked;
}

float DebugGui::HorizontalSlider(const Rect& rect, float value, float min, float max) {
    int id = m_NextControlId++;
    // With x = 10, width 200 and a range of 0 to 5, a pointer at x = 60 is a quarter along and
    // gives 1.25. Positions beyond either end give the end value, and a rectangle without width
    // gives min.
    auto valueAt = [&](float x) {
        if (rect.width <= 0.f) return min;
        return LerpUnclamped(min, max, Clamp01((x - rect.x) / rect.width));
    };
    for (auto& e : m_Pending) {
        auto it = m_ActiveControl.find(e.pointerId);
        bool mine = it != m_ActiveControl.end() && it->second == id;
        if (e.kind == PointerInput::Kind::Down && rect.Contains(e.position)) {
            m_ActiveControl[e.pointerId] = id;
            value = valueAt(e.position.x);
        } else if (e.kind == PointerInput::Kind::Move && mine) {
            // Only ownership of the pointer counts here, so the slider keeps following when the
            // pointer leaves its rectangle.
            value = valueAt(e.position.x);
        } else if (e.kind == PointerInput::Kind::Up && mine) {
            value = valueAt(e.position.x);
            m_ActiveControl.erase(it);
        }
    }
    m_Commands.push_back({GuiCommand::Kind::Slider, rect, {}, value, min, max, id});
    return value;
}

} // namespace ew
