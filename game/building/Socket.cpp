/*
 * Tells whether a piece may snap to a socket and computes where it would sit in the world. Both go
 * by name through m_PieceOffsets, and SnapPose combines the first matching entry with the socket's
 * own transform.
 */
#include "game/building/Socket.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "game/building/BuildingPiece.h"

#include <algorithm>

namespace ew::game {

Quaternion PieceOffset::Rotation() const { return Euler(m_RotationOffset); }

void Socket::Awake() {
    auto& sphere = GetObject().AddComponent<SphereCollider>();
    sphere.SetTrigger(true);
    sphere.SetRadius(m_Radius);
    Piece();
}

BuildingPiece* Socket::Piece() const {
    if (!m_Piece) m_Piece = Ref<BuildingPiece>(GetComponentInParent<BuildingPiece>(true));
    return m_Piece.Get();
}

bool Socket::SupportsPiece(const BuildingPiece& piece) const {
    const bool accepted = std::any_of(m_PieceOffsets.begin(), m_PieceOffsets.end(),
                                      [&](const PieceOffset& o) { return o.m_Piece == piece.m_PieceName; });
    if (!accepted) return false;
    // A piece that is listed is still refused once the space it needs is among the occupied ones.
    return std::find(m_OccupiedSpaces.begin(), m_OccupiedSpaces.end(), piece.m_NeededSpace) == m_OccupiedSpaces.end();
}

bool Socket::GetPieceOffsetByName(const std::string& name, PieceOffset& offset) const {
    for (const PieceOffset& o : m_PieceOffsets)
        if (o.m_Piece == name) {
            offset = o;
            return true;
        }
    offset = PieceOffset{};
    return false;
}

// When no entry matches, position and rotation keep the caller's values.
bool Socket::SnapPose(const std::string& templateName, Vector3& position, Quaternion& rotation) const {
    PieceOffset offset;
    if (!GetPieceOffsetByName(templateName, offset)) return false;
    const Transform& t = GetTransform();
    // The offset turns with the socket. For an unrotated, unscaled socket at (2, 0, 0), an offset
    // of (1, 1, 1) gives (3, 1, 1).
    position = t.Position() + t.TransformVector(offset.m_PositionOffset);
    rotation = t.Rotation() * offset.Rotation();
    return true;
}

} // namespace ew::game
