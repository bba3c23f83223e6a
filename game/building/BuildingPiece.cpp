/*
 * Gathers a piece's renderers, colliders and sockets once, then uses those lists to turn a copy
 * into a preview and to answer questions about its body. Awake normally does the gathering, but
 * SetState asks for it too, so a copy can become a preview before it has woken. Room creation and
 * destruction are passed on to the scene's BuildingHelpers, if there is one.
 */
#include "game/building/BuildingPiece.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/Socket.h"
#include "game/core/MonoSingleton.h"

#include <algorithm>

namespace ew::game {

namespace {
template <typename T> bool Contains(const std::vector<Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const Ref<T>& r) { return r.Get() == item; });
}
} // namespace

void BuildingPiece::Awake() { Initialize(); }

void BuildingPiece::Initialize() {
    if (m_Initialized) return;
    const std::vector<Renderer*> renderers = GetComponentsInChildren<Renderer>(true);
    // The fallback main mesh is the first renderer found, even one on the ignored list, since that
    // list is consulted only in the loop below.
    if (!m_MainMesh && !renderers.empty()) m_MainMesh = Ref<Renderer>(renderers.front());
    for (Renderer* r : renderers) {
        if (Contains(m_IgnoredRenderers, r)) continue;
        m_Renderers.emplace_back(r);
        // Materials are noted here, before SetState can replace them with the preview material.
        m_InitialMaterials.push_back({Ref<Renderer>(r), r->SharedMaterials()});
    }
    for (Collider* c : GetComponentsInChildren<Collider>(true)) {
        // A socket's own trigger sphere is the socket's, not part of the piece's body.
        if (c->GetComponent<Socket>() || Contains(m_IgnoredColliders, c)) continue;
        m_Colliders.emplace_back(c);
    }
    // Every pair of the piece's own colliders is told to ignore each other, so its parts don't
    // push against one another. Starting j at i + 1 visits each pair once: three colliders give
    // 0-1, 0-2 and 1-2.
    PhysicsWorld& physics = PhysicsWorld::Of(GetApp());
    for (std::size_t i = 0; i < m_Colliders.size(); ++i)
        for (std::size_t j = i + 1; j < m_Colliders.size(); ++j)
            physics.IgnoreCollision(*m_Colliders[i], *m_Colliders[j]);
    for (Socket* s : GetComponentsInChildren<Socket>(true)) m_Sockets.emplace_back(s);
    m_Initialized = true;
}

void BuildingPiece::SetState(PieceState state) {
    if (state != PieceState::Preview) return;
    Initialize();
    for (const Ref<Renderer>& ref : m_Renderers) {
        Renderer* r = ref.Get();
        if (!r) continue;
        // One preview material per slot, so a renderer with three materials gets three copies, and
        // one with none still gets one. Without a preview material the renderer keeps its look.
        std::vector<MaterialPtr> preview(static_cast<std::size_t>(std::max(1, r->MaterialCount())), m_PreviewMat);
        if (m_PreviewMat) r->SetSharedMaterials(std::move(preview));
    }
    for (const Ref<Collider>& ref : m_Colliders) {
        if (Collider* c = ref.Get()) c->SetEnabled(false);
        else GetLog().Warning("A collider was found null in the collider list!");
    }
    for (const Ref<Socket>& ref : m_Sockets)
        if (Socket* s = ref.Get()) s->GetObject().SetActive(false);
}

Bounds BuildingPiece::ToWorld(const Bounds& local) const {
    const Transform& t = GetTransform();
    // For an unscaled piece at (10, 0, 0) turned 90 degrees about Y, a local centre of (0, 1, 2)
    // lands at (12, 1, 0). A 4 x 2 x 1 size stays 4 x 2 x 1, so an overlap test must be given the
    // piece's rotation as well.
    return Bounds(t.Position() + t.TransformVector(local.center), local.Size());
}

Bounds BuildingPiece::GetBounds() const { return ToWorld(m_Bounds); }
Bounds BuildingPiece::TerrainProtectionBox() const { return ToWorld(m_TPBox); }

// Socket triggers and ignored colliders give false, as does any collider before Initialize has
// run.
bool BuildingPiece::HasCollider(const Collider& collider) const { return Contains(m_Colliders, &collider); }

bool BuildingPiece::IsBlockedByTerrain() const {
    if (!m_EnableTP) return false;
    const Bounds box = TerrainProtectionBox();
    // All layers are searched and the shape decides, so terrain counts whatever layer it is on;
    // triggers are left out.
    for (Collider* c : PhysicsWorld::Of(GetApp()).OverlapBox(box.center, box.extents, GetTransform().Rotation(),
                                                              kAllLayers, QueryTriggers::Ignore))
        if (c->Shape() == ColliderShape::Terrain) return true;
    return false;
}

void BuildingPiece::OnNetworkInstantiate(net::NetworkView&, const net::MessageInfo&) {
    if (BuildingHelpers* helpers = MonoSingleton<BuildingHelpers>::Instance(GetApp())) helpers->OnPlacedPieceCreated(*this);
}

void BuildingPiece::OnDestroy() {
    // A scene going away as a whole takes every piece with it: the record it leaves is the one to keep.
    if (GetScene().IsTearingDown()) return;
    // Nothing here checks the piece's state, so a destroyed preview copy is reported just like a
    // placed piece.
    if (BuildingHelpers* helpers = MonoSingleton<BuildingHelpers>::Instance(GetApp()))
        helpers->OnPieceDestroyed(*this);
}

} // namespace ew::game
