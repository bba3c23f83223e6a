// Saves a world again and again until it is killed: `world_save_writer FOLDER PIECES`. Before each
// save it moves every piece to x = the save's number and says "saving N"; after it, "saved N". A
// test kills it in the middle of one and looks at what the store kept.
#include "content/building/BuildingContent.h"
#include "engine/core/Core.h"
#include "game/persistence/SceneSave.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using namespace ew;
    if (argc != 3) {
        std::fprintf(stderr, "usage: world_save_writer FOLDER PIECES\n");
        return 2;
    }
    const int pieces = std::atoi(argv[2]);
    App app(AppOptions{.name = "writer", .seed = 1, .consoleLog = false, .dataDirectory = std::string(argv[1])});
    content::RegisterBuildingContent(app);
    Scene& scene = app.Scenes().ActiveScene();
    SceneObject& buildings = scene.CreateObject(content::kBuildingsNodeName);
    for (int i = 0; i < pieces; ++i)
        app.Instantiate(i % 2 ? "Building/Wall" : "Building/Foundation", Vector3(0.f, 0.f, static_cast<float>(i)),
                        Quaternion(1.f, 0.f, 0.f, 0.f), &buildings.GetTransform());
    auto& save = scene.CreateObject("World Save").AddComponent<game::SceneSave>();
    save.buildings = Ref<SceneObject>(buildings);
    app.Step(1.f / 50.f);

    for (int generation = 1;; ++generation) {
        for (const auto& child : buildings.Children()) {
            Transform& t = child->GetTransform();
            t.SetPosition(Vector3(static_cast<float>(generation), 0.f, t.Position().z));
        }
        std::printf("saving %d\n", generation);
        std::fflush(stdout);
        save.SaveObjectPlacing();
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
}
