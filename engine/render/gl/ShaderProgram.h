#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/gl/GlContext.h"

namespace ah {

enum class ShaderStage { Vertex, Fragment };

// A shader file: stages split by "#shader vertex" and "#shader fragment" lines; anything
// above the first marker is shared by both. Files carry no #version line: one text compiles as
// GLSL 3.30 core and as GLSL ES 3.00, with the version and precision lines put in front here.
// `#include "Fog.glslh"` pastes a shared piece from the file's folder.
struct ShaderSource {
  // Returns the text of an included file, or nothing when there is no such file.
  using IncludeResolver = std::function<std::optional<std::string>(std::string_view name)>;

  std::string name;  // the file path, for messages
  std::string common, vertex, fragment;
  int commonLine = 1, vertexLine = 1, fragmentLine = 1;

  // Logs and returns nothing when a stage is missing or a marker is unknown.
  static std::optional<ShaderSource> parse(std::string_view text, std::string name,
                                           const IncludeResolver& include = {});
  static std::optional<ShaderSource> load(const std::string& path);
  // The full text handed to the driver for one stage and GL flavour.
  std::string stageText(ShaderStage stage, GlApi api) const;
};

// The vector and matrix names carry "Type" so they do not shadow the math types (Vec3, Mat4).
enum class UniformType {
  Float, Vec2Type, Vec3Type, Vec4Type, Int, Mat3Type, Mat4Type, Sampler2D, Sampler2DArrayShadow, Other
};

struct UniformInfo {
  std::string name;  // arrays without their "[0]"
  UniformType type = UniformType::Other;
  int location = -1;
  int arraySize = 1;
  int textureUnit = -1;  // samplers only
};

// A linked GL program. Sampler uniforms get texture units 0, 1, ... at link time, so a
// texture is bound by name without the caller counting units.
class ShaderProgram {
 public:
  // Logs compile and link errors naming the file, the stage and the GL flavour.
  static std::unique_ptr<ShaderProgram> compile(const ShaderSource& source, GlApi api);
  // Compiles for the current context's flavour.
  static std::unique_ptr<ShaderProgram> load(const std::string& path);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void use() const;
  // -1 when the program has no such active uniform; misses are cached too.
  int location(std::string_view name) const;
  bool has(std::string_view name) const { return location(name) >= 0; }
  const UniformInfo* uniform(std::string_view name) const;
  const std::vector<UniformInfo>& uniforms() const { return uniforms_; }

  // These act on the program in use (call use() first); an absent name is ignored.
  void set(std::string_view name, float v) const { set(location(name), v); }
  void set(std::string_view name, int v) const { set(location(name), v); }
  void set(std::string_view name, const glm::vec2& v) const { set(location(name), v); }
  void set(std::string_view name, const glm::vec3& v) const { set(location(name), v); }
  void set(std::string_view name, const glm::vec4& v) const { set(location(name), v); }
  void set(std::string_view name, const glm::mat3& v) const { set(location(name), v); }
  void set(std::string_view name, const glm::mat4& v) const { set(location(name), v); }
  static void set(int location, float v);
  static void set(int location, int v);
  static void set(int location, const glm::vec2& v);
  static void set(int location, const glm::vec3& v);
  static void set(int location, const glm::vec4& v);
  static void set(int location, const glm::mat3& v);
  static void set(int location, const glm::mat4& v);
  static void setArray(int location, const glm::vec4* v, int count);
  static void setArray(int location, const float* v, int count);
  static void setArray(int location, const glm::mat4* v, int count);
  // Binds `textureId` to the unit of sampler `name`; false when there is no such sampler.
  bool bindTexture(std::string_view name, unsigned textureId) const;
  // The unit of sampler `name`, -1 when there is none; with bindUnit, no lookup per draw.
  int textureUnit(std::string_view name) const;
  static void bindUnit(int unit, unsigned textureId);

  unsigned id() const { return id_; }
  const std::string& name() const { return name_; }
  GlApi api() const { return api_; }

 private:
  ShaderProgram(unsigned id, std::string name, GlApi api);
  void readUniforms();

  unsigned id_ = 0;
  std::string name_;
  GlApi api_;
  std::vector<UniformInfo> uniforms_;
  mutable std::map<std::string, int, std::less<>> locations_;
};

}  // namespace ah
