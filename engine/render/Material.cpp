/*
 * Keeps shader values by name and builds materials from JSON files. The setters for values go
 * through put(), which stores a whole tagged Value and raises the version; the getters go through
 * find() and convert between kinds where they can. loadAsset() fills a new material through those
 * same setters and shares one instance per name for as long as someone holds it, since the cache
 * keeps only weak pointers.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace ah {

namespace {
std::atomic<uint64_t> gNextMaterialId{1};

std::map<std::string, std::weak_ptr<Material>>& cache() {
  static std::map<std::string, std::weak_ptr<Material>> c;
  return c;
}

bool isColorName(std::string_view name) { return name.find("Color") != std::string_view::npos; }
}  // namespace

// Members initialise in declaration order, so assetName_ copies name_ after the parameter has been
// moved into it. The shader is kept by pointer and not owned, so it must outlive the material.
Material::Material(const Shader& shader, std::string name)
    : shader_(&shader), name_(std::move(name)), assetName_(name_), id_(gNextMaterialId++) {
  // Colours a shader reads start white so an untouched material shows its texture as is.
  for (const Shader::Property& p : shader.properties()) {
    if (p.type == ShaderPropertyType::Color && p.name == "_Color") put(p.name, {ShaderPropertyType::Color, 0, Vec4(1.0f), {}});
    if (p.name == "_MainTex_ST") put(p.name, {ShaderPropertyType::Vector, 0, Vec4(1, 1, 0, 0), {}});
  }
  // put() raised the version for each default above; with both set it would stand at 3.
  version_ = 1;
}

// The version is not copied and starts at 1 again; the new id tells the copy apart. Textures stay
// shared, since only their pointers are copied.
Material::Material(const Material& other)
    : shader_(other.shader_),
      name_(other.name_),
      assetName_(other.assetName_),
      id_(gNextMaterialId++),
      renderQueue_(other.renderQueue_),
      properties_(other.properties_) {}

std::shared_ptr<Material> Material::create(std::string_view shaderName, std::string name) {
  const Shader* s = Shader::find(shaderName);
  if (!s) return nullptr;
  return std::make_shared<Material>(*s, std::move(name));
}

std::shared_ptr<Material> Material::loadAsset(const std::string& name, std::string& error) {
  // A miss leaves an empty entry in the map, and a failed load does not fill it, so the next call
  // tries the file again.
  if (auto hit = cache()[name].lock()) return hit;
  const std::string file = name.ends_with(".json") ? name : "materials/" + name + ".json";
  auto doc = Content::readJson(file, error);
  if (!doc) return nullptr;
  if (!doc->is_object() || !(*doc)["shader"].is_string()) {
    error = file + ": a material needs a \"shader\" name";
    return nullptr;
  }
  const std::string shaderName = (*doc)["shader"].get<std::string>();
  const Shader* shader = Shader::find(shaderName);
  if (!shader) {
    error = file + "/shader: unknown shader \"" + shaderName + "\"";
    return nullptr;
  }
  auto mat = std::make_shared<Material>(*shader, name);
  if (doc->contains("properties")) {
    const auto& props = (*doc)["properties"];
    if (!props.is_object()) {
      error = file + "/properties: expected an object";
      return nullptr;
    }
    for (const auto& [key, v] : props.items()) {
      const std::string at = file + "/properties/" + key;
      if (v.is_number()) {
        mat->setFloat(key, v.get<float>());
      } else if (v.is_string()) {
        auto tex = Texture::loadAsset(v.get<std::string>(), error);
        if (!tex) {
          error = at + ": " + error;
          return nullptr;
        }
        mat->setTexture(key, std::move(tex));
      } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Three numbers get a last component of 1, so [1, 0, 0] becomes opaque red (1, 0, 0, 1).
        Vec4 vec(0.0f, 0.0f, 0.0f, v.size() == 3 ? 1.0f : 0.0f);
        for (size_t i = 0; i < v.size(); ++i) {
          if (!v[i].is_number()) {
            error = at + ": expected numbers";
            return nullptr;
          }
          vec[static_cast<int>(i)] = v[i].get<float>();
        }
        // The name is only a first guess; if the shader declares the property, its type decides.
        bool colour = isColorName(key);
        for (const Shader::Property& p : shader->properties()) {
          if (p.name == key) colour = p.type == ShaderPropertyType::Color;
        }
        if (colour) mat->setColor(key, Color(vec.x, vec.y, vec.z, vec.w));
        else mat->setVector(key, vec);
      } else {
        error = at + ": expected a number, a colour or a texture path";
        return nullptr;
      }
    }
  }
  if (doc->contains("renderQueue")) {
    if (!(*doc)["renderQueue"].is_number_integer()) {
      error = file + "/renderQueue: expected an integer";
      return nullptr;
    }
    mat->setRenderQueue((*doc)["renderQueue"].get<int>());
  }
  // Read after renderQueue and overwrites it: 3100 with transparent true ends at 3000, and 2500
  // with false ends at 2000.
  if (doc->contains("transparent")) {
    if (!(*doc)["transparent"].is_boolean()) {
      error = file + "/transparent: expected true or false";
      return nullptr;
    }
    mat->setTransparent((*doc)["transparent"].get<bool>());
  }
  // Cached only once everything has parsed, so a half-filled material is never shared.
  cache()[name] = mat;
  return mat;
}

// Values stay stored under their names, even ones the new shader doesn't declare, and the
// constructor's defaults are not put in again.
bool Material::setShader(std::string_view name) {
  const Shader* s = Shader::find(name);
  if (!s) return false;
  shader_ = s;
  ++version_;
  return true;
}

const Material::Value* Material::find(std::string_view name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : &it->second;
}

// Replaces the whole Value, so a name can change type. The version rises even when the new value
// equals the old one.
void Material::put(std::string_view name, Value v) {
  auto it = properties_.find(name);
  if (it == properties_.end()) properties_.emplace(std::string(name), std::move(v));
  else it->second = std::move(v);
  ++version_;
}

bool Material::hasProperty(std::string_view name) const { return find(name) || shader_->hasProperty(name); }

// Fills the vector too, so a float of 0.5 reads back from getVector() as 0.5 in all four
// components.
void Material::setFloat(std::string_view name, float v) { put(name, {ShaderPropertyType::Float, v, Vec4(v), {}}); }

float Material::getFloat(std::string_view name) const {
  const Value* v = find(name);
  if (!v) return 0.0f;
  // Colours and vectors give their first component; a texture gives 0, because setTexture() stores
  // a zero vector.
  return v->type == ShaderPropertyType::Float ? v->f : v->v.x;
}

void Material::setColor(std::string_view name, const Color& c) {
  put(name, {ShaderPropertyType::Color, c.r, c.toVec4(), {}});
}

Color Material::getColor(std::string_view name) const {
  const Value* v = find(name);
  if (!v || v->type == ShaderPropertyType::Texture) return Color::clear();
  return {v->v.x, v->v.y, v->v.z, v->v.w};
}

void Material::setVector(std::string_view name, const Vec4& vec) {
  put(name, {ShaderPropertyType::Vector, vec.x, vec, {}});
}

Vec4 Material::getVector(std::string_view name) const {
  const Value* v = find(name);
  return v && v->type != ShaderPropertyType::Texture ? v->v : Vec4(0.0f);
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture> t) {
  put(name, {ShaderPropertyType::Texture, 0, Vec4(0.0f), std::move(t)});
}

std::shared_ptr<Texture> Material::getTexture(std::string_view name) const {
  const Value* v = find(name);
  return v ? v->texture : nullptr;
}

void Material::setRenderQueue(int q) {
  renderQueue_ = q;
  ++version_;
}

}  // namespace ah
