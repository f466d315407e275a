/*
 * Keeps named shader values in a flat list and pushes them to a program's uniforms. The setters go
 * through slot, which reuses the entry of that name or takes the next one, and apply walks the
 * live entries, converting each to the type the uniform declares. Scans stop at used_, so entries
 * that clear left beyond it are not seen.
 */
#include "engine/render/gl/ShaderProperties.h"

#include <epoxy/gl.h>

#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/ShaderProgram.h"

namespace ah {

const ShaderProperties::Value* ShaderProperties::find(std::string_view name) const {
  for (size_t i = 0; i < used_; ++i) {
    if (values_[i].first == name) return &values_[i].second;
  }
  return nullptr;
}

ShaderProperties::Value& ShaderProperties::slot(std::string_view name) {
  for (size_t i = 0; i < used_; ++i) {
    if (values_[i].first == name) return values_[i].second;
  }
  // After clear the vector is longer than used_, so an old pair is taken over, string buffer
  // included.
  if (used_ == values_.size()) values_.emplace_back();
  auto& entry = values_[used_++];
  entry.first.assign(name);
  return entry.second;
}

void ShaderProperties::apply(const ShaderProgram& shader) const {
  for (size_t i = 0; i < used_; ++i) {
    const auto& [name, value] = values_[i];
    const UniformInfo* u = shader.uniform(name);
    if (!u) continue;
    if (const float* f = std::get_if<float>(&value)) {
      if (u->type == UniformType::Float) ShaderProgram::set(u->location, *f);
      // The cast truncates toward zero: 2.9 arrives as 2.
      if (u->type == UniformType::Int) ShaderProgram::set(u->location, static_cast<int>(*f));
    } else if (const glm::vec4* v = std::get_if<glm::vec4>(&value)) {
      switch (u->type) {
        case UniformType::Float: ShaderProgram::set(u->location, v->x); break;
        case UniformType::Vec2Type: ShaderProgram::set(u->location, glm::vec2(*v)); break;
        case UniformType::Vec3Type: ShaderProgram::set(u->location, glm::vec3(*v)); break;
        case UniformType::Vec4Type: ShaderProgram::set(u->location, *v); break;
        default: break;
      }
    } else if (const auto* t = std::get_if<const GlTexture*>(&value)) {
      if (u->type == UniformType::Sampler2D) {
        // The unit is selected first because glBindTexture acts on the active one; a null texture
        // unbinds it.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u->textureUnit));
        glBindTexture(GL_TEXTURE_2D, *t ? (*t)->id() : 0);
      }
    }
  }
}

}  // namespace ah
