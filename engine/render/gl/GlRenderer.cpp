/*
 * Draws one camera's scene with OpenGL: render() sorts out the lights, refreshes the shadow maps
 * they need, binds and clears the target, then draws opaque items in groups and transparent ones
 * from far to near. The steps pass data on through a Pass on the stack and through vectors in Impl
 * that keep their storage between calls. Their order matters, as the lights decide the shadow
 * layers and the layers decide which lit shader items are queued with. Casters come from
 * setShadowCasters, which has to run before render(). Billboards and full-screen blits are entry
 * points of their own that add to the same counters.
 */
#include "engine/render/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/Log.h"
#include "engine/render/Frustum.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlSpriteBuffer.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/ShaderProgram.h"

namespace ah {
namespace {

// Sizes the arrays of chosen lights and the table of counted Lit variants; uploadLights may send
// this many entries to each of the shader's light arrays.
constexpr int kMaxLocalLights = 8;
// Identical objects within one cell of this size (metres) draw as one instanced batch; the
// cell keeps a batch small enough that the eight lights chosen for it are the ones it needs.
constexpr float kBatchCell = 16.0f;

// Shadow maps: one layer of a depth texture array a light.
constexpr int kMaxSpotShadows = 4;
// gatherLights requests at most one directional map and kMaxSpotShadows spot maps, so a layer
// number always fits the arrays of this size.
constexpr int kMaxShadowMaps = kMaxSpotShadows + 1;  // and the directional light's
// The directional light's map covers the camera's view this far out (metres); beyond, no shadow.
constexpr float kSunShadowDistance = 20.0f;
// How far behind that region (towards the light) casters still count, metres.
constexpr float kSunCasterReach = 60.0f;
// Receivers move out along their normal by this many texels before the lookup, and the depth
// pass pushes depths back by a slope-scaled offset; together they stop acne without
// detaching shadows from their casters much.
constexpr float kNormalOffsetTexels = 1.5f;
// Factor and units of glPolygonOffset: the first grows with the surface's slope as seen from the
// light, the second is a fixed number of the smallest depth steps.
constexpr float kSlopeBias = 2.0f;
constexpr float kConstantBias = 2.0f;

// Uniform locations of one program, looked up once per frame rather than once per draw.
struct Locations {
  const ShaderProgram* program = nullptr;
  int model, normalMatrix, viewProjection, cameraPos, colour, emission, textureST;
  int ambient, lightCount, lightPosRange, lightColor, lightSpot, dirLightDir, dirLightColor;
  int fogColor, fogParams;
  int shadowSlot, shadowSlotParams, shadowedLights, sunShadow, sunShadowParams;
  unsigned mainTexUnit = 0;
  // Stays -1 when the program has no array shadow sampler named uShadowMaps; useShader then binds
  // no maps for it.
  int shadowMapsUnit = -1;
  // The light set last uploaded to this program during this frame.
  std::array<int, kMaxLocalLights> lights{};
  // No real count equals -1, so the first uploadLights for a program sends its values even when
  // the count is zero.
  int lightCountUploaded = -1;
};

// A point or spot light prepared for one render() call. Chosen lights are indices into the
// localLights vector, so they mean nothing once the next call refills it.
struct LocalLight {
  glm::vec4 posRange;
  glm::vec4 colour;  // rgb * intensity, cos inner
  glm::vec4 spot;    // direction, cos outer
  float strength;    // intensity * brightest colour channel, to rank lights
  float shadow;      // layer of its shadow map, -1 for none
};

// A light's shadow map waiting to be drawn this call.
struct ShadowRequest {
  // Equals the request's place in shadowRequests, so the layers in use run from 0 without gaps.
  int layer;
  glm::mat4 viewProjection;
  glm::vec4 params;  // as the shader's uShadowParams
};

// Clip space -1..1 to the 0..1 of texture coordinates and stored depth.
const glm::mat4 kClipToTexture = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));

// A look-at matrix breaks down when the up vector is parallel to the direction. Within about 8
// degrees of vertical (cosine above 0.99) the z axis is used instead of y.
glm::vec3 upFor(const glm::vec3& dir) {
  return std::abs(dir.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
}

// A spot light's perspective, just wider than its cone so the filter has texels at the rim.
glm::mat4 spotShadowViewProjection(const LightParams& l, const glm::vec3& dir, int size, glm::vec4& params) {
  // The cap keeps the tangent, and with it the map's width, from growing without bound. A 90
  // degree cone on a 1024 map has a half tangent of 1, widened to about 1.0039, which leaves some
  // two spare texels on each side.
  const float half = glm::radians(std::clamp(l.spotAngle, 1.0f, 160.0f) * 0.5f);
  const float tanHalf = std::tan(half) * (1.0f + 4.0f / static_cast<float>(size));
  // The near plane moves out with the range to save depth precision: a range of 10 gives 0.05, a
  // range of 20 gives 0.1.
  const float nearPlane = std::max(0.05f, l.range * 0.005f);
  const glm::mat4 proj = glm::perspectiveLH_NO(2.0f * std::atan(tanHalf), 1.0f, nearPlane, l.range);
  const glm::mat4 view = glm::lookAtLH(l.position, l.position + dir, upFor(dir));
  // A perspective map's texels widen with distance. The second value is 1.5 texels' width at
  // distance 1 from the light, to be scaled by the distance; the third is 1 here and 0 for the
  // directional map.
  params = glm::vec4(1.0f / static_cast<float>(size), kNormalOffsetTexels * 2.0f * tanHalf / static_cast<float>(size),
                     1.0f, 0.0f);
  return proj * view;
}

// The directional light's box: around the first stretch of the camera's view, deep enough
// towards the light to take in what casts into it. The box moves in whole texels so shadow
// edges do not crawl as the camera turns.
glm::mat4 sunShadowViewProjection(const ViewParams& view, const glm::vec3& dir, int size,
                                  const std::vector<Bounds>& casters, glm::vec4& params) {
  // Takes clip-space corners back to the world, where -1 is the near plane and 1 the far one.
  const glm::mat4 inv = glm::inverse(view.viewProjection());
  const glm::vec3 eye = view.position();
  const glm::vec3 forward = view.forward();
  std::array<glm::vec3, 8> corners{};
  glm::vec3 centre(0.0f);
  for (int i = 0; i < 4; ++i) {
    // The two low bits of i pick the signs: 0 is the corner (-1, -1), 3 is (1, 1).
    const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f;
    const glm::vec4 n = inv * glm::vec4(x, y, -1.0f, 1.0f);
    const glm::vec4 f = inv * glm::vec4(x, y, 1.0f, 1.0f);
    const glm::vec3 nearCorner = glm::vec3(n) / n.w, farCorner = glm::vec3(f) / f.w;
    const float dn = glm::dot(nearCorner - eye, forward), df = glm::dot(farCorner - eye, forward);
    // Shortens each edge from the near to the far plane to the shadow distance, measured along the
    // view direction from the near plane. With the planes 100 apart, t is 0.2 and the far corner
    // moves to a fifth of the edge; with planes closer than 20 it stays where it is.
    const float t = df > dn ? std::clamp(kSunShadowDistance / (df - dn), 0.0f, 1.0f) : 1.0f;
    corners[static_cast<size_t>(i)] = nearCorner;
    corners[static_cast<size_t>(i) + 4] = nearCorner + (farCorner - nearCorner) * t;
  }
  for (const glm::vec3& c : corners) centre += c * 0.125f;
  // The box is sized by a sphere round the corners, whose radius does not change as the camera
  // turns. A box fitted tightly to the corners would change its texel size with every turn.
  float radius = 0.0f;
  for (const glm::vec3& c : corners) radius = std::max(radius, glm::distance(c, centre));
  // Whole centimetres, so rounding noise does not change the texel size frame to frame.
  radius = std::ceil(std::max(radius, 0.01f) * 100.0f) / 100.0f;
  // Looks from the world's origin and not from the camera, so the texel grid stays fixed in the
  // world as long as the light's direction does.
  const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), dir, upFor(dir));
  glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1.0f));
  // With a radius of 16 and a 1024 map a texel is 0.03125 wide; a centre at 1.01 is 32.32 texels
  // and snaps down to 32, that is 1.0.
  const float texel = 2.0f * radius / static_cast<float>(size);
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  float zNear = c.z - radius;
  // Starts at the near side of the sphere and moves towards the light for casters whose bounding
  // sphere overlaps the box sideways. Casters beside the box cannot shadow it and are left out,
  // which keeps depth precision.
  for (const Bounds& b : casters) {
    const glm::vec3 bc = glm::vec3(lightView * glm::vec4(b.center(), 1.0f));
    const float br = glm::length(b.extents());
    if (std::abs(bc.x - c.x) <= radius + br && std::abs(bc.y - c.y) <= radius + br) zNear = std::min(zNear, bc.z - br);
  }
  // One very distant caster must not stretch the depth range without limit, so the near plane
  // stops at the caster reach.
  zNear = std::max(zNear, c.z - radius - kSunCasterReach);
  const glm::mat4 proj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, zNear, c.z + radius);
  // An orthographic texel has one width everywhere, so the second value is a plain world distance.
  // The last value is filled in by useShader with the map's layer.
  params = glm::vec4(1.0f / static_cast<float>(size), kNormalOffsetTexels * texel, 0.0f, 0.0f);
  return proj * lightView;
}

