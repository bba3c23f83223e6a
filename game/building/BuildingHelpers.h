#pragma once
// The preview and placement engine, one per game scene. It keeps the see-through copy of the piece
// being chosen, snaps it to the best-aimed socket in reach or sets it on the ground, checks that
// nothing is in its way, colours and pulses it, and has the master client create the real piece
// for the whole room. Non-master clients ask the master with PlacePieceRPC, which the master
// checks before it builds anything.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/building/AlphaPulse.h"
#include "net/client/NetworkView.h"

#include <optional>
#include <string>
#include <vector>

namespace ew {
class AudioSource;
class Camera;
class SceneObject;
struct Ray;
} // namespace ew

namespace ew::game {

class BuildingPiece;
class PlayerEventHandler;
class SceneSaveLink;
class Socket;

class BuildingHelpers : public Component {
public:
    static constexpr const char* kPlacementFolder = "Placement/";
    // Local piece templates (previews, the templates of the menu and of placeable items).
    static constexpr const char* kPieceFolder = "Building/";
    // Sockets farther than this from the centre ray are never snapped to.
    static constexpr float kMaxSnapAngle = 35.f;
    // A rotation sent by another client is taken only this close to unit length.
    static constexpr float kRotationNormTolerance = 1e-3f;

    // ---- authored
    LayerMask m_BuildingPieceMask = 0;
    LayerMask m_FreePlacementMask = 0;
    int m_BuildRange = 8;
    bool m_UsePulseEffect = true;
    bool m_PulseWhenSnapped = true;
    float m_PulseEffectDuration = 2.f;
    float m_PulseMin = 0.4f;
    float m_PulseMax = 0.9f;
    Ref<SceneObject> buildingsParent;
    // The world save: a component that implements SceneSaveLink. Optional.
    Ref<Component> SceneSave;
    // The piece templates this scene knows (inactive copies kept under this object); the master
    // builds only these.
    std::vector<Ref<BuildingPiece>> m_PieceTemplates;

    // ---- state
    Ref<BuildingPiece> m_CurrentPreviewPiece;
    Ref<SceneObject> m_CurrentPreview;
    Ref<BuildingPiece> m_CurrentPrefab;
    Ref<Socket> m_LastValidSocket;
    bool m_HasSocket = false;
    bool m_PlacementAllowed = true;
    Color m_PreviewColor = Color::white;
    float m_RotationOffset = 0.f;
    Ref<SceneObject> m_Transform; // the local player's root
    AlphaPulse m_Pulse;

    void Initialize(SceneObject& playerRoot, PlayerEventHandler& player, AudioSource* audioSource);
    void SpawnPreview(BuildingPiece& pieceTemplate);
    void ClearPreview();
    bool PreviewExists() const { return static_cast<bool>(m_CurrentPreview); }

    // The per-frame steps the builder runs, in this order.
    void LookForSnaps();
    void ManageCollision();
    void UpdatePulseAndColor();

    // Places the previewed piece: the master creates it, any other client asks the master.
    void PlacePiece();
    // Creates a placed piece on the master (the world save restores with it); the owner id is the
    // local player's user id when none is given. None when nothing could be made.
    BuildingPiece* PlacePiece(const BuildingPiece& savedPiece, const Vector3& position, const Quaternion& rotation,
                              std::optional<std::string> ownerID = std::nullopt);
    void PlacePieceRPC(const std::string& templateName, const Vector3& position, const Quaternion& rotation,
                       const net::MessageInfo& info);

    // The template of that piece name, or none.
    BuildingPiece* FindPieceTemplate(const std::string& name) const;
    // The placed pieces a record may list: those under the buildings node that are not being
    // destroyed, without `leaving`.
    std::vector<BuildingPiece*> PiecesToRecord(const BuildingPiece* leaving = nullptr) const;
    SceneSaveLink* WorldSave() const;

    // Told by every piece: a placed one arriving through the room service, and any going away.
    void OnPlacedPieceCreated(BuildingPiece& piece);
    void OnPieceDestroyed(BuildingPiece& piece);

protected:
    void Awake() override;

private:
    struct PendingPlacement {
        std::string path;
        Vector3 position{0.f};
        Quaternion rotation{1.f, 0.f, 0.f, 0.f};
        double time = 0.0;
    };

    bool IsMaster() const;
    Camera* WorldCamera() const;
    Ray CentreRay() const;
    bool TryGroundRay(const Ray& ray);
    void FloatingPlacement();
    Quaternion FreeRotation() const;
    // Why a requested piece may not be built; none when it may.
    std::optional<std::string> RefusalOf(const std::string& templateName, const Vector3& position,
                                         const Quaternion& rotation) const;
    SceneObject* CreatePlacedPiece(const std::string& path, const Vector3& position, const Quaternion& rotation,
                                   const std::string& ownerID);
    void WritePlacementRecord(const BuildingPiece* leaving);

    Ref<PlayerEventHandler> m_Player;
    std::vector<PendingPlacement> m_Pending; // this device's requests not yet seen created
};

} // namespace ew::game
