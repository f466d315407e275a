// Bloom, first step: keeps what is brighter than the threshold, with a soft knee.

#shader vertex
#include "../FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;
uniform float _Threshold;

out vec4 fragColor;

void main() {
  vec3 c = texture(_MainTex, vUv).rgb;
  float brightness = max(c.r, max(c.g, c.b));
  float knee = max(_Threshold * 0.5, 1e-4);
  float soft = clamp(brightness - _Threshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee);
  float keep = max(soft, brightness - _Threshold) / max(brightness, 1e-4);
  fragColor = vec4(c * keep, 1.0);
}