// One visible item with what sorting and light picking need worked out once. The item pointer
// leads into the span given to render(), so an entry is good only during that call.
struct Queued {
  const DrawItem* item;
  const ShaderProgram* shader;
  unsigned texture;
  glm::vec3 center;
  glm::vec3 extents;  // half the world box's size
  float depth;
  uint64_t batchKey;  // equal for items that may share one instanced draw
};

// Mixes the material's values, submesh and grid cell into one number to sort and compare by. Mesh,
// texture and shader are left out because sameBatch compares them itself.
uint64_t batchKeyOf(const DrawItem& item, const glm::vec3& center) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  };
  const DrawMaterial& m = item.material;
  mix(&m.colour, sizeof m.colour);
  mix(&m.emission, sizeof m.emission);
  mix(&m.textureScaleOffset, sizeof m.textureScaleOffset);
  const int flags[2] = {m.doubleSided ? 1 : 0, item.submesh};
  mix(flags, sizeof flags);
  // floor keeps cells the same size across zero: 15.9 falls in cell 0, 16.1 in cell 1 and -0.1 in
  // cell -1. Plain truncation would merge the cells on both sides of zero.
  const glm::ivec3 cell(glm::floor(center / kBatchCell));
  mix(&cell, sizeof cell);
  return h;
}

bool sameBatch(const Queued& a, const Queued& b) {
  if (a.shader != b.shader || a.texture != b.texture || a.item->mesh != b.item->mesh || a.batchKey != b.batchKey) {
    return false;
  }
  // Equal keys can still come from different materials, so the values are compared as well. The
  // cell is compared through the key alone; a clash there would only make a batch wider, not draw
  // it wrongly.
  const DrawMaterial& x = a.item->material;
  const DrawMaterial& y = b.item->material;
  return a.item->submesh == b.item->submesh && x.colour == y.colour && x.emission == y.emission &&
         x.textureScaleOffset == y.textureScaleOffset && x.doubleSided == y.doubleSided;
}

// The terms of Fog.glslh's one curve for the fog's mode.
glm::vec4 fogTerms(const FogParams& fog) {
  // One over the natural logarithm of 2: it turns a power of e into a power of 2, as exp(-d * x)
  // equals 2 to the power of -(d * kLog2e * x).
  constexpr float kLog2e = 1.4426950408889634f;
  switch (fog.mode) {
    case FogMode::Linear: {
      // The lower bound avoids dividing by zero when start and end meet. With start 10 and end 60
      // the terms are -0.02 and 1.2, which give 1 at distance 10 and 0 at distance 60.
      const float span = std::max(fog.end - fog.start, 1e-4f);
      return {-1.0f / span, fog.end / span, 0.0f, 0.0f};
    }
    case FogMode::Exponential:
      return {0.0f, 1.0f, fog.density * kLog2e, 0.0f};
    case FogMode::ExponentialSquared:
      // The distance term gets squared, so the factor goes in as its square root; the last value,
      // 1, marks the squared form.
      return {0.0f, 1.0f, fog.density * std::sqrt(kLog2e), 1.0f};
    case FogMode::None:
      break;
  }
  // Without fog the distance terms are zero and the constant is 1, so distance changes nothing.
  return {0.0f, 1.0f, 0.0f, 0.0f};
}

void setFog(const Locations& l, const FogParams& fog, bool towardsBlack) {
  ShaderProgram::set(l.fogColor, towardsBlack ? glm::vec3(0.0f) : fog.colour);
  ShaderProgram::set(l.fogParams, fogTerms(fog));
}

// What one render() call works from, shared by its steps.
struct Pass {
  // References to render()'s arguments; a Pass must not outlive that call.
  const ViewParams& view;
  const SceneLighting& lighting;
  glm::mat4 viewProjection;
  Frustum frustum;
  glm::vec3 cameraPos, forward;
  glm::vec3 dirDir{0.0f, -1.0f, 0.0f}, dirColour{0.0f};
  int sunLayer = -1;
  const ShaderProgram* lit = nullptr;  // plain or shadowed, as this call's maps allow
  // What is bound, so a draw changes only what differs from the one before.
  const ShaderProgram* current = nullptr;
  // Points into frameLocations, which may move when a program is added. useShader fetches it again
  // at every change of shader, so no older pointer is used after that.
  Locations* loc = nullptr;
  const GlMesh* boundMesh = nullptr;
  unsigned boundTexture = 0;
  bool culling = true;

  Pass(const ViewParams& v, const SceneLighting& l)
      : view(v), lighting(l), viewProjection(v.viewProjection()), frustum(viewProjection),
        cameraPos(v.position()), forward(v.forward()) {}
};

}  // namespace

struct GlRenderer::Impl {
  explicit Impl(GlRenderer& r) : owner(&r) {}
  // The renderer owns this object, so the pointer stays good for as long as the Impl lives.
  GlRenderer* owner;

  // The steps of one render() call, in order.
  void gatherLights(Pass& pass);
  void drawShadowPlan(Pass& pass);
  void queueAndSort(Pass& pass, std::span<const DrawItem> items);
  void drawQueues(Pass& pass);
  // The opaque items' depth alone, so the colour pass shades each pixel once.
  void depthPrepass(Pass& pass);
  // The lights whose range reaches the world box (centre, half size), the strongest as seen
  // from it when there are more than the shader takes; those with maps first. Returns the
  // count. The box, not a sphere round it: a wall's sphere takes in lights across the room
  // that cannot reach it, and every light taken is paid for at every pixel.
  int pickLights(const glm::vec3& centre, const glm::vec3& extents, std::array<int, kMaxLocalLights>& chosen) const;
  void drawQueued(Pass& pass, const Queued& q);
  // Items [from, to) share mesh, texture and material: one draw, matrices per instance.
  void drawBatch(Pass& pass, size_t from, size_t to, const ShaderProgram* instanced);
  void useShader(Pass& pass, const ShaderProgram* sh);
  void bindMaterial(Pass& pass, const Queued& q);
  void uploadLights(Pass& pass, const std::array<int, kMaxLocalLights>& chosen, int n);
  // Lit built for exactly `lights` lights (plain or instanced): a loop of known length costs a
  // software renderer far less than one bounded by a uniform. Other shaders come back as given.
  const ShaderProgram* litFor(const ShaderProgram* sh, int lights);
  std::unique_ptr<ShaderProgram> compileVariant(const char* name, bool instanced, bool shadowed, int lights = -1) const;

