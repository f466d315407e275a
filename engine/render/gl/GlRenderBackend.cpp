/*
 * Carries out a recorded frame with OpenGL: it turns meshes, textures, materials and render
 * textures into GL objects on first use, draws each camera and its passes, and copies the result
 * to the screen. submit() drives it all, with prepareScreen() first deciding the frame's
 * resolution scale, sample count and whether an intermediate screen target is needed. The lookup
 * methods read those decisions, and also the current camera's list of scaled textures, so they
 * give the right target only after both are set. Cached textures, materials and targets carry the
 * frame they were last used in, and submit() ends by freeing the idle ones.
 */
#include "engine/render/gl/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlTexture.h"

namespace ah {

namespace {

// Framebuffers of render textures nobody drew or sampled for this many frames are freed.
constexpr uint64_t kIdleTargetFrames = 120;

// "box" and "cube" name the same shape. An unknown name gives nothing, which meshFor() reports.
std::optional<MeshData> primitiveData(std::string_view shape) {
  if (shape == "box" || shape == "cube") return Primitives::box();
  if (shape == "sphere") return Primitives::sphere();
  if (shape == "capsule") return Primitives::capsule();
  if (shape == "cylinder") return Primitives::cylinder();
  if (shape == "plane") return Primitives::plane();
  if (shape == "quad") return Primitives::quad();
  return std::nullopt;
}

// Point is handled after the switch, so a value outside the enum also ends up as a point light.
LightType lightType(LightKind k) {
  switch (k) {
    case LightKind::Directional: return LightType::Directional;
    case LightKind::Spot: return LightType::Spot;
    case LightKind::Point: break;
  }
  return LightType::Point;
}

// A disabled fog wins over whatever mode the command still carries.
FogMode fogMode(const FogCommand& fog) {
  if (!fog.enabled) return FogMode::None;
  switch (fog.mode) {
    case FogKind::Linear: return FogMode::Linear;
    case FogKind::Exponential: return FogMode::Exponential;
    case FogKind::ExponentialSquared: break;
  }
  return FogMode::ExponentialSquared;
}

ClearMode clearMode(CameraClearFlags f) {
  switch (f) {
    // No sky is drawn: the background colour stands in for it.
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: return ClearMode::Colour;
    case CameraClearFlags::DepthOnly: return ClearMode::DepthOnly;
    case CameraClearFlags::Nothing: break;
  }
  return ClearMode::None;
}

glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Null when the material does not set the property, so callers keep their default. The pointer
// refers into the material's own map and is meant for immediate use.
const Material::Value* property(const Material& m, std::string_view name) {
  auto it = m.properties().find(name);
  return it == m.properties().end() ? nullptr : &it->second;
}

// Bottom row first, as GL reads them.
void toBottomUp(PixelImage& image, std::vector<uint8_t>& rgba) {
  // Flips in place and then moves the pixels out, so the image must not be read afterwards.
  image.flipRows();
  rgba = std::move(image.pixels);
}

}  // namespace

GlRenderBackend::GlRenderBackend(GlContext& context, std::unique_ptr<GlRenderer> renderer)
    : context_(context), renderer_(std::move(renderer)) {}

// Members are destroyed after this body has run, so making the context current here covers the
// renderer and every cached GL object.
GlRenderBackend::~GlRenderBackend() {
  // GL objects go while the context that made them is still current.
  context_.makeCurrent();
}

// Returns nothing when the renderer cannot be made. The context is made current first because
// building the renderer needs it.
std::unique_ptr<GlRenderBackend> GlRenderBackend::create(GlContext& context, const std::string& shaderDir) {
  context.makeCurrent();
  auto renderer = GlRenderer::create(context, shaderDir);
  if (!renderer) return nullptr;
  std::unique_ptr<GlRenderBackend> b(new GlRenderBackend(context, std::move(renderer)));
  b->shaderDir_ = shaderDir;
  const bool software = context.softwareRenderer();
  b->smoothingShader_ = b->renderer_->shader("Fxaa");
  // Shader smoothing replaces multisampling only on a CPU renderer, and only if its shader was
  // found; otherwise prepareScreen() keeps real samples.
  b->smoothingPolicy_ = software && b->smoothingShader_;
  // On the CPU every shaded pixel costs core time, so a depth pass goes first to spare shading
  // hidden ones, and blending between mip levels is given up.
  b->renderer_->setDepthPrepass(software);
  b->textureSettings_.blendMipLevels = !software;
  return b;
}

std::unique_ptr<RenderBackend> createGlRenderBackend(GlContext& context) {
  return GlRenderBackend::create(context, Content::root() + "/shaders");
}

// --- assets ---

void GlRenderBackend::setMeshData(const Mesh& mesh, const MeshData& data) {
  // Entries are keyed by mesh name. An existing mesh is refilled in place, which keeps its GL
  // names and moves its version on.
  MeshEntry& e = meshes_[mesh.name()];
  if (e.mesh && e.mesh->upload(data)) return;
  e.mesh = GlMesh::create(data);
}

const GlMesh* GlRenderBackend::meshFor(const Mesh& mesh) {
  auto it = meshes_.find(mesh.name());
  if (it != meshes_.end()) return it->second.mesh.get();
  // A failure is remembered as an empty entry, so it is reported once.
  MeshEntry& e = meshes_[mesh.name()];
  std::optional<MeshData> data;
  if (mesh.isPrimitive()) {
    // The shape is what follows the first ten characters of the name; substr throws if a
    // primitive's name is shorter than that.
    data = primitiveData(std::string_view(mesh.name()).substr(10));
    if (!data) Log::errorf("renderer: unknown primitive mesh \"{}\"", mesh.name());
  } else if (auto path = Content::resolve(mesh.name()); path && Content::exists(mesh.name())) {
    data = GltfLoader::load(*path);
  } else {
    Log::errorf("renderer: mesh \"{}\" has no vertex data (a code-made mesh needs setMeshData)", mesh.name());
  }
  if (data) e.mesh = GlMesh::create(*data);
  return e.mesh.get();
}

const GlTexture* GlRenderBackend::textureFor(const Texture& texture) {
  // Going through chainTargetFor() makes a material sample the scaled copy when the texture
  // belongs to the current camera's chain.
  if (texture.renderTexture()) {
    GlRenderTarget* t = chainTargetFor(texture.renderTexture().get());
    return t ? &t->colourTexture() : nullptr;
  }
  TextureEntry& e = textures_[texture.id()];
  // Marked before the version check, so a texture that is used but unchanged is not freed as idle.
  e.lastFrame = frame_;
  if (e.version == texture.version()) return e.texture.get();
  // Stored before loading, so a failed load is not tried again each frame, only when the texture's
  // version moves.
  e.version = texture.version();
  // Pixels in memory take precedence over the file path; with neither, the old GL texture is
  // dropped.
  if (!texture.pixels().empty()) {
    PixelImage image;
    image.width = texture.width();
    image.height = texture.height();
    image.pixels = texture.pixels();
    e.texture = GlTexture::fromImage(image, textureSettings_);
  } else if (!texture.path().empty()) {
    e.texture = GlTexture::load(texture.path(), textureSettings_);
  } else {
    e.texture.reset();
  }
  return e.texture.get();
}

// For the screen, null stands for the context's main framebuffer. For any other texture null means
// that its target could not be made.
GlRenderTarget* GlRenderBackend::targetFor(const RenderTexture* texture) {
  if (!texture || texture->isScreen()) return useScreenTarget_ ? screenTarget_.get() : nullptr;
  return fitTarget(targets_[texture->id()], *texture, texture->width(), texture->height());
}

// Scaled copies live in their own map, so a texture can have a full-size and a scaled target side
// by side without the two resizing each other back and forth.
GlRenderTarget* GlRenderBackend::chainTargetFor(const RenderTexture* texture) {
  if (!texture || std::find(scaledChain_.begin(), scaledChain_.end(), texture) == scaledChain_.end()) {
    return targetFor(texture);
  }
  return fitTarget(scaledTargets_[texture->id()], *texture, scaledSize(texture->width()),
                   scaledSize(texture->height()));
}

// At scale 0.5, 1280 becomes 640. At 0.1, 2 rounds to 0 and is raised to 1, since a target needs
// at least one pixel.
int GlRenderBackend::scaledSize(int pixels) const {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) * resolutionScale_)));
}

