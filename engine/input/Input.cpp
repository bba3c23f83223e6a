/*
 * Turns fed device events into state that gameplay polls by key, touch or name. Each feeding
 * method validates its input, updates the held state and sets one-frame flags; mouse and touch
 * events are also appended to one ordered pointer queue. OnFrameBegin must run after feeding and
 * before GetAxis is read, since it alone advances the eased key axes. OnFrameEnd then clears
 * everything that lasts one frame, while held state and the pointer queue carry over. Named reads
 * combine the device value with on-screen controls kept in separate lists, matched by name alone.
 */
#include "engine/input/Input.h"

#include "engine/input/Utf8.h"
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace ew {

namespace {
size_t Index(Key key) { return static_cast<size_t>(key); }
size_t Index(PointerButton button) { return static_cast<size_t>(button); }
// Refusing None lets unset keys in axis and button definitions go straight to GetKey, which reads
// them as not held.
bool ValidKey(Key key) { return key != Key::None && key < Key::Count; }
} // namespace

Input::Input(App& app) : m_App(app) { DefineDefaults(); }

// Defining a name again replaces it, so a later call restores these entries and leaves other names
// alone. At sensitivity 0.1, a mouse movement of 20 pixels reads as 2.
void Input::DefineDefaults() {
    DefineAxis({.name = "Horizontal", .positive = Key::D, .negative = Key::A,
                .altPositive = Key::RightArrow, .altNegative = Key::LeftArrow});
    DefineAxis({.name = "Vertical", .positive = Key::W, .negative = Key::S,
                .altPositive = Key::UpArrow, .altNegative = Key::DownArrow});
    DefineAxis({.name = "Mouse X", .source = AxisSource::MouseX, .sensitivity = 0.1f});
    DefineAxis({.name = "Mouse Y", .source = AxisSource::MouseY, .sensitivity = 0.1f});
    DefineAxis({.name = "Mouse ScrollWheel", .source = AxisSource::MouseScroll, .sensitivity = 0.1f});
    DefineAxis({.name = "Rotate Object", .positive = Key::E, .negative = Key::Q});
    DefineButton({.name = "Inventory", .key = Key::Tab, .altKey = Key::I});
    DefineButton({.name = "Interact", .key = Key::F});
    DefineButton({.name = "Jump", .key = Key::Space});
    DefineButton({.name = "Run", .key = Key::LeftShift});
    DefineButton({.name = "Crouch", .key = Key::C});
    DefineButton({.name = "Attack", .mouseButton = 0});
    DefineButton({.name = "Aim", .mouseButton = 1});
    DefineButton({.name = "PlaceObject", .key = Key::B});
    DefineButton({.name = "ExitBuildMode", .key = Key::X});
}

// ---- feeding ----

void Input::PressKey(Key key) {
    // A repeated press of a held key stops here, so key repeat doesn't raise Down again.
    if (!ValidKey(key) || m_Held[Index(key)]) return;
    m_Held[Index(key)] = true;
    m_Down[Index(key)] = true;
}

void Input::ReleaseKey(Key key) {
    if (!ValidKey(key) || !m_Held[Index(key)]) return;
    // Down is left set: a key pressed and released between two frames reads Down and Up together,
    // while GetKey is already false.
    m_Held[Index(key)] = false;
    m_Up[Index(key)] = true;
}

void Input::TapKey(Key key) {
    if (!ValidKey(key)) return;
    PressKey(key);
    // Queued even if the key was already held, so a tap also ends an earlier press. A second tap
    // in the same frame is harmless, because ReleaseKey ignores a key that is no longer held.
    m_ReleaseAfterFrame.push_back(key);
}

void Input::TypeText(std::string_view text) {
    if (!utf8::IsValid(text)) {
        m_App.GetLog().Warning("[Input] - Typed text that is not valid UTF-8 was dropped.");
        return;
    }
    m_TypedText += utf8::WithoutControls(text);
}

// Rejects infinities as well as NaN; either would spoil the deltas computed from the position.
bool Input::ValidPosition(Vector2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void Input::SetMousePosition(Vector2 position) {
    if (!ValidPosition(position)) {
        m_App.GetLog().Warning("[Input] - A mouse position that is not a number was dropped.");
        return;
    }
    // The known flag matters for a first report at (0, 0), which equals the initial value and
    // would otherwise be taken for no change.
    if (position == m_MousePosition && m_MouseKnown) return;
    if (!m_MouseKnown) m_MouseAtFrameStart = position; // no jump on the first report
    m_MouseKnown = true;
    m_MousePosition = position;
    bool anyHeld = false;
    for (size_t b = 0; b < m_MouseHeld.size(); ++b)
        if (m_MouseHeld[b]) {
            // Each held button is a pointer of its own, so dragging with left and right queues two
            // moves, for ids -1 and -2.
            anyHeld = true;
            QueuePointer({PointerInput::Kind::Move, MousePointerId(static_cast<PointerButton>(b)), position,
                          static_cast<PointerButton>(b)});
        }
    if (anyHeld) return;
    // A mouse moving with no button held only changes what it hovers; one report a frame is enough.
    if (!m_PointerQueue.empty() && m_PointerQueue.back().kind == PointerInput::Kind::Move &&
        m_PointerQueue.back().pointerId == MousePointerId(PointerButton::Left) && !m_MouseHeld[0]) {
        // Only the newest entry may be overwritten. Once a press, release or touch has been queued
        // after the last hover move, a new move is appended, so the order of events is kept.
        m_PointerQueue.back().position = position;
        return;
    }
    QueuePointer({PointerInput::Kind::Move, MousePointerId(PointerButton::Left), position, PointerButton::Left});
}

void Input::PressMouseButton(PointerButton button) {
    size_t b = Index(button);
    if (b >= m_MouseHeld.size() || m_MouseHeld[b]) return;
    m_MouseHeld[b] = true;
    m_MouseDown[b] = true;
    // The event carries the last reported position, so feed SetMousePosition before the press for
    // it to land in the right place.
    QueuePointer({PointerInput::Kind::Down, MousePointerId(button), m_MousePosition, button});
}

void Input::ReleaseMouseButton(PointerButton button) {
    size_t b = Index(button);
    if (b >= m_MouseHeld.size() || !m_MouseHeld[b]) return;
    m_MouseHeld[b] = false;
    m_MouseUp[b] = true;
    QueuePointer({PointerInput::Kind::Up, MousePointerId(button), m_MousePosition, button});
}

void Input::ScrollMouse(float notches) {
    if (!std::isfinite(notches)) return;
    m_Scroll += notches;
}

// Skips ended touches, so a finger lifted and put down again within one frame gets a fresh entry
// beside the ended one. The pointer goes stale once m_Touches grows or is erased from.
Touch* Input::FindTouchMutable(int fingerId) {
    for (auto& t : m_Touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) return &t;
    return nullptr;
}

const Touch* Input::FindTouch(int fingerId) const {
    for (auto& t : m_Touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) return &t;
    return nullptr;
}

bool Input::BeginTouch(int fingerId, Vector2 position) {
    // Negative ids are taken by the mouse buttons in the shared pointer queue.
    if (fingerId < 0) {
        m_App.GetLog().Warning("[Input] - Touch {} dropped: finger ids start at 0.", fingerId);
        return false;
    }
    if (!ValidPosition(position)) {
        m_App.GetLog().Warning("[Input] - Touch {} dropped: its position is not a number.", fingerId);
        return false;
    }
    if (FindTouch(fingerId)) {
        m_App.GetLog().Warning("[Input] - Touch {} is already down.", fingerId);
        return false;
    }
    // Counts only fingers still down. The list itself can be longer: ten lifted and ten new ones
    // in one frame make twenty entries.
    if (TouchCount() >= kMaxTouches) {
        m_App.GetLog().Warning("[Input] - Touch {} dropped: too many fingers.", fingerId);
        return false;
    }
    m_Touches.push_back({fingerId, position, Vector2(0.f), TouchPhase::Began});
    QueuePointer({PointerInput::Kind::Down, fingerId, position, PointerButton::Left});
    return true;
}

void Input::MoveTouch(int fingerId, Vector2 position) {
    Touch* t = FindTouchMutable(fingerId);
    if (!t || !ValidPosition(position)) return;
    // Adds up over the frame: moves from x 10 to 15 and then to 22 give a delta of 12.
    t->deltaPosition += position - t->position;
    t->position = position;
    // Began is kept for the whole first frame even if the finger moves, so readers polling the
    // phase don't miss the start.
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
    QueuePointer({PointerInput::Kind::Move, fingerId, position, PointerButton::Left});
}

void Input::EndTouch(int fingerId) {
    if (Touch* t = FindTouchMutable(fingerId)) EndTouch(fingerId, t->position);
}

void Input::EndTouch(int fingerId, Vector2 position) {
    Touch* t = FindTouchMutable(fingerId);
    if (!t) return;
    if (!ValidPosition(position)) position = t->position;
    // Going through MoveTouch puts the last stretch into deltaPosition and queues a Move ahead of
    // the Up. It doesn't end or remove the touch, so the lookup below finds it again.
    if (position != t->position) MoveTouch(fingerId, position);
    t = FindTouchMutable(fingerId);
    // The entry stays in the list until OnFrameEnd, which lets this frame's readers see the lift.
    t->phase = TouchPhase::Ended;
    QueuePointer({PointerInput::Kind::Up, fingerId, position, PointerButton::Left});
}

// ---- raw reading ----

bool Input::GetKey(Key key) const { return ValidKey(key) && m_Held[Index(key)]; }
bool Input::GetKeyDown(Key key) const { return ValidKey(key) && m_Down[Index(key)]; }
bool Input::GetKeyUp(Key key) const { return ValidKey(key) && m_Up[Index(key)]; }
bool Input::AnyKeyDown() const { return std::find(m_Down.begin(), m_Down.end(), true) != m_Down.end(); }

// The bound check comes before the array access because named buttons cast a plain int to
// PointerButton; a number above 2 reads as not held.
bool Input::GetMouseButton(PointerButton b) const { return Index(b) < 3 && m_MouseHeld[Index(b)]; }
bool Input::GetMouseButtonDown(PointerButton b) const { return Index(b) < 3 && m_MouseDown[Index(b)]; }
bool Input::GetMouseButtonUp(PointerButton b) const { return Index(b) < 3 && m_MouseUp[Index(b)]; }

int Input::TouchCount() const {
    return static_cast<int>(
        std::count_if(m_Touches.begin(), m_Touches.end(), [](const Touch& t) { return t.phase != TouchPhase::Ended; }));
}

// ---- named axes and buttons ----

void Input::DefineAxis(AxisDefinition axis) {
    // Replacing also resets the eased value to 0. A virtual value of the same name is stored
    // elsewhere and survives.
    for (auto& a : m_Axes)
        if (a.def.name == axis.name) { a = AxisState{std::move(axis)}; return; }
    m_Axes.push_back(AxisState{std::move(axis)});
}

void Input::DefineButton(ButtonDefinition button) {
    for (auto& b : m_Buttons)
        if (b.name == button.name) { b = std::move(button); return; }
    m_Buttons.push_back(std::move(button));
}

const Input::AxisState* Input::FindAxis(std::string_view name) const {
    for (auto& a : m_Axes)
        if (a.def.name == name) return &a;
    return nullptr;
}

bool Input::HasAxis(std::string_view name) const { return FindAxis(name) != nullptr; }
bool Input::HasButton(std::string_view name) const {
    return std::any_of(m_Buttons.begin(), m_Buttons.end(), [&](auto& b) { return b.name == name; });
}

// Main and alternate keys don't add up: D with the right arrow gives 1, and D with A gives 0.
float Input::KeyDirection(const AxisDefinition& def) const {
    float v = 0.f;
    if (GetKey(def.positive) || GetKey(def.altPositive)) v += 1.f;
    if (GetKey(def.negative) || GetKey(def.altNegative)) v -= 1.f;
    return v;
}

float Input::DeviceRaw(const AxisDefinition& def) const {
    float v = 0.f;
    switch (def.source) {
    case AxisSource::Keys: v = KeyDirection(def); break;
    case AxisSource::MouseX: v = MouseDelta().x * def.sensitivity; break;
    case AxisSource::MouseY: v = MouseDelta().y * def.sensitivity; break;
    case AxisSource::MouseScroll: v = m_Scroll * def.sensitivity; break;
    }
    // Inverts the device part only; virtual values are added later with their sign unchanged.
    return def.invert ? -v : v;
}

const Input::VirtualAxis* Input::FindVirtualAxis(std::string_view name) const {
    for (auto& v : m_VirtualAxes)
        if (v.name == name) return &v;
    return nullptr;
}

// Creates the entry on first use, whether or not an axis of that name is defined. Use the
// reference at once, since adding another entry can invalidate it.
Input::VirtualAxis& Input::VirtualAxisFor(std::string_view name) {
    for (auto& v : m_VirtualAxes)
        if (v.name == name) return v;
    m_VirtualAxes.push_back({std::string(name)});
    return m_VirtualAxes.back();
}

float Input::VirtualValue(std::string_view name) const {
    const VirtualAxis* v = FindVirtualAxis(name);
    return v ? v->held + v->frameDelta : 0.f;
}

float Input::GetAxis(std::string_view name) const {
    float device = 0.f;
    const AxisState* a = FindAxis(name);
    // Key axes use the value eased in OnFrameBegin, so a key fed later in the frame doesn't show
    // here yet. Mouse axes are computed on the spot.
    if (a) device = a->def.source == AxisSource::Keys ? a->smoothed : DeviceRaw(a->def);
    float sum = device + VirtualValue(name);
    // A key at 0.6 plus a stick at 0.7 reads 1, not 1.3. Mouse axes and names without a definition
    // are not clamped.
    if (a && a->def.source == AxisSource::Keys) sum = Clamp(sum, -1.f, 1.f);
    return sum;
}

float Input::GetAxisRaw(std::string_view name) const {
    const AxisState* a = FindAxis(name);
    // The virtual part isn't rounded: a stick at 0.4 with no key held reads 0.4.
    float sum = (a ? DeviceRaw(a->def) : 0.f) + VirtualValue(name);
    if (a && a->def.source == AxisSource::Keys) sum = Clamp(sum, -1.f, 1.f);
    return sum;
}

const Input::VirtualButton* Input::FindVirtualButton(std::string_view name) const {
    for (auto& b : m_VirtualButtons)
        if (b.name == name) return &b;
    return nullptr;
}

bool Input::GetButton(std::string_view name) const {
    // Checked before the definitions, so an on-screen button works even when no device button has
    // that name.
    if (auto* v = FindVirtualButton(name); v && v->held) return true;
    for (auto& b : m_Buttons)
        if (b.name == name)
            return GetKey(b.key) || GetKey(b.altKey) ||
                   (b.mouseButton >= 0 && GetMouseButton(static_cast<PointerButton>(b.mouseButton)));
    return false;
}

bool Input::GetButtonDown(std::string_view name) const {
    if (auto* v = FindVirtualButton(name); v && v->down) return true;
    for (auto& b : m_Buttons)
        if (b.name == name)
            return GetKeyDown(b.key) || GetKeyDown(b.altKey) ||
                   (b.mouseButton >= 0 && GetMouseButtonDown(static_cast<PointerButton>(b.mouseButton)));
    return false;
}

bool Input::GetButtonUp(std::string_view name) const {
    if (auto* v = FindVirtualButton(name); v && v->up) return true;
    for (auto& b : m_Buttons)
        if (b.name == name)
            return GetKeyUp(b.key) || GetKeyUp(b.altKey) ||
                   (b.mouseButton >= 0 && GetMouseButtonUp(static_cast<PointerButton>(b.mouseButton)));
    return false;
}

// ---- on-screen controls ----

void Input::SetVirtualAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) return;
    // Stored without a limit and kept across frames, so the control must set 0 when it is let go.
    VirtualAxisFor(name).held = value;
}

