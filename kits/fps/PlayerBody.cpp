#include "kits/fps/PlayerBody.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/Walker.h"

namespace ah {

AH_REFLECT(PlayerBody) {
  t.field(AH_FIELD(clothes));
  t.field(AH_FIELD(skin));
  t.field(AH_FIELD(trousers));
  t.field(AH_FIELD(bodyLayer)).range(0, 31);
  t.field(AH_FIELD(strideSpeed));
}

namespace {

// One piece of the body: a pivot (what the pose turns) and, optionally, a mesh under it.
struct Piece {
  const char* name;
  const char* parent;  // a pivot built before it, or "" for the root
  Vec3 pivot;          // in the parent's space, metres
  const char* mesh;    // primitive shape, or null for a bare pivot
  Vec3 meshAt, meshScale;
  int material;        // 0 clothes, 1 skin, 2 trousers
};

// Standing 1.8 m tall, facing +Z, feet at the root.
constexpr Piece kPieces[] = {
    {"Hips", "", {0, 0.95f, 0}, "box", {0, 0, 0}, {0.34f, 0.18f, 0.2f}, 2},
    {"Spine", "Hips", {0, 0.08f, 0}, "box", {0, 0.27f, 0}, {0.4f, 0.5f, 0.22f}, 0},
    {"Head", "Spine", {0, 0.56f, 0}, "sphere", {0, 0.13f, 0.01f}, {0.22f, 0.25f, 0.23f}, 1},
    {"ArmL", "Spine", {-0.25f, 0.48f, 0}, "capsule", {0, -0.15f, 0}, {0.11f, 0.15f, 0.11f}, 0},
    {"ForearmL", "ArmL", {0, -0.3f, 0}, "capsule", {0, -0.13f, 0}, {0.095f, 0.13f, 0.095f}, 0},
    {"HandL", "ForearmL", {0, -0.27f, 0}, "sphere", {0, 0, 0}, {0.085f, 0.1f, 0.085f}, 1},
    {"ArmR", "Spine", {0.25f, 0.48f, 0}, "capsule", {0, -0.15f, 0}, {0.11f, 0.15f, 0.11f}, 0},
    {"ForearmR", "ArmR", {0, -0.3f, 0}, "capsule", {0, -0.13f, 0}, {0.095f, 0.13f, 0.095f}, 0},
    {"HandR", "ForearmR", {0, -0.27f, 0}, "sphere", {0, 0, 0}, {0.085f, 0.1f, 0.085f}, 1},
    {"LegL", "Hips", {-0.1f, -0.04f, 0}, "capsule", {0, -0.22f, 0}, {0.15f, 0.23f, 0.15f}, 2},
    {"ShinL", "LegL", {0, -0.45f, 0}, "capsule", {0, -0.21f, 0}, {0.12f, 0.22f, 0.12f}, 2},
    {"FootL", "ShinL", {0, -0.44f, 0.05f}, "box", {0, 0, 0}, {0.1f, 0.06f, 0.24f}, 2},
    {"LegR", "Hips", {0.1f, -0.04f, 0}, "capsule", {0, -0.22f, 0}, {0.15f, 0.23f, 0.15f}, 2},
    {"ShinR", "LegR", {0, -0.45f, 0}, "capsule", {0, -0.21f, 0}, {0.12f, 0.22f, 0.12f}, 2},
    {"FootR", "ShinR", {0, -0.44f, 0.05f}, "box", {0, 0, 0}, {0.1f, 0.06f, 0.24f}, 2},
};

Quat pitch(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(1, 0, 0)); }

}  // namespace

GameObject* PlayerBody::part(std::string_view name) const {
  for (const auto& p : parts_) {
    if (p && p->name() == name) return p.get();
  }
  return nullptr;
}

Walker* PlayerBody::walker() const { return getComponent<Walker>(); }

void PlayerBody::awake() { build(); }

void PlayerBody::onEnable() {
  if (root_) root_->setActive(true);
}

void PlayerBody::onDisable() {
  if (root_) root_->setActive(false);
  show(false);
}

void PlayerBody::build() {
  if (root_) return;
  if (!clothes) {
    clothes = Material::create("Lit", "player clothes");
    if (clothes) clothes->setColor(Color{0.16f, 0.2f, 0.28f, 1});
  }
  if (!trousers) {
    trousers = Material::create("Lit", "player trousers");
    if (trousers) trousers->setColor(Color{0.12f, 0.12f, 0.14f, 1});
  }
  if (!skin) {
    skin = Material::create("Lit", "player skin");
    if (skin) skin->setColor(Color{0.86f, 0.68f, 0.55f, 1});
  }
  GameObject& root = world().createObject("Body");
  root.setLayer(bodyLayer);
  root.transform().setParent(&transform(), false);
  root_ = Ref<GameObject>(&root);
  for (const Piece& piece : kPieces) {
    GameObject* parent = *piece.parent ? part(piece.parent) : &root;
    GameObject& pivot = world().createObject(piece.name);
    pivot.setLayer(bodyLayer);
    pivot.transform().setParent(&parent->transform(), false);
    pivot.transform().setLocalPosition(piece.pivot);
    parts_.emplace_back(&pivot);
    if (!piece.mesh) continue;
    std::string error;
    auto mesh = Mesh::loadAsset(std::string("primitive:") + piece.mesh, error);
    if (!mesh) {
      Log::warningf("{}: the body has no {} mesh: {}", gameObject().path(), piece.mesh, error);
      continue;
    }
    GameObject& shape = world().createObject(std::string(piece.name) + "Mesh");
    shape.setLayer(bodyLayer);
    shape.transform().setParent(&pivot.transform(), false);
    shape.transform().setLocalPosition(piece.meshAt);
    shape.transform().setLocalScale(piece.meshScale);
    auto& r = shape.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.castShadows = true;
    const auto& material = piece.material == 1 ? skin : piece.material == 2 ? trousers : clothes;
    if (material) r.setSharedMaterial(material);
  }
}