// Returns the entry's target at the wanted size, making or resizing it if needed. A new or resized
// one is cleared and left bound for drawing, so callers fetch their targets before binding the one
// they draw to.
GlRenderTarget* GlRenderBackend::fitTarget(TargetEntry& e, const RenderTexture& texture, int width, int height) {
  e.lastFrame = frame_;
  if (e.target && e.target->width() == width && e.target->height() == height) return e.target.get();
  ++stats_.targetsMade;
  if (e.target) {
    e.target->resize(width, height);
  } else {
    RenderTargetSettings s;
    s.width = width;
    s.height = height;
    s.depth = texture.depthBits() > 0;
    e.target = GlRenderTarget::create(s);
    if (!e.target) return nullptr;
  }
  // A texture sampled before any camera drew into it shows black, not leftover memory.
  e.target->bindForDrawing();
  // glClear respects the scissor box, so a leftover one would clear only part of the target.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | (e.target->hasDepth() ? GL_DEPTH_BUFFER_BIT : 0u));
  return e.target.get();
}

// Fills in everything but the material and returns false when there is nothing to draw. In the
// item, submesh -1 means the whole mesh.
bool GlRenderBackend::placeDraw(const DrawCommand& d, DrawItem& item) {
  if (!d.mesh) return false;
  const GlMesh* mesh = meshFor(*d.mesh);
  if (!mesh) return false;
  item.mesh = mesh;
  // A mesh with fewer submeshes than materials draws the extra materials over all of it.
  item.submesh = d.submesh < static_cast<int>(mesh->submeshes().size()) ? d.submesh : -1;
  // With one submesh or none, the whole index buffer is drawn whichever submesh the command names.
  if (mesh->submeshes().size() <= 1) item.submesh = -1;
  item.world = d.world;
  return true;
}

