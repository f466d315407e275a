#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Shader.h"

namespace ah {

class Texture;

// A shader and its named values. Content materials live in content/materials/<name>.json:
// {"shader": "Lit", "properties": {"_Color": [1, 0, 0, 1], "_MainTex": "textures/wood.png",
//  "_Glossiness": 0.2}, "renderQueue": 2000, "transparent": false}. Numbers are floats, arrays
// of 3 or 4 numbers are colours when the name says "Color" (or the shader says so) and vectors
// otherwise, strings are texture paths. Renderers share one loaded material per name; writing
// through MeshRenderer::material() works on that renderer's own copy.
class Material {
 public:
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

  struct Value {
    ShaderPropertyType type = ShaderPropertyType::Float;
    float f = 0.0f;
    Vec4 v{0.0f};
    std::shared_ptr<Texture> texture;
  };

  // `name` is "wood" (content/materials/wood.json) or a path ending in ".json".
  static std::shared_ptr<Material> loadAsset(const std::string& name, std::string& error);
  // Null (and the shader's warning) when the shader is unknown.
  static std::shared_ptr<Material> create(std::string_view shaderName, std::string name = "New Material");

  Material(const Shader& shader, std::string name);
  // Copies are instances: same shader and values, own storage, a new id.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  // The content name it was loaded as; instances keep it, so copies of their renderer made
  // through the scene format load the shared material again.
  const std::string& assetName() const { return assetName_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  uint64_t id() const { return id_; }
  // Bumped on every change, so a backend can tell when to re-upload values.
  uint64_t version() const { return version_; }

  const Shader& shader() const { return *shader_; }
  // False (with the shader's warning) when the name is unknown; the material keeps its shader.
  bool setShader(std::string_view name);

  bool hasProperty(std::string_view name) const;
  void setFloat(std::string_view name, float v);
  float getFloat(std::string_view name) const;
  void setColor(std::string_view name, const Color& c);
  Color getColor(std::string_view name) const;
  void setVector(std::string_view name, const Vec4& v);
  Vec4 getVector(std::string_view name) const;
  void setTexture(std::string_view name, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> getTexture(std::string_view name) const;
  const std::map<std::string, Value, std::less<>>& properties() const { return properties_; }

  // "_Color" and "_MainTex", the values most code touches.
  Color color() const { return getColor("_Color"); }
  void setColor(const Color& c) { setColor("_Color", c); }
  std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
  void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }

  // Opaque queues draw front to back before transparent ones (queue >= 3000) back to front.
  int renderQueue() const { return renderQueue_; }
  void setRenderQueue(int q);
  bool transparent() const { return renderQueue_ >= kTransparentQueue; }
  void setTransparent(bool on) { setRenderQueue(on ? kTransparentQueue : kGeometryQueue); }

 private:
  const Value* find(std::string_view name) const;
  void put(std::string_view name, Value v);

  const Shader* shader_;
  std::string name_;
  std::string assetName_;
  uint64_t id_;
  uint64_t version_ = 1;
  int renderQueue_ = kGeometryQueue;
  std::map<std::string, Value, std::less<>> properties_;
};

}  // namespace ah
