#pragma once

#include "engine/core/Math.h"
#include "engine/render/FrameCommands.h"

namespace ah {

// Fog and ambient light of the current world's scene. A scene sets them in its settings:
// "settings": {"render": {"fog": true, "fogColor": [r, g, b], "fogMode": "Linear" |
// "Exponential" | "ExponentialSquared", "fogDensity": 0.02, "fogStart": 0, "fogEnd": 300,
// "ambientLight": [r, g, b]}}. Each scene load resets them to that block (defaults for keys it
// leaves out); code may change them at any time after.
class RenderSettings {
 public:
  static bool fog();
  static void setFog(bool on);
  static Color fogColor();
  static void setFogColor(const Color& c);
  static FogKind fogMode();
  static void setFogMode(FogKind mode);
  static float fogDensity();
  static void setFogDensity(float d);
  static float fogStartDistance();
  static void setFogStartDistance(float d);
  static float fogEndDistance();
  static void setFogEndDistance(float d);
  static Color ambientLight();
  static void setAmbientLight(const Color& c);
};

// The three quality levels, 0 (Low), 1 (Medium), 2 (High), of the current world. The build's
// default comes from content/settings.json "quality" (a number or a name; High when absent).
class QualitySettings {
 public:
  static int qualityLevel();
  // With applyExpensiveChanges false, anti-aliasing and the resolution scale stay as they are.
  static void setQualityLevel(int level, bool applyExpensiveChanges = true);
  static int levelCount();
  static const char* levelName(int level);
  static int antiAliasing();
  static void setAntiAliasing(int samples);
  static bool shadows();
  static float resolutionScale();
  // The player's render scale: 0 automatic, else 0.5 to 1 (RenderSystem::setRenderScale).
  static void setRenderScale(float scale);
  static float renderScale();
};

// Full-screen copies, recorded for the backend in the frame's command list.
class Graphics {
 public:
  // `material` null is a plain copy. Inside onRenderImage the blit belongs to that pass.
  static void blit(RenderTexture& source, RenderTexture& destination, const Material* material = nullptr);
};

}  // namespace ah
