// Flat and textured shapes of the interface (panels, images, filled images, GUI buttons),
// tinted per vertex. Positions come in pixels or in a world-space canvas's units.

#shader vertex
#include "TintedQuad.glslh"

#shader fragment
in vec2 vUv;
in vec4 vColor;

uniform sampler2D _MainTex;

out vec4 fragColor;

void main() { fragColor = texture(_MainTex, vUv) * vColor; }