void PlayerBody::lateUpdate() {
  pose(Time::deltaTime());
  CameraController* cam = CameraController::main();
  show(cam && cam->playerObj.get() == &gameObject() && cam->thirdPerson);
}

void PlayerBody::pose(float dt) {
  const Walker* w = walker();
  if (!root_ || !w) return;
  // Stance from the capsule's height, so the body bends as smoothly as the capsule eases.
  const float h = w->currentHeight();
  const float crouchSpan = std::max(0.01f, w->standingHeight - w->crouchHeight);
  const float proneSpan = std::max(0.01f, w->crouchHeight - w->proneHeight);
  crouch_ = std::clamp((w->standingHeight - h) / crouchSpan, 0.0f, 1.0f);
  prone_ = std::clamp((w->crouchHeight - h) / proneSpan, 0.0f, 1.0f);
  if (prone_ > 0.0f) crouch_ = 1.0f - prone_;  // lying down straightens the legs again

  // Limbs swing with the distance walked; the swing fades in and out with the speed.
  const Vec3 v = w->velocity();
  const float speed = glm::length(Vec2(v.x, v.z));
  phase_ += speed * strideSpeed * 0.5f * dt;
  const float target = w->grounded || prone_ > 0.5f ? std::min(1.3f, speed / std::max(0.1f, w->walkSpeed)) : 0.4f;
  swing_ += (target - swing_) * (1.0f - std::exp(-8.0f * dt));
  const float s = std::sin(phase_) * swing_;
  const float k = std::max(0.0f, std::cos(phase_)) * swing_;
  const float k2 = std::max(0.0f, -std::cos(phase_)) * swing_;

  auto turn = [&](const char* name, float degrees) {
    if (GameObject* p = part(name)) p->transform().setLocalRotation(pitch(degrees));
  };
  // Crouched: hips down, thighs forward, shins back, a lean over the knees.
  const float c = crouch_;
  if (GameObject* hips = part("Hips")) hips->transform().setLocalPosition({0, 0.95f - 0.42f * c, 0.08f * c});
  turn("Spine", 22.0f * c);
  turn("LegL", -75.0f * c - 28.0f * s);
  turn("LegR", -75.0f * c + 28.0f * s);
  turn("ShinL", 110.0f * c + 35.0f * k);
  turn("ShinR", 110.0f * c + 35.0f * k2);
  // Arms swing against the legs; lying down they reach ahead and paddle.
  const float p = prone_;
  turn("ArmL", (1 - p) * (24.0f * s - 10.0f * c) + p * (-150.0f + 25.0f * s));
  turn("ArmR", (1 - p) * (-24.0f * s - 10.0f * c) + p * (-150.0f - 25.0f * s));
  turn("ForearmL", -(1 - p) * (12.0f + 10.0f * k) - p * 20.0f);
  turn("ForearmR", -(1 - p) * (12.0f + 10.0f * k2) - p * 20.0f);
  // Prone: the whole body tips forward onto its front, centred on the capsule.
  root_->transform().setLocalRotation(pitch(90.0f * p));
  root_->transform().setLocalPosition({0, 0.12f * p, -0.9f * p});
}

void PlayerBody::show(bool thirdPerson) {
  shown_ = thirdPerson;
  Camera* main = Camera::main();
  if (main) {
    const int bit = 1 << bodyLayer;
    main->cullingMask = thirdPerson ? (main->cullingMask | bit) : (main->cullingMask & ~bit);
  }
  // The hands' own camera draws the first-person weapon; from behind it would float in the air.
  CameraController* cam = CameraController::main();
  Camera* hands = cam && cam->weaponCameraObj ? cam->weaponCameraObj->getComponent<Camera>() : nullptr;
  if (thirdPerson && hands && hands->enabled()) {
    hands->setEnabled(false);
    hiddenViewCamera_ = Ref<Camera>(hands);
  } else if (!thirdPerson && hiddenViewCamera_) {
    hiddenViewCamera_->setEnabled(true);
    hiddenViewCamera_.reset();
  }
}

}  // namespace ah
