#pragma once
// A campfire or a furnace: burns fuel to turn input items into results. One fuel slot, one input
// slot and a row of result slots, shared by the room; the burning is decided and timed by the
// master client alone, the others see it through the fire and the progress it sends.
#include "engine/core/Object.h"
#include "game/core/Value.h"
#include "game/stations/SharedContainer.h"

#include <string>
#include <vector>

namespace ew {
class AudioSource;
class ParticleEffect;
} // namespace ew

namespace ew::game {

class DamageArea;
class Firelight;

enum class SmeltingStationType : std::int32_t { Furnace = 0, Campfire = 1 };

class SmeltingStation : public SharedContainer {
public:
    static constexpr float UPDATE_INTERVAL = 0.1f;

    Value<bool> IsBurning{false};
    Value<float> Progress{0.f};

    std::shared_ptr<ItemHolder> FuelSlot;
    std::shared_ptr<ItemHolder> InputSlot;
    ItemHolderList LootSlots;

    // ---- authored
    SmeltingStationType m_Type = SmeltingStationType::Campfire;
    int m_LootContainerSize = 6;
    Ref<ParticleEffect> m_Fire;
    Ref<AudioSource> m_FireSource;
    Ref<Firelight> m_FireLight;
    float m_FireVolume = 0.6f;
    Ref<DamageArea> m_DamageArea;
    // Shown only while burning (the glowing embers); may be absent.
    Ref<SceneObject> m_Glow;

    void OnInteract(PlayerEventHandler& player) override;
    ItemHolder* HolderAt(int slot) const override;
    int FuelIndex() const { return m_LootContainerSize; }
    int InputIndex() const { return m_LootContainerSize + 1; }
    const char* UsedMessage() const;

    // Master: starts burning when fuel and burnable input are in, stops when they are not.
    void CheckFuel();
    void StopBurning();

    // Restores saved contents once the slots exist: fuel and input as ordinary changes (so a master
    // starts burning again), the results silently.
    void SetItems(int fuelId, int fuelAmount, int inputId, int inputAmount);
    void SetLootItems(std::vector<int> ids, std::vector<int> amounts, std::vector<int> durabilities);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    ItemHolderList AnswerOrder() const override;
    void AnswerState(const net::PlayerInfo& asker) override;
    void OnSlotReceived(int slot) override;

private:
    void BurnRPC(bool burn);
    void ProgressRPC(float progress);
    void OnChanged_IsBurning();
    void StopAndTell();
    void SendBurn(bool burn);
    void AddResult();
    Routine C_Burn();
    Routine C_SetItems(int fuelId, int fuelAmount, int inputId, int inputAmount);
    Routine C_SetLootItems(std::vector<int> ids, std::vector<int> amounts, std::vector<int> durabilities);

    bool m_MasterAtStart = false;
    RoutineHandle m_BurningHandler;
    std::shared_ptr<ItemProperty::Value> m_BurnTimeProperty;
    std::shared_ptr<ItemProperty::Value> m_FuelTimeProperty;
    std::string m_ItemResult;
    float m_FireTargetVolume = 0.f;
};

} // namespace ew::game
