// Depth only, as a light sees the scene: what a shadow map holds.

#shader vertex
in vec3 aPosition;

#ifdef AH_INSTANCED
in mat4 aModel;
#else
uniform mat4 uModel;
#endif
uniform mat4 uViewProjection;

void main() {
#ifdef AH_INSTANCED
  mat4 model = aModel;
#else
  mat4 model = uModel;
#endif
  gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}

#shader fragment
void main() {}
