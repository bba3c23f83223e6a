#pragma once
// What the building code needs from the world save: rewriting the record of the placed pieces.
// The world save component implements it; without one nothing is recorded.
namespace ew::game {

class BuildingPiece;

class SceneSaveLink {
public:
    virtual ~SceneSaveLink() = default;
    // Writes the placement record again from the pieces BuildingHelpers::PiecesToRecord lists,
    // leaving out `leaving` (a piece being destroyed right now).
    virtual void SaveObjectPlacing(const BuildingPiece* leaving) = 0;
};

} // namespace ew::game
