/*
 * Carries a building piece from a see-through preview to a networked object in the room.
 * SpawnPreview makes the copy, LookForSnaps poses it at a socket, on the ground or in the air,
 * ManageCollision judges that pose, and UpdatePulseAndColor paints the verdict; the judging relies
 * on the socket state the posing left behind. Placing goes through the master client: it creates
 * the piece itself, while other clients send it their request by remote call. Requests wait in
 * m_Pending until a matching piece appears, and the master rewrites the placement record as pieces
 * come and go.
 */
#include "game/building/BuildingHelpers.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/building/BuildingPiece.h"
#include "game/building/PlacementTally.h"
#include "game/building/SceneSaveLink.h"
#include "game/building/Socket.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"
#include "net/client/NetworkService.h"
#include "net/wire/Text.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

namespace {

constexpr float kDegToRad = 3.14159265f / 180.f;
// A request is forgotten when the master has not created it by then.
constexpr double kPendingSeconds = 30.0;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
float LengthSquared(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

} // namespace

// The name registered here must stay the same as the one PlacePiece sends, since the master finds
// the handler by it.
void BuildingHelpers::Awake() {
    if (auto* view = GetComponent<net::NetworkView>())
        view->RegisterRpc("PlacePieceRPC", *this, &BuildingHelpers::PlacePieceRPC);
    else
        GetLog().Error("[BuildingHelpers] - No network view on '{}'; other players cannot place pieces",
                       GetObject().Name());
}

// Until this has run, m_Transform is unset and LookForSnaps returns at once, so a preview stays
// where it was spawned.
void BuildingHelpers::Initialize(SceneObject& playerRoot, PlayerEventHandler& player, AudioSource*) {
    m_Transform = Ref<SceneObject>(playerRoot);
    m_Player = Ref<PlayerEventHandler>(player);
    m_Pulse = AlphaPulse{};
    m_Pulse.m_PulseMin = m_PulseMin;
    m_Pulse.m_PulseMax = m_PulseMax;
    m_Pulse.m_LerpDuration = m_PulseEffectDuration;
    // The pulse takes its first alpha from the preview colour. If that is neither end of the
    // range, the first leg heads for the maximum, the default of a fresh AlphaPulse.
    m_Pulse.m_ToPulse = m_PreviewColor;
}

// ---- the preview copy

void BuildingHelpers::SpawnPreview(BuildingPiece& pieceTemplate) {
    // The old preview goes first, so at most one is held; when the new one cannot be made, none is
    // left.
    ClearPreview();
    const std::string path = kPieceFolder + pieceTemplate.GetObject().Name();
    // The copy starts far off, at 10000 on each axis, and stays out of sight until LookForSnaps
    // gives it a pose.
    SceneObject* copy = GetApp().Instantiate(path, Vector3(10000.f), pieceTemplate.GetTransform().LocalRotation());
    BuildingPiece* piece = copy ? copy->GetComponent<BuildingPiece>() : nullptr;
    if (!piece) {
        GetLog().Error("[BuildingHelpers] - The piece template '{}' has no building piece; no preview", path);
        // A copy without a building piece is no use as a preview and nothing would hold a
        // reference to it, so it is destroyed here.
        if (copy) GetApp().Destroy(*copy);
        return;
    }
    copy->SetName(pieceTemplate.GetObject().Name() + " (Preview)");
    piece->SetState(PieceState::Preview);
    m_CurrentPreview = Ref<SceneObject>(copy);
    m_CurrentPreviewPiece = Ref<BuildingPiece>(piece);
    m_CurrentPrefab = Ref<BuildingPiece>(pieceTemplate);
}

// m_CurrentPrefab is left as it was: only the copy and its piece are dropped.
void BuildingHelpers::ClearPreview() {
    if (SceneObject* preview = m_CurrentPreview.Get()) GetApp().Destroy(*preview);
    m_CurrentPreview.Reset();
    m_CurrentPreviewPiece.Reset();
}

// ---- following the crosshair

Camera* BuildingHelpers::WorldCamera() const {
    if (Camera* camera = GameController::WorldCamera(GetApp())) return camera;
    return Camera::Main(GetScene());
}

// Aims through the middle of the view, (0.5, 0.5) in viewport terms. Without a camera the ray runs
// forward from the player's root, so m_Transform must be set by then.
Ray BuildingHelpers::CentreRay() const {
    if (Camera* camera = WorldCamera()) return PhysicsWorld::ViewportRay(*camera, Vector2(0.5f));
    const Transform& root = m_Transform->GetTransform();
    return Ray{root.Position(), root.Forward()};
}

// The product applies from right to left: first the player's chosen turn about the piece's own
// axis, then the template's rotation, then the player's facing. Another order would turn the piece
// about a different axis.
Quaternion BuildingHelpers::FreeRotation() const {
    const BuildingPiece* prefab = m_CurrentPrefab.Get();
    const Quaternion own = prefab ? prefab->GetTransform().LocalRotation() : IdentityRotation();
    const Vector3 axis = prefab ? prefab->m_RotationAxis : Vector3(0.f, 0.f, 1.f);
    return m_Transform->GetTransform().Rotation() * own * AngleAxis(m_RotationOffset, axis);
}

void BuildingHelpers::LookForSnaps() {
    SceneObject* preview = m_CurrentPreview.Get();
    const BuildingPiece* previewPiece = m_CurrentPreviewPiece.Get();
    // The helpers called further down use m_Transform and m_CurrentPreview without a check of
    // their own and rely on this one.
    if (!preview || !previewPiece || !m_Transform) return;
    const PlayerEventHandler* player = m_Player.Get();
    const bool show = player && player->CanShowObjectPreview.Get();
    // A hidden preview still gets its pose below, so it is in the right place when shown again.
    if (preview->ActiveSelf() != show) preview->SetActive(show);

    PhysicsWorld& physics = PhysicsWorld::Of(GetApp());
    const Vector3 rootPosition = m_Transform->GetTransform().Position();
    const float range = static_cast<float>(m_BuildRange);
    const Ray ray = CentreRay();
    const std::vector<Collider*> near =
        physics.OverlapSphere(rootPosition, range, m_BuildingPieceMask, QueryTriggers::Ignore);

    // Angles are compared through their cosines: a smaller angle has a larger cosine.
    Socket* best = nullptr;
    // Starting from the cosine of the widest allowed angle means a socket outside that cone can
    // never win.
    float bestCos = std::cos(kMaxSnapAngle * kDegToRad);
    const Vector3 aim = glm::normalize(ray.direction);
    for (Collider* collider : near) {
        const BuildingPiece* piece = collider->GetObject().GetComponent<BuildingPiece>();
        if (!piece) continue;
        // Sockets hang right under their piece: its pose is worked out once for all of them.
        const Transform& pieceNode = piece->GetTransform();
        const Vector3 piecePosition = pieceNode.Position();
        const Quaternion pieceRotation = pieceNode.Rotation();
        const Vector3 pieceScale = pieceNode.LossyScale();
        for (const Ref<Socket>& ref : piece->Sockets()) {
            Socket* socket = ref.Get();
            if (!socket) continue;
            const Transform& node = socket->GetTransform();
            // For a direct child the world position is built from the piece's pose: scale, then
            // rotate, then move. With the piece at (10, 0, 0), unrotated and at scale 2, a socket
            // at local (0, 1, 0) lands at (10, 2, 0). A socket nested deeper is asked for its own
            // world position.
            const Vector3 at = node.Parent() == &pieceNode
                                   ? piecePosition + pieceRotation * (pieceScale * node.LocalPosition())
                                   : node.Position();
            // The sphere query finds colliders that reach into the range, but a large piece may
            // have sockets beyond it, so each socket is measured too. Comparing squares spares a
            // root.
            if (LengthSquared(at - rootPosition) >= range * range) continue;
            const Vector3 toSocket = at - ray.origin;
            const float length = std::sqrt(LengthSquared(toSocket));
            // A socket exactly at the ray's origin has no direction, and the division below would
            // be by zero.
            if (length <= 0.f) continue;
            const float cosine = glm::dot(aim, toSocket) / length;
            // The names last: most sockets are out of the aim.
            if (cosine > bestCos && socket->SupportsPiece(*previewPiece)) {
                // The socket nearest the aim wins, not the nearest in distance: one 10 degrees off
                // (cosine 0.985) beats one 20 degrees off (0.940). On a tie the first found stays.
                best = socket;
                bestCos = cosine;
            }
        }
    }

    Vector3 position(0.f);
    Quaternion rotation = IdentityRotation();
    // The snap pose is looked up by the template's name, because SpawnPreview gave the copy a name
    // with a suffix. If the socket has no pose for it, the search falls through to the ground.
    if (best && m_CurrentPrefab && best->SnapPose(m_CurrentPrefab->GetObject().Name(), position, rotation)) {
        preview->GetTransform().SetPositionAndRotation(position, rotation);
        m_HasSocket = true;
        m_LastValidSocket = Ref<Socket>(best);
        return;
    }
    if (!TryGroundRay(ray)) FloatingPlacement();
}

// Puts the preview where the aim meets a surface within build range. On a miss it returns false
// and leaves the preview untouched, so that FloatingPlacement can take over.
bool BuildingHelpers::TryGroundRay(const Ray& ray) {
    RaycastHit hit;
    if (!PhysicsWorld::Of(GetApp()).Raycast(ray, hit, static_cast<float>(m_BuildRange), m_FreePlacementMask,
                                            QueryTriggers::Ignore))
        return false;
    m_CurrentPreview->GetTransform().SetPositionAndRotation(hit.point, FreeRotation());
    return true;
}

// Last resort when neither a socket nor a surface was hit: the preview hangs at full build range
// ahead. A piece with a positive m_OutOfGroundHeight follows the camera, so looking up or down
// moves it; others follow the player's root.
void BuildingHelpers::FloatingPlacement() {
    const BuildingPiece* prefab = m_CurrentPrefab.Get();
    const float height = prefab ? prefab->m_OutOfGroundHeight : 0.f;
    const Transform& root = m_Transform->GetTransform();
    const Camera* camera = WorldCamera();
    const Transform& base = height > 0.f && camera ? camera->GetTransform() : root;
    Vector3 target = base.Position() + base.Forward() * static_cast<float>(m_BuildRange);

    Transform& preview = m_CurrentPreview->GetTransform();
    if (height <= 0.f) {
        RaycastHit hit;
        // The probe starts 0.25 above the preview's present position, before the move below, and
        // is 1 long, so it finds ground down to 0.75 beneath it. Without a hit the height of the
        // target stays.
        const Ray down{preview.Position() + Vector3(0.f, 0.25f, 0.f), Vector3(0.f, -1.f, 0.f)};
        if (PhysicsWorld::Of(GetApp()).Raycast(down, hit, 1.f, m_FreePlacementMask, QueryTriggers::Ignore))
            target.y = hit.point.y;
    } else {
        const float rootHeight = root.Position().y;
        // A positive height implies a prefab, so it is used unchecked. With the root at 5 and a
        // height of 2, the preview is held between 3 and 7 if it may go under terrain, otherwise
        // between 0 and 7.
        const float lower = prefab->m_AllowUnderTerrainMovement ? rootHeight - height : 0.f;
        // The lower limit wins when the two cross, so the preview never sinks under it.
        target.y = std::max(lower, std::min(target.y, rootHeight + height));
    }
    preview.SetPositionAndRotation(target, FreeRotation());
    // Nothing is snapped to in the air, so ManageCollision will refuse a piece that requires
    // sockets.
    m_HasSocket = false;
    m_LastValidSocket.Reset();
}

// ---- may it stand there?

void BuildingHelpers::ManageCollision() {
    const BuildingPiece* piece = m_CurrentPreviewPiece.Get();
    if (!piece) return;
    bool blocked = piece->IsBlockedByTerrain();
    if (!blocked) {
        const Bounds box = piece->GetBounds();
        for (Collider* c : PhysicsWorld::Of(GetApp()).OverlapBox(box.center, box.extents, piece->GetTransform().Rotation(),
                                                                  m_FreePlacementMask, QueryTriggers::Ignore)) {
            // The preview's own colliders would always overlap its box, and terrain has already
            // been judged by IsBlockedByTerrain; counting either here would block poses that are
            // allowed.
            if (piece->HasCollider(*c) || c->Shape() == ColliderShape::Terrain) continue;
            blocked = true;
            break;
        }
    }
    if (!m_HasSocket && piece->m_RequiresSockets) blocked = true;
    m_PlacementAllowed = !blocked;
    // Green for allowed, red for blocked. The alpha is carried over because UpdatePulseAndColor
    // drives it separately.
    m_PreviewColor = m_PlacementAllowed ? Color(0.f, 1.f, 0.f, m_PreviewColor.a) : Color(1.f, 0.f, 0.f, m_PreviewColor.a);
}

void BuildingHelpers::UpdatePulseAndColor() {
    const BuildingPiece* piece = m_CurrentPreviewPiece.Get();
    if (!piece) return;
    if (m_UsePulseEffect) {
        if (!m_PulseWhenSnapped && m_HasSocket) {
            m_PreviewColor.a = 1.f;
        } else {
            const float now = Time().TimeF();
            // StartPulse does nothing while a leg runs, so it can be called on every update. It
            // must come before UpdatePulse, which returns 0 when no leg runs and would make the
            // preview vanish for a moment between legs.
            m_Pulse.StartPulse(m_PulseEffectDuration, now);
            m_PreviewColor.a = m_Pulse.UpdatePulse(now);
        }
    }
    for (const Ref<Renderer>& ref : piece->Renderers())
        if (Renderer* r = ref.Get())
            for (int i = 0; i < std::max(1, r->MaterialCount()); ++i) r->SetColor(m_PreviewColor, i);
}

// ---- placing

bool BuildingHelpers::IsMaster() const {
    const auto* network = GetApp().Service<net::NetworkService>();
    return network && network->InRoom() && network->IsMasterClient();
}

// Turns the preview's current pose into a placed piece. The preview itself stays; the piece is a
// separate object made from the template of the same name under the placement folder.
void BuildingHelpers::PlacePiece() {
    SceneObject* preview = m_CurrentPreview.Get();
    const BuildingPiece* prefab = m_CurrentPrefab.Get();
    if (!preview || !prefab) return;
    auto* network = GetApp().Service<net::NetworkService>();
    if (!network || !network->InRoom()) {
        GetLog().Warning("[BuildingHelpers] - Not in a room; '{}' is not placed", prefab->GetObject().Name());
        return;
    }
    const Vector3 position = preview->GetTransform().Position();
    const Quaternion rotation = preview->GetTransform().Rotation();
    const std::string path = kPlacementFolder + prefab->GetObject().Name();
    // Stale requests are cleared only when a new one is made: one from second 10 is dropped by a
    // placement after second 40.
    std::erase_if(m_Pending, [now = Time().Time()](const PendingPlacement& p) { return now - p.time > kPendingSeconds; });
    // Noted before the piece is asked for or created, so the entry is there when
    // OnPlacedPieceCreated looks for it.
    m_Pending.push_back(PendingPlacement{path, position, rotation, Time().Time()});

    // Only the path and pose are sent. The master takes the owner from the sender of the call.
    if (!network->IsMasterClient()) {
        auto* view = GetComponent<net::NetworkView>();
        if (!view || !view->RPC("PlacePieceRPC", net::RpcTargets::MasterClient, path, position, rotation))
            GetLog().Warning("[BuildingHelpers] - Could not ask the master client to place '{}'", path);
        return;
    }
    SceneObject* placed = CreatePlacedPiece(path, position, rotation, network->UserId());
    if (!placed) return;
    m_RotationOffset = 0.f;
    if (!prefab->m_PlacementFX.empty())
        GetApp().Instantiate(prefab->m_PlacementFX, placed->GetTransform().Position(), placed->GetTransform().Rotation());
    m_HasSocket = false;
    m_LastValidSocket.Reset();
    // CreatePlacedPiece has put the piece under the buildings node by now, which is where
    // PiecesToRecord looks for it.
    WritePlacementRecord(nullptr);
}

// Places a piece at a given pose, bypassing the preview: it adds no pending entry and writes no
// record, so a caller that wants the record updated must see to it. With no owner given the local
// user's id is used, while an empty one that is given is kept.
BuildingPiece* BuildingHelpers::PlacePiece(const BuildingPiece& savedPiece, const Vector3& position,
                                           const Quaternion& rotation, std::optional<std::string> ownerID) {
    auto* network = GetApp().Service<net::NetworkService>();
    const std::string owner = ownerID ? *ownerID : (network ? network->UserId() : std::string());
    SceneObject* placed = CreatePlacedPiece(kPlacementFolder + savedPiece.GetObject().Name(), position, rotation, owner);
    return placed ? placed->GetComponent<BuildingPiece>() : nullptr;
}

// Gives the reason a request must be turned down, or nothing when it may go ahead. The name has to
// match both a known piece template and a template registered under the full placement path.
std::optional<std::string> BuildingHelpers::RefusalOf(const std::string& templateName, const Vector3& position,
                                                      const Quaternion& rotation) const {
    const std::string_view folder = kPlacementFolder;
    if (!templateName.starts_with(folder)) return "the template is not under \"Placement/\"";
    const std::string name = templateName.substr(folder.size());
    if (!FindPieceTemplate(name) || !GetApp().Templates().Has(templateName))
        return "there is no placed piece of that name";
    // The finite checks must come before the length check: with a NaN in the rotation the length
    // is NaN too, its comparison with the tolerance is false, and the rotation would pass.
    if (!Finite(position)) return "the position is not finite";
    if (!Finite(rotation)) return "the rotation is not finite";
    const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                   rotation.w * rotation.w);
    if (std::fabs(length - 1.f) > kRotationNormTolerance) return "the rotation is not of unit length";
    return std::nullopt;
}

