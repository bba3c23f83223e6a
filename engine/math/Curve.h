#pragma once
// Authored curves (keys with tangents) and colour gradients, evaluated by gameplay every frame.
#include "engine/math/Color.h"

#include <initializer_list>
#include <vector>

namespace ew {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;  // slope arriving at the key (value per unit time)
    float outTangent = 0.f; // slope leaving the key
};

// Cubic Hermite curve through its keys. Before the first key it holds the first value, after the
// last key the last value; one key is a constant, no key is 0. An infinite tangent makes the
// segment a step that keeps the earlier key's value.
class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static Curve Linear(float t0, float v0, float t1, float v1);
    // The same value over [t0, t1] (and, being clamped, everywhere).
    static Curve Constant(float t0, float t1, float value);

    // Inserts in time order and returns the key's index; -1 (nothing added) when a key already
    // has that time or the time is not finite.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.f, 0.f}); }
    void RemoveKey(int index);
    void Clear() { m_Keys.clear(); }

    const std::vector<Keyframe>& Keys() const { return m_Keys; }
    int Length() const { return static_cast<int>(m_Keys.size()); }

    float Evaluate(float time) const;

private:
    std::vector<Keyframe> m_Keys; // sorted by time, no two at the same time
};

struct GradientColorKey {
    Color color;
    float time = 0.f; // 0..1
};

struct GradientAlphaKey {
    float alpha = 1.f;
    float time = 0.f; // 0..1
};

enum class GradientMode {
    Blend, // linear between neighbouring keys
    Fixed, // each key's value holds from the key before it up to the key itself
};

// Colour over 0..1 from colour keys and separate alpha keys. Outside the keys it holds the end
// values. Without colour keys the colour is white, without alpha keys alpha is 1.
class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
             GradientMode mode = GradientMode::Blend);

    // Keys are sorted by time (stable for equal times).
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    void SetMode(GradientMode mode) { m_Mode = mode; }
    GradientMode Mode() const { return m_Mode; }
    const std::vector<GradientColorKey>& ColorKeys() const { return m_ColorKeys; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return m_AlphaKeys; }

    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> m_ColorKeys;
    std::vector<GradientAlphaKey> m_AlphaKeys;
    GradientMode m_Mode = GradientMode::Blend;
};

} // namespace ew
