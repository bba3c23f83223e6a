#pragma once
// An arrow or a spear in flight. The copy that was launched flies it: every physics step it looks
// a little ahead along its point, and on a hit it either sticks (a surface it goes into, fast
// enough) and hurts what it sticks in, or bounces off. Every other copy follows the launcher's
// stream of its pose and never deals damage.
#include "engine/core/Object.h"
#include "engine/math/Curve.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/player/SoundPlayer.h"
#include "net/client/NetworkService.h"
#include "net/client/NetworkView.h"

namespace ew {
class Collider;
class RigidBody;
class SceneObject;
struct RaycastHit;
} // namespace ew

namespace ew::game {

class EntityEventHandler;

class ShaftedProjectile : public net::NetworkBehaviour, public net::StreamObserver {
public:
    // Copies farther than this from the streamed pose jump there.
    static constexpr float kSnapDistance = 5.f;
    static constexpr float kFollowRate = 9.f;
    // Hit boxes this close to where it sticks no longer touch it.
    static constexpr float kIgnoreHitBoxesWithin = 1.5f;

    Ref<SceneObject> m_Model;
    Ref<SceneObject> m_Pivot;
    LayerMask m_Mask = kAllLayers;
    float m_MaxDistance = 2.f; // the look-ahead of one step
    float m_LaunchSpeed = 50.f;
    float m_MaxDamage = 100.f;
    Curve m_DamageCurve{{0.f, 1.f, 0.f, 0.f}, {0.8f, 0.5f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}};
    float m_PenetrationThreeshold = 10.f; // the least speed that sticks
    float m_PenetrationOffset = 0.15f;
    bool m_RandomRotation = true; // turned about its shaft when it sticks
    float m_TwangDuration = 0.5f;
    float m_TwangAngle = 4.f; // degrees
    SoundPlayer m_HitAudio;
    SoundPlayer m_TwangAudio;
    SoundType m_PenetrationType = SoundType::ArrowPenetration;
    Ref<Collider> m_Collider;   // on this object when not set
    Ref<RigidBody> m_Rigidbody; // on this object when not set

    // Once only: remembers who launched it and sends it off along its point.
    void Launch(EntityEventHandler* launcher);
    bool Launched() const { return m_Launched; }
    bool Done() const { return m_Done; }
    EntityEventHandler* Launcher() const { return m_EntityThatLaunched.Get(); }

    // The launcher writes its pose and whether it is done; the other copies read it.
    void OnSerializeView(net::NetworkStream& stream, const net::MessageInfo& info) override;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    void Fly();
    void Follow();
    void Stick(const RaycastHit& hit, float speed);
    Routine C_Twang();
    bool IsMineHere() const;

    Ref<EntityEventHandler> m_EntityThatLaunched;
    bool m_Done = false;
    bool m_Launched = false;
    // The launcher's last streamed pose, for the other copies.
    Vector3 m_SyncPosition{0.f};
    Quaternion m_SyncRotation{1.f, 0.f, 0.f, 0.f};
};

} // namespace ew::game
