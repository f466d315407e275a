#include "engine/render/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

#include <glm/geometric.hpp>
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

constexpr int kMaxLocalLights = 8;
// Identical objects within one cell of this size (metres) draw as one instanced batch; the
// cell keeps a batch small enough that the eight lights chosen for it are the ones it needs.
constexpr float kBatchCell = 16.0f;

// Uniform locations of one program, looked up once per frame rather than once per draw.
struct Locations {
  const ShaderProgram* program = nullptr;
  int model, normalMatrix, viewProjection, cameraPos, colour, emission, textureST;
  int ambient, lightCount, lightPosRange, lightColor, lightSpot, dirLightDir, dirLightColor;
  int fogMode, fogColor, fogParams;
  unsigned mainTexUnit = 0;
  // The light set last uploaded to this program during this frame.
  std::array<int, kMaxLocalLights> lights{};
  int lightCountUploaded = -1;
};

struct LocalLight {
  glm::vec4 posRange;
  glm::vec4 colour;  // rgb * intensity, cos inner
  glm::vec4 spot;    // direction, cos outer
  float strength;    // intensity * brightest colour channel, to rank lights
};

struct Queued {
  const DrawItem* item;
  const ShaderProgram* shader;
  unsigned texture;
  glm::vec3 center;
  float radius;
  float depth;
  uint64_t batchKey;  // equal for items that may share one instanced draw
};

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
  const glm::ivec3 cell(glm::floor(center / kBatchCell));
  mix(&cell, sizeof cell);
  return h;
}

bool sameBatch(const Queued& a, const Queued& b) {
  if (a.shader != b.shader || a.texture != b.texture || a.item->mesh != b.item->mesh || a.batchKey != b.batchKey) {
    return false;
  }
  const DrawMaterial& x = a.item->material;
  const DrawMaterial& y = b.item->material;
  return a.item->submesh == b.item->submesh && x.colour == y.colour && x.emission == y.emission &&
         x.textureScaleOffset == y.textureScaleOffset && x.doubleSided == y.doubleSided;
}

void setFog(const Locations& l, const FogParams& fog, bool towardsBlack) {
  ShaderProgram::set(l.fogMode, static_cast<int>(fog.mode));
  ShaderProgram::set(l.fogColor, towardsBlack ? glm::vec3(0.0f) : fog.colour);
  ShaderProgram::set(l.fogParams, glm::vec4(fog.density, fog.start, fog.end, 0.0f));
}

}  // namespace

struct GlRenderer::Impl {
  const ShaderProgram* lit = nullptr;
  const ShaderProgram* unlit = nullptr;
  const ShaderProgram* copy = nullptr;
  const ShaderProgram* particle = nullptr;
  // Lit and Unlit compiled to take the model matrix per instance; null when they failed.
  std::unique_ptr<ShaderProgram> litInstanced, unlitInstanced;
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

  const ShaderProgram* instancedFor(const ShaderProgram* p) const {
    if (p == lit) return litInstanced.get();
    if (p == unlit) return unlitInstanced.get();
    return nullptr;
  }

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
    l.fogMode = p->location("uFogMode");
    l.fogColor = p->location("uFogColor");
    l.fogParams = p->location("uFogParams");
    const UniformInfo* tex = p->uniform("_MainTex");
    l.mainTexUnit = tex && tex->textureUnit >= 0 ? static_cast<unsigned>(tex->textureUnit) : 0;
    frameLocations.push_back(l);
    return frameLocations.back();
  }
};

GlRenderer::GlRenderer(GlContext& context) : context_(context), impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
  if (impl_->emptyVao) glDeleteVertexArrays(1, &impl_->emptyVao);
  if (impl_->instanceVbo) glDeleteBuffers(1, &impl_->instanceVbo);
}

