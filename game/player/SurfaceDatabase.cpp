/*
 * Resolves a collider and a point to a texture name, and the name to the first surface that lists
 * it. The ray, hit and collider overloads narrow down to TextureAt followed by a lookup through
 * IndexOf. GetSurfaceData replaces a failed lookup with the default surface, while GetSurfaceIndex
 * passes the -1 on to its caller. The surface found can then play a sound from one of its sets or
 * create one of its effect templates. Surfaces are handed out as plain pointers that the
 * database's shared pointers own, so callers must not delete them.
 */
#include "game/player/SurfaceDatabase.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"

#include <algorithm>
#include <cmath>

namespace ew::game {

// ---- SurfaceData

bool SurfaceData::HasTexture(std::string_view texture) const {
    // The whole name must match, including upper and lower case.
    return std::find(m_Textures.begin(), m_Textures.end(), texture) != m_Textures.end();
}

SoundPlayer& SurfaceData::SoundsOf(SoundType soundType) {
    switch (soundType) {
    case SoundType::Footstep: return m_FootstepSounds;
    case SoundType::BulletImpact: return m_BulletImpactSounds;
    case SoundType::Chop: return m_ChopSounds;
    case SoundType::Hit: return m_HitSounds;
    case SoundType::Jump: return m_JumpSounds;
    case SoundType::Land: return m_LandSounds;
    case SoundType::SpearPenetration: return m_SpearPenetrationSounds;
    case SoundType::ArrowPenetration: return m_ArrowPenetrationSounds;
    }
    // Reached only by a value outside the enum, for instance one cast from a number; it gets the
    // footstep set.
    return m_FootstepSounds;
}

void SurfaceData::PlaySound(ItemSelectionMethod method, SoundType soundType, float volumeFactor,
                            AudioSource* audioSource) {
    SoundsOf(soundType).Play(method, audioSource, volumeFactor);
}

void SurfaceData::PlaySound(App& app, ItemSelectionMethod method, SoundType soundType, float volumeFactor,
                            const Vector3& position) {
    SoundsOf(soundType).PlayAtPosition(app, method, position, volumeFactor);
}

SceneObject* SurfaceData::CreateFrom(App& app, const std::vector<ObjectTemplate>& templates, std::string_view missing,
                                     const Vector3& position, const Quaternion& rotation, Transform* parent) const {
    if (templates.empty()) return nullptr;
    // The draw covers missing entries too, so a list with one good and one missing template
    // creates nothing on some calls.
    const ObjectTemplate& chosen =
        templates[static_cast<std::size_t>(app.GetRandom().Range(0, static_cast<int>(templates.size())))];
    if (!chosen.build) {
        // The log names the surface, and the caller's text tells which of its lists has the gap.
        app.GetLog().Error("[({}) SurfaceData] - {}", m_Name, missing);
        return nullptr;
    }
    return app.Instantiate(chosen, position, rotation, parent);
}

SceneObject* SurfaceData::CreateBulletDecal(App& app, const Vector3& position, const Quaternion& rotation,
                                            Transform* parent) {
    return CreateFrom(app, m_BulletDecals,
                      "A decal object was found null, please check the surface database for missing decals.", position,
                      rotation, parent);
}

SceneObject* SurfaceData::CreateBulletImpactFX(App& app, const Vector3& position, const Quaternion& rotation,
                                               Transform* parent) {
    return CreateFrom(app, m_BulletImpactFX,
                      "A bullet impact FX prefab was found null, please check the surface database for missing effects.",
                      position, rotation, parent);
}

SceneObject* SurfaceData::CreateChopFX(App& app, const Vector3& position, const Quaternion& rotation,
                                       Transform* parent) {
    return CreateFrom(app, m_ChopFX,
                      "A chop FX prefab was found null, please check the surface database for missing effects.",
                      position, rotation, parent);
}

SceneObject* SurfaceData::CreateHitFX(App& app, const Vector3& position, const Quaternion& rotation,
                                      Transform* parent) {
    return CreateFrom(app, m_HitFX,
                      "A hit FX prefab was found null, please check the surface database for missing effects.",
                      position, rotation, parent);
}

// ---- SurfaceDatabase

std::string SurfaceDatabase::TextureAt(const Collider* collider, const Vector3& position) {
    if (!collider) return {};
    // Terrain is settled first and does not fall through: without a Terrain component or a
    // dominant layer the result is empty, and a SurfaceIdentity on it is not looked at.
    if (collider->Shape() == ColliderShape::Terrain) {
        const Terrain* terrain = collider->GetComponent<Terrain>();
        if (!terrain) return {};
        // The terrain keeps a point on its far edge inside its layer map.
        const int layer = terrain->DominantLayerAt(position);
        if (layer < 0) return {};
        return terrain->Data().Layers()[static_cast<std::size_t>(layer)].name;
    }
    // Comes before the renderer so that an object can count as another surface than its material
    // shows. An identity with an empty m_Texture still ends the search, which leads to the default
    // surface.
    if (const auto* identity = collider->GetComponent<SurfaceIdentity>()) return identity->m_Texture;
    if (const auto* renderer = collider->GetComponent<Renderer>())
        if (const MaterialPtr& material = renderer->SharedMaterial()) return material->MainTexture();
    return {};
}

int SurfaceDatabase::IndexOf(std::string_view texture) const {
    // A point without a texture must not match a surface that happens to list an empty name.
    if (texture.empty()) return -1;
    // The order of m_Surfaces decides: if entries 1 and 3 both list the texture, 1 is returned.
    // Null entries are skipped but keep their place, so the index stays valid for m_Surfaces.
    for (std::size_t i = 0; i < m_Surfaces.size(); ++i)
        if (m_Surfaces[i] && m_Surfaces[i]->HasTexture(texture)) return static_cast<int>(i);
    return -1;
}

SurfaceData* SurfaceDatabase::GetSurfaceData(std::string_view texture) const {
    const int index = IndexOf(texture);
    // The result is null when nothing matches and no default is set, so callers have to check it.
    return index >= 0 ? m_Surfaces[static_cast<std::size_t>(index)].get() : m_DefaultSurface.get();
}

SurfaceData* SurfaceDatabase::GetSurfaceData(App& app, const Ray& ray, float maxDistance, LayerMask mask) const {
    RaycastHit hit;
    // Null here means that the ray met nothing; a hit on an unknown texture gives the default
    // surface instead.
    if (!PhysicsWorld::Of(app).Raycast(ray, hit, maxDistance, mask, QueryTriggers::Ignore)) return nullptr;
    return GetSurfaceData(hit);
}

SurfaceData* SurfaceDatabase::GetSurfaceData(const RaycastHit& hit) const {
    return GetSurfaceData(hit.collider.Get(), hit.point, hit.triangleIndex);
}

SurfaceData* SurfaceDatabase::GetSurfaceData(const Collider* collider, const Vector3& position, int) const {
    // The temporary string lives until the call returns, long enough for the view made from it.
    // The triangle index has no part in the lookup.
    return GetSurfaceData(TextureAt(collider, position));
}

int SurfaceDatabase::GetSurfaceIndex(const RaycastHit& hit) const {
    return GetSurfaceIndex(hit.collider.Get(), hit.point, hit.triangleIndex);
}

int SurfaceDatabase::GetSurfaceIndex(const Collider* collider, const Vector3& position, int) const {
    return IndexOf(TextureAt(collider, position));
}

} // namespace ew::game