  // A shader built at its first use. The tried flag keeps one that failed from being compiled
  // again for every draw.
  struct LazyProgram {
    std::unique_ptr<ShaderProgram> program;
    bool tried = false;
  };
  // Indexed by the number of lights, 0 to kMaxLocalLights, hence the extra entry.
  std::array<LazyProgram, kMaxLocalLights + 1> litByCount, litInstancedByCount;

  // What a layer of the depth texture was last drawn with; drawShadowMap skips the layer while
  // this still matches.
  struct ShadowLayer {
    glm::mat4 viewProjection{0.0f};
    uint64_t casterVersion = 0;
    bool drawn = false;
  };

  const ShaderProgram* lit = nullptr;
  const ShaderProgram* unlit = nullptr;
  const ShaderProgram* copy = nullptr;
  const ShaderProgram* particle = nullptr;
  // Lit and Unlit compiled to take the model matrix per instance; null when they failed.
  std::unique_ptr<ShaderProgram> litInstanced, unlitInstanced;
  // Lit with shadow lookups, one by one and instanced; used only while some light casts.
  std::unique_ptr<ShaderProgram> litShadowed, litShadowedInstanced;
  // One buffer serves every mesh: uploadInstances refills it and points the bound vertex array at
  // it before each instanced draw.
  unsigned instanceVbo = 0;
  std::vector<glm::mat4> instanceMatrices;
  unsigned emptyVao = 0;
  std::unique_ptr<GlSpriteBuffer> particles;
  std::unique_ptr<GlRenderTarget> scratch;
  std::vector<Locations> frameLocations;
  std::vector<Queued> opaque, transparent;
  std::vector<LocalLight> localLights;
  std::vector<SpriteVertex> particleVertices;
  std::vector<size_t> particleOrder;

  // Shadows: the casters of the frame, their world bounds and mesh versions.
  std::unique_ptr<ShaderProgram> depth, depthInstanced;
  std::vector<DrawItem> casters;
  std::vector<Bounds> casterBounds;
  std::vector<uint64_t> casterMeshVersions;
  // Moves on when setShadowCasters takes in a different list, which makes the cached layers out of
  // date.
  uint64_t casterVersion = 1;
  int shadowMapSize = 0;  // asked for; 0 when off
  unsigned shadowTexture = 0, shadowFbo = 0;
  int shadowSize = 0, shadowLayers = 0;  // as allocated
  bool shadowsBroken = false;            // reported once
  std::array<ShadowLayer, kMaxShadowMaps> layers{};
  std::array<glm::mat4, kMaxShadowMaps> shadowMatrix{};
  std::array<glm::vec4, kMaxShadowMaps> shadowParams{};
  int shadowCount = 0;  // layers the current render() uses
  float dirShadow = -1.0f;
  std::vector<ShadowRequest> shadowRequests;
  std::vector<size_t> shadowQueue;

  // The layer records go with the texture. If they stayed, a new texture would pass for already
  // drawn and be read with undefined depths.
  void freeShadowMaps() {
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    shadowTexture = shadowFbo = 0;
    shadowSize = shadowLayers = 0;
    layers = {};
  }

  // The per-instance model matrices of an instanced draw, on the mesh's vertex array.
  void uploadInstances() {
    // The mesh's vertex array must be bound already, since the attribute setup below is recorded
    // in it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceMatrices.size() * sizeof(glm::mat4)),
                 instanceMatrices.data(), GL_STREAM_DRAW);
    // A mat4 attribute takes four vec4 slots, here 4 to 7, with the columns at byte offsets 0, 16,
    // 32 and 48. The divisor of 1 moves on one matrix per instance instead of per vertex.
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(4 + c);
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                            reinterpret_cast<void*>(static_cast<uintptr_t>(c) * sizeof(glm::vec4)));
      glVertexAttribDivisor(4 + c, 1);
    }
  }

  // Null for a material's own shader or a variant that failed to build; the caller then draws its
  // items one by one.
  const ShaderProgram* instancedFor(const ShaderProgram* p) const {
    if (p == lit) return litInstanced.get();
    // The test of p keeps a null shader from matching a litShadowed that was never built.
    if (p && p == litShadowed.get()) return litShadowedInstanced.get();
    if (p == unlit) return unlitInstanced.get();
    return nullptr;
  }

  // Finds or adds a program's entry. The reference may dangle after the next new program is added,
  // as the vector can grow. A linear search is enough for the few programs of one call.
  Locations& locationsFor(const ShaderProgram* p) {
    for (auto& l : frameLocations) {
      if (l.program == p) return l;
    }
    Locations l;
    l.program = p;
    l.model = p->location("uModel");
    l.normalMatrix = p->location("uNormalMatrix");
    l.viewProjection = p->location("uViewProjection");
    l.cameraPos = p->location("uCameraPos");
    l.colour = p->location("_Color");
    l.emission = p->location("_EmissionColor");
    l.textureST = p->location("_MainTex_ST");
    l.ambient = p->location("uAmbient");
    l.lightCount = p->location("uLightCount");
    l.lightPosRange = p->location("uLightPosRange");
    l.lightColor = p->location("uLightColor");
    l.lightSpot = p->location("uLightSpot");
    l.dirLightDir = p->location("uDirLightDir");
    l.dirLightColor = p->location("uDirLightColor");
    l.fogColor = p->location("uFogColor");
    l.fogParams = p->location("uFogParams");
    l.shadowSlot = p->location("uShadowSlot");
    l.shadowSlotParams = p->location("uShadowSlotParams");
    l.shadowedLights = p->location("uShadowedLights");
    l.sunShadow = p->location("uSunShadow");
    l.sunShadowParams = p->location("uSunShadowParams");
    const UniformInfo* tex = p->uniform("_MainTex");
    l.mainTexUnit = tex && tex->textureUnit >= 0 ? static_cast<unsigned>(tex->textureUnit) : 0;
    const UniformInfo* maps = p->uniform("uShadowMaps");
    // A sampler of another type under this name is ignored, since only a depth-comparing array
    // sampler can read the shadow texture.
    l.shadowMapsUnit = maps && maps->type == UniformType::Sampler2DArrayShadow ? maps->textureUnit : -1;
    frameLocations.push_back(l);
    return frameLocations.back();
  }
};

GlRenderer::GlRenderer(GlContext& context) : context_(context), impl_(std::make_unique<Impl>(*this)) {}

GlRenderer::~GlRenderer() {
  // These are bare GL names and need deleting by hand while the context is still current; what
  // sits in a unique_ptr deletes itself.
  if (impl_->emptyVao) glDeleteVertexArrays(1, &impl_->emptyVao);
  if (impl_->instanceVbo) glDeleteBuffers(1, &impl_->instanceVbo);
  impl_->freeShadowMaps();
}

