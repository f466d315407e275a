// Bloom, second step: a nine-tap Gaussian blur along one axis (run once across, once down).

#shader vertex
#include "../FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Direction;

out vec4 fragColor;

void main() {
  vec2 texel = _Direction.xy * _MainTex_TexelSize.xy;
  // Weights of a Gaussian with sigma 2, folded to five taps with linear filtering.
  vec3 sum = texture(_MainTex, vUv).rgb * 0.2270270;
  sum += texture(_MainTex, vUv + texel * 1.3846154).rgb * 0.3162162;
  sum += texture(_MainTex, vUv - texel * 1.3846154).rgb * 0.3162162;
  sum += texture(_MainTex, vUv + texel * 3.2307692).rgb * 0.0702703;
  sum += texture(_MainTex, vUv - texel * 3.2307692).rgb * 0.0702703;
  fragColor = vec4(sum, 1.0);
}
