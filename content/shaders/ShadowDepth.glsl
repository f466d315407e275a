// Depth only, as a light sees the scene: what a shadow map holds.

#shader vertex
in vec3 aPosition;

#ifdef AH_INSTANCED
in mat4 aModel;
#else
uniform mat4 uModel;
#endif
uniform mat4 uViewProjection;

// The depth pre-pass and the colour pass must land on the very same depths.
invariant gl_Position;

void main() {
#ifdef AH_INSTANCED
  mat4 model = aModel;
#else
  mat4 model = uModel;
#endif
  vec4 world = model * vec4(aPosition, 1.0);
  gl_Position = uViewProjection * world;
}

#shader fragment
void main() {}
