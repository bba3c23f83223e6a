#pragma once
// Devices that play the game itself (its menu, island and saves) and move from room to room, as a
// player does between visits: what a device saved in one room is what it finds in the next.
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingPiece.h"
#include "game/core/GameController.h"
#include "game/core/SleepingBag.h"
#include "game/items/Hotbar.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"
#include "game/persistence/PlayerSave.h"
#include "game/persistence/SceneSave.h"
#include "game/player/MouseLook.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ew::persistence_test {

class SaveRoom : public slice::SliceRoom {
public:
    explicit SaveRoom(int devices = 1) : SliceRoom(devices) {}

    net::NetworkService& Net(std::size_t i) { return room[i].net; }
    Scene& SceneOf(std::size_t i) { return Device(i).Scenes().ActiveScene(); }
    game::PlayerSave& PlayerSaveOf(std::size_t i) { return *SceneOf(i).FindFirstComponent<game::PlayerSave>(); }
    game::SceneSave& WorldSave(std::size_t i) { return *SceneOf(i).FindFirstComponent<game::SceneSave>(); }
    game::BuildingHelpers& Helpers(std::size_t i) { return *SceneOf(i).FindFirstComponent<game::BuildingHelpers>(); }
    game::InventoryController& Inventory(std::size_t i) {
        return *SceneOf(i).FindFirstComponent<game::InventoryController>();
    }
    game::Hotbar& Hotbar(std::size_t i) { return *SceneOf(i).FindFirstComponent<game::Hotbar>(); }
    game::PlayerEventHandler& Hub(std::size_t i) { return *game::GameStatics::Of(Device(i)).LocalPlayer.Get(); }
    std::string RoomName(std::size_t i) {
        const net::RoomState* state = Net(i).CurrentRoom();
        return state ? state->name : std::string();
    }

    // Device i leaves its room and plays in `roomName` (made when nobody has it) with a new player.
    bool MoveTo(std::size_t i, const std::string& roomName) {
        content::RequestRoom(Device(i), roomName);
        Net(i).LeaveRoom();
        return StepUntil([&] { return RoomName(i) == roomName && Local(i) != nullptr; });
    }

    // Device i (the master) builds a piece for everybody, as the builder does.
    game::BuildingPiece* Place(std::size_t i, const std::string& name, const Vector3& at,
                               const Quaternion& rotation = Quaternion(1.f, 0.f, 0.f, 0.f)) {
        game::BuildingPiece* prefab = Helpers(i).FindPieceTemplate(name);
        EXPECT_NE(prefab, nullptr) << name;
        if (!prefab) return nullptr;
        game::BuildingPiece* placed = Helpers(i).PlacePiece(*prefab, at, rotation);
        EXPECT_NE(placed, nullptr) << name;
        WorldSave(i).SaveObjectPlacing();
        return placed;
    }

    // The names of the pieces device i sees placed, in record order.
    std::vector<std::string> PieceNames(std::size_t i) {
        std::vector<std::string> names;
        for (game::BuildingPiece* piece : WorldSave(i).RecordedPieces()) names.push_back(piece->m_PieceName);
        return names;
    }

    // Puts `count` items of that name into the collection of device i's player.
    void Give(std::size_t i, const std::string& item, int count, const std::string& collection) {
        int added = 0;
        Inventory(i).AddItemToCollection(item, count, collection, added);
        EXPECT_EQ(added, count) << item;
    }
    // (name, amount) of every filled holder of device i's collection, in holder order.
    std::vector<std::pair<std::string, int>> Contents(const game::ItemHolderList& holders) {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& holder : holders)
            if (holder->HasItem()) out.emplace_back(holder->CurrentItem()->Name(), holder->CurrentItem()->CurrentInStack());
        return out;
    }
};

} // namespace ew::persistence_test
