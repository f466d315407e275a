// Flat colour and texture with no lighting (screens, signs, glowing things); still fogged.

#shader vertex
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;

// Batches of identical objects carry each one's matrix as an attribute instead.
#ifdef AH_INSTANCED
in mat4 aModel;
#else
uniform mat4 uModel;
#endif
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST;

out vec3 vWorldPos;
out vec2 vUv;
out vec4 vColor;

// The depth pre-pass and the colour pass must land on the very same depths.
invariant gl_Position;

void main() {
#ifdef AH_INSTANCED
  vec4 world = aModel * vec4(aPosition, 1.0);
#else
  vec4 world = uModel * vec4(aPosition, 1.0);
#endif
  vWorldPos = world.xyz;
  vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}

#shader fragment
#include "Fog.glslh"

in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColor;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform vec3 uCameraPos;

out vec4 fragColor;

void main() {
  vec4 albedo = _Color * texture(_MainTex, vUv) * vColor;
  vec3 colour = albedo.rgb + _EmissionColor.rgb;
  fragColor = vec4(applyFog(colour, distance(vWorldPos, uCameraPos)), albedo.a);
}