DrawMaterial GlRenderBackend::drawMaterial(const Material* material) {
  if (!material) return {};
  // Looked up by id: reading the values by name for every draw was most of the draw list's cost.
  MaterialEntry& e = materials_[material->id()];
  e.lastFrame = frame_;
  if (e.version != material->version()) {
    e.version = material->version();
    DrawMaterial& d = e.values;
    // Reset first, so a property the material no longer sets falls back to its default instead of
    // keeping the old value.
    d = {};
    e.mainTexture = nullptr;
    const std::string& shader = material->shader().name();
    if (shader == "Unlit") {
      d.unlit = true;
    } else if (shader != "Lit") {
      d.shader = renderer_->shader(shader);
    }
    if (const auto* v = property(*material, "_Color")) d.colour = v->v;
    if (const auto* v = property(*material, "_EmissionColor")) d.emission = v->v;
    if (const auto* v = property(*material, "_MainTex_ST")) d.textureScaleOffset = v->v;
    if (const auto* v = property(*material, "_MainTex"); v && v->texture) e.mainTexture = v->texture.get();
    if (const auto* v = property(*material, "_DoubleSided")) d.doubleSided = v->f > 0.5f;
    d.transparent = material->transparent();
  }
  // Works on a copy because the texture is resolved anew for every draw: a render texture's target
  // can differ between cameras, and the lookup also keeps the texture from counting as idle.
  DrawMaterial d = e.values;
  // The material holds its texture while it is drawn; a new texture moves its version.
  if (e.mainTexture) d.texture = textureFor(*e.mainTexture);
  return d;
}

// --- the frame ---

