#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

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

  void setFloat(std::string_view name, float v) { values_[std::string(name)] = v; }
  void setVector(std::string_view name, const glm::vec4& v) { values_[std::string(name)] = v; }
  void setTexture(std::string_view name, const GlTexture* t) { values_[std::string(name)] = t; }
  const Value* find(std::string_view name) const;
  bool empty() const { return values_.empty(); }
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }

  // Sets every matching uniform of `shader`, which must be in use. A vector feeds vec2/vec3
  // uniforms with its first components and a float uniform with x.
  void apply(const ShaderProgram& shader) const;

 private:
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace ah
