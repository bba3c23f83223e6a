#pragma once
// What the local player holds in first person: one object per item kind, switched on while drawn.
// FPObject is a plain held object (a torch, a plan); FPWeaponBase is one that attacks.
#include "engine/core/Object.h"
#include "game/core/Events.h"
#include "game/core/PlayerBehaviour.h"

#include <memory>
#include <string>

namespace ew {
class AudioSource;
class Camera;
} // namespace ew

namespace ew::game {

class RaycastManager;
class SavableItem;

namespace ItemProperty {
class Value;
}

class FPObject : public PlayerBehaviour {
public:
    Message<> Draw;
    Message<> Holster;

    // Index into the third-person weapon list; -1 shows none.
    int m_ObjectID = -1;
    // The name of the item this object stands for.
    std::string m_ObjectName;
    float m_TargetFOV = 45.f;
    // Found among the parents when not set.
    Ref<RaycastManager> m_RaycastManager;
    // Where the object's own sounds play; found on the object or its parents when not set.
    Ref<AudioSource> m_AudioSource;

    bool IsEnabled() const { return m_IsEnabled; }
    const std::shared_ptr<SavableItem>& CorrespondingItem() const { return m_CorrespondingItem; }
    double LastDrawTime() const { return m_LastDrawTime; }
    // The item's "Durability" value, or none.
    const std::shared_ptr<ItemProperty::Value>& Durability() const { return m_Durability; }

    virtual void On_Draw(std::shared_ptr<SavableItem> item);
    virtual void On_Holster();
    virtual bool TryAttackOnce(Camera& camera);
    virtual bool TryAttackContinuously(Camera& camera);

protected:
    RaycastManager* Rays() const;
    AudioSource* Source() const;
    // One use: the durability drops by one, and at zero the item in hand is used up.
    void Wear();

    std::shared_ptr<ItemProperty::Value> m_Durability;

private:
    bool m_IsEnabled = false;
    std::shared_ptr<SavableItem> m_CorrespondingItem;
    double m_LastDrawTime = 0.0;
};

class FPWeaponBase : public FPObject {
public:
    // Sent on every attack that goes through.
    Message<> m_Attack;
    // Sent when an attack strikes a collider.
    Message<> m_Struck;
    bool m_UseWhileNearObjects = true;

    virtual bool CanBeUsed() const { return true; }
};

} // namespace ew::game
