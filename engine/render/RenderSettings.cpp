/*
 * Static front for the current world's render state: calls look up the world's RenderSystem afresh
 * and read or write it there, so no setting is stored here and a change of world changes what the
 * getters report. Fog and ambient light are plain fields written directly, while quality changes
 * go through RenderSystem's setters, which check or clamp the values. Written values reach the
 * backend with the next frame that RenderSystem::render() builds.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace ah {

namespace {
// Without a world there is nothing to render; reads see defaults and writes go nowhere.
RenderSystem* rs() {
  World* w = World::current();
  return w ? &w->system<RenderSystem>() : nullptr;
}
const FogCommand kNoFog{};
const FogCommand& fogOf() { return rs() ? rs()->fog : kNoFog; }
}  // namespace

bool RenderSettings::fog() { return fogOf().enabled; }
void RenderSettings::setFog(bool on) {
  if (auto* s = rs()) s->fog.enabled = on;
}
Color RenderSettings::fogColor() { return fogOf().color; }
void RenderSettings::setFogColor(const Color& c) {
  if (auto* s = rs()) s->fog.color = c;
}
FogKind RenderSettings::fogMode() { return fogOf().mode; }
void RenderSettings::setFogMode(FogKind mode) {
  if (auto* s = rs()) s->fog.mode = mode;
}
float RenderSettings::fogDensity() { return fogOf().density; }
void RenderSettings::setFogDensity(float d) {
  if (auto* s = rs()) s->fog.density = d;
}
float RenderSettings::fogStartDistance() { return fogOf().start; }
void RenderSettings::setFogStartDistance(float d) {
  if (auto* s = rs()) s->fog.start = d;
}
float RenderSettings::fogEndDistance() { return fogOf().end; }
void RenderSettings::setFogEndDistance(float d) {
  if (auto* s = rs()) s->fog.end = d;
}
// The fallback repeats the ambient default that RenderSystem starts from and that
// applySceneSettings restores; keep the three alike.
Color RenderSettings::ambientLight() { return rs() ? rs()->ambientLight : Color(0.2f, 0.2f, 0.2f, 1.0f); }
void RenderSettings::setAmbientLight(const Color& c) {
  if (auto* s = rs()) s->ambientLight = c;
}

// The level table is static, so without a world this still answers the top level: 3 levels give 2.
int QualitySettings::qualityLevel() { return rs() ? rs()->qualityLevel() : levelCount() - 1; }
void QualitySettings::setQualityLevel(int level, bool applyExpensiveChanges) {
  if (auto* s = rs()) s->setQualityLevel(level, applyExpensiveChanges);
}
int QualitySettings::levelCount() { return static_cast<int>(RenderSystem::qualityLevels().size()); }
const char* QualitySettings::levelName(int level) {
  // An index outside the table gives an empty string, not null, so the result can be printed
  // unchecked.
  return level >= 0 && level < levelCount() ? RenderSystem::qualityLevels()[level].name : "";
}
int QualitySettings::antiAliasing() { return rs() ? rs()->antiAliasing() : 0; }
void QualitySettings::setAntiAliasing(int samples) {
  if (auto* s = rs()) s->setAntiAliasing(samples);
}
bool QualitySettings::shadows() { return rs() ? rs()->shadows() : false; }
float QualitySettings::resolutionScale() { return rs() ? rs()->resolutionScale() : 1.0f; }
void QualitySettings::setRenderScale(float scale) {
  if (auto* s = rs()) s->setRenderScale(scale);
}
float QualitySettings::renderScale() { return rs() ? rs()->renderScale() : 0.0f; }

void Graphics::blit(RenderTexture& source, RenderTexture& destination, const Material* material) {
  // Unlike the setters, a blit dropped for want of a world leaves a warning in the log.
  if (auto* s = rs()) s->recordBlit(source, destination, material);
  else Log::warning("Graphics::blit with no world: nothing recorded");
}

}  // namespace ah
