#pragma once
// The heads-up display over the game's inventory screen on one headless device, with a bare
// player hub handed to the interface and a running time of day held still, so tests set the hub's
// values, what the crosshair rests on and the hour by hand.
#include "content/screens/HudScreen.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "game/core/EntityEventHandler.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/frontend/CrosshairManager.h"
#include "game/frontend/PlayerStatsGUI.h"
#include "game/frontend/PlayerVitalsGUI.h"
#include "game/frontend/ScreenFader.h"
#include "game/player/HitBox.h"
#include "game/world/TimeOfDay.h"
#include "items/ScreenFixture.h"

#include <memory>
#include <string>

namespace ew::game::testing {

class HudTest : public ScreenTest {
public:
    HudTest() {
        hud = content::BuildHudScreen(*screen.root);
        time = &BuildTimeOfDay();
        hub = &NewPlayer("Player");
        device.Frame();
    }

    // A new player object, handed to the interface as the game controller does at each spawn.
    PlayerEventHandler& NewPlayer(const std::string& name) {
        PlayerEventHandler& player = device.scene().CreateObject(name).AddComponent<PlayerEventHandler>();
        screen.gui->SetPlayer(&player);
        return player;
    }
    void HandOver() {
        hud.vitals->SetPlayer();
        hud.stats->SetPlayer();
        hud.fader->SetPlayer();
        hud.crosshair->SetPlayer();
    }

    void SetHour(float hour) {
        time->SetNormalizedTime(hour / 24.f);
        device.Frame();
    }

    // The crosshair comes to rest on the object (or on nothing).
    void PointAt(SceneObject* object) {
        if (!object) {
            hub->RaycastData.Set(nullptr);
            return;
        }
        RaycastHit hit;
        hit.object = Ref<SceneObject>(object);
        hit.collider = Ref<Collider>(object->GetComponent<Collider>());
        hit.distance = 1.f;
        hub->RaycastData.Set(std::make_shared<RaycastData>(hit));
    }
    void AimAt(SceneObject* object) {
        RaycastHit hit;
        hit.object = Ref<SceneObject>(object);
        hit.collider = Ref<Collider>(object ? object->GetComponent<Collider>() : nullptr);
        hub->AimRaycast.Set(object ? std::make_shared<RaycastData>(hit) : nullptr);
    }

    // A body part of a creature: a collider with a hit box under an entity.
    SceneObject& Body() {
        SceneObject& creature = device.scene().CreateObject("Creature");
        creature.AddComponent<EntityEventHandler>();
        SceneObject& part = device.scene().CreateObject("Body Part", &creature);
        part.AddComponent<BoxCollider>();
        part.AddComponent<HitBox>();
        return part;
    }

    std::shared_ptr<SavableItem> Item(const std::string& name) {
        return std::make_shared<SavableItem>(std::make_shared<ItemData>(ScreenItem(name, 1, "")), 1);
    }

    CrosshairManager& crosshair() { return *hud.crosshair; }
    DynamicCrosshair& bars() { return *crosshair().m_DefaultCrosshair.m_Crosshair; }
    bool BarsShown() { return bars().m_Left->GetObject().ActiveSelf(); }
    bool CrosshairShown() {
        const CrosshairData* current = crosshair().CurrentCrosshair();
        if (!current) return false;
        if (current->m_Type == CrosshairType::Dynamic) return current->m_Crosshair->m_Left->GetObject().ActiveSelf();
        return current->m_Image->Enabled();
    }
    bool OpenShown() { return crosshair().m_OpenMessage->ActiveSelf(); }
    bool GrabShown() { return crosshair().m_GrabMessage.Shown(); }
    std::string GrabText() { return crosshair().m_GrabMessage.GetText(); }

    content::HudScreen hud;
    TimeOfDay* time = nullptr;
    PlayerEventHandler* hub = nullptr;

private:
    TimeOfDay& BuildTimeOfDay() {
        SceneObject& o = device.scene().CreateObject("Time Of Day");
        o.SetActive(false);
        auto& day = o.AddComponent<TimeOfDay>();
        day.m_Sun = Ref<Light>(device.scene().CreateObject("Sun", &o).AddComponent<Light>());
        day.m_Moon = Ref<Light>(device.scene().CreateObject("Moon", &o).AddComponent<Light>());
        day.m_StopTime = true;
        o.SetActive(true);
        return day;
    }
};

} // namespace ew::game::testing
