#pragma once
// What the game controller keeps for the whole map scene, one set per device: the local player's
// hub and object, the time of day, the world camera, the item definitions, the spawn points and
// the local player's own sleeping bags.
#include "engine/core/App.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace ew {
class Camera;
class SceneObject;
} // namespace ew

namespace ew::game {

class AudioUtils;
class ItemDatabase;
class PlayerEventHandler;
class SurfaceDatabase;
class SpawnPoint;

class GameStatics final : public AppService {
public:
    static GameStatics& Of(App& app);

    Ref<PlayerEventHandler> LocalPlayer;
    // Written by the time of day every frame, 0..1.
    float NormalizedTime = 0.f;
    Ref<Camera> WorldCamera;
    std::shared_ptr<const game::ItemDatabase> ItemDatabase;
    // The controller's sound player and the surface table.
    Ref<AudioUtils> Audio;
    std::shared_ptr<game::SurfaceDatabase> SurfaceDatabase;
    // False until a local player has been spawned on this device; never set back.
    bool isPlaying = false;
    // The local player's sleeping bags (their objects) and every spawn point of the scene.
    std::vector<Ref<SceneObject>> SleepingBag;
    std::vector<Ref<SpawnPoint>> m_SpawnPoint;
    // The local player's object.
    Ref<SceneObject> m_Player;
};

} // namespace ew::game
