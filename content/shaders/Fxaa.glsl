// Smooths the stair steps of edges after the fact (fast approximate anti-aliasing): where the
// renderer is software, multisampling costs more than the whole rest of a frame, this costs
// one pass. Flat areas are left as they are; along an edge the picture is averaged along the
// edge's direction, and the wider average is kept only when it stays within the local range.

#shader vertex
#include "FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;

out vec4 fragColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
  vec2 t = _MainTex_TexelSize.xy;
  // The neighbourhood by whole texels: unfiltered fetches cost a software renderer far less.
  ivec2 p = ivec2(vUv * _MainTex_TexelSize.zw);
  ivec2 last = ivec2(_MainTex_TexelSize.zw) - 1;
  vec4 centre = texelFetch(_MainTex, p, 0);
  float lm = luma(centre.rgb);
  float lnw = luma(texelFetch(_MainTex, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
  float lne = luma(texelFetch(_MainTex, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
  float lsw = luma(texelFetch(_MainTex, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
  float lse = luma(texelFetch(_MainTex, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  if (hi - lo < max(0.0312, hi * 0.125)) {
    fragColor = centre;
    return;
  }
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * (0.25 / 8.0), 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * t;
  vec3 a = 0.5 * (texture(_MainTex, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(_MainTex, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(_MainTex, vUv - dir * 0.5).rgb + texture(_MainTex, vUv + dir * 0.5).rgb);
  float lb = luma(b);
  fragColor = vec4(lb < lo || lb > hi ? a : b, centre.a);
}
