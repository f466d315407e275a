// Bloom, last step: the blurred bright parts added over the picture.

#shader vertex
#include "../FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;
uniform sampler2D _BloomTex;
uniform float _BloomIntensity;

out vec4 fragColor;

void main() {
  vec4 picture = texture(_MainTex, vUv);
  vec3 glow = texture(_BloomTex, vUv).rgb * _BloomIntensity;
  fragColor = vec4(picture.rgb + glow, picture.a);
}
