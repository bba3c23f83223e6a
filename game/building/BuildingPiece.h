#pragma once
// A building piece: a foundation, a wall, a campfire... Every piece object template carries one on
// its root. It knows its cost, the space it takes on a socket, its volume for the overlap test and
// the box that must stay clear of terrain, and it turns a copy of itself into the see-through
// preview that follows the crosshair.
#include "engine/core/Component.h"
#include "engine/core/ObjectTemplates.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Shapes.h"
#include "engine/render/Material.h"
#include "game/building/BuildingSpace.h"
#include "game/items/ItemData.h"
#include "game/player/SoundPlayer.h"
#include "net/client/NetworkService.h"

#include <string>
#include <vector>

namespace ew {
class Collider;
class Renderer;
} // namespace ew

namespace ew::game {

class Socket;

class BuildingPiece : public Component, public net::InstantiateObserver {
public:
    // ---- authored
    std::string m_PieceName;
    std::vector<RequiredItem> m_RequiredItems;
    Vector3 m_RotationAxis{0.f, 0.f, 1.f};
    Bounds m_Bounds;
    Ref<Renderer> m_MainMesh;
    std::vector<Ref<Renderer>> m_IgnoredRenderers;
    std::vector<Ref<Collider>> m_IgnoredColliders;
    BuildingSpace m_NeededSpace = BuildingSpace::None;
    bool m_RequiresSockets = false;
    float m_OutOfGroundHeight = 0.f;
    bool m_AllowUnderTerrainMovement = false;
    bool m_EnableTP = false;
    Bounds m_TPBox;
    SoundPlayer m_BuildAudio;
    std::string m_PlacementFX; // template path of the effect made where it is placed; empty: none
    MaterialPtr m_PreviewMat;

    // Gathers renderers, colliders and sockets; runs once (when created, or first needed).
    void Initialize();
    bool IsInitialized() const { return m_Initialized; }
    // Only Preview changes anything: placed pieces keep their own look, colliders and sockets.
    void SetState(PieceState state);

    // The piece's volume and its terrain-protection box in the world (centre moved and turned with
    // the piece, size as authored). Both are oriented by the piece's rotation.
    Bounds GetBounds() const;
    Bounds TerrainProtectionBox() const;
    bool HasCollider(const Collider& collider) const;
    // Whether terrain reaches into the terrain-protection box (false when it is not used).
    bool IsBlockedByTerrain() const;

    const std::vector<Ref<Socket>>& Sockets() const { return m_Sockets; }
    const std::vector<Ref<Collider>>& Colliders() const { return m_Colliders; }
    const std::vector<Ref<Renderer>>& Renderers() const { return m_Renderers; }

    // A placed piece arriving through the room service.
    void OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo& info) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Bounds ToWorld(const Bounds& local) const;

    struct InitialMaterials {
        Ref<Renderer> renderer;
        std::vector<MaterialPtr> materials;
    };
    std::vector<InitialMaterials> m_InitialMaterials; // each renderer's authored materials
    std::vector<Ref<Socket>> m_Sockets;
    std::vector<Ref<Collider>> m_Colliders;
    std::vector<Ref<Renderer>> m_Renderers;
    bool m_Initialized = false;
};

} // namespace ew::game
