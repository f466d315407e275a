#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <glm/vec4.hpp>

namespace ah {

class GlTexture;
class ShaderProgram;

// Named values handed to a shader: floats, vectors and textures, matched to uniforms of the
// same name ("_Intensity", "_SecondaryTex"). Names the shader lacks are ignored, so one set
// of properties can feed shaders that use only some of them.
class ShaderProperties {
 public:
  using Value = std::variant<float, glm::vec4, const GlTexture*>;

  void setFloat(std::string_view name, float v) { slot(name) = v; }
  void setVector(std::string_view name, const glm::vec4& v) { slot(name) = v; }
  void setTexture(std::string_view name, const GlTexture* t) { slot(name) = t; }
  const Value* find(std::string_view name) const;
  bool empty() const { return used_ == 0; }
  // Forgets the values but keeps their storage: a set filled again frame after frame with
  // the same names allocates nothing.
  void clear() { used_ = 0; }

  // Sets every matching uniform of `shader`, which must be in use. A vector feeds vec2/vec3
  // uniforms with its first components and a float uniform with x.
  void apply(const ShaderProgram& shader) const;

 private:
  Value& slot(std::string_view name);
  // The first used_ entries hold the values; a handful, so a scan beats a map.
  std::vector<std::pair<std::string, Value>> values_;
  size_t used_ = 0;
};

}  // namespace ah
