/*
 * Looks shaders up by name in one table that starts with the built-ins and grows as files are
 * found. For a name not yet there, the GLSL source is scanned for uniforms and the result is kept
 * for the rest of the run, so later lookups skip the file.
 */
#include "engine/render/Shader.h"

#include <map>
#include <regex>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace ah {

namespace {

using P = Shader::Property;
using T = ShaderPropertyType;

std::map<std::string, std::unique_ptr<Shader>, std::less<>> makeBuiltIns() {
  std::map<std::string, std::unique_ptr<Shader>, std::less<>> m;
  auto add = [&m](const std::string& name, const std::string& file, std::vector<P> props) {
    m[name] = std::make_unique<Shader>(name, "shaders/" + file + ".glsl", std::move(props), true);
  };
  add("Lit", "Lit",
      {{"_Color", T::Color}, {"_MainTex", T::Texture}, {"_MainTex_ST", T::Vector},
       {"_EmissionColor", T::Color}, {"_Glossiness", T::Float}, {"_Metallic", T::Float}});
  add("Unlit", "Unlit", {{"_Color", T::Color}, {"_MainTex", T::Texture}, {"_MainTex_ST", T::Vector}});
  add("Particle", "Particle", {{"_Color", T::Color}, {"_MainTex", T::Texture}});
  // The plain copy full-screen passes use when given no material.
  add("Copy", "Copy", {{"_MainTex", T::Texture}});
  return m;
}

std::vector<P> uniformsOf(const std::string& source) {
  // Takes one declaration whose name starts with an underscore: "uniform mediump sampler2D
  // _MainTex;" gives sampler2D and _MainTex. Arrays and comma lists do not match.
  static const std::regex re(R"(uniform\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+(_\w+)\s*;)");
  std::vector<P> props;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), re); it != std::sregex_iterator(); ++it) {
    const std::string type = (*it)[1];
    const std::string name = (*it)[2];
    T t = T::Vector;
    // The order matters: float _ColorMix stays a Float, while vec4 _TintColor becomes a Color and
    // vec4 _MainTex_ST a Vector.
    if (type == "float") t = T::Float;
    else if (type.rfind("sampler", 0) == 0) t = T::Texture;
    else if (name.find("Color") != std::string::npos) t = T::Color;
    bool seen = false;
    for (const P& p : props) seen = seen || p.name == name;
    // A uniform declared twice is listed once, with its first type.
    if (!seen) props.push_back({name, t});
  }
  return props;
}

}  // namespace

const Shader* Shader::find(std::string_view name) {
  static auto shaders = makeBuiltIns();
  if (auto it = shaders.find(name); it != shaders.end()) return it->second.get();
  const std::string file = "shaders/" + std::string(name) + ".glsl";
  std::string error;
  // A failed lookup is not remembered, so the next call checks and warns again.
  if (name.empty() || !Content::exists(file)) {
    Log::warningf("shader \"{}\" not found (looked for {})", name, file);
    return nullptr;
  }
  auto source = Content::readText(file, error);
  if (!source) {
    Log::warningf("shader \"{}\": {}", name, error);
    return nullptr;
  }
  auto shader = std::make_unique<Shader>(std::string(name), file, uniformsOf(*source), false);
  // Taken before the move empties the owner. The map never erases an entry, so callers can keep
  // the pointer.
  const Shader* out = shader.get();
  shaders[std::string(name)] = std::move(shader);
  return out;
}

bool Shader::hasProperty(std::string_view name) const {
  for (const Property& p : properties_) {
    if (p.name == name) return true;
  }
  return false;
}

}  // namespace ah
