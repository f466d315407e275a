// Diffuse surfaces lit by up to eight point or spot lights, one directional light and the
// ambient colour, with emission on top and fog over all.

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

out vec4 fragColor;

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
  return uLightColor[i].rgb * (max(dot(n, l), 0.0) * attenuation * spot);
}

void main() {
  vec4 albedo = _Color * texture(_MainTex, vUv) * vColor;
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient + uDirLightColor * max(dot(n, -uDirLightDir), 0.0);
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    light += pointLight(i, vWorldPos, n);
  }
  vec3 colour = albedo.rgb * light + _EmissionColor.rgb;
  fragColor = vec4(applyFog(colour, distance(vWorldPos, uCameraPos)), albedo.a);
}
