// Digital glitch: blocks of the picture shifted sideways and the colour channels pulled apart.

#shader vertex
#include "../FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;
uniform float _Intensity;
uniform float _BlockSize;
uniform float _ColorSplit;
uniform float _Seed;

out vec4 fragColor;

float hash(vec2 p) {
  p = fract(p * vec2(0.1031, 0.1030) + _Seed);
  p += dot(p, p.yx + 33.33);
  return fract((p.x + p.y) * p.x);
}

void main() {
  vec2 block = floor(gl_FragCoord.xy / max(_BlockSize, 1.0));
  float pick = hash(block);
  // A share of the blocks, and a few whole rows of them, jump sideways.
  float shift = 0.0;
  if (pick < 0.3 * _Intensity) shift = (hash(block.yx + 7.0) - 0.5) * 0.2 * _Intensity;
  float row = hash(vec2(17.0, block.y));
  if (row < 0.08 * _Intensity) shift += (row - 0.04 * _Intensity) * 2.0;
  vec2 uv = vec2(fract(vUv.x + shift), vUv.y);
  float split = _ColorSplit * _Intensity * (0.5 + pick);
  vec4 mid = texture(_MainTex, uv);
  float red = texture(_MainTex, uv + vec2(split, 0.0)).r;
  float blue = texture(_MainTex, uv - vec2(split, 0.0)).b;
  fragColor = vec4(red, mid.g, blue, mid.a);
}
