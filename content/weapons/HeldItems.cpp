/*
 * Builds what a player can hold from one table of item kinds: a first-person object under the
 * camera and a matching model at the body's hand, plus templates for the arrows and spears that
 * get launched. BuildHeldItems walks the table; for each row ConfigureFirstPerson adds the
 * behaviour, animator and pose, and AddThirdPerson appends a weapon to the WeaponManager. Both
 * depend on the row's position, so the table's order ties the two views together.
 * RegisterProjectileTemplates is a separate entry point that only registers builders, leaving
 * BuildProjectile to be called through a template.
 */
#include "content/weapons/HeldItems.h"

#include "content/audio/SynthSet.h"
#include "content/weapons/HeldItemPose.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "game/items/ItemPickup.h"
#include "game/player/PlayerManager.h"
#include "game/player/RaycastManager.h"
#include "game/player/weapons/FPHitscan.h"
#include "game/player/weapons/FPManager.h"
#include "game/player/weapons/FPMelee.h"
#include "game/player/weapons/FPProjectileWeapon.h"
#include "game/player/weapons/ShaftedProjectile.h"
#include "game/player/weapons/WeaponManager.h"
#include "net/client/NetworkView.h"

#include <memory>

namespace ew::content {
namespace {

using game::ToolPurpose;

// Chooses the components an item gets in both views. Plain, Melee and Tool share the basic
// third-person weapon, while Tool differs from Melee in first person by its list of purposes. A
// new value needs its own case in ConfigureFirstPerson.
enum class Kind { Plain, Melee, Tool, Bow, Spear, Gun };

// One part of a held model: a primitive mesh in the item's own axes (z along the handle's point).
struct HeldPart {
    const char* mesh;
    Vector3 center;
    Vector3 size;
    Color color;
};

// The table fills these fields by position, so inserting or moving one shifts the meaning of every
// row. Fields left off the end of a row keep the defaults given here: the Stone Axe stops after
// its damage of 15 and so swings every 0.85 s.
struct HeldKind {
    const char* item;
    Kind kind;
    std::vector<HeldPart> look;
    std::vector<ToolPurpose> purposes = {};
    game::SoundType sound = game::SoundType::Hit;
    float damage = 15.f;       // per hit, per ray, or of a projectile
    float interval = 0.85f;    // between swings or shots
    float reach = 0.5f;
    const char* projectile = "";
    float range = 150.f;
};

constexpr Color kWood{0.5f, 0.34f, 0.18f}, kDarkWood{0.35f, 0.22f, 0.12f}, kStone{0.55f, 0.55f, 0.52f},
    kHeldIron{0.62f, 0.64f, 0.68f}, kBone{0.88f, 0.85f, 0.75f}, kSteel{0.3f, 0.31f, 0.34f}, kHeldFlame{1.f, 0.6f, 0.15f, 2.f};

const HeldPart kHandle{"Primitive/Cylinder", {0.f, 0.f, 0.f}, {0.035f, 0.25f, 0.035f}, kWood};

// Every tool and weapon of the item database; the position in this list is the weapon id.
std::vector<HeldKind> Kinds() {
    // The list is built anew on each call, always in the same order. Ids count from 0, so the
    // Torch is 0, the Wooden Club 1 and the Hunting Rifle 13; a row put in the middle renumbers
    // all those after it. Handles and blades are laid out along y, gun barrels along z, which is
    // why the two groups need different rest angles.
    return {
        {"Torch", Kind::Plain, {kHandle, {"Primitive/Sphere", {0.f, 0.26f, 0.f}, {0.09f, 0.12f, 0.09f}, kHeldFlame}}},
        {"Wooden Club", Kind::Melee,
         {{"Primitive/Cylinder", {0.f, 0.05f, 0.f}, {0.06f, 0.3f, 0.06f}, kDarkWood}}, {}, game::SoundType::Hit, 18.f},
        {"Stone Pickaxe", Kind::Tool,
         {kHandle, {"Primitive/Cube", {0.f, 0.24f, 0.f}, {0.3f, 0.05f, 0.05f}, kStone}}, {ToolPurpose::BreakRocks},
         game::SoundType::Hit, 14.f},
        {"Stone Axe", Kind::Tool,
         {kHandle, {"Primitive/Cube", {0.06f, 0.22f, 0.f}, {0.12f, 0.1f, 0.03f}, kStone}}, {ToolPurpose::CutWood},
         game::SoundType::Chop, 15.f},
        {"Iron Axe", Kind::Tool,
         {kHandle, {"Primitive/Cube", {0.07f, 0.22f, 0.f}, {0.14f, 0.12f, 0.02f}, kHeldIron}}, {ToolPurpose::CutWood},
         game::SoundType::Chop, 22.f, 0.75f},
        {"Iron Pickaxe", Kind::Tool,
         {kHandle, {"Primitive/Cube", {0.f, 0.24f, 0.f}, {0.34f, 0.04f, 0.04f}, kHeldIron}}, {ToolPurpose::BreakRocks},
         game::SoundType::Hit, 20.f, 0.75f},
        {"Bone Knife", Kind::Melee,
         {{"Primitive/Cube", {0.f, -0.05f, 0.f}, {0.03f, 0.1f, 0.03f}, kDarkWood},
          {"Primitive/Cube", {0.f, 0.07f, 0.f}, {0.02f, 0.16f, 0.008f}, kBone}},
         {}, game::SoundType::Hit, 12.f, 0.5f},
        {"Machete", Kind::Melee,
         {{"Primitive/Cube", {0.f, -0.06f, 0.f}, {0.03f, 0.12f, 0.03f}, kDarkWood},
          {"Primitive/Cube", {0.f, 0.17f, 0.f}, {0.045f, 0.36f, 0.006f}, kHeldIron}},
         {}, game::SoundType::Chop, 25.f, 0.7f},
        {"Wooden Bow", Kind::Bow, {{"Primitive/Cube", {0.f, 0.f, 0.f}, {0.03f, 0.7f, 0.03f}, kWood}}, {},
         game::SoundType::Hit, 70.f, 1.f, 0.5f, kArrowTemplate, 50.f},
        {"Hunting Bow", Kind::Bow, {{"Primitive/Cube", {0.f, 0.f, 0.f}, {0.035f, 0.85f, 0.035f}, kDarkWood}}, {},
         game::SoundType::Hit, 100.f, 1.f, 0.5f, kArrowTemplate, 50.f},
        {"Wooden Spear", Kind::Spear, {{"Primitive/Cylinder", {0.f, 0.f, 0.f}, {0.035f, 0.8f, 0.035f}, kWood}}, {},
         game::SoundType::Hit, 60.f, 1.5f, 0.5f, "Wooden Spear", 50.f},
        {"Stone Spear", Kind::Spear,
         {{"Primitive/Cylinder", {0.f, 0.f, 0.f}, {0.035f, 0.8f, 0.035f}, kWood},
          {"Primitive/Cube", {0.f, 0.83f, 0.f}, {0.06f, 0.12f, 0.02f}, kStone}},
         {}, game::SoundType::Hit, 80.f, 1.5f, 0.5f, "Stone Spear", 50.f},
        {"Pistol", Kind::Gun,
         {{"Primitive/Cube", {0.f, 0.f, 0.05f}, {0.04f, 0.06f, 0.2f}, kSteel},
          {"Primitive/Cube", {0.f, -0.07f, -0.02f}, {0.035f, 0.1f, 0.05f}, kDarkWood}},
         {}, game::SoundType::BulletImpact, 20.f, 0.22f, 0.5f, "", 150.f},
        {"Hunting Rifle", Kind::Gun,
         {{"Primitive/Cube", {0.f, 0.f, 0.2f}, {0.035f, 0.04f, 0.7f}, kSteel},
          {"Primitive/Cube", {0.f, -0.03f, -0.2f}, {0.05f, 0.09f, 0.35f}, kWood}},
         {}, game::SoundType::BulletImpact, 55.f, 1.2f, 0.5f, "", 250.f},
    };
}

SceneObject& HeldChild(SceneObject& parent, const std::string& name, const Vector3& localPosition) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    o.GetTransform().SetLocalPosition(localPosition);
    return o;
}

// Each part becomes a child with its own scale and material. The scale stays on the part and off
// the model, so parts don't stretch one another and the pose can move the model as a whole.
void AddLook(SceneObject& model, const std::vector<HeldPart>& parts) {
    for (const HeldPart& part : parts) {
        SceneObject& piece = HeldChild(model, "Part", part.center);
        piece.GetTransform().SetLocalScale(part.size);
        piece.AddComponent<Renderer>(part.mesh, std::vector<MaterialPtr>{std::make_shared<Material>("Held", part.color)});
    }
}

// Draw, holster, swings with their Woosh and Hit, a shot; every state ends back at rest.
std::shared_ptr<const AnimatorController> HeldAnimation() {
    // Each trigger has the same name as the state it leads to, which lets one list serve for both
    // the triggers and the transitions below. HeldItemPose compares state names with the same
    // constants, so the names must stay shared.
    auto c = std::make_shared<AnimatorController>("Held Item");
    for (const char* trigger : {HeldItemPose::kDraw, HeldItemPose::kHolster, HeldItemPose::kSwingHit,
                                HeldItemPose::kSwingMiss, HeldItemPose::kFire})
        c->AddTrigger(trigger);
    c->AddState("Idle", 1.f, 0, true);
    c->AddState(HeldItemPose::kDraw, 0.6f, 0, false, "Idle");
    // Names no following state, unlike the draw, the shot and the swings, so the item isn't sent
    // back to Idle in view after it has sunk. The pose reaches its lowest point at 0.4 s, within
    // the 0.5 s given here.
    c->AddState(HeldItemPose::kHolster, 0.5f, 0, false);
    c->AddState(HeldItemPose::kFire, 0.2f, 0, false, "Idle");
    for (const char* swing : {HeldItemPose::kSwingHit, HeldItemPose::kSwingMiss}) {
        c->AddState(swing, 0.6f, 0, false, "Idle");
        // Hits and misses both carry the two events, at 0.1 s and 0.2 s of a 0.6 s swing. The
        // second falls at a third of the swing, while the pose is sweeping from its raised point
        // down to its lowest at 0.3 s. Changing the swing's length here means changing the 0.6 in
        // HeldItemPose as well.
        c->AddEvent(swing, 0.1f, game::FPMeleeEventHandler::kWooshEvent);
        c->AddEvent(swing, 0.2f, game::FPMeleeEventHandler::kHitEvent);
    }
    for (const char* trigger : {HeldItemPose::kDraw, HeldItemPose::kHolster, HeldItemPose::kSwingHit,
                                HeldItemPose::kSwingMiss, HeldItemPose::kFire})
        c->AddTriggerTransition(trigger, trigger);
    return c;
}

game::SoundPlayer Sound(const std::string& name, SynthVoice voice, std::uint32_t seed) {
    return SynthSet("Weapons/" + name, voice, seed,
                    {.toneStep = 0.05f, .seedStep = 31u, .volumeRange = {0.85f, 1.f}, .pitchRange = {0.93f, 1.07f}});
}

// BuildHeldItems makes one set and passes it to every item, while BuildProjectile makes its own.
// Some sounds serve twice: swing is also the throw of a spear, and release is also the twang of a
// projectile.
struct WeaponSounds {
    game::SoundPlayer swing, gunshot, release, stretch, thud;
};

WeaponSounds MakeSounds() {
    // The values fill WeaponSounds in the order its members are declared, so the two orders must
    // change together. All members have the same type, and the compiler would accept a swapped
    // pair.
    return {Sound("Swing", {.length = 0.22f, .smoothing = 0.5f, .decay = 0.08f, .gain = 0.5f}, 101u),
            Sound("Gunshot", {.length = 0.35f, .smoothing = 0.9f, .tone = 120.f, .toneEnd = 60.f, .toneMix = 0.25f, .decay = 0.09f, .gain = 0.95f}, 202u),
            Sound("Release", {.length = 0.2f, .smoothing = 0.35f, .tone = 220.f, .toneEnd = 180.f, .toneMix = 0.5f, .decay = 0.06f, .gain = 0.6f}, 303u),
            Sound("Stretch", {.length = 0.4f, .smoothing = 0.15f, .tone = 90.f, .toneEnd = 140.f, .toneMix = 0.4f, .decay = 0.25f, .gain = 0.35f}, 404u),
            Sound("Thud", {.length = 0.15f, .smoothing = 0.3f, .tone = 140.f, .toneMix = 0.4f, .decay = 0.04f, .gain = 0.7f}, 505u)};
}

// Adds the one behaviour that fits the kind, then the parts all items share: name, id, animator,
// model and pose. The id must be the index at which AddThirdPerson puts the same item into the
// weapon list.
void ConfigureFirstPerson(SceneObject& object, const HeldKind& kind, int weaponId, const WeaponSounds& sounds,
                          game::WeaponManager& weapons) {
    // Every layer but layer 2. Bows, spears and guns all aim with this mask, and the projectiles
    // build the same one for their flight.
    const LayerMask notPlayerOwnRays = kAllLayers & ~LayerBit(2 /* Ignore Raycast */);
    game::FPObject* fp = nullptr;
    switch (kind.kind) {
    case Kind::Plain: fp = &object.AddComponent<game::FPObject>(); break;
    case Kind::Melee:
    case Kind::Tool: {
        game::FPMelee& melee =
            kind.kind == Kind::Tool ? object.AddComponent<game::FPTool>() : object.AddComponent<game::FPMelee>();
        // The conditional above yields a plain FPMelee reference for both types, so the cast is
        // needed to reach the tool's own field. For a Melee item it gives null and the purposes
        // are left alone.
        if (auto* tool = dynamic_cast<game::FPTool*>(&melee)) tool->m_ToolPurposes = kind.purposes;
        melee.m_DamagePerHit = kind.damage;
        melee.m_TimeBetweenAttacks = kind.interval;
        melee.m_MaxReach = kind.reach;
        melee.m_SoundType = kind.sound;
        melee.m_AttackAudio = sounds.swing;
        melee.m_WeaponManager = Ref<game::WeaponManager>(weapons);
        fp = &melee;
        break;
    }
    case Kind::Bow: {
        auto& bow = object.AddComponent<game::FPBow>();
        // Must be an item named in kProjectiles, since those are the only templates registered
        // here for launching. The same holds for the spear's prefab below.
        bow.m_ArrowPrefab = kind.projectile;
        bow.m_MinTimeBetweenShots = kind.interval;
        bow.m_MaxDistance = kind.range;
        bow.m_Mask = notPlayerOwnRays;
        bow.m_SpawnOffset = Vector3(0.f, 0.05f, 0.3f);
        bow.m_ReleaseAudio = sounds.release;
        bow.m_StretchAudio = sounds.stretch;
        fp = &bow;
        break;
    }
    case Kind::Spear: {
        auto& spear = object.AddComponent<game::FPSpear>();
        spear.m_SpearPrefab = kind.projectile;
        spear.m_MinTimeBetweenThrows = kind.interval;
        spear.m_MaxDistance = kind.range;
        spear.m_Mask = notPlayerOwnRays;
        spear.m_SpawnOffset = Vector3(0.f, 0.1f, 0.4f);
        spear.m_ThrowAudio = sounds.swing;
        fp = &spear;
        break;
    }
    case Kind::Gun: {
        auto& gun = object.AddComponent<game::FPHitscan>();
        gun.m_FireMode = game::ET::FireMode::SemiAuto;
        gun.m_FireDuration = kind.interval;
        gun.m_MaxDistance = kind.range;
        gun.m_Mask = notPlayerOwnRays;
        gun.m_RayImpact.m_MaxDamage = kind.damage;
        gun.m_FireAudio = sounds.gunshot;
        gun.m_WeaponManager = Ref<game::WeaponManager>(weapons);
        // Hangs on the item's object and not on its model, so the recoil and the aiming pose don't
        // carry it along. The tracer offset below repeats the same numbers, and the two should be
        // changed together.
        SceneObject& flash = HeldChild(object, "Muzzle Flash", Vector3(0.28f, -0.25f, 0.9f));
        gun.m_MuzzleFlash = Ref<ParticleEffect>(flash.AddComponent<ParticleEffect>(0.08f));
        gun.m_TracerOffset = Vector3(0.28f, -0.25f, 0.9f);
        fp = &gun;
        break;
    }
    }
    // Each kind above sets fp. A kind without a case would arrive here with a null pointer and
    // crash on this line.
    fp->m_ObjectName = kind.item;
    fp->m_ObjectID = weaponId;
    auto& animator = object.AddComponent<Animator>(HeldAnimation());
    // Added only for the kinds that swing, as the animator's Woosh and Hit events are named by
    // this class. The other items never receive the swing triggers from their pose.
    if (kind.kind == Kind::Melee || kind.kind == Kind::Tool) object.AddComponent<game::FPMeleeEventHandler>();

    // Held low on the right, clear of the buttons, leaning away; aimed guns come to the middle.
    const Vector3 rest(0.2f, -0.22f, 0.6f);
    SceneObject& model = HeldChild(object, "Model", rest);
    AddLook(model, kind.look);
    auto& pose = object.AddComponent<HeldItemPose>();
    pose.m_Object = Ref<game::FPObject>(fp);
    pose.m_Animator = Ref<Animator>(animator);
    pose.m_Model = Ref<SceneObject>(model);
    pose.m_RestPosition = rest;
    // For all kinds but guns the aim position and aim angles equal the rest ones, so the eased aim
    // value has no visible effect on them. A gun moves from x 0.2 to 0, rises by 0.1 and comes
    // 0.15 nearer.
    pose.m_AimPosition = kind.kind == Kind::Gun ? Vector3(0.f, -0.12f, 0.45f) : rest;
    // Handles stand up and lean forward; guns and bows point ahead.
    const bool pointsAhead = kind.kind == Kind::Gun;
    pose.m_RestAngles = pointsAhead ? Vector3(0.f, -4.f, 0.f) : Vector3(35.f, -15.f, -10.f);
    pose.m_AimAngles = pointsAhead ? Vector3(0.f) : pose.m_RestAngles;
}

// Must be called once for every row, in table order, because the weapon's place in the list comes
// from appending it. Skipping a row would shift every later weapon away from its first-person id.
void AddThirdPerson(SceneObject& hand, const HeldKind& kind, game::WeaponManager& weapons, const WeaponSounds& sounds,
                    AudioSource& voice) {
    SceneObject& model = HeldChild(hand, kind.item, Vector3(0.f));
    AddLook(model, kind.look);
    game::WeaponBase* weapon = nullptr;
    if (kind.kind == Kind::Bow) {
        auto& bow = model.AddComponent<game::WeaponBow>();
        // A separate child beside the bow's own parts, so WeaponBow can be given the arrow by
        // itself through its reference.
        SceneObject& arrow = HeldChild(model, "Arrow", Vector3(0.f, 0.f, 0.2f));
        arrow.GetTransform().SetLocalScale(Vector3(0.015f, 0.015f, 0.6f));
        arrow.AddComponent<Renderer>("Primitive/Cube", std::vector<MaterialPtr>{std::make_shared<Material>("Arrow", kWood)});
        bow.arrow = Ref<SceneObject>(arrow);
        bow.m_FireAudio = sounds.release;
        weapon = &bow;
    } else if (kind.kind == Kind::Spear) {
        auto& spear = model.AddComponent<game::WeaponSpear>();
        // The renderers sit on the part children that AddLook made, so the look has to be built
        // before this search.
        spear.mesh = Ref<Renderer>(model.GetComponentInChildren<Renderer>(true));
        spear.m_FireAudio = sounds.swing;
        weapon = &spear;
    } else {
        weapon = &model.AddComponent<game::WeaponBase>();
        weapon->m_FireAudio = kind.kind == Kind::Gun ? sounds.gunshot : sounds.swing;
        if (kind.kind == Kind::Gun) {
            SceneObject& flash = HeldChild(model, "Muzzle Flash", Vector3(0.f, 0.f, 0.5f));
            weapon->m_MuzzleFlash = Ref<ParticleEffect>(flash.AddComponent<ParticleEffect>(0.08f));
        }
    }
    // All hand weapons play through the one source passed in, rather than each owning its own.
    weapon->m_AudioSource = Ref<AudioSource>(voice);
    // Every model starts switched off; otherwise all of them would show at the same spot in the
    // hand.
    model.SetActive(false);
    weapons.weapons.emplace_back(weapon);
}

// What a bow or a spear launches, by the template "Pickups/" + `item`; where it lands it is that
// item again.
struct ProjectileKind {
    // Serves both as the end of the template's name and as the item the pickup gives by default,
    // so one string ties the launched object to what is picked up.
    const char* item;
    float length;
    float damage;
    game::SoundType penetration;
    Color color;
};

const ProjectileKind kProjectiles[] = {
    {kArrowTemplate, 0.7f, 100.f, game::SoundType::ArrowPenetration, kWood},
    {"Wooden Spear", 1.6f, 60.f, game::SoundType::SpearPenetration, kWood},
    {"Stone Spear", 1.6f, 80.f, game::SoundType::SpearPenetration, kStone},
};

// An arrow or spear: a thin body that flies, sticks and can be picked up again.
void BuildProjectile(SceneObject& root, const ProjectileKind& kind) {
    const float length = kind.length;
    auto& view = root.AddComponent<net::NetworkView>();
    // Where it lands it can be taken again: one of its kind, or the stack it was dropped as.
    root.AddComponent<game::ItemPickup>().m_DefaultItem = kind.item;
    auto& body = root.AddComponent<RigidBody>();
    // Splits spears from arrows by length: at 1.6 a spear weighs 0.8, at 0.7 an arrow weighs 0.1.
    // A new projectile of length 1 or less gets the arrow's mass.
    body.SetMass(length > 1.f ? 0.8f : 0.1f);
    auto& box = root.AddComponent<BoxCollider>();
    box.SetSize(Vector3(0.04f, 0.04f, length));
    auto& flight = root.AddComponent<game::ShaftedProjectile>();
    flight.m_MaxDamage = kind.damage;
    flight.m_PenetrationType = kind.penetration;
    flight.m_Collider = Ref<Collider>(box);
    flight.m_Rigidbody = Ref<RigidBody>(body);
    flight.m_Mask = kAllLayers & ~LayerBit(2 /* Ignore Raycast */);
    const WeaponSounds sounds = MakeSounds();
    flight.m_HitAudio = sounds.thud;
    flight.m_TwangAudio = sounds.release;
    // The view is added first but can only be told what to observe once the flight component
    // exists.
    view.AddObserved(flight);
    SceneObject& pivot = HeldChild(root, "Pivot", Vector3(0.f));
    SceneObject& model = HeldChild(pivot, "Model", Vector3(0.f));
    // Set back by half its length so that its front end lies at the pivot. With a one-unit cube
    // mesh, an arrow of 0.7 is centred at z -0.35 and reaches from -0.7 to 0. Turning the pivot
    // therefore swings the shaft about its tip.
    SceneObject& shaft = HeldChild(model, "Shaft", Vector3(0.f, 0.f, -length * 0.5f));
    shaft.GetTransform().SetLocalScale(Vector3(0.02f, 0.02f, length));
    shaft.AddComponent<Renderer>("Primitive/Cube", std::vector<MaterialPtr>{std::make_shared<Material>("Shaft", kind.color)});
    flight.m_Pivot = Ref<SceneObject>(pivot);
    flight.m_Model = Ref<SceneObject>(model);
}

} // namespace

