/*
 * Turns the root object of a placed piece into a storage box, campfire, furnace or anvil. For the
 * box and the two fires it also builds child objects and hands references to them to the component
 * on the root, which can then drive them. Both fires take the same path: add the station, set its
 * type, darken one part of the model, then let AddFire build the rest. The embers start hidden and
 * the crackle silent.
 */
#include "content/building/StationPieces.h"

#include "content/audio/Synth.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "game/stations/Anvil.h"
#include "game/stations/Firelight.h"
#include "game/stations/LootObject.h"
#include "game/stations/SmeltingStation.h"

namespace ew::content {
namespace {

const Color kEmber{1.f, 0.5f, 0.12f, 2.f}; // alpha above 1: drawn glowing
const Color kAsh{0.16f, 0.14f, 0.13f};

// The position is local to the parent, so offsets count from the piece's root, except the lid's,
// which counts from Cover.
SceneObject& Child(SceneObject& parent, const std::string& name, Vector3 position) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    o.GetTransform().SetLocalPosition(position);
    return o;
}

// The unlit look of a model part that glows only while the station burns.
void DarkenModelPart(SceneObject& root, int part, int subMesh) {
    // Parts are numbered by the order in which the renderers are found, so reordering a model's
    // parts changes which one darkens. Call this before AddFire, while only the piece's own
    // renderers are there to count. A part number past the last renderer changes nothing.
    int index = 0;
    for (Renderer* renderer : root.GetComponentsInChildren<Renderer>(true))
        if (index++ == part) renderer->SetColor(kAsh, subMesh);
}

void AddFire(SceneObject& root, game::SmeltingStation& station, Vector3 at, Vector3 glowScale, const char* glowMesh) {
    SceneObject& flames = Child(root, "Flames", at);
    station.m_Fire = Ref<ParticleEffect>(flames.AddComponent<ParticleEffect>(1.f, true));

    SceneObject& glow = Child(root, "Embers", at);
    glow.GetTransform().SetLocalScale(glowScale);
    glow.AddComponent<Renderer>(glowMesh, std::vector<MaterialPtr>{std::make_shared<Material>("Embers", kEmber)});
    glow.SetActive(false);
    station.m_Glow = Ref<SceneObject>(glow);

    // The light hangs 0.6 above the flames: at height 0.7 for the campfire (0.1 + 0.6) and 1.05
    // for the furnace (0.45 + 0.6).
    SceneObject& lightObject = Child(root, "Fire Light", at + Vector3(0.f, 0.6f, 0.f));
    auto& light = lightObject.AddComponent<Light>(LightType::Point);
    light.SetColor(Color(1.f, 0.6f, 0.25f));
    light.SetRange(9.f);
    auto& firelight = lightObject.AddComponent<game::Firelight>();
    firelight.m_Light = Ref<Light>(light);
    station.m_FireLight = Ref<game::Firelight>(firelight);

    auto& source = flames.AddComponent<AudioSource>();
    source.SetSpatial(true);
    source.SetLoop(true);
    // The loop starts at zero volume; the station holds the source and can raise it.
    source.SetVolume(0.f);
    source.SetMaxDistance(20.f);
    source.SetClip(SynthClip("Stations/Fire Crackle", {.length = 1.6f, .smoothing = 0.35f, .decay = 0.9f, .gain = 0.5f},
                             0xF1u));
    station.m_FireSource = Ref<AudioSource>(source);
}

} // namespace

void AddStorageBox(SceneObject& root) {
    auto& box = root.AddComponent<game::LootObject>();
    box.m_SaveItems = true;
    // The lid turns about its back edge; a negative angle lifts its front.
    SceneObject& cover = Child(root, "Cover", {0.f, 0.67f, -0.32f});
    // The offset cancels the hinge's, -0.32 + 0.32 = 0, so the closed lid is centred over the box
    // at height 0.69. Turn Cover, not Lid: turning Lid would spin it about its own middle.
    SceneObject& lid = Child(cover, "Lid", {0.f, 0.02f, 0.32f});
    lid.GetTransform().SetLocalScale({1.06f, 0.05f, 0.66f});
    lid.AddComponent<Renderer>("Primitive/Cube",
                               std::vector<MaterialPtr>{std::make_shared<Material>("Lid", Color(0.5f, 0.36f, 0.22f))});
    box.m_Cover = Ref<SceneObject>(cover);
    box.m_OpenRotation = -60.f;
}

void AddCampfire(SceneObject& root) {
    auto& station = root.AddComponent<game::SmeltingStation>();
    station.m_Type = game::SmeltingStationType::Campfire;
    DarkenModelPart(root, 0, 1);
    AddFire(root, station, {0.f, 0.1f, 0.f}, {0.55f, 0.2f, 0.55f}, "Primitive/Cylinder");
}

void AddFurnace(SceneObject& root) {
    auto& station = root.AddComponent<game::SmeltingStation>();
    station.m_Type = game::SmeltingStationType::Furnace;
    DarkenModelPart(root, 1, 0);
    AddFire(root, station, {0.f, 0.45f, 0.57f}, {0.46f, 0.36f, 0.03f}, "Primitive/Cube");
}

void AddAnvil(SceneObject& root) { root.AddComponent<game::Anvil>(); }

} // namespace ew::content