std::unique_ptr<GlRenderer> GlRenderer::create(GlContext& context, const std::string& shaderDir) {
  std::unique_ptr<GlRenderer> r(new GlRenderer(context));
  r->shaderDir_ = shaderDir;
  Impl& impl = *r->impl_;
  impl.lit = r->shader("Lit");
  impl.unlit = r->shader("Unlit");
  impl.copy = r->shader("Copy");
  impl.particle = r->shader("Particle");
  // These four are required. The variants below are optional: when one is missing, its feature is
  // left out or its items are drawn singly.
  if (!impl.lit || !impl.unlit || !impl.copy || !impl.particle) {
    Log::errorf("renderer: the built-in shaders in '{}' are missing or broken", shaderDir);
    return nullptr;
  }
  auto variant = [&](const char* name, bool instanced, bool shadowed = false) {
    return impl.compileVariant(name, instanced, shadowed);
  };
  impl.litInstanced = variant("Lit", true);
  impl.unlitInstanced = variant("Unlit", true);
  // Without these nothing casts shadows; the rest still draws.
  impl.litShadowed = variant("Lit", false, true);
  impl.litShadowedInstanced = variant("Lit", true, true);
  // Depth programs are built only when Lit can read the maps. A null depth program turns shadows
  // off in setShadowCasters and makes depthPrepass return at once.
  if (impl.litShadowed) {
    impl.depth = variant("ShadowDepth", false);
    impl.depthInstanced = variant("ShadowDepth", true);
  }
  glGenBuffers(1, &impl.instanceVbo);
  // Bound wherever a material or billboard batch has no texture, so the shaders always have one to
  // sample.
  PixelImage white(1, 1, {255, 255, 255, 255});
  TextureSettings ts;
  ts.mipmaps = false;
  r->white_ = GlTexture::fromImage(white, ts);

  // Core profiles draw nothing without a vertex array bound, even when no attribute is read.
  glGenVertexArrays(1, &impl.emptyVao);

  impl.particles = std::make_unique<GlSpriteBuffer>();
  return r;
}

// The cache owns the program and callers get a plain pointer, which is null for a shader that
// failed to load.
const ShaderProgram* GlRenderer::shader(std::string_view name) {
  auto it = shaders_.find(name);
  if (it != shaders_.end()) return it->second.get();
  const std::string path = shaderDir_ + "/" + std::string(name) + ".glsl";
  // A failure is remembered too, so a broken shader is reported once, not every frame.
  auto program = ShaderProgram::load(path);
  const ShaderProgram* p = program.get();
  shaders_.emplace(std::string(name), std::move(program));
  return p;
}

std::unique_ptr<ShaderProgram> GlRenderer::Impl::compileVariant(const char* name, bool instanced, bool shadowed,
                                                               int lights) const {
  auto src = ShaderSource::load(owner->shaderDir_ + "/" + name + ".glsl");
  if (!src) return nullptr;
  std::string defines;
  if (instanced) defines += "#define AH_INSTANCED 1\n";
  if (shadowed) defines += "#define AH_SHADOWS 1\n";
  // Zero lights still defines the macro, while the default of -1 leaves it out and the count to a
  // uniform. An instanced variant for 3 lights gets AH_INSTANCED 1 and AH_LIGHT_COUNT 3 ahead of
  // the shared source.
  if (lights >= 0) defines += fmt::format("#define AH_LIGHT_COUNT {}\n", lights);
  // Driver messages still name the file's own lines.
  if (!defines.empty()) src->common = defines + fmt::format("#line {}\n", src->commonLine) + src->common;
  return ShaderProgram::compile(*src, owner->context_.api());
}

void GlRenderer::bindTarget(GlRenderTarget* target, const ViewParams& view) {
  const glm::ivec4 rect = view.viewportIn(context_.bindTarget(target));
  glViewport(rect.x, rect.y, rect.z, rect.w);
  if (view.clear == ClearMode::None) return;
  // The scissor keeps a camera with a part-screen viewport from clearing the rest.
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.z, rect.w);
  // glClear obeys the write masks, so a depth or colour mask left off by an earlier draw would
  // make the clear do nothing.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (view.clear == ClearMode::Colour) {
    glClearColor(view.clearColour.x, view.clearColour.y, view.clearColour.z, view.clearColour.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    // Keeps the colours already in the target, so this camera draws over them with fresh depth.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::setShadowCasters(std::span<const DrawItem> casters, int mapSize) {
  Impl& impl = *impl_;
  // Zero when the depth program is missing, the driver refused the maps earlier, or none are asked
  // for. gatherLights makes no shadow requests then.
  impl.shadowMapSize = impl.depth && !impl.shadowsBroken ? std::max(mapSize, 0) : 0;
  if (impl.shadowMapSize == 0) {
    impl.freeShadowMaps();
    impl.casters.clear();
    impl.casterBounds.clear();
    impl.casterMeshVersions.clear();
    return;
  }
  // Compared in order, so the same casters in another order count as a change and the maps are
  // drawn again.
  bool same = casters.size() == impl.casters.size();
  for (size_t i = 0; same && i < casters.size(); ++i) {
    const DrawItem& a = casters[i];
    const DrawItem& b = impl.casters[i];
    // The same mesh object may have been given new vertices, which the pointer cannot show; its
    // version can.
    same = a.mesh == b.mesh && a.submesh == b.submesh && a.world == b.world &&
           (!a.mesh || a.mesh->version() == impl.casterMeshVersions[i]);
  }
  if (same) return;
  ++impl.casterVersion;
  impl.casters.clear();
  impl.casterBounds.clear();
  impl.casterMeshVersions.clear();
  for (const DrawItem& c : casters) {
    if (!c.mesh) continue;
    // The three vectors run in parallel: one index finds a caster, its world box and its mesh
    // version.
    impl.casters.push_back(c);
    impl.casterBounds.push_back(c.mesh->bounds().transformed(c.world));
    impl.casterMeshVersions.push_back(c.mesh->version());
  }
}

bool GlRenderer::ensureShadowLayers(int layers) {
  Impl& impl = *impl_;
  // After a call for 5 layers, a later one for 3 keeps the 5. A new map size starts again from the
  // number asked for. A reallocation also forgets the cached layers, so each one used is drawn
  // anew.
  if (impl.shadowTexture && impl.shadowSize == impl.shadowMapSize && impl.shadowLayers >= layers) return true;
  // Grown to the most layers asked for so far, then kept: no reallocation frame to frame.
  const int count = impl.shadowSize == impl.shadowMapSize ? std::max(layers, impl.shadowLayers) : layers;
  impl.freeShadowMaps();
  ++stats_.targetsMade;
  glGenTextures(1, &impl.shadowTexture);
  glBindTexture(GL_TEXTURE_2D_ARRAY, impl.shadowTexture);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, impl.shadowMapSize, impl.shadowMapSize, count, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a compare gives a 2x2 filter per fetch for free.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glGenFramebuffers(1, &impl.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, impl.shadowFbo);
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, impl.shadowTexture, 0, 0);
  // There is no colour attachment, so drawing and reading colour are switched off; some GL
  // versions call the framebuffer incomplete otherwise.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::warning("renderer: this driver cannot draw into depth texture arrays; nothing casts shadows");
    // Stays set for the renderer's life, so setShadowCasters keeps shadows off and the warning is
    // not repeated.
    impl.shadowsBroken = true;
    impl.shadowMapSize = 0;
    impl.freeShadowMaps();
    return false;
  }
  impl.shadowSize = impl.shadowMapSize;
  impl.shadowLayers = count;
  return true;
}

