#pragma once
// The bot's builder: with a building plan in the hotbar and the materials in the inventory, it
// equips the plan, opens the building menu with the attack button, picks a foundation, gives it a
// turn with the turn button, looks round until the preview is green and places it, then picks a
// wall and places it on the foundation's edge. It plays only through the on-screen controls and
// then hands the device back to the wandering bot.
#include "content/bot/BotPart.h"
#include "engine/math/MathTypes.h"

#include <optional>
#include <string>

namespace ew::content {

enum class BotBuildingStep : int {
    Waiting,   // for the island and a player that has settled
    Equip,     // tap the plan's hotbar slot
    Aim,       // look down at the ground ahead
    OpenMenu,  // attack with the plan in hand
    Category,  // tap the piece's category
    Piece,     // tap the piece
    Place,     // turn until the preview is green, then tap Place
    Placed,    // wait for the master client to create it
    NextPiece, // leave build mode: the menu opens again
    Finish,    // leave build mode and close the menu
    LookUp,    // look at what it built
    Done,
};

class BotBuilding final : public BotSteps<BotBuildingStep> {
public:
    BotBuilding();

    int Built() const { return m_Built; }
    // Taps on the turn button.
    int Turns() const { return m_Turns; }

protected:
    void Update() override;
    void OnGo(Step step) override;
    void OnStop() override;

    // Once both pieces stand, a later stop is no giving up.
    bool KeepsWhy() const override { return m_Built < kPieceCount; }

private:
    static constexpr int kPieceCount = 2;
    // Gives up, and leaves build mode and its menu before it is done.
    void LeaveBuildMode(std::string why);
    bool HasMaterials() const;
    bool CanTap() const;
    bool TapObject(const std::string& objectName);
    bool TapHotbarPlan();
    void Drag(Vector2 pixels);
    void LiftFingers();
    std::optional<Vector2> CenterOf(const std::string& objectName) const;
    std::optional<Vector2> LookSpot() const;
    float CameraPitch() const;
    // Drags the look toward that pitch (degrees, down positive); true once it is there.
    bool LookToPitch(float target);

    float m_Playing = 0.f;    // seconds the device has had a player on screen
    int m_Built = 0;          // pieces it saw created
    int m_Turns = 0;
    int m_PieceIndex = 0;     // the piece it is at: the foundation, then the wall
    int m_TallyBefore = 0;
    int m_TapFrames = -1;     // frames the tapping finger has been down; -1 when up
    double m_LastTap = -1.0;  // game time of the last tap
    bool m_LookDown = false;  // the look finger is on the screen
    Vector2 m_LookAt{0.f};
    float m_RedFor = 0.f;     // seconds the preview has been red
    float m_GreenFor = 0.f;   // and green
    bool m_ClosingMenu = false;
    int m_Retries = 0;        // taps on Place that made nothing
};

// Put beside the wandering bot, on its object.
BotBuilding& StartBotBuilding(Component& bot);

} // namespace ew::content
