#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ah {

enum class ShaderPropertyType { Float, Color, Vector, Texture };

// What the model knows of a shader: its name as content names it ("Lit", "Unlit",
// "Custom/VHSeffect"), the GLSL file the backend compiles (content/shaders/<name>.glsl), and
// the properties it reads. Built-in shaders are always known; others are found by their file,
// whose "uniform ... _Name;" lines give the properties.
class Shader {
 public:
  struct Property {
    std::string name;
    ShaderPropertyType type;
  };

  // Null with a warning when no such shader exists.
  static const Shader* find(std::string_view name);

  const std::string& name() const { return name_; }
  // Relative to the content folder ("shaders/Lit.glsl").
  const std::string& file() const { return file_; }
  bool builtIn() const { return builtIn_; }
  const std::vector<Property>& properties() const { return properties_; }
  bool hasProperty(std::string_view name) const;

  Shader(std::string name, std::string file, std::vector<Property> properties, bool builtIn)
      : name_(std::move(name)), file_(std::move(file)), properties_(std::move(properties)), builtIn_(builtIn) {}

 private:
  std::string name_;
  std::string file_;
  std::vector<Property> properties_;
  bool builtIn_;
};

}  // namespace ah