// Runs on the master for another client's PlacePiece. The arguments come from that client, so
// RefusalOf checks them before anything is created.
void BuildingHelpers::PlacePieceRPC(const std::string& templateName, const Vector3& position,
                                    const Quaternion& rotation, const net::MessageInfo& info) {
    if (!IsMaster()) {
        GetLog().Warning("[BuildingHelpers] - PlacePieceRPC from player {} reached a client that is not the master; ignored",
                         info.sender.actor);
        return;
    }
    if (const auto why = RefusalOf(templateName, position, rotation)) {
        GetLog().Warning("[BuildingHelpers] - Refused PlacePieceRPC {} from player {}: {}",
                         net::QuotedForLog(templateName), info.sender.actor, *why);
        return;
    }
    // The owner is the sender's user id from the message info, not an argument, so a client cannot
    // place a piece in another player's name through the arguments.
    if (!CreatePlacedPiece(templateName, position, rotation, info.sender.userId)) return;
    if (IsMaster()) WritePlacementRecord(nullptr);
}

SceneObject* BuildingHelpers::CreatePlacedPiece(const std::string& path, const Vector3& position,
                                                const Quaternion& rotation, const std::string& ownerID) {
    auto* network = GetApp().Service<net::NetworkService>();
    // The owner's id travels as the only element of the instantiation data.
    SceneObject* placed = network ? network->Instantiate(path, position, rotation, 0, net::ValueArray{net::Value(ownerID)})
                                  : nullptr;
    if (!placed) {
        GetLog().Error("[BuildingHelpers] - Could not create the placed piece '{}'", path);
        return nullptr;
    }
    // This is only logged: the object stays in the room and is still returned, so callers that
    // need the piece must check for it.
    if (!placed->GetComponent<BuildingPiece>())
        GetLog().Error("[BuildingHelpers] - The placed piece '{}' carries no building piece", path);
    if (SceneObject* parent = buildingsParent.Get()) placed->GetTransform().SetParent(&parent->GetTransform(), true);
    return placed;
}