void Input::AddVirtualAxisDelta(std::string_view name, float delta) {
    if (!std::isfinite(delta)) return;
    VirtualAxisFor(name).frameDelta += delta;
}

void Input::SetVirtualButton(std::string_view name, bool held) {
    VirtualButton* button = nullptr;
    for (auto& b : m_VirtualButtons)
        if (b.name == name) button = &b;
    if (!button) {
        m_VirtualButtons.push_back({std::string(name)});
        button = &m_VirtualButtons.back();
    }
    // Only a change sets an edge, so a control may report its state every frame. A press and
    // release within one frame leave both down and up set.
    if (button->held == held) return;
    button->held = held;
    (held ? button->down : button->up) = true;
}

void Input::QueuePointer(const PointerInput& input) {
    // Nobody drains the queue on a device without an interface; keep it from growing forever.
    if (m_PointerQueue.size() >= kMaxQueuedPointerInputs) {
        if (!m_QueueOverflowLogged)
            m_App.GetLog().Warning("[Input] - Too many pointer events are waiting; the oldest are dropped.");
        m_QueueOverflowLogged = true;
        // Dropping the front entry keeps the remaining events in order and the size at the limit.
        m_PointerQueue.erase(m_PointerQueue.begin());
    }
    m_PointerQueue.push_back(input);
}

