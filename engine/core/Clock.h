#pragma once
// Per-device time. The app steps it with the frame time it is given, so tests get exact times.
#include <algorithm>
#include <cstdint>

namespace ew {

class Clock {
public:
    // Scaled game time since the device started, at the start of this frame (or of this physics step).
    double Time() const { return m_InFixedStep ? m_FixedTime : m_Time; }
    float TimeF() const { return static_cast<float>(Time()); }
    // Scaled frame time; inside a physics step, the fixed step.
    float DeltaTime() const { return m_InFixedStep ? m_FixedDeltaTime : m_DeltaTime; }
    double UnscaledTime() const { return m_UnscaledTime; }
    float UnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    double FixedTime() const { return m_FixedTime; }
    float FixedDeltaTime() const { return m_FixedDeltaTime; }
    float TimeScale() const { return m_TimeScale; }
    float MaximumDeltaTime() const { return m_MaximumDeltaTime; }
    int64_t FrameCount() const { return m_FrameCount; }
    bool InFixedStep() const { return m_InFixedStep; }
    // True from the start to the end of a frame; between frames the count already names the next one.
    bool InFrame() const { return m_InFrame; }

    void SetTimeScale(float scale) { m_TimeScale = std::max(0.f, scale); }
    void SetFixedDeltaTime(float step) { m_FixedDeltaTime = std::max(1e-4f, step); }
    void SetMaximumDeltaTime(float max) { m_MaximumDeltaTime = std::max(1e-4f, max); }

    // Driven by the app's frame loop.
    void BeginFrame(float unscaledDelta) {
        m_InFrame = true;
        unscaledDelta = std::max(0.f, unscaledDelta);
        m_UnscaledDeltaTime = unscaledDelta;
        m_UnscaledTime += unscaledDelta;
        m_DeltaTime = std::min(unscaledDelta, m_MaximumDeltaTime) * m_TimeScale;
        m_Time += m_DeltaTime;
        m_FixedAccumulator += m_DeltaTime;
    }
    // True while another physics step is due this frame; advances fixed time.
    bool NextFixedStep() {
        // A small tolerance keeps exact multiples (0.02 * 50) from losing a step to rounding.
        if (m_FixedAccumulator + 1e-7 < m_FixedDeltaTime) return false;
        m_FixedAccumulator -= m_FixedDeltaTime;
        m_FixedTime += m_FixedDeltaTime;
        return true;
    }
    void SetInFixedStep(bool inStep) { m_InFixedStep = inStep; }
    void EndFrame() {
        ++m_FrameCount;
        m_InFrame = false;
    }

private:
    double m_Time = 0;
    double m_UnscaledTime = 0;
    double m_FixedTime = 0;
    double m_FixedAccumulator = 0;
    float m_DeltaTime = 0;
    float m_UnscaledDeltaTime = 0;
    float m_FixedDeltaTime = 0.02f;
    float m_TimeScale = 1;
    float m_MaximumDeltaTime = 1.f / 3.f;
    int64_t m_FrameCount = 0;
    bool m_InFixedStep = false;
    bool m_InFrame = false;
};

} // namespace ew
