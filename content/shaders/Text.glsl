// Glyph quads from the font atlas (coverage in the red channel), tinted per vertex. The
// same shader draws screen text (pixel matrix) and text on a quad in the world.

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

uniform sampler2D uAtlas;

out vec4 fragColor;

void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