void GlRenderer::drawShadowMap(int layer, const glm::mat4& lightViewProjection) {
  Impl& impl = *impl_;
  Impl::ShadowLayer& cached = impl.layers[static_cast<size_t>(layer)];
  // Casters and matrix must both be unchanged, the matrix exactly. Two cameras whose directional
  // light shares a layer have different matrices, so each draws the layer again in turn.
  if (cached.drawn && cached.casterVersion == impl.casterVersion && cached.viewProjection == lightViewProjection) {
    return;
  }
  cached = {lightViewProjection, impl.casterVersion, true};
  ++stats_.shadowMaps;

  const Frustum frustum(lightViewProjection);
  // Holds indices into casters, not copies, for the ones whose box touches the light's frustum.
  impl.shadowQueue.clear();
  for (size_t i = 0; i < impl.casters.size(); ++i) {
    if (frustum.intersects(impl.casterBounds[i])) impl.shadowQueue.push_back(i);
  }
  // Puts equal meshes and submeshes side by side, so the loop below finds each group as one run.
  std::sort(impl.shadowQueue.begin(), impl.shadowQueue.end(), [&](size_t a, size_t b) {
    const DrawItem& x = impl.casters[a];
    const DrawItem& y = impl.casters[b];
    return std::make_pair(x.mesh->vao(), x.submesh) < std::make_pair(y.mesh->vao(), y.submesh);
  });

  glBindFramebuffer(GL_FRAMEBUFFER, impl.shadowFbo);
  // One framebuffer serves every layer; only the attached layer changes.
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, impl.shadowTexture, 0, layer);
  glViewport(0, 0, impl.shadowSize, impl.shadowSize);
  // The clear below obeys the scissor, which would leave old depths outside its rectangle.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Both faces: open meshes (planes, quads) cast from either side.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(kSlopeBias, kConstantBias);

  const ShaderProgram* current = nullptr;
  int modelLoc = -1;
  // Switches program only when needed. Both uniforms belong to the program, so the matrix is sent
  // and the model location looked up again at each switch.
  auto use = [&](const ShaderProgram* p) {
    if (p == current) return;
    current = p;
    p->use();
    ShaderProgram::set(p->location("uViewProjection"), lightViewProjection);
    modelLoc = p->location("uModel");
  };
  const ShaderProgram* instanced = batching_ ? impl.depthInstanced.get() : nullptr;
  // Takes one run of equal meshes at a time. With batching on, three crates and a wall cost two
  // draws: one instanced, one single.
  for (size_t i = 0; i < impl.shadowQueue.size();) {
    const DrawItem& first = impl.casters[impl.shadowQueue[i]];
    size_t j = i + 1;
    while (j < impl.shadowQueue.size()) {
      const DrawItem& next = impl.casters[impl.shadowQueue[j]];
      if (next.mesh != first.mesh || next.submesh != first.submesh) break;
      ++j;
    }
    first.mesh->bind();
    if (j - i >= 2 && instanced) {
      use(instanced);
      impl.instanceMatrices.clear();
      for (size_t k = i; k < j; ++k) impl.instanceMatrices.push_back(impl.casters[impl.shadowQueue[k]].world);
      impl.uploadInstances();
      first.mesh->drawSubMeshInstanced(first.submesh, static_cast<int>(j - i));
      ++stats_.shadowDrawCalls;
    } else {
      use(impl.depth.get());
      for (size_t k = i; k < j; ++k) {
        ShaderProgram::set(modelLoc, impl.casters[impl.shadowQueue[k]].world);
        first.mesh->drawSubMesh(first.submesh);
        ++stats_.shadowDrawCalls;
      }
    }
    i = j;
  }
  // Puts back the state that later draws count on. The shadow framebuffer and its viewport stay
  // bound until the caller binds a target.
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_CULL_FACE);
}


void GlRenderer::Impl::gatherLights(Pass& pass) {
  Impl& impl = *this;
  impl.localLights.clear();
  // Shadow maps are drawn only where they can show: casters exist and the light reaches the view.
  const bool shadows = impl.shadowMapSize > 0 && !impl.casters.empty();
  impl.shadowRequests.clear();
  int spotShadows = 0;
  bool haveDirectional = false;
  for (const LightParams& l : pass.lighting.lights) {
    if (l.intensity <= 0.0f) continue;
    if (l.type == LightType::Directional) {
      // Only the first directional light with a positive intensity counts; later ones are passed
      // over.
      if (!haveDirectional) {
        haveDirectional = true;
        const float len = glm::length(l.direction);
        // A direction of length zero cannot be normalised, so the light shines straight down.
        pass.dirDir = len > 0.0f ? l.direction / len : glm::vec3(0, -1, 0);
        pass.dirColour = l.colour * l.intensity;
        if (shadows && l.shadows) {
          // The layer is the next free place in list order, so the directional light's map is
          // layer 2 when two spot lights with maps come before it.
          ShadowRequest r{static_cast<int>(impl.shadowRequests.size()), {}, {}};
          pass.sunLayer = r.layer;
          r.viewProjection =
              sunShadowViewProjection(pass.view, pass.dirDir, impl.shadowMapSize, impl.casterBounds, r.params);
          impl.shadowRequests.push_back(r);
        }
      }
      continue;
    }
    if (l.range <= 0.0f) continue;
    LocalLight ll;
    ll.shadow = -1.0f;
    ll.posRange = glm::vec4(l.position, l.range);
    if (l.type == LightType::Spot) {
      // A 60 degree cone has a half angle of 30 degrees: the outer cosine is about 0.866 and the
      // inner one, at 24 degrees, about 0.914.
      const float half = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
      const float len = glm::length(l.direction);
      const glm::vec3 d = len > 0.0f ? l.direction / len : glm::vec3(0, 0, 1);
      // The edge softens over the outer fifth of the cone.
      ll.colour = glm::vec4(l.colour * l.intensity, std::cos(half * 0.8f));
      ll.spot = glm::vec4(d, std::cos(half));
      // The first four spot lights in list order whose reach touches the view get maps. Further
      // ones still light the scene, without shadows.
      if (shadows && l.shadows && spotShadows < kMaxSpotShadows && pass.frustum.intersectsSphere(l.position, l.range)) {
        ++spotShadows;
        ShadowRequest r{static_cast<int>(impl.shadowRequests.size()), {}, {}};
        r.viewProjection = spotShadowViewProjection(l, d, impl.shadowMapSize, r.params);
        ll.shadow = static_cast<float>(r.layer);
        impl.shadowRequests.push_back(r);
      }
    } else {
      // Cosines no real angle has, so that no direction falls inside a cone's fade. uploadLights
      // turns them into a scale of 2 and an offset of 4, which gives 2 to 6 for cosines from -1 to
      // 1.
      ll.colour = glm::vec4(l.colour * l.intensity, -1.5f);
      ll.spot = glm::vec4(0.0f, 0.0f, 1.0f, -2.0f);
    }
    ll.strength = l.intensity * std::max({l.colour.x, l.colour.y, l.colour.z});
    impl.localLights.push_back(ll);
  }
}

void GlRenderer::Impl::drawShadowPlan(Pass& pass) {
  Impl& impl = *this;
  // Reset first, so a call without shadows does not pick up the layers of the one before.
  impl.dirShadow = -1.0f;
  impl.shadowCount = 0;
  if (!impl.shadowRequests.empty()) {
    if (owner->ensureShadowLayers(static_cast<int>(impl.shadowRequests.size()))) {
      for (const ShadowRequest& r : impl.shadowRequests) {
        owner->drawShadowMap(r.layer, r.viewProjection);
        // Adds the step from clip space to texture space, so the shader can look up the map with
        // the result after the perspective divide.
        impl.shadowMatrix[static_cast<size_t>(r.layer)] = kClipToTexture * r.viewProjection;
        impl.shadowParams[static_cast<size_t>(r.layer)] = r.params;
      }
      impl.shadowCount = static_cast<int>(impl.shadowRequests.size());
      // Still -1 when only spot lights have maps.
      impl.dirShadow = static_cast<float>(pass.sunLayer);
    } else {
      // The maps could not be made. The lights keep shining, but must not point at layers that do
      // not exist.
      for (LocalLight& ll : impl.localLights) ll.shadow = -1.0f;
    }
  }
  // One map in use switches all Lit items of this call to the shadowed shader. It exists whenever
  // shadowCount is above zero, because the depth program is built only after it.
  pass.lit = impl.shadowCount > 0 ? impl.litShadowed.get() : impl.lit;
}

