/*
 * Turns a scene's colliders into triangles for the navigation mesh. GatherSceneGeometry filters
 * the colliders, then adds each by shape: boxes as they are, spheres and capsules as the boxes
 * round them, meshes by their own triangles and terrains through AddTerrain, which puts tree
 * trunks on top of the heightfield. It only appends, so geometry added earlier stays.
 */
#include "engine/nav/NavMeshSceneGeometry.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/terrain/TerrainData.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ew {

namespace {

// Moving things (doors on kinematic bodies, props) are left to the agents' own steering.
bool IsStatic(const Collider& c) {
    // The walk starts at the collider's own object and goes up to the root, because a body on any
    // ancestor carries the collider with it.
    for (const SceneObject* o = &c.GetObject(); o; o = o->Parent())
        if (o->GetComponent<RigidBody>()) return false;
    return true;
}

void AddTerrain(const TerrainData& data, const Vector3& corner, const SceneGeometryOptions& options,
                NavMeshGeometry& geometry) {
    geometry.AddHeightmap(data.NormalizedHeights(), data.HeightmapResolution(), data.Size(), corner);
    if (options.treeTrunkSize == Vec3::zero) return;
    for (const TreeInstance& t : data.TreeInstances()) {
        if (t.widthScale <= 0.f || t.heightScale <= 0.f) continue; // felled
        // At scale 1 the default trunk is 4 high, so its centre goes 1.7 above the foot and the
        // box spans -0.3 to 3.7.
        Vector3 size = options.treeTrunkSize * Vector3(t.widthScale, t.heightScale, t.widthScale);
        Vector3 foot = corner + t.position * data.Size();
        // Sunk a little so sloping ground meets the trunk all round.
        geometry.AddBox(foot + Vector3(0.f, size.y * 0.5f - 0.3f, 0.f), size, Matrix4(1.f));
    }
}

} // namespace

void GatherSceneGeometry(const Scene& scene, NavMeshGeometry& geometry, const SceneGeometryOptions& options) {
    for (const Collider* c : scene.FindComponents<Collider>()) {
        if (!c->Enabled() || c->IsTrigger() || !IsStatic(*c)) continue;
        const SceneObject& o = c->GetObject();
        // Bit n of the mask stands for layer n: a mask of 5 takes layers 0 and 2.
        if (((options.layerMask >> o.Layer()) & 1u) == 0) continue;
        const Matrix4 m = o.GetTransform().LocalToWorldMatrix();
        switch (c->Shape()) {
        case ColliderShape::Box: {
            auto* box = static_cast<const BoxCollider*>(c);
            geometry.AddBox(box->Center(), box->Size(), m);
            break;
        }
        case ColliderShape::Sphere: {
            auto* sphere = static_cast<const SphereCollider*>(c);
            geometry.AddBox(sphere->Center(), Vector3(2.f * sphere->Radius()), m);
            break;
        }
        case ColliderShape::Capsule: {
            auto* capsule = static_cast<const CapsuleCollider*>(c);
            Vector3 size(2.f * capsule->Radius());
            // Direction is the index of the long axis: radius 0.5, height 2 and direction 1 give a
            // box of 1 by 2 by 1.
            size[capsule->Direction()] = capsule->Height();
            geometry.AddBox(capsule->Center(), size, m);
            break;
        }
        case ColliderShape::Mesh: {
            auto* mesh = static_cast<const MeshCollider*>(c);
            if (mesh->Mesh()) geometry.AddMesh(mesh->Mesh()->vertices, mesh->Mesh()->indices, m);
            break;
        }
        case ColliderShape::Terrain: {
            auto data = static_cast<const TerrainCollider*>(c)->Data();
            // A terrain takes only the object's position, not its matrix, so rotation and scale
            // have no effect here.
            if (data) AddTerrain(*data, o.GetTransform().Position(), options, geometry);
            break;
        }
        case ColliderShape::Controller: break;
        }
    }
}

} // namespace ew
