// Worn video tape: the picture rolls by _OffsetPosY, its lines wobble sideways (less as
// _OffsetDistortion grows), red and blue drift apart by _OffsetColor, and the tape-noise
// picture, shifted by the per-frame noise offsets, streaks across it. _Intensity blends the
// whole look over the clean picture.

#shader vertex
#include "../FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;
uniform sampler2D _SecondaryTex;
uniform float _OffsetPosY;
uniform float _OffsetColor;
uniform float _OffsetDistortion;
uniform float _Intensity;
uniform float _OffsetNoiseX;
uniform float _OffsetNoiseY;

out vec4 fragColor;

void main() {
  vec2 uv = vUv;
  uv.y = fract(uv.y + _OffsetPosY);

  // Each line slides sideways on two waves whose phase follows the noise, so the wobble
  // never stands still.
  float wave = sin(uv.y * 90.0 + _OffsetNoiseY * 40.0) + 0.5 * sin(uv.y * 230.0 - _OffsetNoiseX * 60.0);
  uv.x += wave * 10.0 / max(_OffsetDistortion, 1.0);

  vec4 centre = texture(_MainTex, vec2(fract(uv.x), uv.y));
  float red = texture(_MainTex, vec2(fract(uv.x + _OffsetColor), uv.y)).r;
  float blue = texture(_MainTex, vec2(fract(uv.x - _OffsetColor), uv.y)).b;
  vec3 picture = vec3(red, centre.g, blue);

  // The tape noise: stretched along the lines, moved by the frame's offsets.
  vec3 tape = texture(_SecondaryTex, fract(vec2(vUv.x * 0.5, vUv.y * 2.0) + vec2(_OffsetNoiseX, _OffsetNoiseY))).rgb;
  float luma = dot(picture, vec3(0.299, 0.587, 0.114));
  // Tape loses colour and contrast; bright noise streaks lift it, dark ones press it down.
  vec3 worn = mix(vec3(luma), picture, 0.7) * 0.9 + 0.05;
  worn += (tape - 0.5) * 0.35;
  worn *= 0.9 + 0.1 * sin(vUv.y * 720.0);
  float vignette = smoothstep(1.1, 0.35, length(vUv - 0.5));
  worn *= mix(1.0, vignette, 0.6);

  fragColor = vec4(clamp(mix(texture(_MainTex, vUv).rgb, worn, _Intensity), 0.0, 1.0), centre.a);
}