void GlRenderer::Impl::queueAndSort(Pass& pass, std::span<const DrawItem> items) {
  Impl& impl = *this;
  impl.opaque.clear();
  impl.transparent.clear();
  for (const DrawItem& item : items) {
    if (!item.mesh) continue;
    const Bounds world = item.mesh->bounds().transformed(item.world);
    if (!pass.frustum.intersects(world)) {
      ++owner->stats_.culled;
      continue;
    }
    const DrawMaterial& m = item.material;
    // A material's own shader comes first, then Unlit, then the Lit chosen for this call.
    const ShaderProgram* sh = m.shader ? m.shader : (m.unlit ? impl.unlit : pass.lit);
    // The depth is the distance along the view direction to the box's centre, so large or crossing
    // transparent items are ordered only roughly.
    Queued q{&item, sh, m.texture ? m.texture->id() : owner->white_->id(), world.center(), world.extents(),
             glm::dot(world.center() - pass.cameraPos, pass.forward), 0};
    // Transparent items are drawn singly in depth order, so their key stays 0.
    if (!m.transparent) q.batchKey = batchKeyOf(item, q.center);
    (m.transparent ? impl.transparent : impl.opaque).push_back(q);
  }
  // Opaque: fewest state changes, then nearest first inside a group, so the depth test spares
  // the shading of what is hidden (the shading is what a software renderer pays for).
  // Transparent: furthest first so blending composes.
  std::sort(impl.opaque.begin(), impl.opaque.end(), [](const Queued& a, const Queued& b) {
    // Depth comes last, so it orders items within a group without splitting a batch.
    return std::make_tuple(a.shader->id(), a.texture, a.item->mesh->vao(), a.batchKey, a.depth) <
           std::make_tuple(b.shader->id(), b.texture, b.item->mesh->vao(), b.batchKey, b.depth);
  });
  // The stable sort keeps items of equal depth in the order given, so they do not swap places
  // between frames.
  std::stable_sort(impl.transparent.begin(), impl.transparent.end(),
                   [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
}

int GlRenderer::Impl::pickLights(const glm::vec3& centre, const glm::vec3& extents,
                                 std::array<int, kMaxLocalLights>& chosen) const {
  const Impl& impl = *this;
  std::array<float, kMaxLocalLights> score{};
  int n = 0;
  for (size_t i = 0; i < impl.localLights.size(); ++i) {
    const LocalLight& l = impl.localLights[i];
    // The distance from the light to the nearest point of the box, zero inside it. A light 5 from
    // the centre along x with a half size of 2 has a gap of 3.
    const float gap = glm::length(glm::max(glm::abs(glm::vec3(l.posRange) - centre) - extents, glm::vec3(0.0f)));
    if (gap >= l.posRange.w) continue;
    const float x = gap / l.posRange.w;
    // Falls from the full strength at the box to zero at the light's range. Halfway out, x is 0.5
    // and about a tenth is left: 0.75 / 7.25.
    const float sc = l.strength * (1.0f - x * x) / (1.0f + 25.0f * x * x);
    if (n < kMaxLocalLights) {
      chosen[static_cast<size_t>(n)] = static_cast<int>(i);
      score[static_cast<size_t>(n)] = sc;
      ++n;
    } else {
      // The list is full, so a stronger light takes the place of the weakest one so far. score and
      // chosen share their indices.
      auto weakest = std::min_element(score.begin(), score.end());
      if (sc > *weakest) {
        chosen[static_cast<size_t>(weakest - score.begin())] = static_cast<int>(i);
        *weakest = sc;
      }
    }
  }
  // Lights with maps first: the shader looks them up in a loop of their own. By hand, as
  // std::stable_partition takes a heap buffer on every call.
  std::array<int, kMaxLocalLights> ordered{};
  int k = 0;
  // The first round takes the lights with maps, the second the others, each in the order they were
  // chosen. uploadLights relies on this to count the shadowed ones from the front.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < n; ++i) {
      const int light = chosen[static_cast<size_t>(i)];
      if ((impl.localLights[static_cast<size_t>(light)].shadow >= 0.0f) == (pass == 0)) ordered[static_cast<size_t>(k++)] = light;
    }
  }
  std::copy(ordered.begin(), ordered.begin() + n, chosen.begin());
  return n;
}

void GlRenderer::Impl::useShader(Pass& pass, const ShaderProgram* sh) {
  Impl& impl = *this;
  // Has to come before bindMaterial and uploadLights, which write through pass.loc.
  if (sh == pass.current) return;
  pass.current = sh;
  sh->use();
  // Asked before locationsFor adds the program. Values that hold for the whole call are sent once
  // per program, as GL keeps uniforms with the program when another is used.
  const bool first = std::none_of(impl.frameLocations.begin(), impl.frameLocations.end(),
                                  [&](const Locations& l) { return l.program == sh; });
  pass.loc = &impl.locationsFor(sh);
  Locations* loc = pass.loc;
  if (first) {
    ShaderProgram::set(loc->viewProjection, pass.viewProjection);
    ShaderProgram::set(loc->cameraPos, pass.cameraPos);
    ShaderProgram::set(loc->ambient, pass.lighting.ambient);
    ShaderProgram::set(loc->dirLightDir, pass.dirDir);
    ShaderProgram::set(loc->dirLightColor, pass.dirColour);
    setFog(*loc, pass.lighting.fog, false);
    if (impl.shadowCount > 0 && loc->shadowMapsUnit >= 0) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(loc->shadowMapsUnit));
      glBindTexture(GL_TEXTURE_2D_ARRAY, impl.shadowTexture);
      const int sun = static_cast<int>(impl.dirShadow);
      if (sun >= 0) {
        ShaderProgram::set(loc->sunShadow, impl.shadowMatrix[static_cast<size_t>(sun)]);
        glm::vec4 params = impl.shadowParams[static_cast<size_t>(sun)];
        // The last value carries the layer to read; -1 in the branch below means no directional
        // shadow.
        params.w = impl.dirShadow;
        ShaderProgram::set(loc->sunShadowParams, params);
      } else {
        ShaderProgram::set(loc->sunShadowParams, glm::vec4(0.0f, 0.0f, 0.0f, -1.0f));
      }
    }
  }
  // The next program may read its main texture from another unit, so the texture has to be bound
  // again. No texture has the name 0.
  pass.boundTexture = 0;
}

void GlRenderer::Impl::bindMaterial(Pass& pass, const Queued& q) {
  const DrawItem& item = *q.item;
  if (item.mesh != pass.boundMesh) {
    item.mesh->bind();
    pass.boundMesh = item.mesh;
  }
  if (q.texture != pass.boundTexture) {
    glActiveTexture(GL_TEXTURE0 + pass.loc->mainTexUnit);
    glBindTexture(GL_TEXTURE_2D, q.texture);
    pass.boundTexture = q.texture;
  }
  const DrawMaterial& m = item.material;
  // Equal means the GL state is wrong for this item: double-sided with culling on, or single-sided
  // with it off.
  if (m.doubleSided == pass.culling) {
    pass.culling = !m.doubleSided;
    if (pass.culling) {
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
    }
  }
  ShaderProgram::set(pass.loc->colour, m.colour);
  ShaderProgram::set(pass.loc->emission, m.emission);
  ShaderProgram::set(pass.loc->textureST, m.textureScaleOffset);
}

