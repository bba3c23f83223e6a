/*
 * Connects the engine's registries to the game's builders and keeps one item database per device.
 * Registration mostly stores callbacks that build a scene or player when asked, while
 * GameItemDatabase loads on its first call and afterwards answers from a GameData service held by
 * the app.
 */
#include "content/scenes/GameContent.h"

#include "content/building/BuildingContent.h"
#include "content/creatures/CreatureTemplates.h"
#include "content/items/ItemContent.h"
#include "content/player/PlayerTemplate.h"
#include "content/scenes/MapScene.h"
#include "content/scenes/MenuScene.h"
#include "content/weapons/HeldItems.h"
#include "content/world/WorldObjects.h"
#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/RemoteProcedures.h"
#include "net/client/NetworkService.h"

namespace ew::content {
namespace {

// The item database of one device, loaded on first use.
class GameData final : public AppService {
public:
    std::shared_ptr<const game::ItemDatabase> items;
    // Separate from the pointer because a failed load leaves items null; the flag stops later
    // calls from loading and logging again.
    bool loaded = false;
};

GameData& DataOf(App& app) {
    if (auto* data = app.Service<GameData>()) return *data;
    return app.SetService(std::make_unique<GameData>());
}

} // namespace

std::shared_ptr<const game::ItemDatabase> GameItemDatabase(App& app) {
    GameData& data = DataOf(app);
    if (!data.loaded) {
        data.items = LoadItemDatabase(app.GetLog());
        data.loaded = true;
    }
    return data.items;
}

void RegisterGameContent(App& app) {
    app.Scenes().Register(kMenuSceneIndex, kMenuSceneName, [](Scene& scene) { BuildMenuScene(scene); });
    // BuildMapScene is overloaded; the lambda picks the version that generates its own island.
    app.Scenes().Register(kMapSceneIndex, kMapSceneName, [](Scene& scene) { BuildMapScene(scene); });
    app.Scenes().Register(kOfflineSceneIndex, kOfflineSceneName, [](Scene& scene) { BuildOfflineScene(scene); });
    app.Templates().Register(kPlayerTemplate, [](SceneObject& root) { BuildPlayer(root); });
    RegisterProjectileTemplates(app);
    RegisterWorldObjectTemplates(app);
    RegisterCreatureTemplates(app);
    // The network service must already be set on the app, or the procedures and send rate are
    // skipped without a message.
    if (auto* network = app.Service<net::NetworkService>()) {
        network->SetProcedures(game::RemoteProcedureTable());
        network->Settings().sendRate = kStreamSendRate;
    }
    PhysicsWorld::Of(app).Layers().SetName(kPlayerLayer, kPlayerLayerName);
    // Players' capsules pass through each other.
    PhysicsWorld::Of(app).IgnoreLayerCollision(kPlayerLayer, kPlayerLayer);
    RegisterBuildingContent(app);
}

} // namespace ew::content
