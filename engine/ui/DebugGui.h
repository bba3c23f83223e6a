#pragma once
// A small immediate-mode panel for debug tools. Every frame, after the late updates, each
// registered panel function runs and calls Label, Toggle, HorizontalSlider and Button with a
// rectangle; the controls answer from the pointer happenings since the previous pass, and what
// they showed stays readable in Commands() until the next pass.
//
// GUI space: pixels from the top-left corner of the screen, y down.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/math/Shapes.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

struct GuiCommand {
    enum class Kind { Label, Toggle, Slider, Button };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    float value = 0.f; // toggle 0/1, slider value
    float min = 0.f, max = 0.f;
    int controlId = 0;
};

class DebugGui {
public:
    using PanelFn = std::function<void(DebugGui&)>;

    // The panel runs while its owner is active and enabled, and goes with it.
    void AddPanel(Component& owner, PanelFn panel);
    void RemovePanels(const Component& owner);

    void Label(const Rect& rect, std::string_view text);
    // Flips when clicked (pressed and released inside); returns the new value.
    bool Toggle(const Rect& rect, bool value, std::string_view text);
    // Follows the pointer from a press inside until its release; returns the new value.
    float HorizontalSlider(const Rect& rect, float value, float min, float max);
    // True in the pass in which it was clicked.
    bool Button(const Rect& rect, std::string_view text);

    const std::vector<GuiCommand>& Commands() const { return m_Commands; }

    // Driven by the interface service.
    void QueuePointer(const PointerInput& input, float screenHeight);
    void RunPass();

private:
    struct Panel {
        Ref<Component> owner;
        PanelFn fn;
    };
    // True when a press and release inside this control happened.
    bool Clicked(int id, const Rect& rect);

    std::vector<Panel> m_Panels;
    std::vector<PointerInput> m_Pending; // in GUI space
    std::map<int, int> m_ActiveControl;  // pointer id -> control id
    std::vector<GuiCommand> m_Commands;
    int m_NextControlId = 0;
};

} // namespace ew
