// Diffuse surfaces lit by up to eight point or spot lights, one directional light and the
// ambient colour, with emission on top and fog over all. Compiled with AH_SHADOWS, spot and
// directional lights may cast shadows through depth maps, one layer of uShadowMaps each; the
// plain build is used when no light casts any, so shadows cost nothing then. AH_LIGHT_COUNT N
// builds it for exactly N point or spot lights.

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

#ifdef AH_SHADOWS
// The first four lights of the list may have maps (as many as uShadowedLights): world to
// map (xy on the layer, z depth, all 0..1) and texel size, normal offset (per metre from
// the light when perspective), 1 when perspective, layer. Map positions are worked out per
// vertex; they are linear in the world position, so they interpolate exactly.
uniform mat4 uShadowSlot[4];
uniform vec4 uShadowSlotParams[4];
uniform mat4 uSunShadow;
uniform vec4 uSunShadowParams;  // as above; layer -1 when the directional light casts none
uniform vec4 uLightPosRange[8];
out vec4 vShadow0;
out vec4 vShadow1;
out vec4 vShadow2;
out vec4 vShadow3;
out vec4 vSunShadow;

// Moving the point out along its normal by about a texel keeps a surface from shadowing
// itself (acne); the depth pass adds a slope-scaled offset for the rest.
vec4 shadowCoord(mat4 m, vec4 params, vec3 lightPos, vec3 p, vec3 n) {
  float offset = params.y * mix(1.0, distance(p, lightPos), params.z);
  return m * vec4(p + n * offset, 1.0);
}
#endif

// The depth pre-pass and the colour pass must land on the very same depths.
invariant gl_Position;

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
#ifdef AH_SHADOWS
  vec3 n = normalize(vNormal);
  vShadow0 = shadowCoord(uShadowSlot[0], uShadowSlotParams[0], uLightPosRange[0].xyz, world.xyz, n);
  vShadow1 = shadowCoord(uShadowSlot[1], uShadowSlotParams[1], uLightPosRange[1].xyz, world.xyz, n);
  vShadow2 = shadowCoord(uShadowSlot[2], uShadowSlotParams[2], uLightPosRange[2].xyz, world.xyz, n);
  vShadow3 = shadowCoord(uShadowSlot[3], uShadowSlotParams[3], uLightPosRange[3].xyz, world.xyz, n);
  vSunShadow = shadowCoord(uSunShadow, uSunShadowParams, vec3(0.0), world.xyz, n);
#endif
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
uniform vec4 uLightPosRange[8];  // position, 1 / range^2
uniform vec4 uLightColor[8];     // colour * intensity, cone fade scale: 1 / (cos inner - cos outer)
uniform vec4 uLightSpot[8];      // direction the light shines, cone fade offset: -cos outer * scale
uniform vec3 uDirLightDir;       // direction the light travels
uniform vec3 uDirLightColor;     // colour * intensity; black when there is none

#ifdef AH_SHADOWS
uniform highp sampler2DArrayShadow uShadowMaps;
uniform int uShadowedLights;  // the first ones of the list, at most four
uniform vec4 uShadowSlotParams[4];
uniform vec4 uSunShadowParams;
in vec4 vShadow0;
in vec4 vShadow1;
in vec4 vShadow2;
in vec4 vShadow3;
in vec4 vSunShadow;
#endif

out vec4 fragColor;

// How much of light i reaches p (colour aside).
float lightAmount(int i, vec3 p, vec3 n) {
  vec3 toLight = uLightPosRange[i].xyz - p;
  float d2 = max(dot(toLight, toLight), 1e-8);
  vec3 l = toLight * inversesqrt(d2);
  float x2 = d2 * uLightPosRange[i].w;  // (distance / range)^2
  // A softened inverse square that reaches zero exactly at the range, so lights beyond
  // it can be left out of the list without a visible seam.
  float fade = clamp(1.0 - x2, 0.0, 1.0);
  float attenuation = fade * fade / (1.0 + 25.0 * x2);
  float spot = clamp(dot(-l, uLightSpot[i].xyz) * uLightColor[i].w + uLightSpot[i].w, 0.0, 1.0);
  return max(dot(n, l), 0.0) * attenuation * spot;
}

#ifdef AH_SHADOWS
// 1 where the light reaches, 0 in full shadow; soft over about two texels.
float shadowAt(vec4 coord, vec4 params) {
  vec3 s = coord.xyz / coord.w;
  if (s.z >= 1.0 || s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0) return 1.0;
  // Two bilinear compares half a texel apart on a diagonal: each is a 2x2 filter already.
  float t = params.x * 0.5;
  float lit = texture(uShadowMaps, vec4(s.xy - vec2(t), params.w, s.z));
  lit += texture(uShadowMaps, vec4(s.xy + vec2(t), params.w, s.z));
  return lit * 0.5;
}

vec3 shadowedLight(int i, vec4 coord, vec3 n) {
  float amount = lightAmount(i, vWorldPos, n);
  if (amount > 0.0) amount *= shadowAt(coord, uShadowSlotParams[i]);
  return uLightColor[i].rgb * amount;
}
#endif

void main() {
  vec4 albedo = _Color * texture(_MainTex, vUv) * vColor;
  vec3 n = normalize(vNormal);
  float sun = max(dot(n, -uDirLightDir), 0.0);
  int first = 0;
#ifdef AH_SHADOWS
  if (sun > 0.0 && uSunShadowParams.w >= 0.0) sun *= shadowAt(vSunShadow, uSunShadowParams);
  // Apart from the loop, so lights without maps pay nothing for the lookups.
  vec3 shadowed = vec3(0.0);
  if (uShadowedLights > 0) shadowed += shadowedLight(0, vShadow0, n);
  if (uShadowedLights > 1) shadowed += shadowedLight(1, vShadow1, n);
  if (uShadowedLights > 2) shadowed += shadowedLight(2, vShadow2, n);
  if (uShadowedLights > 3) shadowed += shadowedLight(3, vShadow3, n);
  first = uShadowedLights;
#endif
  vec3 light = uAmbient + uDirLightColor * sun;
#ifdef AH_SHADOWS
  light += shadowed;
#endif
#if defined(AH_LIGHT_COUNT) && !defined(AH_SHADOWS)
  // Built for the draw's own number of lights: a loop of known length unrolls.
  for (int i = 0; i < AH_LIGHT_COUNT; ++i) light += uLightColor[i].rgb * lightAmount(i, vWorldPos, n);
#else
  for (int i = first; i < 8; ++i) {
    if (i >= uLightCount) break;
    light += uLightColor[i].rgb * lightAmount(i, vWorldPos, n);
  }
#endif
  vec3 colour = albedo.rgb * light + _EmissionColor.rgb;
  fragColor = vec4(applyFog(colour, distance(vWorldPos, uCameraPos)), albedo.a);
}
