/*
 * Stores keys in time order and finds the pair around a given time by binary search. Curve joins
 * its pair with a cubic shaped by the tangents, and its keys enter through AddKey, which keeps
 * times finite, sorted and distinct. Gradient sorts its colour and alpha lists separately, samples
 * each through the shared Sample template and combines the two results. Unlike Curve, it accepts
 * several keys at one time.
 */
#include "engine/math/Curve.h"

#include <algorithm>
#include <cmath>

namespace ew {

Curve::Curve(std::initializer_list<Keyframe> keys) {
    // A key with a repeated or non-finite time is dropped silently, so the first of two equal
    // times wins.
    for (const Keyframe& key : keys) AddKey(key);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below; a single key holding v1 is returned instead.
    if (t0 == t1) return Curve{{t0, v1, 0.f, 0.f}};
    float slope = (v1 - v0) / (t1 - t0);
    // The facing tangents both equal the slope, which reduces the cubic to a straight line.
    return Curve{{t0, v0, 0.f, slope}, {t1, v1, slope, 0.f}};
}

Curve Curve::Constant(float t0, float t1, float value) {
    if (t0 == t1) return Curve{{t0, value, 0.f, 0.f}};
    return Curve{{t0, value, 0.f, 0.f}, {t1, value, 0.f, 0.f}};
}

int Curve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) return -1;
    auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != m_Keys.end() && at->time == key.time) return -1;
    at = m_Keys.insert(at, key);
    return static_cast<int>(at - m_Keys.begin());
}

void Curve::RemoveKey(int index) {
    if (index >= 0 && index < Length()) m_Keys.erase(m_Keys.begin() + index);
}

float Curve::Evaluate(float time) const {
    if (m_Keys.empty()) return 0.f;
    // NaN would pass both range checks below and make the search return end().
    if (std::isnan(time)) return m_Keys.front().value;
    if (time <= m_Keys.front().time) return m_Keys.front().value;
    if (time >= m_Keys.back().time) return m_Keys.back().value;

    // Time now lies strictly between the first and last key, so next is neither begin() nor end().
    auto next = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float dt = k1.time - k0.time;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    // Position within the segment, 0 to 1. With flat tangents, value 0 at time 0 and 10 at time 2,
    // time 0.5 gives s = 0.25, h01 = 0.15625 and a result of 1.5625.
    float s = (time - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.f * s3 - 3.f * s2 + 1.f;
    float h10 = s3 - 2.f * s2 + s;
    float h01 = -2.f * s3 + 3.f * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit time while s spans the whole segment, hence the factor dt.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : m_Mode(mode) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // Stability matters for keys sharing a time: their given order decides which colour ends one
    // blend and which starts the next.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& x, auto& y) { return x.time < y.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& x, auto& y) { return x.time < y.time; });
    m_ColorKeys = std::move(colorKeys);
    m_AlphaKeys = std::move(alphaKeys);
}

namespace {

// Value at t of one key list: the end values outside, the next key's value in fixed mode.
template <typename Key, typename Get, typename Mix>
auto Sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get, Mix mix) {
    // The list must not be empty; Evaluate checks that before each call.
    if (t <= keys.front().time || std::isnan(t)) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    auto next = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float v) { return k.time < v; });
    if (mode == GradientMode::Fixed || next->time == t) return get(*next);
    const Key& before = *(next - 1);
    // before.time < t < next->time holds here, so the divisor is positive. With alpha 0 at 0.2 and
    // 1 at 0.6, t = 0.3 gives f = 0.25; fixed mode has already returned 1.
    float f = (t - before.time) / (next->time - before.time);
    return mix(get(before), get(*next), f);
}

} // namespace

Color Gradient::Evaluate(float time) const {
    Color color = Color::white;
    if (!m_ColorKeys.empty()) {
        color = Sample(m_ColorKeys, time, m_Mode, [](const GradientColorKey& k) { return k.color; },
                       [](const Color& x, const Color& y, float f) { return LerpUnclamped(x, y, f); });
    }
    float alpha = 1.f;
    if (!m_AlphaKeys.empty()) {
        alpha = Sample(m_AlphaKeys, time, m_Mode, [](const GradientAlphaKey& k) { return k.alpha; },
                       [](float x, float y, float f) { return x + (y - x) * f; });
    }
    return color.WithAlpha(alpha);
}

} // namespace ew
