#pragma once
// A placed sleeping bag. Its first instantiation datum is the user id of the player who placed it;
// on that player's device the bag is a place to respawn at, on every other device it is not.
// The crosshair can rest on it (the prompt tells whether sleeping is possible now); using it asks
// the player to sleep in it.
#include "game/player/InteractableObject.h"

#include <string>

namespace ew::game {

class SleepingBag : public InteractableObject {
public:
    // User id of the player who placed it; empty when the datum was missing or not a text.
    const std::string& OwnerID() const { return m_OwnerID; }
    // Registered with the game controller as one of the local player's bags.
    bool IsRegistered() const { return m_Registered; }

    void OnInteract(PlayerEventHandler& player) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string m_OwnerID;
    bool m_Registered = false;
};

} // namespace ew::game