// Names come in table order, so a name's index here is also its weapon id.
std::vector<std::string> HeldItemNames() {
    std::vector<std::string> names;
    for (const HeldKind& kind : Kinds()) names.emplace_back(kind.item);
    return names;
}

// The manager's animator and raycastManager are read during this call, so they should be set
// before it. In return it fills in the manager's weaponManager and FPManager.
void BuildHeldItems(SceneObject& root, SceneObject& cameraRoot, SceneObject& body, game::PlayerManager& manager) {
    const WeaponSounds sounds = MakeSounds();
    auto& weapons = root.AddComponent<game::WeaponManager>();
    weapons.animator = manager.animator;
    manager.weaponManager = Ref<game::WeaponManager>(weapons);
    // Takes over a source already on the root, and adds one only if there is none.
    AudioSource* voice = root.GetComponent<AudioSource>();
    if (!voice) voice = &root.AddComponent<AudioSource>();

    SceneObject& held = HeldChild(cameraRoot, "Held Items", Vector3(0.f));
    // Hangs on the body and not on the camera, unlike the first-person objects. The turn of 80
    // degrees about x tips models built upright along y until they point nearly straight ahead.
    SceneObject& hand = HeldChild(body, "Hand Weapons", Vector3(0.3f, 1.05f, 0.3f));
    hand.GetTransform().SetLocalRotation(Euler(80.f, 0.f, 0.f));
    const std::vector<HeldKind> kinds = Kinds();
    // One index drives both calls, which keeps the first-person id and the place in the weapon
    // list equal.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SceneObject& object = HeldChild(held, kinds[i].item, Vector3(0.f));
        ConfigureFirstPerson(object, kinds[i], static_cast<int>(i), sounds, weapons);
        AddThirdPerson(hand, kinds[i], weapons, sounds, *voice);
    }

    // Made last: it finds every first-person object and puts it away.
    auto& hands = root.AddComponent<game::FPManager>();
    hands.m_NormalFOV = kNormalFieldOfView;
    hands.m_WeaponManager = Ref<game::WeaponManager>(weapons);
    hands.m_RaycastManager = manager.raycastManager;
    manager.FPManager = Ref<game::FPManager>(hands);
}

void RegisterProjectileTemplates(App& app) {
    // The builder keeps a reference to its row and may run long after this function returns. That
    // works because kProjectiles has static storage; a reference into a local list, such as the
    // result of Kinds(), would dangle.
    for (const ProjectileKind& kind : kProjectiles)
        app.Templates().Register(std::string("Pickups/") + kind.item, [&kind](SceneObject& root) { BuildProjectile(root, kind); });
}

} // namespace ew::content