std::vector<PointerInput> Input::TakePointerInputs() {
    // Draining re-arms the warning, so it is logged once per overflow rather than for each dropped
    // event.
    m_QueueOverflowLogged = false;
    return std::exchange(m_PointerQueue, {});
}

// ---- frames ----

void Input::OnFrameBegin() {
    // Key axes ease toward the held direction at their sensitivity and fall back at their gravity.
    float dt = m_App.Time().UnscaledDeltaTime();
    for (auto& a : m_Axes) {
        if (a.def.source != AxisSource::Keys) continue;
        float target = KeyDirection(a.def);
        // The eased value bypasses DeviceRaw, so inversion has to be applied here too.
        if (a.def.invert) target = -target;
        float& v = a.smoothed;
        if (target != 0.f) {
            // With v at 0.5, target -1 and a step of 0.3, snapping gives -0.3 at once; without it
            // v would only fall to 0.2.
            if (a.def.snap && v * target < 0.f) v = 0.f;
            // At sensitivity 3 and a frame of 0.02 s the step is 0.06, so full deflection takes 17
            // frames.
            v = MoveTowards(v, target, a.def.sensitivity * dt);
        } else {
            v = MoveTowards(v, 0.f, a.def.gravity * dt);
        }
        // Values inside the dead zone drop to 0 only when no direction is held. Zeroing them
        // during a press would pin the axis at 0 whenever a single step is smaller than the dead
        // zone.
        if (std::fabs(v) < a.def.dead) v = target == 0.f ? 0.f : v;
    }
}

void Input::OnFrameEnd() {
    m_Down.fill(false);
    // Must come before the tapped keys are released below, or their Up flags would be wiped before
    // a frame could read them.
    m_Up.fill(false);
    m_MouseDown.fill(false);
    m_MouseUp.fill(false);
    m_TypedText.clear();
    m_Scroll = 0.f;
    m_MouseAtFrameStart = m_MousePosition;
    // Ended touches have to go before the loop resets phases, otherwise lifted fingers would turn
    // Stationary and count as down again.
    std::erase_if(m_Touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : m_Touches) {
        // MoveTouch raises this to Moved again if the finger moves before the next frame ends.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0.f);
    }
    for (auto& v : m_VirtualAxes) v.frameDelta = 0.f;
    for (auto& b : m_VirtualButtons) b.down = b.up = false;
    // Taps release now, so the next frame sees them go up.
    for (Key key : std::exchange(m_ReleaseAfterFrame, {})) ReleaseKey(key);
}

// The instance belongs to the app it is registered with, so separate apps don't share input state.
Input& GetInput(App& app) {
    if (Input* input = app.Service<Input>()) return *input;
    return app.SetService(std::make_unique<Input>(app));
}

} // namespace ew
