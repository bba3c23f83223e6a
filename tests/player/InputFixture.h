#pragma once
// One device with a local player wired the way the map scene wires it: the game controller's input
// manager, the input handler given the player's hub, the look on the player object and the
// crosshair rays from a world camera. The hub's tryers are stand-ins that write down every request
// in order, so a test reads exactly what the input asked for.
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemDatabase.h"
#include "game/player/InputManager.h"
#include "game/player/InteractableObject.h"
#include "game/player/MouseLook.h"
#include "game/player/PlayerInputHandler.h"
#include "game/player/RaycastManager.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ew::game::inputtest {

// An interactable that writes "<operation>:<object name>" for each call it receives.
class RecordingInteractable : public InteractableObject {
public:
    std::vector<std::string>* calls = nullptr;

    void OnRaycastStart(PlayerEventHandler&) override { Note("Start"); }
    void OnRaycastUpdate(PlayerEventHandler&) override { Note("Update"); }
    void OnRaycastEnd(PlayerEventHandler&) override { Note("End"); }
    void OnInteract(PlayerEventHandler&) override { Note("Interact"); }
    void OnInteractHold(PlayerEventHandler&) override { Note("InteractHold"); }

private:
    void Note(const char* what) {
        if (calls) calls->push_back(std::string(what) + ":" + GetObject().Name());
    }
};

struct InputRigOptions {
    bool inputManager = true;
    bool inventory = false;
    bool lookRoot = true;
    // Written before the components are created; none leaves the preference absent.
    std::optional<float> sensitivity = 1.f;
};

struct InputRig : testkit::TestDevice {
    explicit InputRig(InputRigOptions options = {}) {
        ui.SetScreenSize({1280.f, 720.f});
        if (options.sensitivity) app.Prefs().SetFloat("sensitivity", *options.sensitivity);

        SceneObject& controller = scene().CreateObject("GameController");
        if (options.inputManager) {
            inputManager = &controller.AddComponent<InputManager>();
            inputManager->m_Axes = {
                {.name = "Rotate Object", .type = InputManager::AxisType::Custom, .positiveKey = Key::E,
                 .negativeKey = Key::Q, .normalize = true},
                {.name = "Mouse ScrollWheel", .type = InputManager::AxisType::Builtin, .axisName = "Mouse ScrollWheel"},
            };
        }
        if (options.inventory) {
            SceneObject& gameUi = scene().CreateObject("GameUI");
            gameUi.SetActive(false);
            inventory = &gameUi.AddComponent<InventoryController>();
            inventory->m_ItemDatabase = std::make_shared<ItemDatabase>();
            gameUi.SetActive(true);
        }

        // The player: hub on the root, the camera pivot as a child, the look and the rays on the root.
        playerObject = &scene().CreateObject("Player");
        player = &playerObject->AddComponent<PlayerEventHandler>();
        lookRootObject = &scene().CreateObject("Look Root", playerObject);
        lookRootObject->GetTransform().SetLocalPosition({0.f, 1.6f, 0.f});
        mouseLook = &playerObject->AddComponent<MouseLook>();
        if (options.lookRoot) mouseLook->m_LookRoot = Ref<SceneObject>(lookRootObject);
        mouseLook->m_PlayerRoot = Ref<SceneObject>(playerObject);
        raycast = &playerObject->AddComponent<RaycastManager>();

        cameraObject = &scene().CreateObject("World Camera");
        camera = &cameraObject->AddComponent<Camera>();

        handler = &scene().CreateObject("Input Handler").AddComponent<PlayerInputHandler>();
        handler->SetPlayer(*player);
        RecordHub();
    }

    Input& input() { return GetInput(app); }
    PhysicsWorld& world() { return PhysicsWorld::Of(app); }

    // The stick holds its value; look deltas last one frame.
    void Stick(float x, float y) {
        input().SetVirtualAxis("Horizontal", x);
        input().SetVirtualAxis("Vertical", y);
    }
    void Drag(float x, float y) {
        input().AddVirtualAxisDelta("Mouse X", x);
        input().AddVirtualAxisDelta("Mouse Y", y);
    }
    // One frame with this look drag.
    void LookFrame(float x, float y) {
        Drag(x, y);
        Frame();
    }

    // A static box (a cube of that edge) at a world position, optionally with a recording interactable.
    SceneObject& Box(const std::string& name, const Vector3& center, float size = 0.5f, bool interactable = false,
                     int layer = 0) {
        SceneObject& o = scene().CreateObject(name);
        o.GetTransform().SetPosition(center);
        o.SetLayer(layer);
        o.AddComponent<BoxCollider>().SetSize(Vector3(size));
        if (interactable) o.AddComponent<RecordingInteractable>().calls = &calls;
        return o;
    }
    // Points the camera along +Z from a place, so a box is or is not under the crosshair.
    void CameraAt(const Vector3& position) {
        cameraObject->GetTransform().SetPositionAndRotation(position, Quaternion(1.f, 0.f, 0.f, 0.f));
    }

    std::vector<std::string> TakeRequests() {
        std::vector<std::string> out;
        out.swap(requests);
        return out;
    }

    // ---- what the hub's stand-in tryers answer ----
    bool allowRun = true;
    bool allowPlace = true;
    bool allowBuildMenu = false;
    bool allowAim = true;

    UiService& ui = GetUi(app);
    InputManager* inputManager = nullptr;
    InventoryController* inventory = nullptr;
    SceneObject* playerObject = nullptr;
    SceneObject* lookRootObject = nullptr;
    SceneObject* cameraObject = nullptr;
    PlayerEventHandler* player = nullptr;
    MouseLook* mouseLook = nullptr;
    RaycastManager* raycast = nullptr;
    Camera* camera = nullptr;
    PlayerInputHandler* handler = nullptr;
    std::vector<std::string> requests; // hub requests in order
    std::vector<std::string> calls;    // interactable operations in order

private:
    Tryer<> Note(std::string what, const bool* answer = nullptr) {
        return Tryer<>(*player, [this, what = std::move(what), answer] {
            requests.push_back(what);
            return answer ? *answer : true;
        });
    }

    void RecordHub() {
        PlayerEventHandler& p = *player;
        p.AttackOnce.SetTryer(Note("AttackOnce"));
        p.AttackContinuously.SetTryer(Note("AttackContinuously"));
        p.PlaceObject.SetTryer(Note("PlaceObject", &allowPlace));
        p.RotateObject.SetTryer(Tryer<float&>(p, [this](float& value) {
            requests.push_back("RotateObject " + std::to_string(value));
            return true;
        }));
        p.SelectBuildable.AddStartTryer(Note("SelectBuildable.Start", &allowBuildMenu));
        p.Run.AddStartTryer(Note("Run.Start", &allowRun));
        p.Run.AddStopListener(Callback<>(p, [this] { requests.push_back("Run.Stopped"); }));
        p.Jump.AddStartTryer(Note("Jump.Start"));
        p.Crouch.AddStartTryer(Note("Crouch.Start"));
        p.Crouch.AddStopTryer(Note("Crouch.Stop"));
        p.Aim.AddStartTryer(Note("Aim.Start", &allowAim));
        p.Aim.AddStopListener(Callback<>(p, [this] { requests.push_back("Aim.Stopped"); }));
        // InteractOnce belongs to the ray-cast manager; listen instead of replacing its tryer.
        p.InteractOnce.AddListener(Callback<>(p, [this] { requests.push_back("InteractOnce"); }));
    }
};

} // namespace ew::game::inputtest
