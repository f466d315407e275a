// Film grain and scan lines over the picture: the static of night vision.

#shader vertex
#include "../FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;
uniform float _GrainIntensity;
uniform float _ScanLineIntensity;
uniform float _ScanLineCount;
uniform float _Seed;

out vec4 fragColor;

// Per-pixel white noise; the seed changes every frame so the grain crawls.
float grainAt(vec2 pixel) {
  vec2 p = fract(pixel * vec2(0.1031, 0.1030) + _Seed);
  p += dot(p, p.yx + 33.33);
  return fract((p.x + p.y) * p.x);
}

void main() {
  vec4 picture = texture(_MainTex, vUv);
  float grain = grainAt(gl_FragCoord.xy) - 0.5;
  // 0 between lines, 1 on a dark line; the lines roll slowly with the seed.
  float line = 0.5 + 0.5 * sin((vUv.y + _Seed * 0.01) * _ScanLineCount * 6.2831853);
  vec3 c = picture.rgb + vec3(grain * _GrainIntensity);
  c *= 1.0 - _ScanLineIntensity * line;
  fragColor = vec4(clamp(c, 0.0, 1.0), picture.a);
}