std::unique_ptr<GlRenderer> GlRenderer::create(GlContext& context, const std::string& shaderDir) {
  std::unique_ptr<GlRenderer> r(new GlRenderer(context));
  r->shaderDir_ = shaderDir;
  Impl& impl = *r->impl_;
  impl.lit = r->shader("Lit");
  impl.unlit = r->shader("Unlit");
  impl.copy = r->shader("Copy");
  impl.particle = r->shader("Particle");
  if (!impl.lit || !impl.unlit || !impl.copy || !impl.particle) {
    Log::errorf("renderer: the built-in shaders in '{}' are missing or broken", shaderDir);
    return nullptr;
  }
  auto instancedVariant = [&](const char* name) -> std::unique_ptr<ShaderProgram> {
    auto src = ShaderSource::load(shaderDir + "/" + name + ".glsl");
    if (!src) return nullptr;
    src->common = "#define AH_INSTANCED 1\n" + src->common;
    src->commonLine -= 1;
    return ShaderProgram::compile(*src, context.api());
  };
  impl.litInstanced = instancedVariant("Lit");
  impl.unlitInstanced = instancedVariant("Unlit");
  glGenBuffers(1, &impl.instanceVbo);
  PixelImage white(1, 1, {255, 255, 255, 255});
  TextureSettings ts;
  ts.mipmaps = false;
  r->white_ = GlTexture::fromImage(white, ts);

  // Core profiles draw nothing without a vertex array bound, even when no attribute is read.
  glGenVertexArrays(1, &impl.emptyVao);

  impl.particles = std::make_unique<GlSpriteBuffer>();
  return r;
}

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

