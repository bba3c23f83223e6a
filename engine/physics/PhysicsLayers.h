#pragma once
// The 32 physics layers of a device: their names and which pairs of layers collide.
// A scene object's layer (0..31) picks its row; query masks are bit sets of layers.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ew {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr int kLayerCount = 32;

constexpr LayerMask LayerBit(int layer) {
    return (layer >= 0 && layer < kLayerCount) ? (1u << static_cast<unsigned>(layer)) : 0u;
}

// Whether a query sees trigger colliders. UseGlobal follows the world's setting.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

class PhysicsLayers {
public:
    PhysicsLayers();

    // Empty for an unnamed layer or one out of range.
    std::string_view Name(int layer) const;
    void SetName(int layer, std::string name);
    // -1 for an unknown name.
    int NameToLayer(std::string_view name) const;
    // The mask of the named layers; unknown names are left out.
    LayerMask Mask(std::initializer_list<std::string_view> names) const;

    bool Collide(int a, int b) const;
    void SetCollide(int a, int b, bool collide);
    // The layers that layer collides with.
    LayerMask CollisionMask(int layer) const;

private:
    std::array<std::string, kLayerCount> m_Names;
    std::array<LayerMask, kLayerCount> m_Matrix;
};

} // namespace ew
