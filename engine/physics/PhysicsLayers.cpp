/*
 * Keeps a name and a 32-bit row of colliding layers for each layer, with every pair colliding at
 * first. SetCollide writes both rows of a pair, so Collide can answer from one. The setters ignore
 * layers out of range, and the getters answer them with an empty name, false or an empty mask.
 */
#include "engine/physics/PhysicsLayers.h"

namespace ew {

PhysicsLayers::PhysicsLayers() {
    m_Matrix.fill(kAllLayers);
    m_Names[0] = "Default";
    m_Names[1] = "TransparentFX";
    m_Names[2] = "Ignore Raycast";
    m_Names[4] = "Water";
    m_Names[5] = "UI";
}

std::string_view PhysicsLayers::Name(int layer) const {
    return (layer >= 0 && layer < kLayerCount) ? std::string_view(m_Names[static_cast<size_t>(layer)]) : std::string_view();
}

void PhysicsLayers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kLayerCount) m_Names[static_cast<size_t>(layer)] = std::move(name);
}

int PhysicsLayers::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them,
    // layer 3 at the start.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (m_Names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

LayerMask PhysicsLayers::Mask(std::initializer_list<std::string_view> names) const {
    LayerMask mask = 0;
    // An unknown name gives -1, which LayerBit turns into 0. "Default" and "Water" give 1 | 16 =
    // 17.
    for (auto name : names) mask |= LayerBit(NameToLayer(name));
    return mask;
}

bool PhysicsLayers::Collide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (m_Matrix[static_cast<size_t>(a)] & LayerBit(b)) != 0;
}

void PhysicsLayers::SetCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    auto set = [&](int row, int col) {
        if (collide) m_Matrix[static_cast<size_t>(row)] |= LayerBit(col);
        else m_Matrix[static_cast<size_t>(row)] &= ~LayerBit(col);
    };
    set(a, b);
    set(b, a);
}

LayerMask PhysicsLayers::CollisionMask(int layer) const {
    return (layer >= 0 && layer < kLayerCount) ? m_Matrix[static_cast<size_t>(layer)] : 0u;
}

} // namespace ew
