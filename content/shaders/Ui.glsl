// Flat and textured shapes of the interface (panels, images, filled images, GUI buttons),
// tinted per vertex. Positions come in pixels or in a world-space canvas's units.

#shader vertex
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;

uniform mat4 uMatrix;

out vec2 vUv;
out vec4 vColor;

void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}

#shader fragment
in vec2 vUv;
in vec4 vColor;

uniform sampler2D _MainTex;

out vec4 fragColor;

void main() { fragColor = texture(_MainTex, vUv) * vColor; }
