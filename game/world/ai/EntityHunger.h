#pragma once
// A creature's hunger: it grows hungry a while after it last ate.
namespace ew::game::ai {

class EntityVitals {
public:
    float m_HungerRegenerationTime = 120.f; // seconds after a meal before it is hungry again

    double LastTimeFed() const { return m_LastTimeFed; }
    void SetLastTimeFed(double time) { m_LastTimeFed = time; }
    bool IsHungry() const { return m_IsHungry; }
    void SetIsHungry(bool hungry) { m_IsHungry = hungry; }

    // Becomes hungry once the time since the last meal passes the regeneration time.
    void Update(double now) {
        if (!m_IsHungry && now - m_LastTimeFed > m_HungerRegenerationTime) m_IsHungry = true;
    }

private:
    double m_LastTimeFed = 0.0;
    bool m_IsHungry = false;
};

} // namespace ew::game::ai
