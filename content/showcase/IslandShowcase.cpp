/*
 * Builds a preview of the generated island and keeps it running. The build generates the map
 * first, then the world from it, then the sky, the camera and the interface; later steps rely on
 * earlier ones, as the camera setup looks for the terrain that the world step added. From then on
 * three components update themselves: the sky advances the hour and sets lights, fog and ambient
 * colour from it, the flyer moves the camera, and the HUD shows the clock and frame rate. They
 * share the island's map, which the flyer reads for ground height, and the sky's hour, which the
 * HUD reads.
 */
#include "content/showcase/IslandShowcase.h"

#include "content/island/IslandScene.h"
#include "content/scenes/GameControls.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenControls.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace ew::content {
namespace {

// A repeatable pseudo-random number from 0 to 1, both ends included: the same x and salt give the
// same result on every run, so the island and its sounds do not change between starts. The salt
// keeps uses with the same index apart, such as tree turns (1) and rock shades (4). Only the low
// 24 bits are used, as a float holds those exactly.
float Hash01(uint32_t x, uint32_t salt) {
    uint32_t h = x * 0x9E3779B1u ^ salt * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

Color Mix(const Color& a, const Color& b, float t) { return Lerp(a, b, t); }

// Short generated sounds standing in for recorded ones.
AudioClipPtr MakeSurfClip() {
    const int rate = 22050, count = rate * 4;
    std::vector<float> samples(static_cast<size_t>(count));
    float low = 0.f;
    for (int i = 0; i < count; ++i) {
        float noise = Hash01(static_cast<uint32_t>(i), 17u) * 2.f - 1.f;
        low += (noise - low) * 0.08f; // a soft low-pass: the hiss of water, not of a radio
        // The loudness swells once per clip, from 0.35 at the start through 0.675 at a quarter to
        // 1 in the middle and back. Both ends are equally quiet, so the loop has no jump in
        // volume.
        float swell = 0.35f + 0.65f * std::pow(std::sin(kPi * static_cast<float>(i) / static_cast<float>(count)), 2.f);
        samples[static_cast<size_t>(i)] = low * swell * 0.9f;
    }
    return std::make_shared<const AudioClip>("Ambience/Surf", std::move(samples), rate);
}

AudioClipPtr MakeCrackleClip() {
    const int rate = 22050, count = rate * 2;
    std::vector<float> samples(static_cast<size_t>(count), 0.f);
    // Roughly 0.07% of the 44100 samples start a pop, about thirty in two seconds. A pop lasts 220
    // samples, or 10 ms, and has faded to under 1% by its end. Pops are added to what is there, so
    // they may overlap, and one that starts near the end of the clip is cut short instead of
    // writing past the buffer.
    for (int i = 0; i < count; ++i)
        if (Hash01(static_cast<uint32_t>(i), 5u) > 0.9993f) // a pop now and then, dying away
            for (int k = 0; k < 220 && i + k < count; ++k)
                samples[static_cast<size_t>(i + k)] += (Hash01(static_cast<uint32_t>(i + k), 9u) * 2.f - 1.f) * std::exp(-static_cast<float>(k) / 40.f) * 0.8f;
    return std::make_shared<const AudioClip>("Ambience/Campfire", std::move(samples), rate);
}

// The device's plain white material, made once and shared by every showcase renderer.
class ShowcaseMaterials : public AppService {
public:
    // Colours are set on the renderers and never on this material, since a change here would show
    // on everything that shares it.
    MaterialPtr white = std::make_shared<Material>("Showcase/White");
};

// Creates the holder on the first call and keeps it as a service of the app, so later calls, even
// for another scene, get the same material.
MaterialPtr SharedWhite(App& app) {
    auto* m = app.Service<ShowcaseMaterials>();
    if (!m) m = &app.SetService(std::make_unique<ShowcaseMaterials>());
    return m->white;
}

// Puts a mesh into the scene with its own renderer. The position is a world position even when a
// parent is given, and the yaw is in degrees. The callers colour single parts afterwards by index.
SceneObject& Place(Scene& scene, const std::string& name, const std::string& mesh, const Vector3& at, float yaw, const Vector3& scale,
                   SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetRotation(Euler(0.f, yaw, 0.f));
    o.GetTransform().SetLocalScale(scale);
    // One shared white material per part, so each part can take its own colour.
    MeshPtr data = MeshLibrary::Of(scene.GetApp()).Find(mesh);
    // A mesh that is not found, or has no submeshes, still gets one material.
    size_t parts = data ? std::max<size_t>(1, data->SubMeshes().size()) : 1;
    o.AddComponent<Renderer>(mesh, std::vector<MaterialPtr>(parts, SharedWhite(scene.GetApp())));
    return o;
}

// The label fills its parent's rectangle, so the anchor alone decides where the text sits in it.
Text& ShowcaseLabel(Scene& scene, SceneObject& parent, const std::string& text, float size, TextAnchor anchor = TextAnchor::MiddleCenter) {
    SceneObject& o = scene.CreateObject(parent.Name() + " Label", &parent);
    RectNode& n = EnsureRectNode(o);
    n.Stretch();
    Text& t = o.AddComponent<Text>();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetAlignment(anchor);
    t.SetRaycastTarget(false);
    return t;
}

// Needs `island.map` to be filled already. It adds the Terrain component to the island's own
// object and creates the sea, rocks, camp and surf as separate objects.
void BuildWorld(Scene& scene, ShowcaseIsland& island) {
    const IslandMap& map = island.map;
    // The ground and its trees as terrain data, the way the game map holds them; each tree turned
    // its own way.
    std::shared_ptr<TerrainData> data = MakeIslandTerrainData(map);
    std::vector<TreeInstance> trees = data->TreeInstances();
    for (size_t i = 0; i < trees.size(); ++i) trees[i].rotation = Hash01(static_cast<uint32_t>(i), 1u) * 360.f;
    data->SetTreeInstances(std::move(trees));
    // The map's position is a corner of the island and not its middle, which is why the centre
    // below adds half the size.
    island.GetObject().GetTransform().SetPosition(map.position);
    island.GetObject().AddComponent<Terrain>().SetData(std::move(data));

    // The sea: a wide, see-through plane at the water line.
    Vector3 centre = map.position + Vector3(map.size.x * 0.5f, 0.f, map.size.z * 0.5f);
    SceneObject& sea = Place(scene, "Sea", "Primitive/Plane", {centre.x, map.seaLevel, centre.z}, 0.f, {300.f, 1.f, 300.f});
    sea.GetComponent<Renderer>()->SetColor(Color{0.12f, 0.36f, 0.52f, 0.8f});

    SceneObject& rocks = scene.CreateObject("Rocks");
    for (size_t i = 0; i < map.rocks.size(); ++i) {
        const auto& r = map.rocks[i];
        // The rock is sunk by a fifth of its scale, 0.4 for a scale of 2, so that its lower side
        // is buried and no gap shows on a slope.
        SceneObject& rock = Place(scene, "Rock", "Models/Rock", r.position - Vector3(0.f, 0.2f * r.scale, 0.f), r.yaw,
                                  Vector3(r.scale * 1.4f, r.scale * 1.1f, r.scale * 1.2f), &rocks);
        // From 0.85 to 1.1; since tints multiply, values above 1 make a rock lighter than its
        // texture.
        float shade = 0.85f + 0.25f * Hash01(static_cast<uint32_t>(i), 4u);
        rock.GetComponent<Renderer>()->SetColor(Color{shade, shade, shade * 0.97f});
    }

    // A camp by the first spawn point, with one of every kind of model.
    Vector3 spawn = map.spawnPoints.empty() ? centre : map.spawnPoints.front().position;
    // With no spawn points the camp is laid out around the middle of the island, facing yaw 0.
    float yaw = map.spawnPoints.empty() ? 0.f : map.spawnPoints.front().yaw;
    Quaternion facing = Euler(0.f, yaw, 0.f);
    // Turns an offset from the spawn point, x to its right and z ahead of it, into a world
    // position on the ground. The height comes from the map alone, so the offset's y has no
    // effect.
    auto ground = [&](Vector3 local) {
        Vector3 p = spawn + facing * local;
        p.y = map.GroundHeight(p.x, p.z);
        return p;
    };
    SceneObject& camp = scene.CreateObject("Camp");
    Vector3 base = ground({0.f, 0.f, 8.f});
    // The hut gets one level floor, 0.4 above the ground at its middle, so that its pieces meet
    // even where the ground slopes.
    float floorY = base.y + 0.4f;
    // Unlike `ground`, this keeps the offset's y and measures it from the shared floor. The turn
    // is added to the yaw of the camp, so the whole hut rotates with the spawn point.
    auto piece = [&](const std::string& kind, Vector3 local, float turn) {
        Vector3 at = base + facing * local;
        at.y = floorY + local.y;
        Place(scene, kind, "Models/Building/" + kind, at, yaw + turn, Vector3(1.f), &camp);
    };
    // Half a unit below the floor puts the foundation's origin 0.1 under the ground at the hut's
    // middle.
    piece("Foundation", {0.f, -0.5f, 0.f}, 0.f);
    // The hut is built on cells of 3 units: walls stand 1.5 from the middle, those at the sides
    // are turned by 90 degrees, the roof lies at 3, and the second foundation is one cell to the
    // right. Its pillars at 4.35 stand 0.15 inside its outer edge at 4.5.
    piece("Wall", {0.f, 0.f, 1.5f}, 0.f);
    piece("Window", {-1.5f, 0.f, 0.f}, 90.f);
    piece("Wall", {1.5f, 0.f, 0.f}, 90.f);
    piece("Doorway", {0.f, 0.f, -1.5f}, 0.f);
    piece("Roof", {0.f, 3.f, 0.f}, 0.f);
    piece("Foundation", {3.f, -0.5f, 0.f}, 0.f);
    piece("Pillar", {4.35f, 0.f, -1.35f}, 0.f);
    piece("Pillar", {4.35f, 0.f, 1.35f}, 0.f);
    piece("Stairs", {3.f, 0.f, -3.f}, 180.f);

    Vector3 fire = ground({-3.f, 0.f, 3.f});
    SceneObject& campfire = Place(scene, "Campfire", "Models/Campfire", fire, 0.f, Vector3(1.f), &camp);
    campfire.GetComponent<Renderer>()->SetColor(Color{1.f, 0.7f, 0.3f, 2.f}, 1); // the flames glow
    // Light, sparks and crackle share this one object above the fire, so they move together.
    SceneObject& glow = scene.CreateObject("Campfire Light", &camp);
    glow.GetTransform().SetPosition(fire + Vector3(0.f, 0.8f, 0.f));
    Light& light = glow.AddComponent<Light>(LightType::Point);
    light.SetColor({1.f, 0.6f, 0.25f});
    light.SetIntensity(1.6f);
    light.SetRange(9.f);
    glow.AddComponent<ParticleEffect>(1.f, true).Play(); // sparks
    AudioSource& crackle = glow.AddComponent<AudioSource>();
    crackle.SetClip(MakeCrackleClip());
    crackle.SetLoop(true);
    crackle.SetSpatial(true);
    crackle.SetMinDistance(2.f);
    crackle.SetMaxDistance(40.f);
    crackle.Play();

    Place(scene, "Storage Box", "Models/StorageBox", ground({-4.5f, 0.f, 5.5f}), yaw + 20.f, Vector3(1.f), &camp);
    Place(scene, "Remote Player", "Models/Player", ground({-1.8f, 0.f, 2.f}), yaw + 200.f, Vector3(1.f), &camp);
    SceneObject& other = Place(scene, "Remote Player", "Models/Player", ground({-4.f, 0.f, 1.2f}), yaw + 120.f, Vector3(1.f), &camp);
    other.GetComponent<Renderer>()->SetColor(Color{2.8f, 1.1f, 0.6f}, 0); // another player in a red shirt (tints multiply)
    Place(scene, "Cannibal", "Models/Creature/Cannibal", ground({9.f, 0.f, 12.f}), yaw + 230.f, Vector3(1.f), &camp);
    Place(scene, "Wolf", "Models/Creature/Wolf", ground({7.f, 0.f, 4.f}), yaw + 250.f, Vector3(1.f), &camp);
    Place(scene, "Deer", "Models/Creature/Deer", ground({-9.f, 0.f, 14.f}), yaw + 60.f, Vector3(1.f), &camp);
    Place(scene, "Boar", "Models/Creature/Boar", ground({-7.f, 0.f, 9.f}), yaw + 140.f, Vector3(1.f), &camp);
    // Three pickups in a row at x -1, 0.1 and 1.2, each turned 30 degrees further than the last.
    for (int i = 0; i < 3; ++i)
        Place(scene, "Pickup", "Models/Pickup", ground({-1.f + 1.1f * static_cast<float>(i), 0.f, 4.2f}), yaw + 30.f * static_cast<float>(i),
              Vector3(1.f), &camp);

    // A single source at the water line below the spawn point stands for the whole shore. Its
    // distances are much larger than the campfire's, so it carries across the island.
    SceneObject& surf = scene.CreateObject("Surf");
    surf.GetTransform().SetPosition({spawn.x, map.seaLevel, spawn.z});
    AudioSource& waves = surf.AddComponent<AudioSource>();
    waves.SetClip(MakeSurfClip());
    waves.SetLoop(true);
    waves.SetSpatial(true);
    waves.SetMinDistance(15.f);
    waves.SetMaxDistance(300.f);
    waves.SetVolume(0.6f);
    waves.Play();
}

// Creates the interface and fills the references in `hud` that its Update reads, apart from the
// sky, which the caller sets.
void BuildHud(Scene& scene, ShowcaseHud& hud) {
    SceneObject& canvasObject = scene.CreateObject("HUD");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    canvas.SetReferenceResolution({1280.f, 720.f});

    // The game's own controls; in the preview the big buttons click.
    SceneObject& controls = scene.CreateObject("Controls", &canvasObject);
    EnsureRectNode(controls).Stretch();
    BuildGameControls(scene, controls);
    // The search must come after BuildGameControls, which creates the buttons. The click sound
    // does not exist yet at this point; the handler looks it up through the HUD when a button is
    // pressed, so it may be created further down.
    for (OnScreenButton* button : controls.GetComponentsInChildren<OnScreenButton>())
        if (button->ButtonName() == "Jump" || button->ButtonName() == "Attack")
            button->onPress.AddListener([ref = Ref<ShowcaseHud>(hud)] {
                if (ShowcaseHud* h = ref.Get(); h && h->clickSound) h->clickSound->Play();
            });

    // Vitals, top left: each bar's width shows its value.
    SceneObject& vitals = scene.CreateObject("Vitals", &canvasObject);
    PlaceRect(vitals, {0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {24.f, -24.f}, {300.f, 150.f});
    AddImage(vitals, "UI/Round Panel", Color{0.05f, 0.06f, 0.07f, 0.55f}, false);
    // `slot` points at the HUD's own reference for the bar, so the loop can store each image where
    // it belongs without naming it.
    struct BarSpec { const char* name; Color color; Ref<Image>* slot; float value; };
    BarSpec bars2[] = {{"Health", {0.86f, 0.2f, 0.18f, 1.f}, &hud.health, 0.86f},
                       {"Stamina", {0.42f, 0.8f, 0.3f, 1.f}, &hud.stamina, 1.f},
                       {"Hunger", {0.93f, 0.6f, 0.2f, 1.f}, &hud.hunger, 0.7f},
                       {"Thirst", {0.25f, 0.6f, 0.93f, 1.f}, &hud.thirst, 0.55f}};
    // The count must match the table above. Rows are 32 apart, at -14, -46, -78 and -110; the last
    // ends at -136, inside the panel's 150, so a fifth row would need a taller panel.
    for (int i = 0; i < 4; ++i) {
        SceneObject& row = scene.CreateObject(bars2[i].name, &vitals);
        PlaceRect(row, {0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {14.f, -14.f - 32.f * static_cast<float>(i)}, {272.f, 26.f});
        SceneObject& back = scene.CreateObject("Back", &row);
        // The track starts at 96 to leave room for the name and ends at 266 of the row's 272.
        PlaceRect(back, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {96.f, 4.f}, {170.f, 18.f});
        AddImage(back, "UI/Round Bar", Color{0.f, 0.f, 0.f, 0.45f}, false);
        SceneObject& fill = scene.CreateObject("Fill", &back);
        PlaceRect(fill, {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
        Image& image = AddImage(fill, "UI/Round Bar", bars2[i].color, false);
        // The Filled type is what lets a bar be shortened by its fill amount, as Update does with
        // stamina, without resizing it.
        image.SetType(Image::Type::Filled);
        image.SetFillMethod(Image::FillMethod::Horizontal);
        image.SetFillAmount(bars2[i].value);
        *bars2[i].slot = Ref<Image>(&image);
        Text& label = ShowcaseLabel(scene, row, bars2[i].name, 17.f, TextAnchor::MiddleLeft);
        label.SetColor(Color{0.95f, 0.95f, 0.92f, 1.f});
    }

    SceneObject& title = scene.CreateObject("Title", &canvasObject);
    PlaceRect(title, {0.5f, 1.f}, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -18.f}, {640.f, 60.f});
    Text& titleText = title.AddComponent<Text>();
    titleText.SetText("<b><size=34>EMBERWILD</size></b>\n<color=#FFD27F>the island</color> <size=14><color=#C8D2DC>preview</color></size>");
    titleText.SetFontSize(20.f);
    titleText.SetAlignment(TextAnchor::UpperCenter);
    titleText.SetRaycastTarget(false);

    SceneObject& info = scene.CreateObject("Info", &canvasObject);
    PlaceRect(info, {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-190.f, -24.f}, {300.f, 60.f});
    Text& infoText = info.AddComponent<Text>();
    infoText.SetFontSize(16.f);
    infoText.SetAlignment(TextAnchor::UpperRight);
    infoText.SetRaycastTarget(false);
    hud.info = Ref<Text>(&infoText);

    // A help window that opens with its animation and closes with the back key.
    SceneObject& helpObject = scene.CreateObject("Help Window", &canvasObject);
    PlaceRect(helpObject, {0.5f, 1.f}, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -100.f}, {560.f, 70.f});
    helpObject.AddComponent<OpacityGroup>();
    Window& window = helpObject.AddComponent<Window>();
    SceneObject& content = scene.CreateObject("Content", &helpObject);
    PlaceRect(content, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    AddImage(content, "UI/Round Panel", Color{0.05f, 0.06f, 0.07f, 0.7f}, false);
    Text& help = ShowcaseLabel(scene, content,
                          "<b>W A S D</b> move    <b>click</b> the view to look    <b>Space</b> jump\n"
                          "<b>Shift</b> run    <b>C</b> crouch    <color=#FFD27F><b>Esc</b></color> hides this",
                          17.f);
    help.SetColor(Color{0.92f, 0.93f, 0.95f, 1.f});
    // ShowcaseHud::Update opens and closes the window through this reference.
    hud.help = Ref<Window>(&window);

    SceneObject& click = scene.CreateObject("Click Sound", &canvasObject);
    AudioSource& clickSource = click.AddComponent<AudioSource>();
    clickSource.SetClip(MakeToneClip("UI/Click", 0.08f, 660.f));
    clickSource.SetVolume(0.5f);
    hud.clickSound = Ref<AudioSource>(&clickSource);
}

} // namespace

// The order counts: the map is generated before the world is built from it, and the world before
// the camera, which needs the terrain and the map's size. The options set the starting hour, the
// length of a day and how the camera begins.
void BuildIslandShowcase(Scene& scene, const ShowcaseOptions& options) {
    App& app = scene.GetApp();
    SceneObject& terrain = scene.CreateObject("Island");
    ShowcaseIsland& island = terrain.AddComponent<ShowcaseIsland>();
    island.map = GenerateIsland();
    BuildWorld(scene, island);

    SceneObject& skyObject = scene.CreateObject("Sky");
    ShowcaseSky& sky = skyObject.AddComponent<ShowcaseSky>();
    sky.hour = options.startHour;
    sky.dayLengthSeconds = options.dayLengthSeconds;
    SceneObject& sun = scene.CreateObject("Sun", &skyObject);
    sky.sun = Ref<Light>(&sun.AddComponent<Light>(LightType::Directional));
    SceneObject& moon = scene.CreateObject("Moon", &skyObject);
    sky.moon = Ref<Light>(&moon.AddComponent<Light>(LightType::Directional));
    // These settings belong to the app, not to the scene. Fog is switched on here, while its
    // colour and density are set by ShowcaseSky::Update.
    RenderSettings& settings = RenderSettings::Of(app);
    settings.SetFog(true);
    settings.SetFogMode(FogMode::ExponentialSquared);
    settings.SetTargetFrameRate(60);

    SceneObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.SetFieldOfView(60.f);
    camera.SetNearClipPlane(0.3f);
    // The settings screen's draw distance, in hundreds of metres, as the game applies it.
    float far = 1800.f;
    // A stored 6 gives 600. With nothing stored the distance stays at 1800, which matches the top
    // of the settings slider.
    if (app.Prefs().HasKey("draw_distance")) far = static_cast<float>(app.Prefs().GetInt("draw_distance")) * 100.f;
    camera.SetFarClipPlane(far);
    // Trees and the ground's base map use the same distance as the camera, so they reach as far as
    // it can see and no further.
    if (Terrain* ground = terrain.GetComponent<Terrain>()) {
        ground->SetTreeDistance(far);
        ground->SetBasemapDistance(far);
    }
    cameraObject.AddComponent<AudioListener>();
    ShowcaseFlyer& flyer = cameraObject.AddComponent<ShowcaseFlyer>();
    // The point the camera circles and looks at: the middle of the island, 22 above the map's
    // base.
    flyer.centre = island.map.position + Vector3(island.map.size.x * 0.5f, 22.f, island.map.size.z * 0.5f);
    flyer.island = Ref<ShowcaseIsland>(&island);
    flyer.autoFly = options.autoFly;
    flyer.startAtCamp = options.startAtCamp;

    ShowcaseHud& hud = skyObject.AddComponent<ShowcaseHud>();
    hud.sky = Ref<ShowcaseSky>(&sky);
    BuildHud(scene, hud);
}

// ---- the sky ----

void ShowcaseSky::Update() {
    // A full day of 24 hours passes in dayLengthSeconds; at 600 the clock gains 0.04 hours a
    // second. The lower limit of 1 keeps a zero or negative length from breaking the division, and
    // fmod wraps the hour back to 0 at 24.
    hour = std::fmod(hour + Time().DeltaTime() * 24.f / std::max(1.f, dayLengthSeconds), 24.f);
    float t = hour / 24.f;
    // Six o'clock gives 0 degrees, noon 90, eighteen 180 and midnight -90.
    float angle = t * 360.f - 90.f;
    // The sun's path leans a little south, so its light never falls straight down.
    Light* s = sun.Get();
    Light* m = moon.Get();
    // The hour has already moved on, so the clock in the HUD keeps running even if a light is
    // missing.
    if (!s || !m) return;
    s->GetTransform().SetRotation(Euler(0.f, -35.f, 0.f) * Euler(angle, 0.f, 0.f));
    // Half a turn from the sun, so the moon rises as the sun sets.
    m->GetTransform().SetRotation(Euler(0.f, -35.f, 0.f) * Euler(angle + 180.f, 0.f, 0.f));
    float elevation = std::sin((t - 0.25f) * 2.f * kPi); // 1 at noon, -1 at midnight
    // Daylight runs from 0 at an elevation of -0.1 to 1 at about 0.23, so the sky starts to
    // brighten shortly before sunrise and stands at 0.3 as the sun crosses the horizon.
    float day = std::clamp(elevation * 3.f + 0.3f, 0.f, 1.f);
    // Strongest at the horizon and gone once the elevation passes 0.25 either way. Despite the
    // name it colours the morning as well as the evening.
    float dusk = std::clamp(1.f - std::fabs(elevation) * 4.f, 0.f, 1.f);
    // The sun still gives 0.1 at the horizon, reaches 0 a little below it at about -0.045, and
    // tops out at 1.1.
    s->SetIntensity(std::clamp(elevation * 2.2f + 0.1f, 0.f, 1.1f));
    s->SetColor(Mix(Color{1.f, 0.97f, 0.9f}, Color{1.f, 0.55f, 0.3f}, dusk));
    // A light that has faded to zero is switched off; the test has to follow SetIntensity, whose
    // result it reads.
    s->SetEnabled(s->Intensity() > 0.f);
    // The moon fades in from the moment the sun is below the horizon and reaches its full 0.3 at
    // an elevation of -0.2. For a short time at dusk and dawn both lights are on.
    m->SetIntensity(elevation < 0.f ? std::clamp(-elevation * 1.5f, 0.f, 0.3f) : 0.f);
    m->SetColor(Color{0.6f, 0.7f, 1.f});
    m->SetEnabled(m->Intensity() > 0.f);

    RenderSettings& settings = RenderSettings::Of(GetApp());
    Color fog = Mix(Color{0.05f, 0.07f, 0.12f}, Color{0.7f, 0.8f, 0.9f}, day);
    // Half strength, so even at the horizon the fog keeps part of its day or night colour.
    settings.SetFogColor(Mix(fog, Color{0.95f, 0.6f, 0.4f}, dusk * 0.5f));
    settings.SetFogDensity(0.0022f);
    settings.SetAmbientLight(Mix(Color{0.07f, 0.08f, 0.14f}, Color{0.42f, 0.46f, 0.54f}, day));
    settings.SetAmbientIntensity(1.f);
}

// ---- the flying camera ----

void ShowcaseFlyer::Start() {
    m_Angle = 200.f;
    ShowcaseIsland* i = island.Get();
    if (startAtCamp && i && !i->map.spawnPoints.empty()) {
        // Standing by the first spawn point, looking at the camp.
        const auto& spawn = i->map.spawnPoints.front();
        Quaternion facing = Euler(0.f, spawn.yaw, 0.f);
        // Three to the left of the spawn point, six behind it and 2.5 up. The camera looks at a
        // point eight ahead, where the hut stands.
        Vector3 eye = spawn.position + facing * Vector3(-3.f, 2.5f, -6.f);
        GetTransform().SetPosition(eye);
        GetTransform().SetRotation(LookRotation(spawn.position + facing * Vector3(-1.f, 0.f, 8.f) - eye));
        Vector3 e = GetTransform().EulerAngles();
        m_Yaw = e.y;
        // Angles may come back as 0 to 360, while the pitch limits in Update need them around
        // zero: 350 becomes -10. Without this a slight upward view would be clamped to 85 and
        // swing to the ground.
        m_Pitch = e.x > 180.f ? e.x - 360.f : e.x;
        m_Manual = true;
        return;
    }
    Update();
}

// Flies either by hand or on a circle round the island. The first movement or look input takes
// over from the flight, and nothing here gives control back.
void ShowcaseFlyer::Update() {
    Input& input = GetInput(GetApp());
    float dt = Time().DeltaTime();
    Vector2 move(input.GetAxis("Horizontal"), input.GetAxis("Vertical"));
    Vector2 look(input.GetAxisRaw("Mouse X"), input.GetAxisRaw("Mouse Y"));
    if (!m_Manual && (glm::length(move) > 0.01f || glm::length(look) > 0.001f)) {
        m_Manual = true;
        // The angles are read from the flight's current rotation, so the view does not jump when
        // the player takes over.
        Vector3 e = GetTransform().EulerAngles();
        m_Yaw = e.y;
        m_Pitch = e.x > 180.f ? e.x - 360.f : e.x;
    }
    Transform& t = GetTransform();
    // With autoFly off the camera obeys the player from the first frame, before any input has set
    // m_Manual.
    if (m_Manual || !autoFly) {
        m_Yaw += look.x * 3.f;
        // The limits stop short of straight up and down, where the view would flip over. The look
        // is subtracted because a positive pitch points down.
        m_Pitch = std::clamp(m_Pitch - look.y * 3.f, -80.f, 85.f);
        t.SetRotation(Euler(m_Pitch, m_Yaw, 0.f));
        float speed = input.GetButton("Run") ? 40.f : 14.f;
        // Forward follows the pitch as well, so moving ahead while looking down also descends.
        // Jump and Crouch add straight up and down in world space.
        Vector3 velocity = t.Forward() * move.y + t.Right() * move.x;
        if (input.GetButton("Jump")) velocity += Vec3::up;
        if (input.GetButton("Crouch")) velocity -= Vec3::up;
        Vector3 p = t.Position() + velocity * speed * dt;
        // The floor is the higher of ground and sea, plus the clearance: over a seabed at 3 with
        // the sea at 5, the camera stays above 5. It is applied to the new position, before the
        // camera is moved there.
        if (ShowcaseIsland* i = island.Get()) p.y = std::max(p.y, std::max(i->map.GroundHeight(p.x, p.z), i->map.seaLevel) + groundClearance);
        t.SetPosition(p);
        return;
    }
    // A full round takes 360 / 2.5 = 144 seconds.
    m_Angle += dt * 2.5f; // degrees a second: a slow turn round the island
    float a = m_Angle * kPi / 180.f;
    // The height is added to the centre's own, which is already 22 above the map's base.
    Vector3 p = centre + Vector3(std::cos(a) * radius, height, std::sin(a) * radius);
    t.SetPosition(p);
    t.SetRotation(LookRotation(centre - p));
}

// ---- the interface ----

void ShowcaseHud::Update() {
    Input& input = GetInput(GetApp());
    if (input.BackKeyDown())
        if (Window* w = help.Get()) {
            if (w->IsOpen()) w->Close();
            else w->Open();
        }
    // Unscaled time, so the frame rate stays right when game time is slowed or stopped.
    float dt = Time().UnscaledDeltaTime();
    m_FrameTimes += dt;
    ++m_Frames;
    // Averages over at least half a second, so the figure is readable: 30 frames in 0.5 seconds
    // give 60. The last value is kept in between.
    if (m_FrameTimes >= 0.5f) {
        m_Fps = static_cast<float>(m_Frames) / m_FrameTimes;
        m_FrameTimes = 0.f;
        m_Frames = 0;
    }
    if (Image* s = stamina.Get()) {
        // Holding Run empties a full bar in 4 seconds and letting go refills it in 10. This is
        // only for show: the flyer's speed does not depend on it.
        float v = s->FillAmount() + (input.GetButton("Run") ? -0.25f : 0.1f) * Time().DeltaTime();
        s->SetFillAmount(v);
    }
    if (Text* t = info.Get()) {
        float hour = sky ? sky->hour : 0.f;
        // Both parts are cut off, not rounded: 13.75 gives 13:45, and the minutes cannot reach 60.
        int h = static_cast<int>(hour), m = static_cast<int>((hour - static_cast<float>(h)) * 60.f);
        // The same limits as the sun's path, which crosses the horizon at 6 and 18.
        bool night = hour < 6.f || hour >= 18.f;
        t->SetText(fmt::format("<color={}>{:02}:{:02}</color>  {}\n<size=13><color=#B0BAC4>{:.0f} fps</color></size>", night ? "#9DB4FF" : "#FFE9A8", h,
                               m, night ? "night" : "day", m_Fps));
    }
}

} // namespace ew::content