void GlRenderBackend::prepareScreen(const FrameCommands& frame) {
  // The order below matters: the screen size, then the scale, then the sample count, and only then
  // the targets that depend on all three.
  screen_ = frame.screen;
  const int w = frame.screen ? frame.screen->width() : Screen::width();
  const int h = frame.screen ? frame.screen->height() : Screen::height();
  // Headless, the offscreen framebuffer is the screen and follows its size.
  if (context_.headless() && (context_.width() != w || context_.height() != h)) {
    context_.resize(w, h);
    ++stats_.targetsMade;
  }
  resolutionScale_ = std::clamp(frame.resolutionScale, 0.1f, 1.0f);
  // One sample is the same as none, so values of 1 or less become 0.
  int samples = frame.antiAliasing > 1 ? frame.antiAliasing : 0;
  // A window that multisamples itself costs the same whatever we do.
  smoothing_ = samples > 0 && smoothingPolicy_ && smoothingShader_ && (context_.headless() || context_.msaaSamples() == 0);
  // Smoothing is done by a shader on the way out, so the targets below are made without samples.
  if (smoothing_) samples = 0;
  // Scene targets are made at the frame's sample count; a new count remakes them on use.
  if (samples != samples_) sceneTargets_.clear();
  samples_ = samples;
  const bool fullSize = resolutionScale_ >= 0.999f;
  // Headless at full size, the offscreen framebuffer multisamples itself and resolves only
  // when read, instead of resolving and copying a separate target every frame.
  const int mainSamples = fullSize ? samples : 0;
  // Compared with the last count asked for rather than the one the context reports, so a driver
  // that grants fewer samples does not cause a rebuild every frame.
  if (context_.headless() && mainSamples != headlessSamples_) {
    context_.setMsaaSamples(mainSamples);
    headlessSamples_ = mainSamples;
    ++stats_.targetsMade;
  }
  // An intermediate target is needed to smooth, to scale, or to give a window samples it lacks. A
  // window made with 4 samples and asked for 4 at full size draws directly; one made with 0 gets
  // the target, unless smoothing already asked for it.
  useScreenTarget_ =
      smoothing_ || !fullSize || (samples > 0 && !context_.headless() && context_.msaaSamples() < samples);
  if (!useScreenTarget_) {
    screenTarget_.reset();
    smoothedTarget_.reset();
    return;
  }
  const int sw = scaledSize(w);
  const int sh = scaledSize(h);
  if (!screenTarget_) {
    ++stats_.targetsMade;
    RenderTargetSettings s;
    s.width = sw;
    s.height = sh;
    s.msaaSamples = samples;
    screenTarget_ = GlRenderTarget::create(s);
    // Without the target, drawing falls back to the main framebuffer at full size.
    if (!screenTarget_) useScreenTarget_ = false;
    return;
  }
  if (screenTarget_->width() != sw || screenTarget_->height() != sh) {
    ++stats_.targetsMade;
    screenTarget_->resize(sw, sh);
  }
  if (screenTarget_->msaaSamples() != samples) screenTarget_->setMsaaSamples(samples);
}

// The size at which the screen's scene is drawn, before any enlarging to the real screen.
glm::ivec2 GlRenderBackend::sceneSize() const {
  if (useScreenTarget_ && screenTarget_) return {screenTarget_->width(), screenTarget_->height()};
  return {context_.width(), context_.height()};
}

glm::ivec4 GlRenderBackend::scaledViewport(const RenderTexture* target, glm::ivec4 v) const {
  const bool inChain = target && std::find(scaledChain_.begin(), scaledChain_.end(), target) != scaledChain_.end();
  // A viewport is scaled only if the target behind it is: a texture in the current chain, or the
  // screen while it has a scaled target. At scale 0.5, (0, 0, 1280, 720) becomes (0, 0, 640, 360).
  if (!inChain && (!useScreenTarget_ || (target && !target->isScreen()) || resolutionScale_ >= 0.999f)) return v;
  auto s = [this](int x) { return static_cast<int>(std::lround(static_cast<float>(x) * resolutionScale_)); };
  return {s(v.x), s(v.y), s(v.z), s(v.w)};
}

