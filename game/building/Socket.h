#pragma once
// A place on a piece where other pieces snap: which pieces it takes, where each of them sits
// relative to it, and which spaces it no longer offers.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "game/building/BuildingSpace.h"

#include <string>
#include <vector>

namespace ew::game {

class BuildingPiece;

struct PieceOffset {
    // The accepted piece template, by its name (its object name, which is also its piece name).
    std::string m_Piece;
    Vector3 m_PositionOffset{1.f, 1.f, 1.f}; // in the socket's frame
    Vector3 m_RotationOffset{0.f};           // Euler angles, degrees

    Quaternion Rotation() const;
};

class Socket : public Component {
public:
    std::vector<PieceOffset> m_PieceOffsets;
    float m_Radius = 1.f;
    std::vector<BuildingSpace> m_OccupiedSpaces;

    // The piece the socket belongs to (the nearest one among its parents).
    BuildingPiece* Piece() const;
    bool SupportsPiece(const BuildingPiece& piece) const;
    // The first entry for that template name; false, with a fresh default entry, when there is none.
    bool GetPieceOffsetByName(const std::string& name, PieceOffset& offset) const;
    // Where a piece of that template would sit: position and rotation in the world.
    bool SnapPose(const std::string& templateName, Vector3& position, Quaternion& rotation) const;

protected:
    void Awake() override;

private:
    mutable Ref<BuildingPiece> m_Piece;
};

} // namespace ew::game