// ---- the record

BuildingPiece* BuildingHelpers::FindPieceTemplate(const std::string& name) const {
    // Names are compared exactly, and of two templates with the same name the first in the list is
    // taken.
    for (const Ref<BuildingPiece>& ref : m_PieceTemplates)
        if (BuildingPiece* piece = ref.Get(); piece && piece->GetObject().Name() == name) return piece;
    return nullptr;
}

// Null both when nothing is assigned and when the assigned object is no SceneSaveLink, so callers
// check the result.
SceneSaveLink* BuildingHelpers::WorldSave() const { return dynamic_cast<SceneSaveLink*>(SceneSave.Get()); }

// Lists the pieces directly under the buildings node. Those already asked to be destroyed can
// still be among its children and are skipped, as is the leaving one, or the record would bring
// them back.
std::vector<BuildingPiece*> BuildingHelpers::PiecesToRecord(const BuildingPiece* leaving) const {
    std::vector<BuildingPiece*> pieces;
    const SceneObject* parent = buildingsParent.Get();
    if (!parent) return pieces;
    for (const auto& child : parent->Children()) {
        if (child->IsDestroyRequested()) continue;
        BuildingPiece* piece = child->GetComponent<BuildingPiece>();
        if (piece && piece != leaving && !piece->IsDestroyRequested()) pieces.push_back(piece);
    }
    return pieces;
}

