/*
 * Turns the world's registered cameras, lights, renderers and emitters into one list of commands a
 * frame and hands it to the backend. render() copies the settings and lights, gathers shadow
 * casters if some light needs them, then has renderCamera() cull, sort and record draws and run
 * the full-screen passes for each active camera in depth order. While a pass runs, currentCamera_
 * and currentPass_ tell recordBlit() whom a blit belongs to, and inRender_ decides whether it
 * joins this frame or the next. The commands hold raw pointers to objects and textures, so these
 * must outlive the submit. endFrame() then presents what was submitted.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"

namespace ah {

namespace {

// Planes of a view-projection with depth -1..1, normals pointing inwards.
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
  // glm stores columns first, so m[column][row] with a fixed second index picks out a row. A point
  // is inside when -w <= x <= w in clip space, which makes r3 + r0 and r3 - r0 the left and right
  // planes; y and z follow alike. The planes are not normalised, which is enough for testing signs
  // but not for measuring distances.
  const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// False only when the box lies wholly behind one plane.
bool boxInFrustum(const std::array<Vec4, 6>& planes, const BoundingBox& b) {
  for (const Vec4& p : planes) {
    const Vec3 n(p);
    // The corner farthest along the plane's normal: if even that one is behind, the whole box is.
    // A box near a frustum corner can be outside and still pass, which costs a draw but never
    // loses a visible object.
    const Vec3 far(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(n, far) + p.w < 0.0f) return false;
  }
  return true;
}

// Keeps the order of the remaining items, which matters for cameras of equal depth; an item not in
// the list is ignored.
template <class T>
void removeFrom(std::vector<T*>& v, T* item) {
  auto it = std::find(v.begin(), v.end(), item);
  if (it != v.end()) v.erase(it);
}

// Three numbers get alpha 1. One bad component rejects the whole colour, so a caller never gets
// half of one.
std::optional<Color> colorFrom(const nlohmann::json& v) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return std::nullopt;
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!jsonToFloat(v[i], c[i])) return std::nullopt;
  }
  return Color(c[0], c[1], c[2], c[3]);
}

}  // namespace

RenderSystem::RenderSystem(World& world)
    : world_(world), backend_(std::make_unique<NullRenderBackend>()),
      screen_(RenderTexture::create(Screen::width(), Screen::height(), 24)) {
  screen_->screen_ = true;
  screen_->setName("Screen");
  // Made in the middle of a scene load, the scene's settings are already there.
  sceneLoaded();
  // The build's default quality: a level number or its name.
  nlohmann::json settings = world.buildSettings().raw;
  // The world's own build settings win; the content file is read just when they are not an object.
  // If neither gives an object, the top level stays in force.
  if (!settings.is_object()) {
    std::string error;
    if (Content::exists("settings.json")) settings = Content::readJson("settings.json", error).value_or(nlohmann::json());
  }
  int level = static_cast<int>(qualityLevels().size()) - 1;
  if (settings.is_object() && settings.contains("quality")) {
    const auto& q = settings["quality"];
    bool ok = false;
    if (q.is_number_integer() && q.get<int>() >= 0 && q.get<int>() < static_cast<int>(qualityLevels().size())) {
      level = q.get<int>();
      ok = true;
    } else if (q.is_string()) {
      for (size_t i = 0; i < qualityLevels().size(); ++i) {
        if (q.get<std::string>() == qualityLevels()[i].name) {
          level = static_cast<int>(i);
          ok = true;
        }
      }
    }
    // A bad value is logged and the level stays at the top one chosen above.
    if (!ok) Log::errorf("settings.json/quality: expected 0..{} or a level name, got {}", qualityLevels().size() - 1, q.dump());
  }
  setQualityLevel(level, true);
}

RenderSystem::~RenderSystem() = default;

// Null puts the null backend back, so backend_ can be dereferenced without a check in backend(),
// render() and endFrame().
void RenderSystem::setBackend(std::unique_ptr<RenderBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

// --- settings ---

void RenderSystem::sceneLoaded() {
  const nlohmann::json& s = world_.activeScene().settings;
  applySceneSettings(s.is_object() && s.contains("render") ? s["render"] : nlohmann::json::object(),
                     world_.activeScene().name);
}

void RenderSystem::applySceneSettings(const nlohmann::json& render, const std::string& sceneName) {
  // Defaults go in before anything is checked, so nothing carries over from the previous scene,
  // even when the block is malformed.
  fog = FogCommand{};
  ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);
  if (!render.is_object()) {
    Log::errorf("scene \"{}\": settings/render: expected an object", sceneName);
    return;
  }
  // Call it with a key that is present: operator[] on a const json object has undefined behaviour
  // for a missing one.
  auto bad = [&](const std::string& key, const char* want) {
    Log::errorf("scene \"{}\": settings/render/{}: expected {}, got {}", sceneName, key, want, render[key].dump());
  };
  auto number = [&](const char* key, float& out) {
    if (!render.contains(key)) return;
    if (!jsonToFloat(render[key], out)) bad(key, "a number in float range");
  };
  auto colour = [&](const char* key, Color& out) {
    if (!render.contains(key)) return;
    if (auto c = colorFrom(render[key])) out = *c;
    else bad(key, "a colour [r, g, b(, a)]");
  };
  if (render.contains("fog")) {
    if (render["fog"].is_boolean()) fog.enabled = render["fog"].get<bool>();
    else bad("fog", "true or false");
  }
  colour("fogColor", fog.color);
  number("fogDensity", fog.density);
  number("fogStart", fog.start);
  number("fogEnd", fog.end);
  colour("ambientLight", ambientLight);
  if (render.contains("fogMode")) {
    const auto names = enumNames(FogKind{});
    const auto& v = render["fogMode"];
    auto it = v.is_string() ? std::find(names.begin(), names.end(), v.get<std::string>()) : names.end();
    // The position in the name list is taken as the enum's value, so the names must stay in the
    // enum's order, counted from 0.
    if (it != names.end()) fog.mode = static_cast<FogKind>(it - names.begin());
    else bad("fogMode", "Linear, Exponential or ExponentialSquared");
  }
  for (const auto& [key, v] : render.items()) {
    // A setting read above must be listed here too, or scenes that use it get this warning.
    static const std::array<const char*, 7> known = {"fog", "fogColor", "fogMode", "fogDensity",
                                                     "fogStart", "fogEnd", "ambientLight"};
    if (std::find(known.begin(), known.end(), key) == known.end())
      Log::warningf("scene \"{}\": settings/render/{}: unknown setting", sceneName, key);
  }
}

const std::vector<QualityLevel>& RenderSystem::qualityLevels() {
  // The index is the level number and settings.json may use the names, so reordering or renaming
  // changes what saved settings mean. Low leaves the shadow map size at its default of 0.
  static const std::vector<QualityLevel> levels = {
      {"Low", 0, false, 0.5f},
      {"Medium", 2, true, 0.75f, 512},
      {"High", 4, true, 1.0f, 1024},
  };
  return levels;
}

void RenderSystem::setQualityLevel(int level, bool applyExpensiveChanges) {
  const auto& levels = qualityLevels();
  if (level < 0 || level >= static_cast<int>(levels.size())) {
    Log::warningf("quality level {} does not exist (0..{})", level, levels.size() - 1);
    return;
  }
  // Going from High to Low without the expensive changes turns shadows off but keeps 4 samples and
  // scale 1.0.
  qualityLevel_ = level;
  shadows_ = levels[level].shadows;
  // Anti-aliasing and the resolution remake framebuffers: without the expensive changes they
  // keep their current values until a later switch allows them.
  if (applyExpensiveChanges) {
    antiAliasing_ = levels[level].antiAliasing;
    resolutionScale_ = levels[level].resolutionScale;
  }
}

void RenderSystem::setRenderScale(float scale) {
  // Zero or less means automatic; other values are held to 0.5..1, so 0.3 becomes 0.5.
  renderScale_ = scale <= 0.0f ? 0.0f : std::clamp(scale, 0.5f, 1.0f);
  scaleController_.reset();
}

void RenderSystem::setAdaptiveScale(bool allowed) {
  adaptive_ = allowed;
  scaleController_.reset();
}

void RenderSystem::addFrameTime(float seconds) {
  // With a fixed scale the frame times say nothing about the automatic one, so they are not
  // counted.
  if (!adaptive_ || renderScale_ != 0.0f) return;
  const float before = scaleController_.scale();
  scaleController_.addFrame(seconds);
  if (scaleController_.scale() != before) Log::infof("the 3D scene now draws at {:.1f} % of the window", scaleController_.scale() * 100.0f);
}

float RenderSystem::frameScale() const {
  // The player's fixed scale comes first, then the measured one where allowed, else full scale.
  // The level's scale caps the result: at Medium (0.75) a choice of 1.0 draws at 0.75, and one of
  // 0.5 at 0.5.
  const float chosen = renderScale_ > 0.0f ? renderScale_ : adaptive_ ? scaleController_.scale() : 1.0f;
  return std::min(resolutionScale_, chosen);
}

void RenderSystem::setAntiAliasing(int samples) {
  if (samples != 0 && samples != 1 && samples != 2 && samples != 4 && samples != 8) {
    Log::warningf("anti-aliasing of {} samples: expected 0, 2, 4 or 8", samples);
    return;
  }
  // One sample is the same as none and is stored as 0.
  antiAliasing_ = samples > 1 ? samples : 0;
}

// --- registries ---

void RenderSystem::addCamera(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::removeCamera(Camera* c) { removeFrom(cameras_, c); }
void RenderSystem::addLight(Light* l) {
  if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}
void RenderSystem::removeLight(Light* l) { removeFrom(lights_, l); }
void RenderSystem::addEmitter(ParticleEmitter* e) {
  if (std::find(emitters_.begin(), emitters_.end(), e) == emitters_.end()) emitters_.push_back(e);
}
void RenderSystem::removeEmitter(ParticleEmitter* e) { removeFrom(emitters_, e); }

void RenderSystem::addRenderer(MeshRenderer* r) {
  // registryIndex is the renderer's place in renderers_, negative when unregistered. It makes both
  // the duplicate check and the removal constant time, without a search.
  if (r->registryIndex >= 0) return;
  r->registryIndex = static_cast<int>(renderers_.size());
  renderers_.push_back(r);
}

void RenderSystem::removeRenderer(MeshRenderer* r) {
  const int i = r->registryIndex;
  if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[i] != r) return;
  // Swap with the last: draw order is sorted later anyway.
  renderers_[i] = renderers_.back();
  // Removing A from [A, B, C] gives [C, B] with C at index 0. When r is itself the last item this
  // line writes r's own index, so the reset to -1 has to come after it.
  renderers_[i]->registryIndex = i;
  renderers_.pop_back();
  r->registryIndex = -1;
}

const std::vector<Camera*>& RenderSystem::camerasInOrder() {
  // The result is a member rebuilt by each call, so a caller that keeps it across other code must
  // copy it, as render() does.
  orderedCameras_ = cameras_;
  // Insertion sort: stable without std::stable_sort's heap buffer, and a handful of cameras.
  for (size_t i = 1; i < orderedCameras_.size(); ++i) {
    Camera* c = orderedCameras_[i];
    size_t j = i;
    // The strict comparison leaves cameras of equal depth in the order they were added: depths A
    // 1, B 0, C 0 give B, C, A.
    for (; j > 0 && c->depth < orderedCameras_[j - 1]->depth; --j) orderedCameras_[j] = orderedCameras_[j - 1];
    orderedCameras_[j] = c;
  }
  return orderedCameras_;
}

// --- the frame ---

void RenderSystem::recordBlit(RenderTexture& source, RenderTexture& destination, const Material* material) {
  if (!inRender_) {
    // Camera and pass are -1 because no pass owns this blit. Source, destination and material are
    // kept as pointers until the next render().
    pendingBlits_.push_back({&source, &destination, material, -1, -1});
    return;
  }
  const int cam = currentCamera_ >= 0 && currentPass_ >= 0 ? currentCamera_ : -1;
  frame_.blits.push_back({&source, &destination, material, cam, cam >= 0 ? currentPass_ : -1});
}

void RenderSystem::collectDraws(Camera& camera, CameraCommands& out) {
  // renderCamera() must have filled in the view, projection and position before this runs.
  const auto planes = frustumPlanes(out.projection * out.view);
  const Vec3 eye = out.position;
  for (MeshRenderer* r : renderers_) {
    if (!r->mesh || !(camera.cullingMask & (1 << r->gameObject().layer()))) continue;
    const Mat4& world = r->transform().localToWorld();
    const BoundingBox bounds = r->mesh->bounds().transformed(world);
    if (!boxInFrustum(planes, bounds)) {
      ++out.culled;
      continue;
    }
    const float distance = glm::length(bounds.center() - eye);
    // A mesh without materials still gets one draw, with a null material that sorts in the
    // geometry queue.
    const size_t n = std::max<size_t>(1, r->materials.size());
    for (size_t i = 0; i < n; ++i) {
      const Material* m = i < r->materials.size() ? r->materials[i].get() : nullptr;
      out.draws.push_back({r, r->mesh.get(), m, static_cast<int>(i), world, bounds, distance});
    }
  }
  std::sort(out.draws.begin(), out.draws.end(), [](const DrawCommand& a, const DrawCommand& b) {
    const int qa = a.material ? a.material->renderQueue() : Material::kGeometryQueue;
    const int qb = b.material ? b.material->renderQueue() : Material::kGeometryQueue;
    if (qa != qb) return qa < qb;
    // Transparent ones blend over what is behind them, so the far ones go first.
    if (qa >= Material::kTransparentQueue) return a.distance > b.distance;
    // Nearest first, so the depth test can reject hidden pixels before they are shaded.
    return a.distance < b.distance;
  });
  // Emitters are tested for particles and layer but not against the frustum, and they stay in the
  // order they were added.
  for (ParticleEmitter* e : emitters_) {
    if (e->particleCount() == 0 || !(camera.cullingMask & (1 << e->gameObject().layer()))) continue;
    out.particles.push_back({e, e->material.get(), &e->particles()});
  }
}

// No camera culling here: an object out of view can still throw its shadow into it. The list is
// shared by the frame's cameras and left unsorted, so the distance is just 0.
void RenderSystem::collectShadowCasters() {
  for (MeshRenderer* r : renderers_) {
    if (!r->mesh || !r->castShadows) continue;
    const Mat4& world = r->transform().localToWorld();
    const BoundingBox bounds = r->mesh->bounds().transformed(world);
    const size_t n = std::max<size_t>(1, r->materials.size());
    for (size_t i = 0; i < n; ++i) {
      const Material* m = i < r->materials.size() ? r->materials[i].get() : nullptr;
      // See-through surfaces let the light by.
      if (m && m->transparent()) continue;
      frame_.shadowCasters.push_back({r, r->mesh.get(), m, static_cast<int>(i), world, bounds, 0.0f});
    }
  }
}

// index must be the place addCamera() gives the new entry, which is why render() passes the list's
// size from before the call.
void RenderSystem::renderCamera(Camera& camera, int index) {
  CameraCommands& cmd = frame_.addCamera();
  cmd.camera = &camera;
  cmd.name = camera.gameObject().name();
  cmd.view = camera.worldToCameraMatrix();
  cmd.projection = camera.projectionMatrix();
  cmd.position = camera.transform().position();
  cmd.clear = camera.clearFlags;
  cmd.background = camera.backgroundColor;
  RenderTexture* output = camera.targetTexture ? camera.targetTexture.get() : screen_.get();
  cmd.output = output;
  const Vec4 r = camera.rect;
  const int w = output->width(), h = output->height();
  // The rect's y counts from the bottom and the viewport's from the top. On an 800 x 600 output
  // the upper half, (0, 0.5, 1, 0.5), becomes (0, 0, 800, 300).
  cmd.viewport = {static_cast<int>(std::lround(r.x * w)), static_cast<int>(std::lround((1.0f - r.y - r.w) * h)),
                  static_cast<int>(std::lround(r.z * w)), static_cast<int>(std::lround(r.w * h))};
  collectDraws(camera, cmd);

  // Components of the camera's object that may be full-screen passes, in component order.
  std::vector<Component*>& passes = passScratch_;
  passes.clear();
  for (const auto& c : camera.gameObject().components()) {
    if (c->mayRenderImage() && c->isActiveAndEnabled()) passes.push_back(c.get());
  }
  if (passes.empty()) {
    cmd.target = output;
    return;
  }
  std::vector<std::shared_ptr<RenderTexture>>& temps = tempScratch_;
  temps.clear();
  // With passes the scene is drawn to a temporary first, and each pass reads the result before it.
  // For two passes: scene to T0, first pass T0 to T1, second pass T1 to the output.
  temps.push_back(RenderTexture::getTemporary(w, h, 24));
  cmd.target = temps.back().get();
  RenderTexture* src = cmd.target;
  for (size_t i = 0; i < passes.size(); ++i) {
    Component* pass = passes[i];
    const bool last = i + 1 == passes.size();
    RenderTexture* dst = output;
    if (!last) {
      temps.push_back(RenderTexture::getTemporary(w, h, 0));
      dst = temps.back().get();
    }
    const int passIndex = static_cast<int>(frame_.cameras[index].passes.size());
    // Blits made during the pass are appended to the frame's list, so the pass is stored as a
    // start index and a count.
    const int firstBlit = static_cast<int>(frame_.blits.size());
    currentCamera_ = index;
    currentPass_ = passIndex;
    pass->onRenderImage(*src, *dst);
    currentCamera_ = currentPass_ = -1;
    // The camera may have been re-read through the frame list; take the entry again.
    CameraCommands& c = frame_.cameras[index];
    if (!pass->mayRenderImage()) {
      // Not a pass after all (learnt once a class): its destination is not used.
      if (last) frame_.blits.push_back({src, output, nullptr, index, -1});
      continue;
    }
    c.passes.push_back({pass, pass->typeName(), src, dst, firstBlit, static_cast<int>(frame_.blits.size()) - firstBlit});
    src = dst;
  }
  // The recorded commands still point at these textures, so render() trims the temporaries after
  // the submit and not before.
  for (const auto& t : temps) RenderTexture::releaseTemporary(t);
  temps.clear();
}

void RenderSystem::render() {
  frame_.clear();
  // Copied, not moved, so both lists keep their storage from frame to frame.
  frame_.blits.assign(pendingBlits_.begin(), pendingBlits_.end());
  pendingBlits_.clear();
  inRender_ = true;
  frame_.frame = world_.time().frameCount;
  // Resized before the cameras are recorded, because their viewports are worked out from the
  // output's size.
  if (screen_->width() != Screen::width() || screen_->height() != Screen::height())
    screen_->resize(Screen::width(), Screen::height());
  frame_.screen = screen_.get();
  frame_.ambient = ambientLight;
  frame_.fog = fog;
  frame_.qualityLevel = qualityLevel_;
  frame_.antiAliasing = antiAliasing_;
  frame_.shadows = shadows_;
  frame_.shadowResolution = shadows_ ? qualityLevels()[static_cast<size_t>(qualityLevel_)].shadowResolution : 0;
  frame_.resolutionScale = frameScale();
  bool anyShadows = false;
  for (Light* l : lights_) {
    LightCommand lc = l->command();
    // A light casts shadows when both it and the quality level ask for them.
    lc.shadows = lc.shadows && shadows_;
    anyShadows = anyShadows || lc.shadows;
    frame_.lights.push_back(lc);
  }
  if (anyShadows) collectShadowCasters();
  // Camera list copied: a pass may enable or disable cameras.
  const std::vector<Camera*>& ordered = camerasInOrder();
  std::vector<Camera*>& cams = camerasThisFrame_;
  cams.assign(ordered.begin(), ordered.end());
  frame_.cameras.reserve(cams.size());
  for (Camera* c : cams) {
    // Checked again here, since an earlier camera's pass may have switched this one off.
    if (c->isActiveAndEnabled()) renderCamera(*c, static_cast<int>(frame_.cameras.size()));
  }
  // Cleared before the submit, so a blit made from then on waits for the next frame.
  inRender_ = false;
  backend_->submit(frame_);
  rendered_ = true;
  RenderTexture::trimTemporaries();
}

void RenderSystem::endFrame() {
  // Presents at most once for each render(); without a new frame nothing is shown.
  if (rendered_) backend_->present();
  rendered_ = false;
}

}  // namespace ah