void GlRenderer::Impl::uploadLights(Pass& pass, const std::array<int, kMaxLocalLights>& chosen, int n) {
  const Impl& impl = *this;
  Locations* loc = pass.loc;
  // A program with neither uniform takes no local lights. Both are tested because a program built
  // for a fixed count may have no count uniform.
  if (loc->lightCount < 0 && loc->lightPosRange < 0) return;
  // Neighbouring objects often pick the same lights in the same order and skip the upload. The
  // stored indices are dropped with frameLocations at each call, so they are not compared across
  // calls.
  const bool same = n == loc->lightCountUploaded && std::equal(chosen.begin(), chosen.begin() + n, loc->lights.begin());
  if (same) return;
  std::array<glm::vec4, kMaxLocalLights> posRange{}, colour{}, spot{};
  std::array<glm::mat4, kMaxSpotShadows> slotMatrix{};
  std::array<glm::vec4, kMaxSpotShadows> slotParams{};
  int shadowed = 0;
  // Counts the leading lights that have maps; the first slots of the shadow arrays line up with
  // these lights.
  while (shadowed < n && shadowed < kMaxSpotShadows &&
         impl.localLights[static_cast<size_t>(chosen[static_cast<size_t>(shadowed)])].shadow >= 0.0f) {
    ++shadowed;
  }
  for (int k = 0; k < n; ++k) {
    const LocalLight& l = impl.localLights[static_cast<size_t>(chosen[static_cast<size_t>(k)])];
    // As the shader takes them, so each pixel is spared a square root and three divisions a
    // light: 1 / range^2 beside the position, the cone's fade as a scale (beside the colour)
    // and an offset (beside the direction) of the angle's cosine.
    const float range = std::max(l.posRange.w, 1e-4f);
    // For a 60 degree cone the scale is about 21 and the offset about -18.2, so the fade is 0 at
    // the outer cosine 0.866 and 1 at the inner 0.914. The floor keeps very narrow cones from
    // dividing by almost nothing.
    const float coneScale = 1.0f / std::max(l.colour.w - l.spot.w, 1e-4f);
    posRange[static_cast<size_t>(k)] = glm::vec4(glm::vec3(l.posRange), 1.0f / (range * range));
    colour[static_cast<size_t>(k)] = glm::vec4(glm::vec3(l.colour), coneScale);
    spot[static_cast<size_t>(k)] = glm::vec4(glm::vec3(l.spot), -l.spot.w * coneScale);
    if (k < shadowed) {
      const auto layer = static_cast<size_t>(l.shadow);
      slotMatrix[static_cast<size_t>(k)] = impl.shadowMatrix[layer];
      // Three values from the map's own parameters, with the last one replaced by the layer
      // number.
      slotParams[static_cast<size_t>(k)] = glm::vec4(glm::vec3(impl.shadowParams[layer]), l.shadow);
    }
  }
  ShaderProgram::set(loc->lightCount, n);
  if (n > 0) {
    ShaderProgram::setArray(loc->lightPosRange, posRange.data(), n);
    ShaderProgram::setArray(loc->lightColor, colour.data(), n);
    ShaderProgram::setArray(loc->lightSpot, spot.data(), n);
  }
  if (loc->shadowedLights >= 0) {
    ShaderProgram::set(loc->shadowedLights, shadowed);
    ShaderProgram::setArray(loc->shadowSlot, slotMatrix.data(), shadowed);
    ShaderProgram::setArray(loc->shadowSlotParams, slotParams.data(), shadowed);
  }
  loc->lights = chosen;
  loc->lightCountUploaded = n;
}

const ShaderProgram* GlRenderer::Impl::litFor(const ShaderProgram* sh, int lights) {
  Impl& impl = *this;
  const bool instanced = sh == impl.litInstanced.get();
  // Shadowed Lit, Unlit and a material's own shaders pass through unchanged, so counted variants
  // are used only in calls without shadow maps.
  if ((sh != impl.lit && !instanced) || lights < 0 || lights > kMaxLocalLights) return sh;
  auto& slot = (instanced ? impl.litInstancedByCount : impl.litByCount)[static_cast<size_t>(lights)];
  if (!slot.tried) {
    slot.tried = true;
    slot.program = impl.compileVariant("Lit", instanced, false, lights);
  }
  // When the variant did not build, the general shader does the same job with its count from a
  // uniform.
  return slot.program ? slot.program.get() : sh;
}

void GlRenderer::Impl::drawQueued(Pass& pass, const Queued& q) {
  std::array<int, kMaxLocalLights> chosen{};
  // The lights are picked first because their number decides the shader.
  const int n = pickLights(q.center, q.extents, chosen);
  useShader(pass, litFor(q.shader, n));
  bindMaterial(pass, q);
  const DrawItem& item = *q.item;
  ShaderProgram::set(pass.loc->model, item.world);
  if (pass.loc->normalMatrix >= 0) {
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling.
    // Programs that do not use it are spared the inversion.
    ShaderProgram::set(pass.loc->normalMatrix, glm::mat3(glm::transpose(glm::inverse(item.world))));
  }
  uploadLights(pass, chosen, n);
  item.mesh->drawSubMesh(item.submesh);
  ++owner->stats_.drawCalls;
}

void GlRenderer::Impl::drawBatch(Pass& pass, size_t from, size_t to, const ShaderProgram* instanced) {
  Impl& impl = *this;
  const Queued& first = impl.opaque[from];
  // Starts inside out, so the first item's box sets both corners.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  impl.instanceMatrices.clear();
  for (size_t k = from; k < to; ++k) {
    const Queued& q = impl.opaque[k];
    lo = glm::min(lo, q.center - q.extents);
    hi = glm::max(hi, q.center + q.extents);
    impl.instanceMatrices.push_back(q.item->world);
  }
  std::array<int, kMaxLocalLights> chosen{};
  // One set of lights serves the whole batch, picked for the box round all its items.
  const int n = pickLights((lo + hi) * 0.5f, (hi - lo) * 0.5f, chosen);
  useShader(pass, litFor(instanced, n));
  bindMaterial(pass, first);
  uploadLights(pass, chosen, n);
  // Must follow bindMaterial, which binds the mesh whose vertex array receives the instance
  // attributes.
  impl.uploadInstances();
  first.item->mesh->drawSubMeshInstanced(first.item->submesh, static_cast<int>(to - from));
  ++owner->stats_.drawCalls;
  ++owner->stats_.batches;
}

