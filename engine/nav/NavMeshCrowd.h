#pragma once
// Agents that walk round each other, on Detour's crowd. Every frame each member says where it is
// on the mesh and how fast it wants to go which way; one update steers all of them round their
// neighbours (and pushes apart the ones that overlap), and each member reads back where it ended
// up. Paths stay the agents' own: the crowd only bends their steps. The navigation service owns
// it; no component holds a Detour object.
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <vector>

class dtCrowd;
class dtNavMesh;

namespace ew {

class NavMeshCrowd {
public:
    struct Member {
        Vector3 position{0.f};   // on the mesh
        uint64_t polygon = 0;    // the mesh polygon under it
        Vector3 velocity{0.f};   // wanted, metres per second
        float radius = 0.5f;
        float height = 2.f;
        float maxSpeed = 3.5f;
        float acceleration = 8.f;
        bool halt = false;       // arrived: stands still at once rather than braking
    };
    struct Step {
        Vector3 position{0.f};
        uint64_t polygon = 0;
        Vector3 velocity{0.f}; // as moved
    };

    // `walkFlags`: the polygon flags members may walk on.
    NavMeshCrowd(dtNavMesh& mesh, int capacity, float maxRadius, unsigned short walkFlags);
    ~NavMeshCrowd();
    NavMeshCrowd(const NavMeshCrowd&) = delete;
    NavMeshCrowd& operator=(const NavMeshCrowd&) = delete;

    bool Ready() const { return m_Ready; }
    int Capacity() const { return m_Capacity; }
    int Count() const { return m_Count; }

    // A slot for a new member, or -1 when the crowd is full (or not ready).
    int Add(const Member& member);
    void Remove(int slot);
    // Where the member is and what it wants for the next update.
    void Set(int slot, const Member& member);
    // Moves every member by dt seconds.
    void Update(float dt);
    Step Result(int slot) const;

private:
    bool Valid(int slot) const;

    dtCrowd* m_Crowd = nullptr;
    int m_Capacity = 0;
    int m_Count = 0;
    bool m_Ready = false;
};

} // namespace ew
