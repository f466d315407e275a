// Camera-facing particle quads: texture times the particle's colour, fogged.

#shader vertex
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;

uniform mat4 uViewProjection;

out vec3 vWorldPos;
out vec2 vUv;
out vec4 vColor;

void main() {
  vWorldPos = aPosition;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}

#shader fragment
#include "Fog.glslh"

in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec3 uCameraPos;

out vec4 fragColor;

void main() {
  vec4 c = texture(_MainTex, vUv) * vColor;
  fragColor = vec4(applyFog(c.rgb, distance(vWorldPos, uCameraPos)), c.a);
}
