#pragma once
// What the player walks on or hits: the surface kinds (sand, grass, wood...), each with the textures
// that identify it, a sound set per sound type and its effect templates; and the table that finds
// the kind at a point from the terrain's dominant layer or from a mesh's texture.
#include "engine/core/Component.h"
#include "engine/core/ObjectTemplates.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/player/SoundPlayer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ew {
class App;
class AudioSource;
class Collider;
struct Ray;
class SceneObject;
class Terrain;
class Transform;
struct RaycastHit;
} // namespace ew

namespace ew::game {

// Stands for its object's surface, whatever its material shows.
class SurfaceIdentity : public Component {
public:
    std::string m_Texture;
};

class SurfaceData {
public:
    std::string m_Name;
    std::vector<std::string> m_Textures;
    SoundPlayer m_FootstepSounds;
    SoundPlayer m_JumpSounds;
    SoundPlayer m_LandSounds;
    SoundPlayer m_BulletImpactSounds;
    SoundPlayer m_ChopSounds;
    SoundPlayer m_HitSounds;
    SoundPlayer m_SpearPenetrationSounds;
    SoundPlayer m_ArrowPenetrationSounds;
    // A template without a builder is a missing entry.
    std::vector<ObjectTemplate> m_BulletDecals;
    std::vector<ObjectTemplate> m_BulletImpactFX;
    std::vector<ObjectTemplate> m_ChopFX;
    std::vector<ObjectTemplate> m_HitFX;
    bool m_IsPenetrable = false;

    bool HasTexture(std::string_view texture) const;
    SoundPlayer& SoundsOf(SoundType soundType);

    void PlaySound(ItemSelectionMethod method, SoundType soundType, float volumeFactor, AudioSource* audioSource);
    void PlaySound(App& app, ItemSelectionMethod method, SoundType soundType, float volumeFactor,
                   const Vector3& position);

    // One entry of the array at random, made at the pose under the parent; none for an empty array,
    // and none with an error for a missing entry.
    SceneObject* CreateBulletDecal(App& app, const Vector3& position, const Quaternion& rotation, Transform* parent);
    SceneObject* CreateBulletImpactFX(App& app, const Vector3& position, const Quaternion& rotation, Transform* parent);
    SceneObject* CreateChopFX(App& app, const Vector3& position, const Quaternion& rotation, Transform* parent);
    SceneObject* CreateHitFX(App& app, const Vector3& position, const Quaternion& rotation, Transform* parent);

private:
    SceneObject* CreateFrom(App& app, const std::vector<ObjectTemplate>& templates, std::string_view missing,
                            const Vector3& position, const Quaternion& rotation, Transform* parent) const;
};

class SurfaceDatabase {
public:
    std::shared_ptr<SurfaceData> m_DefaultSurface;
    std::vector<std::shared_ptr<SurfaceData>> m_Surfaces; // in priority order

    // The first kind that has the texture, else the default.
    SurfaceData* GetSurfaceData(std::string_view texture) const;
    // The kind where the ray hits; none without a hit.
    SurfaceData* GetSurfaceData(App& app, const Ray& ray, float maxDistance, LayerMask mask) const;
    SurfaceData* GetSurfaceData(const RaycastHit& hit) const;
    SurfaceData* GetSurfaceData(const Collider* collider, const Vector3& position, int triangleIndex) const;
    // The index in m_Surfaces, or -1 when the default applies.
    int GetSurfaceIndex(const RaycastHit& hit) const;
    int GetSurfaceIndex(const Collider* collider, const Vector3& position, int triangleIndex) const;

    // The texture that stands for the point: the terrain's dominant layer under it, the object's
    // surface identity, or its material's main texture; empty for none.
    static std::string TextureAt(const Collider* collider, const Vector3& position);

private:
    int IndexOf(std::string_view texture) const;
};

} // namespace ew::game
