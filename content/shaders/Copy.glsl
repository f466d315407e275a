// Copies the source picture unchanged: the default full-screen pass.

#shader vertex
#include "FullScreen.glslh"

#shader fragment
in vec2 vUv;

uniform sampler2D _MainTex;

out vec4 fragColor;

void main() { fragColor = texture(_MainTex, vUv); }