void GlRenderBackend::runBlit(const BlitCommand& blit) {
  if (!blit.source || !blit.destination) return;
  // Both ends go through the chain, so passes between scaled textures stay at the scaled size.
  GlRenderTarget* src = chainTargetFor(blit.source);
  GlRenderTarget* dst = chainTargetFor(blit.destination);
  const ShaderProgram* shader = nullptr;
  // A member reused between blits; it has to be cleared or the last pass's values would leak into
  // this one.
  ShaderProperties& props = blitProperties_;
  props.clear();
  if (blit.material) {
    shader = renderer_->shader(blit.material->shader().name());
    for (const auto& [name, v] : blit.material->properties()) {
      // The source is the pass's _MainTex; a texture the material holds there would hide it.
      if (name == "_MainTex") continue;
      switch (v.type) {
        case ShaderPropertyType::Float: props.setFloat(name, v.f); break;
        case ShaderPropertyType::Color:
        case ShaderPropertyType::Vector: props.setVector(name, v.v); break;
        case ShaderPropertyType::Texture:
          if (v.texture) props.setTexture(name, textureFor(*v.texture));
          break;
      }
    }
  }
  renderer_->blit(src, dst, shader, props);
  ++stats_.passes;
}

// Collects the textures that lead from the camera's target to the screen. While they are listed,
// chainTargetFor() and scaledViewport() treat them as scaled. The list is emptied first, so a
// camera that returns early leaves all its textures at full size.
void GlRenderBackend::beginChain(const CameraCommands& cam) {
  scaledChain_.clear();
  // Only a chain ending on the scaled screen follows the scale, as its scene would without passes.
  if (!useScreenTarget_ || resolutionScale_ >= 0.999f || !cam.target || cam.target == cam.output || !cam.output ||
      !cam.output->isScreen()) {
    return;
  }
  // The screen is left out because it has its own scaled target. Duplicates are skipped, as one
  // pass's destination is often the next one's source.
  auto add = [this](const RenderTexture* t) {
    if (t && !t->isScreen() && std::find(scaledChain_.begin(), scaledChain_.end(), t) == scaledChain_.end()) {
      scaledChain_.push_back(t);
    }
  };
  add(cam.target);
  for (const PassCommand& p : cam.passes) {
    add(p.source);
    add(p.destination);
  }
}

GlRenderTarget* GlRenderBackend::sceneTargetFor(const CameraCommands& cam, const GlRenderTarget* target) {
  // As without passes, only what ends on the screen is multisampled.
  if (samples_ == 0 || sceneMsaaMissing_ || !target || cam.target == cam.output || !cam.output ||
      !cam.output->isScreen()) {
    return nullptr;
  }
  // Cameras of equal size can share one entry, because each is resolved into its own target before
  // the next camera draws. The sample count needs no comparing, since prepareScreen() empties the
  // list when it changes.
  const int w = target->width(), h = target->height();
  auto it = std::find_if(sceneTargets_.begin(), sceneTargets_.end(), [w, h](const TargetEntry& e) {
    return e.target->width() == w && e.target->height() == h;
  });
  if (it == sceneTargets_.end()) {
    RenderTargetSettings s;
    s.width = w;
    s.height = h;
    s.msaaSamples = samples_;
    auto t = GlRenderTarget::create(s);
    ++stats_.targetsMade;
    if (!t || t->msaaSamples() < 2) {
      // Remembered so that the attempt and its warning are not repeated every frame.
      sceneMsaaMissing_ = true;
      Log::warning("renderer: no multisampled render targets here; cameras with passes draw without anti-aliasing");
      return nullptr;
    }
    // Only entries with a live target are added, which lets the search above read their size
    // without a null check.
    sceneTargets_.push_back({std::move(t), frame_});
    it = std::prev(sceneTargets_.end());
  }
  it->lastFrame = frame_;
  return it->target.get();
}

