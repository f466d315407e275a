/*
 * Turns a mesh name into a shared mesh with a bounding box, without reading any vertex data. Names
 * starting with "primitive:" use a fixed table of shapes; other names are content files whose glTF
 * JSON is walked from the scene's root nodes, multiplying node matrices down to each mesh and
 * joining the min and max its position accessors state. A weak cache shares each loaded mesh while
 * someone holds it.
 */
#include "engine/render/Mesh.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/Content.h"

namespace ah {

namespace {

using nlohmann::json;

std::optional<BoundingBox> primitiveBounds(const std::string& shape) {
  const Vec3 half(0.5f);
  if (shape == "box" || shape == "cube" || shape == "sphere") return BoundingBox{-half, half};
  if (shape == "capsule" || shape == "cylinder") return BoundingBox{{-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}};
  if (shape == "plane") return BoundingBox{{-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}};
  if (shape == "quad") return BoundingBox{{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
  return std::nullopt;
}

// A full matrix wins over separate parts, and a node with neither gets identity. Elements of the
// wrong type throw a json exception, which loadAsset() catches.
Mat4 nodeMatrix(const json& node) {
  if (auto m = node.find("matrix"); m != node.end() && m->is_array() && m->size() == 16) {
    Mat4 out;
    // glTF lists matrices by column and glm indexes the column first, so element 12 lands in
    // out[3][0], the x translation.
    for (int i = 0; i < 16; ++i) out[i / 4][i % 4] = (*m)[i].get<float>();
    return out;
  }
  Mat4 out(1.0f);
  if (auto t = node.find("translation"); t != node.end() && t->size() == 3)
    out = glm::translate(out, Vec3((*t)[0].get<float>(), (*t)[1].get<float>(), (*t)[2].get<float>()));
  // Each step multiplies on the right, so scale acts on a point first, then rotation, then
  // translation. glTF stores quaternions as x, y, z, w, while the constructor takes w first.
  if (auto r = node.find("rotation"); r != node.end() && r->size() == 4)
    out *= glm::mat4_cast(Quat((*r)[3].get<float>(), (*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>()));
  if (auto s = node.find("scale"); s != node.end() && s->size() == 3)
    out = glm::scale(out, Vec3((*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>()));
  return out;
}

// The JSON part of a .gltf or .glb file.
std::optional<json> readGltfJson(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open mesh file \"" + path + "\"";
    return std::nullopt;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  // A binary file has a 12-byte header, then the first chunk's length at byte 12, its type at 16
  // and its data at 20. Anything else is parsed as plain text.
  if (bytes.size() >= 20 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
    uint32_t length = 0, type = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    std::memcpy(&type, bytes.data() + 16, 4);
    if (type != 0x4E4F534Au || 20 + static_cast<size_t>(length) > bytes.size()) {
      error = "\"" + path + "\": the binary glTF has no JSON chunk";
      return std::nullopt;
    }
    text.assign(bytes.data() + 20, length);
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  // With exceptions turned off, bad text comes back as a discarded value.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "\"" + path + "\" is not valid glTF JSON";
    return std::nullopt;
  }
  return doc;
}

// Union of the position ranges of every mesh in the default scene, node transforms applied
// and Z mirrored into our left-handed frame.
std::optional<BoundingBox> gltfBounds(const std::string& path, std::string& error) {
  auto doc = readGltfJson(path, error);
  if (!doc) return std::nullopt;
  const json& d = *doc;
  const json accessors = d.value("accessors", json::array());
  const json meshes = d.value("meshes", json::array());
  const json nodes = d.value("nodes", json::array());
  BoundingBox box;
  auto addMesh = [&](size_t meshIndex, const Mat4& world) {
    if (meshIndex >= meshes.size()) return;
    for (const json& prim : meshes[meshIndex].value("primitives", json::array())) {
      const json attrs = prim.value("attributes", json::object());
      if (!attrs.contains("POSITION")) continue;
      const size_t a = attrs["POSITION"].get<size_t>();
      if (a >= accessors.size() || !accessors[a].contains("min") || !accessors[a].contains("max")) continue;
      const json& mn = accessors[a]["min"];
      const json& mx = accessors[a]["max"];
      if (mn.size() < 3 || mx.size() < 3) continue;
      BoundingBox local{{mn[0].get<float>(), mn[1].get<float>(), mn[2].get<float>()},
                        {mx[0].get<float>(), mx[1].get<float>(), mx[2].get<float>()}};
      // The mirror stands leftmost, so it acts after all node transforms: a point at z = 3 in the
      // scene ends at z = -3.
      const BoundingBox b = local.transformed(glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * world);
      box.add(b.min);
      box.add(b.max);
    }
  };
  std::function<void(size_t, const Mat4&, int)> visit = [&](size_t n, const Mat4& parent, int depth) {
    // The depth limit ends a walk through nodes that lead back to themselves; depth 64 is still
    // visited, 65 is not.
    if (n >= nodes.size() || depth > 64) return;
    const json& node = nodes[n];
    const Mat4 world = parent * nodeMatrix(node);
    if (node.contains("mesh")) addMesh(node["mesh"].get<size_t>(), world);
    for (const json& c : node.value("children", json::array())) visit(c.get<size_t>(), world, depth + 1);
  };
  const json scenes = d.value("scenes", json::array());
  // The scene index defaults to 0. If no such scene exists, each mesh is added once with an
  // identity transform.
  const size_t scene = d.value("scene", 0);
  if (scene < scenes.size()) {
    for (const json& n : scenes[scene].value("nodes", json::array())) visit(n.get<size_t>(), Mat4(1.0f), 0);
  } else {
    for (size_t m = 0; m < meshes.size(); ++m) addMesh(m, Mat4(1.0f));
  }
  if (box.empty()) {
    error = "\"" + path + "\" holds no mesh with position bounds";
    return std::nullopt;
  }
  return box;
}

std::map<std::string, std::weak_ptr<Mesh>>& cache() {
  static std::map<std::string, std::weak_ptr<Mesh>> c;
  return c;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::loadAsset(const std::string& name, std::string& error) {
  if (auto hit = cache()[name].lock()) return hit;
  std::optional<BoundingBox> bounds;
  if (name.rfind("primitive:", 0) == 0) {
    // The prefix is 10 characters long, so "primitive:box" looks up "box".
    bounds = primitiveBounds(name.substr(10));
    if (!bounds) error = "unknown primitive mesh \"" + name + "\"";
  } else {
    auto path = Content::resolve(name);
    if (!path || !Content::exists(name)) {
      error = "mesh \"" + name + "\" not found under the content folder";
    } else {
      // get() and value() throw on wrong JSON types; here that becomes an ordinary load failure
      // with the mesh name in the message.
      try {
        bounds = gltfBounds(*path, error);
      } catch (const json::exception& e) {
        error = "\"" + name + "\": " + e.what();
        bounds.reset();
      }
    }
  }
  if (!bounds) return nullptr;
  auto mesh = std::make_shared<Mesh>(name, *bounds);
  cache()[name] = mesh;
  return mesh;
}

// Not entered in the cache, so two calls with one name give two separate meshes, and loadAsset()
// won't find either.
std::shared_ptr<Mesh> Mesh::create(std::string name, const BoundingBox& bounds) {
  return std::make_shared<Mesh>(std::move(name), bounds);
}

}  // namespace ah
