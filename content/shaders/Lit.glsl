// Diffuse surfaces lit by up to eight point or spot lights, one directional light and the
// ambient colour, with emission on top and fog over all. Spot and directional lights may
// cast shadows through depth maps, one layer of uShadowMaps each.

#shader vertex
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;

// Batches of identical objects carry each one's matrix as an attribute instead.
#ifdef AH_INSTANCED
in mat4 aModel;
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#endif
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST;  // tiling xy, offset zw

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;

void main() {
#ifdef AH_INSTANCED
  mat4 model = aModel;
  mat3 normalMatrix = transpose(inverse(mat3(aModel)));
#else
  mat4 model = uModel;
  mat3 normalMatrix = uNormalMatrix;
#endif
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = normalMatrix * aNormal;
  vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}

#shader fragment
#include "Fog.glslh"

in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;

// Point and spot lights. A point light is a spot whose cone covers the whole sphere.
uniform int uLightCount;
uniform vec4 uLightPosRange[8];  // position, range
uniform vec4 uLightColor[8];     // colour * intensity, cosine of the inner cone
uniform vec4 uLightSpot[8];      // direction the light shines, cosine of the outer cone
uniform vec3 uDirLightDir;       // direction the light travels
uniform vec3 uDirLightColor;     // colour * intensity; black when there is none

uniform highp sampler2DArrayShadow uShadowMaps;
uniform mat4 uShadowMatrix[5];  // world to map: xy on the layer, z depth, all 0..1
// Texel size on the layer, normal offset (per metre from the light when perspective),
// 1 for a perspective map or 0, unused.
uniform vec4 uShadowParams[5];
uniform float uLightShadow[8];  // each point or spot light's layer, -1 for none
uniform float uDirShadow;       // the directional light's layer, -1 for none

out vec4 fragColor;

// 1 where the light reaches p, 0 in full shadow; soft over about two texels.
float shadowAt(float layer, vec3 p, vec3 n, float lightDistance) {
  int m = int(layer);
  vec4 params = uShadowParams[m];
  // Moving the point out along its normal by about a texel keeps a surface from shadowing
  // itself (acne); the depth pass adds a slope-scaled offset for the rest.
  float offset = params.y * mix(1.0, lightDistance, params.z);
  vec4 c = uShadowMatrix[m] * vec4(p + n * offset, 1.0);
  vec3 s = c.xyz / c.w;
  if (s.z >= 1.0 || s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0) return 1.0;
  // Four bilinear compares half a texel apart: a 3x3 texel filter for four fetches.
  float t = params.x * 0.5;
  float lit = texture(uShadowMaps, vec4(s.xy + vec2(-t, -t), layer, s.z));
  lit += texture(uShadowMaps, vec4(s.xy + vec2(t, -t), layer, s.z));
  lit += texture(uShadowMaps, vec4(s.xy + vec2(-t, t), layer, s.z));
  lit += texture(uShadowMaps, vec4(s.xy + vec2(t, t), layer, s.z));
  return lit * 0.25;
}

vec3 pointLight(int i, vec3 p, vec3 n) {
  vec3 toLight = uLightPosRange[i].xyz - p;
  float d = length(toLight);
  vec3 l = toLight / max(d, 1e-4);
  float x = d / max(uLightPosRange[i].w, 1e-4);
  // A softened inverse square that reaches zero exactly at the range, so lights beyond
  // it can be left out of the list without a visible seam.
  float fade = clamp(1.0 - x * x, 0.0, 1.0);
  float attenuation = fade * fade / (1.0 + 25.0 * x * x);
  float cosAngle = dot(-l, uLightSpot[i].xyz);
  float spot = clamp((cosAngle - uLightSpot[i].w) / max(uLightColor[i].w - uLightSpot[i].w, 1e-4), 0.0, 1.0);
  float amount = max(dot(n, l), 0.0) * attenuation * spot;
  // Only points the light reaches pay for the map.
  if (amount > 0.0 && uLightShadow[i] >= 0.0) amount *= shadowAt(uLightShadow[i], p, n, d);
  return uLightColor[i].rgb * amount;
}

void main() {
  vec4 albedo = _Color * texture(_MainTex, vUv) * vColor;
  vec3 n = normalize(vNormal);
  float sun = max(dot(n, -uDirLightDir), 0.0);
  if (sun > 0.0 && uDirShadow >= 0.0) sun *= shadowAt(uDirShadow, vWorldPos, n, 1.0);
  vec3 light = uAmbient + uDirLightColor * sun;
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    light += pointLight(i, vWorldPos, n);
  }
  vec3 colour = albedo.rgb * light + _EmissionColor.rgb;
  fragColor = vec4(applyFog(colour, distance(vWorldPos, uCameraPos)), albedo.a);
}