void GlRenderer::Impl::depthPrepass(Pass& pass) {
  // Without the depth program the pass is skipped, and the colour pass still draws everything
  // correctly. These draws are not added to drawCalls.
  if (!depth) return;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  depth->use();
  ShaderProgram::set(depth->location("uViewProjection"), pass.viewProjection);
  const int modelLoc = depth->location("uModel");
  const GlMesh* bound = nullptr;
  bool culling = true;
  for (const Queued& q : opaque) {
    // A shader of the content's own may move its vertices: it is left to the colour pass.
    if (q.item->material.shader) continue;
    const DrawItem& item = *q.item;
    // The same test as in bindMaterial, on a local flag: pass.culling is not touched, so culling
    // has to be on again at the end.
    if (item.material.doubleSided == culling) {
      culling = !item.material.doubleSided;
      if (culling) {
        glEnable(GL_CULL_FACE);
      } else {
        glDisable(GL_CULL_FACE);
      }
    }
    if (item.mesh != bound) {
      item.mesh->bind();
      bound = item.mesh;
    }
    ShaderProgram::set(modelLoc, item.world);
    item.mesh->drawSubMesh(item.submesh);
  }
  if (!culling) glEnable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlRenderer::Impl::drawQueues(Pass& pass) {
  Impl& impl = *this;
  // Forgets which programs have their per-call uniforms, since the next camera brings another view
  // and other lights.
  impl.frameLocations.clear();
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal, because after the depth pass a visible surface meets its own depth in the
  // buffer; a strict test would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  pass.culling = true;
  if (owner->depthPrepass_) depthPrepass(pass);
  for (size_t i = 0; i < impl.opaque.size();) {
    // Sorting has put items of one batch side by side, so [i, j) is a whole run. A run of one, or
    // one without an instanced shader, is drawn singly.
    size_t j = i + 1;
    while (j < impl.opaque.size() && sameBatch(impl.opaque[i], impl.opaque[j])) ++j;
    const ShaderProgram* instanced = owner->batching_ ? impl.instancedFor(impl.opaque[i].shader) : nullptr;
    if (j - i >= 2 && instanced) {
      drawBatch(pass, i, j, instanced);
    } else {
      for (size_t k = i; k < j; ++k) drawQueued(pass, impl.opaque[k]);
    }
    i = j;
  }
  if (!impl.transparent.empty()) {
    glEnable(GL_BLEND);
    // Alpha has factors of its own so the target collects coverage: 0.5 over 0.5 gives 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent items are still hidden by opaque ones, but do not write depth and so cannot hide
    // each other.
    glDepthMask(GL_FALSE);
    for (const Queued& q : impl.transparent) drawQueued(pass, q);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // The last item may have been double-sided, and other code expects culling to be on.
  if (!pass.culling) glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void GlRenderer::render(const ViewParams& view, const SceneLighting& lighting, std::span<const DrawItem> items,
                        GlRenderTarget* target) {
  Impl& impl = *impl_;
  Pass pass(view, lighting);
  impl.gatherLights(pass);
  impl.drawShadowPlan(pass);
  // Has to come after the shadow maps, which leave their own framebuffer and viewport bound.
  bindTarget(target, view);
  impl.queueAndSort(pass, items);
  impl.drawQueues(pass);
}

void GlRenderer::drawBillboards(const ViewParams& view, const BillboardBatch& batch, const FogParams& fog,
                                GlRenderTarget* target) {
  if (batch.billboards.empty()) return;
  Impl& impl = *impl_;
  ViewParams noClear = view;
  // The scene is already in the target, so binding it again must not clear it.
  noClear.clear = ClearMode::None;
  bindTarget(target, noClear);

  // The rows of the view matrix's rotation are the camera's axes in the world. glm indexes by
  // column first, so a row is read across the columns.
  const glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
  const glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
  const glm::vec3 cameraPos = view.position();
  const glm::vec3 forward = view.forward();

  const size_t count = batch.billboards.size();
  impl.particleOrder.resize(count);
  for (size_t i = 0; i < count; ++i) impl.particleOrder[i] = i;
  // Alpha blending depends on the order, so the furthest is drawn first. Added light gives the
  // same sum in any order and skips the sort.
  if (batch.blend == BlendMode::Alpha) {
    std::sort(impl.particleOrder.begin(), impl.particleOrder.end(), [&](size_t a, size_t b) {
      return glm::dot(batch.billboards[a].position - cameraPos, forward) >
             glm::dot(batch.billboards[b].position - cameraPos, forward);
    });
  }
  impl.particleVertices.resize(count * 4);
  static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (size_t n = 0; n < count; ++n) {
    const Billboard& b = batch.billboards[impl.particleOrder[n]];
    const float a = glm::radians(b.rotation);
    const float h = b.size * 0.5f;
    // Half-size axes turned within the camera's plane. A rotation of 90 degrees points r along the
    // camera's up and u along its left, a counter-clockwise turn.
    const glm::vec3 r = (std::cos(a) * right + std::sin(a) * up) * h;
    const glm::vec3 u = (-std::sin(a) * right + std::cos(a) * up) * h;
    const uint8_t c[4] = {unorm8(b.colour.x), unorm8(b.colour.y), unorm8(b.colour.z), unorm8(b.colour.w)};
    for (int k = 0; k < 4; ++k) {
      SpriteVertex& v = impl.particleVertices[n * 4 + static_cast<size_t>(k)];
      const glm::vec3 p = b.position + r * kCorners[k][0] + u * kCorners[k][1];
      v.position[0] = p.x;
      v.position[1] = p.y;
      v.position[2] = p.z;
      // Maps the corner's -1..1 to texture coordinates 0..1.
      v.uv[0] = kCorners[k][0] * 0.5f + 0.5f;
      v.uv[1] = kCorners[k][1] * 0.5f + 0.5f;
      std::copy(c, c + 4, v.colour);
    }
  }
  impl.frameLocations.clear();
  impl.particle->use();
  Locations& loc = impl.locationsFor(impl.particle);
  ShaderProgram::set(loc.viewProjection, view.viewProjection());
  ShaderProgram::set(loc.cameraPos, cameraPos);
  // Added light fades out in fog rather than turning the fog's colour.
  setFog(loc, fog, batch.blend == BlendMode::Additive);
  glActiveTexture(GL_TEXTURE0 + loc.mainTexUnit);
  glBindTexture(GL_TEXTURE_2D, batch.texture ? batch.texture->id() : white_->id());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Particles are hidden by the scene, but do not write depth and so do not cut holes in one
  // another.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  if (batch.blend == BlendMode::Additive) {
    // Adds colour weighted by its alpha and leaves the target's alpha as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  } else {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  impl.particles->drawQuads(impl.particleVertices);
  ++stats_.drawCalls;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::blit(GlRenderTarget* source, GlRenderTarget* destination, const ShaderProgram* shader,
                      const ShaderProperties& properties) {
  Impl& impl = *impl_;
  GlRenderTarget* main = context_.offscreenTarget();
  if (!destination) destination = main;  // still null for a window
  auto scratchOfSize = [&](int w, int h) {
    if (!impl.scratch) {
      RenderTargetSettings s;
      s.width = w;
      s.height = h;
      s.depth = false;
      impl.scratch = GlRenderTarget::create(s);
    } else {
      // One scratch target serves both uses below. A change of size loses its contents, which does
      // not matter as it is refilled each time.
      impl.scratch->resize(w, h);
    }
    return impl.scratch.get();
  };
  if (!source) {
    // With an offscreen main target, null stands for that target, which can be sampled like
    // others.
    if (main) {
      source = main;
    } else {
      // The window's framebuffer cannot be sampled; copy it into a texture first.
      GlRenderTarget* s = scratchOfSize(context_.width(), context_.height());
      if (!s) return;
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->framebuffer());
      glBlitFramebuffer(0, 0, s->width(), s->height(), 0, 0, s->width(), s->height(), GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
      source = s;
    }
  }
  if (source == destination) {
    // Reading and writing one texture in a draw is undefined; go through a copy.
    GlRenderTarget* s = scratchOfSize(source->width(), source->height());
    // The scratch target cannot be copied into itself, so such a call draws nothing.
    if (!s || s == source) return;
    // Goes one level deep at most, since here the source and the scratch target differ. The copy
    // counts as a draw call and a pass of its own.
    blit(source, s, impl.copy, {});
    source = s;
  }
  // Fetched before the destination is bound, because resolving the source changes the framebuffer
  // binding.
  const GlTexture& texture = source->colourTexture();
  context_.bindTarget(destination);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  const ShaderProgram* sh = shader ? shader : impl.copy;
  sh->use();
  sh->bindTexture("_MainTex", texture.id());
  // One texel's size, then the size in texels: a 200 by 100 texture gives 0.005, 0.01, 200 and
  // 100.
  sh->set("_MainTex_TexelSize", glm::vec4(1.0f / static_cast<float>(texture.width()),
                                          1.0f / static_cast<float>(texture.height()),
                                          static_cast<float>(texture.width()), static_cast<float>(texture.height())));
  properties.apply(*sh);
  glBindVertexArray(impl.emptyVao);
  // The vertex array feeds no attributes, so the shader has only the vertex index to place this
  // single triangle from.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  ++stats_.drawCalls;
  ++stats_.passes;
}

}  // namespace ah
