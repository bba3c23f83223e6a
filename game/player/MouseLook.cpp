#include "game/player/MouseLook.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

void MouseLook::Start() {
    if (!m_LookRoot) {
        GetLog().Error("Assign the look root in the inspector!");
        SetEnabled(false);
        return;
    }
    if (InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp())) {
        inventory->State.AddChangeListener(Callback<>(*this, &MouseLook::OnChanged_InventoryState));
        OnChanged_InventoryState();
    }
    // An absent preference reads 0: no look until the settings screen writes one.
    float stored = GetApp().Prefs().GetFloat("sensitivity", 0.f);
    if (std::isfinite(stored)) {
        sensitivity = stored;
    } else {
        GetLog().Warning("[MouseLook] - The stored look sensitivity is not a number; using 0.");
        sensitivity = 0.f;
    }
}

void MouseLook::OnChanged_InventoryState() {
    const bool open = !InventoryIsClosed(GetApp());
    m_InventoryIsOpen = open;
    lockState = open;
}

void MouseLook::Update() {
    PlayerEventHandler* player = Player();
    if (!player) return;
    if (!player->ViewLocked.Get() && !lockState && !player->Sleep.Active() && player->Health.Get() > 0.f) LookAround();
    player->ViewLocked.Set(lockState || player->SelectBuildable.Active());
}

void MouseLook::LookAround() {
    Sample();
    Smooth();

    m_LookAngles.x += m_CurrentMouseLook.x * m_Sensitivity * (m_Invert ? 1.f : -1.f);
    m_LookAngles.y += m_CurrentMouseLook.y * m_Sensitivity;
    m_LookAngles.x = ClampAngle(m_LookAngles.x, m_DefaultLookLimits.x, m_DefaultLookLimits.y);

    PlayerEventHandler* player = Player();
    float dt = Time().DeltaTime();
    float target = player->LookInput.Get().x * m_RollAngle;
    m_CurrentRollAngle += (target - m_CurrentRollAngle) * std::min(1.f, dt * m_RollSpeed);

    SceneObject* lookRoot = m_LookRoot.Get();
    if (!lookRoot) return;
    lookRoot->GetTransform().SetLocalEulerAngles(Vector3(m_LookAngles.x, 0.f, m_CurrentRollAngle));
    if (SceneObject* body = m_PlayerRoot.Get()) body->GetTransform().SetLocalEulerAngles(Vector3(0.f, m_LookAngles.y, 0.f));
    player->LookDirection.Set(lookRoot->GetTransform().Forward());
}

void MouseLook::Sample() {
    long long frame = Time().FrameCount();
    if (frame == m_LastLookFrame) return;
    m_LastLookFrame = frame;

    Input& input = GetInput(GetApp());
    m_SmoothMove = Vector2(input.GetAxisRaw("Mouse Y") * sensitivity, input.GetAxisRaw("Mouse X") * sensitivity);
    m_SmoothSteps = std::clamp(m_SmoothSteps, 1, 20);
    m_SmoothWeight = std::clamp(m_SmoothWeight, 0.f, 1.f);
    // One more sample than the steps is kept: the oldest only anchors the average and is never used.
    while (m_SmoothBuffer.size() > static_cast<size_t>(m_SmoothSteps)) m_SmoothBuffer.erase(m_SmoothBuffer.begin());
    m_SmoothBuffer.push_back(m_SmoothMove);
}

void MouseLook::Smooth() {
    float dt = Time().DeltaTime();
    // Older samples fade faster at low frame rates. Without frame time (paused) only the newest
    // counts, rather than an infinite weight that would turn the view into nonsense.
    float decay = dt > 0.f ? m_SmoothWeight / (dt * 60.f) : 0.f;
    float weight = 1.f;
    float weights = 0.f;
    Vector2 sum(0.f);
    for (size_t i = m_SmoothBuffer.size(); i-- > 1;) {
        sum += m_SmoothBuffer[i] * weight;
        weights += weight;
        weight *= decay;
    }
    m_CurrentMouseLook = sum / std::max(1.f, weights);
}

float MouseLook::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    // Not std::clamp: authored limits the wrong way round must not be undefined behaviour.
    return std::min(std::max(angle, min), max);
}

} // namespace ew::game
