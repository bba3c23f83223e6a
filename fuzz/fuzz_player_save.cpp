// The local player's record as a new player of the device reads it from the store. Input: lines,
// one per key of the record in the order the game writes them (items, equipment, hotbar, selected
// slot, position, rotation, food, water, stamina, health); a missing line leaves the key out, and
// a number key whose line is no number holds it as text, as a damaged store would. The vitals come
// back in range, the pose finite, every item is a stack the game has, and the record the loaded
// player saves loads back to the same inventory and hotbar.
#include "ItemsJson.h"
#include "engine/base/NumberText.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "game/core/GUIController.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/persistence/PlayerSave.h"
#include "game/persistence/SaveText.h"
#include "game/player/PlayerVitals.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace game = ew::game;
using game::PlayerSave;

void Store(ew::Preferences& prefs, const char* key, std::string_view line, char kind) {
    int whole = 0;
    float number = 0.f;
    if (kind == 'i' && ew::ParseInt(line, whole)) prefs.SetInt(key, whole);
    else if (kind == 'f' && ew::ParseFloat(line, number)) prefs.SetFloat(key, number);
    else prefs.SetString(key, line);
}

// The player's inventory part, as the game's inventory screen has it: the two collections with
// slots made on demand and the four equipment places.
game::InventoryController& AddInventory(ew::Scene& scene, std::shared_ptr<const game::ItemDatabase> database) {
    ew::SceneObject& root = scene.CreateObject("Inventory UI");
    root.SetActive(false);
    root.AddComponent<game::GUIController>();
    for (const char* name : {"Inventory", "Hotbar"}) {
        ew::SceneObject& object = scene.CreateObject(name, &root);
        auto& container = object.AddComponent<game::ItemContainer>();
        container._Name = name;
        container.m_SlotTemplate = ew::ObjectTemplate{"UI/Slot", "Slot", [](ew::SceneObject& slot) { slot.AddComponent<game::Slot>(); }};
        container.m_SlotsParent = ew::Ref<ew::SceneObject>(scene.CreateObject("Slots", &object));
    }
    auto& inventory = root.AddComponent<game::InventoryController>();
    inventory.m_ItemDatabase = std::move(database);
    inventory.m_EquipmentList = {"Headgear", "Torso", "Legwear", "Footwear"};
    root.SetActive(true);
    return inventory;
}

void CheckItems(const game::ItemHolderList& holders) {
    for (const auto& holder : holders) {
        if (!holder || !holder->HasItem()) continue;
        const auto& item = holder->CurrentItem();
        if (!item->ItemData() || item->CurrentInStack() < 1 || item->CurrentInStack() > item->ItemData()->StackSize())
            std::abort();
    }
}

bool InRange(float vital) { return vital >= 0.f && vital <= game::PlayerVitals::kStatMax; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parsed once: the fuzzer only reads it.
    static const std::shared_ptr<const game::ItemDatabase> database = ew::fuzz::LoadGameItems();
    ew::App app(ew::AppOptions{.name = "fuzz", .seed = 1, .consoleLog = false});

    const struct {
        const char* key;
        char kind;
    } keys[] = {{PlayerSave::kItemKey, 's'},     {PlayerSave::kEquipKey, 's'},   {PlayerSave::kHotbarKey, 's'},
                {PlayerSave::kSelectedKey, 'i'}, {PlayerSave::kPositionKey, 's'}, {PlayerSave::kRotationKey, 's'},
                {PlayerSave::kFoodKey, 'f'},     {PlayerSave::kWaterKey, 'f'},    {PlayerSave::kStaminaKey, 'f'},
                {PlayerSave::kHealthKey, 'f'}};
    const std::vector<std::string_view> lines =
        game::SaveText::Split(std::string_view(reinterpret_cast<const char*>(data), size), '\n');
    for (std::size_t i = 0; i < lines.size() && i < std::size(keys); ++i) Store(app.Prefs(), keys[i].key, lines[i], keys[i].kind);

    ew::Scene& scene = app.Scenes().ActiveScene();
    game::InventoryController& inventory = AddInventory(scene, database);
    auto& player = scene.CreateObject("Player").AddComponent<game::PlayerEventHandler>();
    auto& save = scene.CreateObject("Player Save").AddComponent<PlayerSave>();
    save.SetPlayer(player, nullptr);

    if (!InRange(player.Health.Get()) || !InRange(player.Stamina.Get()) || !InRange(player.Hunger.Get()) ||
        !InRange(player.Thirst.Get()))
        std::abort();
    for (const auto* holders : {&inventory.GetInventoryHolders(), &inventory.GetHotbarHolders(), &inventory.GetEquipmentHolders()})
        CheckItems(*holders);
    const ew::Vector3 position = save.GetLastPosition();
    const ew::Vector2 rotation = save.GetLastRotation();
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(rotation.x) || !std::isfinite(rotation.y))
        std::abort();

    // What the player saves now loads back as it is.
    save.SavePlayer();
    if (!save.HasRecord()) return 0; // saved dead: the next player starts afresh
    const std::string items = inventory.GetItemDataText(), hotbar = inventory.GetHotbarDataText();
    if (app.Prefs().GetString(PlayerSave::kItemKey) != items || app.Prefs().GetString(PlayerSave::kHotbarKey) != hotbar)
        std::abort();
    save.LoadPlayerData();
    if (inventory.GetItemDataText() != items || inventory.GetHotbarDataText() != hotbar) std::abort();
    return 0;
}