// Draws one whole frame: shared lighting and shadow casters, blits outside cameras, then each
// camera with its particles, overlay and passes, then the copy to the screen. Nothing is shown
// until present().
void GlRenderBackend::submit(const FrameCommands& frame) {
  context_.makeCurrent();
  frame_ = frame.frame;
  stats_ = {};
  renderer_->resetStats();
  prepareScreen(frame);

  // Lights, casters and items are kept in members and cleared, so their storage is reused from
  // frame to frame.
  SceneLighting& lighting = lighting_;
  lighting.lights.clear();
  lighting.ambient = rgb(frame.ambient);
  lighting.fog.mode = fogMode(frame.fog);
  lighting.fog.colour = rgb(frame.fog.color);
  lighting.fog.density = frame.fog.density;
  lighting.fog.start = frame.fog.start;
  lighting.fog.end = frame.fog.end;
  lighting.lights.reserve(frame.lights.size());
  for (const LightCommand& l : frame.lights) {
    LightParams p;
    p.type = lightType(l.type);
    p.position = l.position;
    p.direction = l.direction;
    p.colour = rgb(l.color);
    p.intensity = l.intensity;
    p.range = l.range;
    p.spotAngle = l.spotAngle;
    p.shadows = l.shadows;
    lighting.lights.push_back(p);
  }
  shadowCasters_.clear();
  for (const DrawCommand& d : frame.shadowCasters) {
    DrawItem item;
    // Casters are placed without a material, and once for all cameras. One whose mesh cannot be
    // found is skipped.
    if (placeDraw(d, item)) shadowCasters_.push_back(item);
  }
  renderer_->setShadowCasters(shadowCasters_, frame.shadowResolution);

  // With no camera the screen shows black, not what the last frame left there.
  if (frame.cameras.empty()) {
    context_.bindTarget(targetFor(frame.screen));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Blits code made outside rendering come before any camera draws.
  for (const BlitCommand& b : frame.blits) {
    // No chain is active yet, so textures are read and written at full size here.
    if (b.camera < 0) runBlit(b);
  }

  for (size_t ci = 0; ci < frame.cameras.size(); ++ci) {
    const CameraCommands& cam = frame.cameras[ci];
    // Has to come before the target lookup, which depends on the chain it builds.
    beginChain(cam);
    GlRenderTarget* const chainTarget = chainTargetFor(cam.target);
    // A camera with passes draws its scene multisampled, then hands its passes the resolved picture.
    GlRenderTarget* const sceneTarget = sceneTargetFor(cam, chainTarget);
    GlRenderTarget* const target = sceneTarget ? sceneTarget : chainTarget;
    ViewParams view;
    view.view = cam.view;
    view.projection = cam.projection;
    view.viewport = scaledViewport(cam.target, cam.viewport);
    view.clear = clearMode(cam.clear);
    view.clearColour = cam.background.toVec4();
    // Drawing over what the texture held, as a camera that does not clear its colour does.
    if (sceneTarget && view.clear != ClearMode::Colour) renderer_->blit(chainTarget, sceneTarget);

    items_.clear();
    items_.reserve(cam.draws.size());
    for (const DrawCommand& d : cam.draws) {
      DrawItem item;
      if (!placeDraw(d, item)) continue;
      item.material = drawMaterial(d.material);
      items_.push_back(item);
    }
    renderer_->render(view, lighting, items_, target);
    ++stats_.cameras;

    for (const ParticleBatchCommand& p : cam.particles) {
      if (!p.particles || p.particles->empty()) continue;
      BillboardBatch batch;
      glm::vec4 tint(1.0f);
      if (p.material) {
        // The material's colour multiplies each particle's own colour; white leaves it unchanged.
        if (const auto* v = property(*p.material, "_Color")) tint = v->v;
        if (const auto* v = property(*p.material, "_MainTex"); v && v->texture) batch.texture = textureFor(*v->texture);
        // Additive blending can be chosen by the shader's name or by a property above 0.5;
        // otherwise a material means alpha blending.
        const bool additive = p.material->shader().name().find("Additive") != std::string::npos ||
                              p.material->getFloat("_Additive") > 0.5f;
        batch.blend = additive ? BlendMode::Additive : BlendMode::Alpha;
      }
      batch.billboards.reserve(p.particles->size());
      for (const Particle& q : *p.particles) {
        batch.billboards.push_back({q.position, q.color.toVec4() * tint, q.size, 0.0f});
      }
      // Same view without clearing, so the particles are added to the scene instead of wiping it.
      ViewParams noClear = view;
      noClear.clear = ClearMode::None;
      renderer_->drawBillboards(noClear, batch, lighting.fog, target);
    }

    if (cameraOverlay_) {
      ViewParams noClear = view;
      noClear.clear = ClearMode::None;
      cameraOverlay_(cam, noClear, target);
    }

    // Must follow the particles and the overlay and precede the blits: the passes read
    // chainTarget, which holds this camera's picture only after the resolve.
    if (sceneTarget) sceneTarget->resolveInto(*chainTarget);

    for (const BlitCommand& b : frame.blits) {
      // A blit belongs to the camera whose position in the frame's list it carries, and blits run
      // in the order they were recorded.
      if (b.camera == static_cast<int>(ci)) runBlit(b);
    }
    // Emptied so that later lookups, such as the next frame's blits outside cameras, do not see
    // this camera's textures as scaled.
    scaledChain_.clear();
  }

  // The scaled or multisampled screen goes out to the real one.
  if (useScreenTarget_ && screenTarget_) {
    GlRenderTarget* out = screenTarget_.get();
    // With both smoothing and scaling, edges are smoothed at the scaled size first, and the
    // smoothed picture is then enlarged in a second blit.
    if (smoothing_ && resolutionScale_ < 0.999f) {
      if (!smoothedTarget_ || smoothedTarget_->width() != out->width() || smoothedTarget_->height() != out->height()) {
        RenderTargetSettings s;
        s.width = out->width();
        s.height = out->height();
        // Only a colour copy is drawn into it, so no depth is needed.
        s.depth = false;
        smoothedTarget_ = GlRenderTarget::create(s);
        ++stats_.targetsMade;
      }
      if (smoothedTarget_) {
        renderer_->blit(out, smoothedTarget_.get(), smoothingShader_, {});
        out = smoothedTarget_.get();
      }
    }
    // The smoothing shader runs here if it has not run yet: at full size, or when smoothedTarget_
    // could not be made. A null destination is the main framebuffer.
    renderer_->blit(out, nullptr, smoothing_ && out == screenTarget_.get() ? smoothingShader_ : nullptr, {});
  }

  const RenderStats& rs = renderer_->stats();
  stats_.drawCalls += rs.drawCalls;
  stats_.culled = rs.culled;
  // Added rather than assigned, because targets made in this class are already counted.
  stats_.targetsMade += rs.targetsMade;
  stats_.shadowMaps = rs.shadowMaps;
  stats_.shadowDrawCalls = rs.shadowDrawCalls;

  // Something last used in frame 100 survives frame 220 and is freed in frame 221.
  auto idle = [this](const TargetEntry& e) { return e.lastFrame + kIdleTargetFrames < frame_; };
  std::erase_if(targets_, [&](const auto& kv) { return idle(kv.second); });
  std::erase_if(scaledTargets_, [&](const auto& kv) { return idle(kv.second); });
  std::erase_if(sceneTargets_, idle);
  // Runs after all drawing, so nothing used in this frame is freed. Meshes are not swept, as
  // vertex data given to setMeshData() is not kept here to rebuild them from.
  std::erase_if(textures_, [this](const auto& kv) { return kv.second.lastFrame + kIdleTargetFrames < frame_; });
  std::erase_if(materials_, [this](const auto& kv) { return kv.second.lastFrame + kIdleTargetFrames < frame_; });
}

void GlRenderBackend::present() {
  // The hook runs after the frame is drawn but before it is shown, so it can still add to the
  // picture.
  if (beforePresent_) beforePresent_();
  context_.present();
}

bool GlRenderBackend::readPixels(const RenderTexture* texture, std::vector<uint8_t>& rgba) {
  context_.makeCurrent();
  if (!texture || texture->isScreen()) {
    PixelImage image = context_.readPixels();
    if (image.empty()) return false;
    toBottomUp(image, rgba);
    return true;
  }
  // Looks the target up without making one. A texture with no entry here, for instance after being
  // freed as idle, gives false and leaves rgba untouched.
  auto it = targets_.find(texture->id());
  if (it == targets_.end() || !it->second.target) return false;
  PixelImage image = it->second.target->readPixels();
  toBottomUp(image, rgba);
  return true;
}

}  // namespace ah
