// Glyph quads from the font atlas (coverage in the red channel), tinted per vertex. The
// same shader draws screen text (pixel matrix) and text on a quad in the world.

#shader vertex
#include "TintedQuad.glslh"

#shader fragment
in vec2 vUv;
in vec4 vColor;

uniform sampler2D uAtlas;

out vec4 fragColor;

void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
