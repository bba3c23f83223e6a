#pragma once
// A door every player of the room sees in the same state. Using it turns its model toward the other
// state (its collider off while it turns) and tells the other players; a copy that is not the
// owner's asks the owner for the state when it is made, or when it starts for a door of the scene.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/MathTypes.h"
#include "game/player/InteractableObject.h"
#include "game/player/SoundPlayer.h"

namespace ew {
class Collider;
class SceneObject;
} // namespace ew

namespace ew::game {

class Door : public InteractableObject, public net::InstantiateObserver {
public:
    // The turning part; this object when not set.
    Ref<SceneObject> m_Model;
    Ref<Collider> m_Collider;
    Vector3 m_ClosedRotation{0.f};
    Vector3 m_OpenRotation{0.f, 90.f, 0.f};
    float m_AnimationSpeed = 1.f;
    float m_InteractionThreeshold = 1.f; // seconds between two uses
    SoundPlayer m_DoorOpen;
    SoundPlayer m_DoorClose;

    bool Open() const { return m_Open; }

    void OnInteract(PlayerEventHandler& player) override;
    void OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo& info) override;

    // `open` is the state before the toggle: the door then turns toward the other one.
    void InteractRPC(bool open);
    void AskStateRPC(const net::MessageInfo& info);

protected:
    void Awake() override;
    void Start() override;

private:
    void Toggle();
    Routine C_Animate(bool open);
    Transform* ModelTransform() const;
    net::NetworkView* View() const;
    // The view, while there is a room to talk to.
    net::NetworkView* InRoomView() const;

    bool m_Open = false;
    double m_NextTimeCanInteract = 0.0;
    Quaternion originalRotation{1.f, 0.f, 0.f, 0.f};
    RoutineHandle m_Animation;
};

} // namespace ew::game