void GlRenderer::bindTarget(GlRenderTarget* target, const ViewParams& view) {
  const glm::ivec4 rect = view.viewportIn(context_.bindTarget(target));
  glViewport(rect.x, rect.y, rect.z, rect.w);
  if (view.clear == ClearMode::None) return;
  // The scissor keeps a camera with a part-screen viewport from clearing the rest.
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.z, rect.w);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (view.clear == ClearMode::Colour) {
    glClearColor(view.clearColour.x, view.clearColour.y, view.clearColour.z, view.clearColour.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::render(const ViewParams& view, const SceneLighting& lighting, std::span<const DrawItem> items,
                        GlRenderTarget* target) {
  Impl& impl = *impl_;
  bindTarget(target, view);
  const glm::mat4 viewProjection = view.viewProjection();
  const Frustum frustum(viewProjection);
  const glm::vec3 cameraPos = view.position();
  const glm::vec3 forward = view.forward();

  impl.opaque.clear();
  impl.transparent.clear();
  for (const DrawItem& item : items) {
    if (!item.mesh) continue;
    const Bounds world = item.mesh->bounds().transformed(item.world);
    if (!frustum.intersects(world)) {
      ++stats_.culled;
      continue;
    }
    const DrawMaterial& m = item.material;
    const ShaderProgram* sh = m.shader ? m.shader : (m.unlit ? impl.unlit : impl.lit);
    Queued q{&item, sh, m.texture ? m.texture->id() : white_->id(), world.center(), glm::length(world.extents()),
             glm::dot(world.center() - cameraPos, forward), 0};
    if (!m.transparent) q.batchKey = batchKeyOf(item, q.center);
    (m.transparent ? impl.transparent : impl.opaque).push_back(q);
  }
  // Opaque: fewest state changes. Transparent: furthest first so blending composes.
  std::sort(impl.opaque.begin(), impl.opaque.end(), [](const Queued& a, const Queued& b) {
    return std::make_tuple(a.shader->id(), a.texture, a.item->mesh->vao(), a.batchKey) <
           std::make_tuple(b.shader->id(), b.texture, b.item->mesh->vao(), b.batchKey);
  });
  std::stable_sort(impl.transparent.begin(), impl.transparent.end(),
                   [](const Queued& a, const Queued& b) { return a.depth > b.depth; });

  // Lights, converted once per frame into the shader's packing.
  impl.localLights.clear();
  glm::vec3 dirDir(0.0f, -1.0f, 0.0f), dirColour(0.0f);
  bool haveDirectional = false;
  for (const LightParams& l : lighting.lights) {
    if (l.intensity <= 0.0f) continue;
    if (l.type == LightType::Directional) {
      if (!haveDirectional) {
        haveDirectional = true;
        const float len = glm::length(l.direction);
        dirDir = len > 0.0f ? l.direction / len : glm::vec3(0, -1, 0);
        dirColour = l.colour * l.intensity;
      }
      continue;
    }
    if (l.range <= 0.0f) continue;
    LocalLight ll;
    ll.posRange = glm::vec4(l.position, l.range);
    if (l.type == LightType::Spot) {
      const float half = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
      const float len = glm::length(l.direction);
      const glm::vec3 d = len > 0.0f ? l.direction / len : glm::vec3(0, 0, 1);
      // The edge softens over the outer fifth of the cone.
      ll.colour = glm::vec4(l.colour * l.intensity, std::cos(half * 0.8f));
      ll.spot = glm::vec4(d, std::cos(half));
    } else {
      ll.colour = glm::vec4(l.colour * l.intensity, -1.5f);
      ll.spot = glm::vec4(0.0f, 0.0f, 1.0f, -2.0f);
    }
    ll.strength = l.intensity * std::max({l.colour.x, l.colour.y, l.colour.z});
    impl.localLights.push_back(ll);
  }

  impl.frameLocations.clear();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  bool culling = true;

  const ShaderProgram* current = nullptr;
  Locations* loc = nullptr;
  const GlMesh* boundMesh = nullptr;
  unsigned boundTexture = 0;
  std::array<glm::vec4, kMaxLocalLights> posRange{}, colour{}, spot{};

  auto useShader = [&](const ShaderProgram* sh) {
    if (sh == current) return;
    current = sh;
    current->use();
    const bool first = std::none_of(impl.frameLocations.begin(), impl.frameLocations.end(),
                                    [&](const Locations& l) { return l.program == current; });
    loc = &impl.locationsFor(current);
    if (first) {
      ShaderProgram::set(loc->viewProjection, viewProjection);
      ShaderProgram::set(loc->cameraPos, cameraPos);
      ShaderProgram::set(loc->ambient, lighting.ambient);
      ShaderProgram::set(loc->dirLightDir, dirDir);
      ShaderProgram::set(loc->dirLightColor, dirColour);
      setFog(*loc, lighting.fog, false);
    }
    boundTexture = 0;
  };

  auto bindMaterial = [&](const Queued& q) {
    const DrawItem& item = *q.item;
    if (item.mesh != boundMesh) {
      item.mesh->bind();
      boundMesh = item.mesh;
    }
    if (q.texture != boundTexture) {
      glActiveTexture(GL_TEXTURE0 + loc->mainTexUnit);
      glBindTexture(GL_TEXTURE_2D, q.texture);
      boundTexture = q.texture;
    }
    const DrawMaterial& m = item.material;
    if (m.doubleSided == culling) {
      culling = !m.doubleSided;
      if (culling) {
        glEnable(GL_CULL_FACE);
      } else {
        glDisable(GL_CULL_FACE);
      }
    }
    ShaderProgram::set(loc->colour, m.colour);
    ShaderProgram::set(loc->emission, m.emission);
    ShaderProgram::set(loc->textureST, m.textureScaleOffset);
  };

  // The lights whose range reaches the bounding sphere, strongest (as seen from it) first
  // when there are more than the shader takes.
  auto uploadLights = [&](const glm::vec3& centre, float radius) {
    if (loc->lightCount < 0) return;
    std::array<int, kMaxLocalLights> chosen{};
    std::array<float, kMaxLocalLights> score{};
    int n = 0;
    for (size_t i = 0; i < impl.localLights.size(); ++i) {
      const LocalLight& l = impl.localLights[i];
      const float gap = std::max(glm::distance(glm::vec3(l.posRange), centre) - radius, 0.0f);
      if (gap >= l.posRange.w) continue;
      const float x = gap / l.posRange.w;
      const float sc = l.strength * (1.0f - x * x) / (1.0f + 25.0f * x * x);
      if (n < kMaxLocalLights) {
        chosen[static_cast<size_t>(n)] = static_cast<int>(i);
        score[static_cast<size_t>(n)] = sc;
        ++n;
      } else {
        auto weakest = std::min_element(score.begin(), score.end());
        if (sc > *weakest) {
          chosen[static_cast<size_t>(weakest - score.begin())] = static_cast<int>(i);
          *weakest = sc;
        }
      }
    }
    const bool same =
        n == loc->lightCountUploaded && std::equal(chosen.begin(), chosen.begin() + n, loc->lights.begin());
    if (same) return;
    for (int k = 0; k < n; ++k) {
      const LocalLight& l = impl.localLights[static_cast<size_t>(chosen[static_cast<size_t>(k)])];
      posRange[static_cast<size_t>(k)] = l.posRange;
      colour[static_cast<size_t>(k)] = l.colour;
      spot[static_cast<size_t>(k)] = l.spot;
    }
    ShaderProgram::set(loc->lightCount, n);
    if (n > 0) {
      ShaderProgram::setArray(loc->lightPosRange, posRange.data(), n);
      ShaderProgram::setArray(loc->lightColor, colour.data(), n);
      ShaderProgram::setArray(loc->lightSpot, spot.data(), n);
    }
    loc->lights = chosen;
    loc->lightCountUploaded = n;
  };

  auto drawQueued = [&](const Queued& q) {
    useShader(q.shader);
    bindMaterial(q);
    const DrawItem& item = *q.item;
    ShaderProgram::set(loc->model, item.world);
    if (loc->normalMatrix >= 0) {
      ShaderProgram::set(loc->normalMatrix, glm::mat3(glm::transpose(glm::inverse(item.world))));
    }
    uploadLights(q.center, q.radius);
    item.mesh->drawSubMesh(item.submesh);
    ++stats_.drawCalls;
  };

  // Items [from, to) share mesh, texture and material: one draw, matrices per instance.
  auto drawBatch = [&](size_t from, size_t to, const ShaderProgram* instanced) {
    const Queued& first = impl.opaque[from];
    useShader(instanced);
    bindMaterial(first);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    impl.instanceMatrices.clear();
    for (size_t k = from; k < to; ++k) {
      const Queued& q = impl.opaque[k];
      lo = glm::min(lo, q.center - glm::vec3(q.radius));
      hi = glm::max(hi, q.center + glm::vec3(q.radius));
      impl.instanceMatrices.push_back(q.item->world);
    }
    uploadLights((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f);
    glBindBuffer(GL_ARRAY_BUFFER, impl.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(impl.instanceMatrices.size() * sizeof(glm::mat4)),
                 impl.instanceMatrices.data(), GL_STREAM_DRAW);
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(4 + c);
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                            reinterpret_cast<void*>(static_cast<uintptr_t>(c) * sizeof(glm::vec4)));
      glVertexAttribDivisor(4 + c, 1);
    }
    first.item->mesh->drawSubMeshInstanced(first.item->submesh, static_cast<int>(to - from));
    ++stats_.drawCalls;
    ++stats_.batches;
  };

  for (size_t i = 0; i < impl.opaque.size();) {
    size_t j = i + 1;
    while (j < impl.opaque.size() && sameBatch(impl.opaque[i], impl.opaque[j])) ++j;
    const ShaderProgram* instanced = batching_ ? impl.instancedFor(impl.opaque[i].shader) : nullptr;
    if (j - i >= 2 && instanced) {
      drawBatch(i, j, instanced);
    } else {
      for (size_t k = i; k < j; ++k) drawQueued(impl.opaque[k]);
    }
    i = j;
  }
  if (!impl.transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Queued& q : impl.transparent) drawQueued(q);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  if (!culling) glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void GlRenderer::drawBillboards(const ViewParams& view, const BillboardBatch& batch, const FogParams& fog,
                                GlRenderTarget* target) {
  if (batch.billboards.empty()) return;
  Impl& impl = *impl_;
  ViewParams noClear = view;
  noClear.clear = ClearMode::None;
  bindTarget(target, noClear);

  const glm::vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
  const glm::vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
  const glm::vec3 cameraPos = view.position();
  const glm::vec3 forward = view.forward();

  const size_t count = batch.billboards.size();
  impl.particleOrder.resize(count);
  for (size_t i = 0; i < count; ++i) impl.particleOrder[i] = i;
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
    const glm::vec3 r = (std::cos(a) * right + std::sin(a) * up) * h;
    const glm::vec3 u = (-std::sin(a) * right + std::cos(a) * up) * h;
    const uint8_t c[4] = {unorm8(b.colour.x), unorm8(b.colour.y), unorm8(b.colour.z), unorm8(b.colour.w)};
    for (int k = 0; k < 4; ++k) {
      SpriteVertex& v = impl.particleVertices[n * 4 + static_cast<size_t>(k)];
      const glm::vec3 p = b.position + r * kCorners[k][0] + u * kCorners[k][1];
      v.position[0] = p.x;
      v.position[1] = p.y;
      v.position[2] = p.z;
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
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  if (batch.blend == BlendMode::Additive) {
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
      impl.scratch->resize(w, h);
    }
    return impl.scratch.get();
  };
  if (!source) {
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
    if (!s || s == source) return;
    blit(source, s, impl.copy, {});
    source = s;
  }
  const GlTexture& texture = source->colourTexture();
  context_.bindTarget(destination);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  const ShaderProgram* sh = shader ? shader : impl.copy;
  sh->use();
  sh->bindTexture("_MainTex", texture.id());
  sh->set("_MainTex_TexelSize", glm::vec4(1.0f / static_cast<float>(texture.width()),
                                          1.0f / static_cast<float>(texture.height()),
                                          static_cast<float>(texture.width()), static_cast<float>(texture.height())));
  properties.apply(*sh);
  glBindVertexArray(impl.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  ++stats_.drawCalls;
  ++stats_.passes;
}

}  // namespace ah