void BuildingHelpers::WritePlacementRecord(const BuildingPiece* leaving) {
    if (SceneSaveLink* save = WorldSave()) save->SaveObjectPlacing(leaving);
}

void BuildingHelpers::OnPlacedPieceCreated(BuildingPiece& piece) {
    // Every device keeps the room's pieces under its buildings node, not only the master that made them.
    if (SceneObject* parent = buildingsParent.Get(); parent && piece.GetObject().Parent() != parent)
        piece.GetTransform().SetParent(&parent->GetTransform(), true);
    const auto* view = piece.GetComponent<net::NetworkView>();
    // This also runs for pieces other players placed; those match no pending entry and are not
    // counted.
    if (!view || m_Pending.empty()) return;
    const Transform& t = piece.GetTransform();
    const Vector3 position = t.Position();
    const Quaternion rotation = t.Rotation();
    // Position and rotation are matched with some slack, 0.001 units and about 1.6 degrees. The
    // absolute value is needed because a quaternion and its negative are the same rotation, yet
    // their dot product is -1.
    auto it = std::find_if(m_Pending.begin(), m_Pending.end(), [&](const PendingPlacement& p) {
        const float dot = std::fabs(p.rotation.x * rotation.x + p.rotation.y * rotation.y + p.rotation.z * rotation.z +
                                    p.rotation.w * rotation.w);
        return p.path == view->TemplatePath() && LengthSquared(p.position - position) < 1e-6f && dot > 0.9999f;
    });
    if (it == m_Pending.end()) return;
    // One entry goes for one piece, so two equal requests are counted one by one.
    m_Pending.erase(it);
    ++PlacementTally::Of(GetApp()).placed;
}

void BuildingHelpers::OnPieceDestroyed(BuildingPiece& piece) {
    if (!IsMaster() || !WorldSave()) return;
    const SceneObject* parent = buildingsParent.Get();
    // Only children of the buildings node are recorded, so losing a piece from elsewhere changes
    // nothing in the record.
    if (!parent || piece.GetObject().Parent() != parent) return;
    // The record is written from what stays: the dying piece is left out.
    WritePlacementRecord(&piece);
}

} // namespace ew::game
