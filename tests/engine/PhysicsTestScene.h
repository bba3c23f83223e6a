/*
 * Builds a test world piece by piece: each helper creates a named object at a position and layer,
 * adds one collider and returns the component so the test can adjust it further. Box, Sphere and
 * MakeTerrain go through Object, and queries go to world, which belongs to the app of the
 * underlying TestDevice.
 */
#pragma once
// Small builders for physics tests: objects with one collider at a pose, a flat or sloped terrain.
#include "engine/core/Core.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/terrain/Terrain.h"
#include "testkit/TestDevice.h"

#include <functional>
#include <string>

namespace ew::testkit {

struct PhysicsScene : TestDevice {
    // The base class is constructed before this member, so app exists by the time world is bound
    // to it.
    PhysicsWorld& world = PhysicsWorld::Of(app);

    SceneObject& Object(const std::string& name, const Vector3& position, int layer = 0) {
        SceneObject& o = scene().CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.SetLayer(layer);
        return o;
    }
    BoxCollider& Box(const std::string& name, const Vector3& position, const Vector3& size, int layer = 0) {
        auto& b = Object(name, position, layer).AddComponent<BoxCollider>();
        b.SetSize(size);
        return b;
    }
    SphereCollider& Sphere(const std::string& name, const Vector3& position, float radius, int layer = 0) {
        auto& s = Object(name, position, layer).AddComponent<SphereCollider>();
        s.SetRadius(radius);
        return s;
    }
    // A terrain of size x size metres starting at corner, heights from a function of the world (x, z).
    Terrain& MakeTerrain(const Vector3& corner, float size, float height, int resolution,
                         const std::function<float(float, float)>& heightAt) {
        // The name is fixed, and tests compare hits against "Terrain".
        SceneObject& o = Object("Terrain", corner);
        auto& t = o.AddComponent<Terrain>();
        // The resolution comes before the heights because it sets which sample indices exist.
        t.Data().SetHeightmapResolution(resolution);
        t.Data().SetSize({size, height, size});
        // n samples bound n - 1 cells, so at least 2 are needed: 11 samples over 10 m are 1 m
        // apart.
        float cell = size / static_cast<float>(resolution - 1);
        for (int z = 0; z < resolution; ++z)
            for (int x = 0; x < resolution; ++x)
                t.Data().SetHeight(x, z, heightAt(corner.x + static_cast<float>(x) * cell, corner.z + static_cast<float>(z) * cell));
        o.AddComponent<TerrainCollider>();
        return t;
    }
};

inline Ray Down(const Vector3& from) { return Ray{from, Vec3::down}; }

} // namespace ew::testkit
