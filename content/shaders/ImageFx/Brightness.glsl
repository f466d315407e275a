// The player's brightness: a gamma step over the finished picture (1 leaves it as it is).

#shader vertex
#include "../FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;
uniform float _Gamma;

out vec4 fragColor;

void main() {
  vec4 picture = texture(_MainTex, vUv);
  fragColor = vec4(pow(max(picture.rgb, vec3(0.0)), vec3(1.0 / max(_Gamma, 0.01))), picture.a);
}
