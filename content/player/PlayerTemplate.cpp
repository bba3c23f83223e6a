#include "content/player/PlayerTemplate.h"

#include "content/player/PlayerVoice.h"
#include "content/weapons/HeldItems.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/math/Color.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectNode.h"
#include "engine/ui/Text.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/CCDrivenController.h"
#include "game/player/FootstepPlayer.h"
#include "game/player/HitBox.h"
#include "game/player/MouseLook.h"
#include "game/player/PlayerDeathHandler.h"
#include "game/frontend/NickLabel.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerStats.h"
#include "game/player/PlayerVitals.h"
#include "game/player/Ragdoll.h"
#include "game/player/RaycastManager.h"
#include "game/player/weapons/WeaponManager.h"
#include "net/client/NetworkView.h"

namespace ew::content {
namespace {

// Where each armour model sits on the body (the body's origin is at its feet) and its colour.
struct ArmorModel {
    const char* name;
    Vector3 center;
    Vector3 size;
    Color color;
};

// Armour ids follow the armour items in database order: headgear, torso, legwear, footwear.
constexpr Color kBodyCloth{0.78f, 0.72f, 0.6f}, kLeather{0.45f, 0.3f, 0.18f}, kBodyIron{0.62f, 0.64f, 0.68f};
const ArmorModel kArmor[] = {
    {"Cloth Hood", {0.f, 1.74f, 0.f}, {0.34f, 0.3f, 0.34f}, kBodyCloth},
    {"Leather Cap", {0.f, 1.8f, 0.f}, {0.33f, 0.14f, 0.33f}, kLeather},
    {"Iron Helmet", {0.f, 1.74f, 0.f}, {0.36f, 0.34f, 0.36f}, kBodyIron},
    {"Cloth Shirt", {0.f, 1.15f, 0.f}, {0.54f, 0.67f, 0.31f}, kBodyCloth},
    {"Leather Jacket", {0.f, 1.15f, 0.f}, {0.56f, 0.68f, 0.33f}, kLeather},
    {"Iron Chestplate", {0.f, 1.18f, 0.f}, {0.58f, 0.58f, 0.36f}, kBodyIron},
    {"Cloth Pants", {0.f, 0.5f, 0.f}, {0.5f, 0.7f, 0.26f}, kBodyCloth},
    {"Leather Pants", {0.f, 0.5f, 0.f}, {0.5f, 0.7f, 0.27f}, kLeather},
    {"Iron Greaves", {0.f, 0.45f, 0.f}, {0.52f, 0.6f, 0.28f}, kBodyIron},
    {"Leather Boots", {0.f, 0.09f, 0.03f}, {0.48f, 0.18f, 0.3f}, kLeather},
    {"Iron Boots", {0.f, 0.1f, 0.03f}, {0.5f, 0.2f, 0.32f}, kBodyIron},
    {"Underwear", {0.f, 0.78f, 0.f}, {0.46f, 0.18f, 0.25f}, Color{0.85f, 0.85f, 0.9f}},
};

SceneObject& BodyChild(SceneObject& parent, const std::string& name, const Vector3& localPosition) {
    SceneObject& o = parent.GetScene().CreateObject(name, &parent);
    o.GetTransform().SetLocalPosition(localPosition);
    return o;
}

SceneObject& BuildBody(SceneObject& root, game::PlayerManager& manager) {
    SceneObject& body = BodyChild(root, "Body", Vector3(0.f));
    // Remote copies only: the player manager switches it on.
    body.SetActive(false);
    body.AddComponent<Renderer>("Models/Player");
    Animator& animator = body.AddComponent<Animator>(PlayerAnimatorController());
    manager.animator = Ref<Animator>(animator);
    manager.characterModel = Ref<SceneObject>(body);

    for (const ArmorModel& armor : kArmor) {
        SceneObject& piece = BodyChild(body, armor.name, armor.center);
        piece.GetTransform().SetLocalScale(armor.size);
        piece.AddComponent<Renderer>("Primitive/Cube",
                                     std::vector<MaterialPtr>{std::make_shared<Material>(armor.name, armor.color)});
        // Only the underwear (the last) is worn from the start; the copy's armour state switches the rest.
        piece.SetActive(&armor == &kArmor[std::size(kArmor) - 1]);
        manager.equipment.push_back(Ref<SceneObject>(piece));
    }

    // A flat label over the head, in the world.
    SceneObject& label = BodyChild(body, "Name Label", Vector3(0.f, 2.15f, 0.f));
    Canvas& canvas = label.AddComponent<Canvas>();
    canvas.SetRenderMode(Canvas::RenderMode::WorldSpace);
    canvas.SetWorldUnitsPerCanvasUnit(0.01f);
    EnsureRectNode(label).SetSizeDelta({240.f, 40.f});
    SceneObject& textObject = BodyChild(label, "Text", Vector3(0.f));
    EnsureRectNode(textObject).Stretch();
    Text& text = textObject.AddComponent<Text>();
    text.SetFontSize(28.f);
    text.SetAlignment(TextAnchor::MiddleCenter);
    text.SetRaycastTarget(false);
    manager.nickname = Ref<Text>(text);
    auto& nickLabel = body.AddComponent<game::NickLabel>();
    nickLabel.character = Ref<SceneObject>(body);
    nickLabel.nickLabel = Ref<SceneObject>(label);
    return body;
}

// Health, stamina, thirst and hunger; the capsule takes the hits; death and the way back. The
// player cries out, gasps and dies on its own voice.
void BuildVitals(SceneObject& root, game::PlayerManager& manager, CharacterController& capsule, SceneObject& body,
                 AudioSource& voice) {
    PlayerVoice sounds = MakePlayerVoice(root.GetApp());
    auto& vitals = root.AddComponent<game::PlayerVitals>();
    vitals.m_Animator = manager.animator;
    vitals.m_AudioSource = Ref<AudioSource>(voice);
    vitals.m_HurtAudio = std::move(sounds.hurt);
    vitals.m_FallDamageAudio = std::move(sounds.fallDamage);
    vitals.m_BreathingHeavyAudio = std::move(sounds.breathingHeavy);
    // A jump on level ground lands at its take-off speed, which is above the vitals' default
    // least hurting speed of 4 m/s: every hop would cost a third of the bar. Falls start to hurt
    // a little above that speed instead (a drop of about 1.3 m). The deadly speed moves with it,
    // so the least hurting landing still costs what the defaults make it cost (about a quarter of
    // the bar), not half: the damage is proportional to the speed, not to the speed past the
    // threshold.
    if (const game::CCDrivenController* motor = manager.characterController.Get()) {
        const float defaultRatio = vitals.m_MaxFallSpeed / vitals.m_MinFallSpeed;
        vitals.m_MinFallSpeed = motor->CalculateJumpSpeed(motor->m_JumpHeight) + kFallSpeedAboveJump;
        vitals.m_MaxFallSpeed = vitals.m_MinFallSpeed * defaultRatio;
    }
    manager.playerVitals = Ref<game::PlayerVitals>(vitals);
    root.AddComponent<game::HitBox>().m_Collider = Ref<Collider>(capsule);

    auto& death = root.AddComponent<game::PlayerDeathHandler>();
    death.m_PlayerManager = Ref<game::PlayerManager>(manager);
    death.m_AudioSource = Ref<AudioSource>(voice);
    death.m_DeathAudio = std::move(sounds.death);
    death.m_Camera = Ref<SceneObject>(BodyChild(root, "Death Camera", Vector3(0.f, 0.3f, 0.f)));
    // The dead neither move, look nor aim, and are no longer in anyone's way.
    death.m_BehavioursToDisable = {Ref<Component>(manager.characterController.Get()),
                                   Ref<Component>(manager.raycastManager.Get()),
                                   Ref<Component>(manager.mouseLook.Get())};
    death.m_CollidersToDisable = {Ref<Collider>(capsule)};
    death.m_Ragdoll = Ref<game::Ragdoll>(body.AddComponent<game::Ragdoll>());
    manager.playerDeathHandler = Ref<game::PlayerDeathHandler>(death);
}

} // namespace

std::vector<std::string> PlayerEquipmentNames() {
    std::vector<std::string> names;
    for (const ArmorModel& armor : kArmor) names.emplace_back(armor.name);
    return names;
}

std::shared_ptr<const AnimatorController> PlayerAnimatorController() {
    auto c = std::make_shared<AnimatorController>("Player");
    c->AddFloat("Z");
    c->AddFloat("X");
    c->AddBool("Crouch");
    c->AddBool("Jump");
    c->AddFloat("Body_Vertical");
    c->AddInt("Weapon", -1);
    c->AddTrigger("Fire");
    c->AddBool("Aim");

    // Legs: standing or crouched; in the air while jumping or falling.
    c->AddState("Stand", 1.f, 0, true);
    c->AddState("Crouched", 1.f, 0, true);
    c->AddTransition("Crouch", AnimatorCondition::If, 0.f, "Crouched");
    c->AddTransition("Crouch", AnimatorCondition::IfNot, 0.f, "Stand");
    const int air = c->AddLayer("Air", 1.f);
    c->AddState("Grounded", 1.f, air, true);
    c->AddState("Airborne", 1.f, air, true);
    c->AddTransition("Jump", AnimatorCondition::If, 0.f, "Airborne");
    c->AddTransition("Jump", AnimatorCondition::IfNot, 0.f, "Grounded");
    // Arms: holding, aiming, firing.
    const int arms = c->AddLayer("Upper Body", 1.f);
    c->AddState("Hold", 1.f, arms, true);
    c->AddState("Aiming", 1.f, arms, true);
    c->AddState("Shoot", 0.25f, arms, false, "Hold");
    c->AddTriggerTransition("Fire", "Shoot");
    c->AddTransition("Aim", AnimatorCondition::If, 0.f, "Aiming");
    // A new weapon changes hands a moment into the swap.
    const int swap = c->AddLayer("Weapon Swap", 1.f);
    c->AddState("Holding", 1.f, swap, true);
    c->AddState("Swap", 0.4f, swap, false, "Holding");
    c->AddEvent("Swap", 0.2f, game::WeaponManager::kChangeWeaponEvent);
    c->AddTransition("Weapon", AnimatorCondition::Changed, 0.f, "Swap");
    return c;
}

void BuildPlayer(SceneObject& root) {
    root.SetTag("Player");
    root.SetLayer(kPlayerLayer);
    root.AddComponent<game::PlayerEventHandler>();
    auto& view = root.AddComponent<net::NetworkView>();

    auto& capsule = root.AddComponent<CharacterController>();
    capsule.SetHeight(kPlayerHeight);
    capsule.SetRadius(kPlayerRadius);
    capsule.SetCenter(Vector3(0.f, kPlayerHeight * 0.5f, 0.f));
    capsule.SetStepOffset(0.35f);
    capsule.SetSlopeLimit(45.f);
    // The capsule moves the player; the body only follows (the stream on remote copies).
    auto& body = root.AddComponent<RigidBody>();
    body.SetKinematic(true);
    body.SetUseGravity(false);

    auto& motor = root.AddComponent<game::CCDrivenController>();
    auto& rays = root.AddComponent<game::RaycastManager>();
    // The crosshair never stops at a player's own capsule.
    const LayerMask notPlayers = ~(LayerBit(kPlayerLayer) | LayerBit(2 /* Ignore Raycast */));
    rays.m_LayerMask = notPlayers;
    rays.m_AimLayerMask = notPlayers;

    auto& manager = root.AddComponent<game::PlayerManager>();
    manager.characterController = Ref<game::CCDrivenController>(motor);
    manager.raycastManager = Ref<game::RaycastManager>(rays);
    view.AddObserved(manager);
    manager.playerStats = Ref<game::PlayerStats>(root.AddComponent<game::PlayerStats>());

    // Steps, jumps and landings from the ground under the feet; never the player's own capsule.
    // The same source is the player's voice.
    auto& voice = root.AddComponent<AudioSource>();
    voice.SetSpatial(true);
    voice.SetMinDistance(3.f);
    auto& footsteps = root.AddComponent<game::FootstepPlayer>();
    footsteps.m_AudioSource = Ref<AudioSource>(voice);
    footsteps.m_Mask = notPlayers;

    SceneObject& lookRoot = BodyChild(root, "Look Root", Vector3(0.f, kPlayerEyeHeight, 0.f));
    // The owner's only: the player manager switches it on.
    lookRoot.SetActive(false);
    auto& look = lookRoot.AddComponent<game::MouseLook>();
    look.m_LookRoot = Ref<SceneObject>(lookRoot);
    look.m_PlayerRoot = Ref<SceneObject>(root);
    manager.mouseLook = Ref<game::MouseLook>(look);
    SceneObject& cameraRoot = BodyChild(lookRoot, "Camera Root", Vector3(0.f));
    manager.worldCameraRoot = Ref<SceneObject>(cameraRoot);

    SceneObject& model = BuildBody(root, manager);
    motor.animator = Ref<Animator>(*model.GetComponent<Animator>());
    motor.m_Controller = Ref<CharacterController>(capsule);

    BuildVitals(root, manager, capsule, model, voice);
    BuildHeldItems(root, cameraRoot, model, manager);
}

} // namespace ew::content
