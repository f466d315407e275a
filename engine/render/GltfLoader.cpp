/*
 * Reads a glTF 2 model, text or binary, and merges the triangles of its scene into one MeshData.
 * Reader::run() splits the container, parses the JSON, checks the version and loads the buffers;
 * only then can walkScene() descend the nodes and call addMesh(), which fetches vertex data
 * through accessor() and view(). A step that fails records its message with fail() and returns
 * false or nothing, and run() logs it through report(). An error therefore gives no mesh at all,
 * while a primitive that is not made of triangles is skipped with a warning.
 */
#include "engine/render/GltfLoader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace ah {
namespace {

using json = nlohmann::json;

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr uint32_t kChunkBin = 0x004E4942;

// Nothing is returned only when the file cannot be opened; an empty file gives an empty vector.
std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Assembles the little-endian value byte by byte, so neither the host's byte order nor the
// pointer's alignment matters: 67 6C 54 46 reads as 0x46546C67.
uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Gathers six bits per character and emits a byte whenever eight are ready. For "TWFu", T (19) and
// W (22) make 1238 in 12 bits; shifting out the spare 4 gives 77, the letter M. Both the standard
// and the URL alphabet are accepted, line breaks and spaces are skipped, and any other character
// fails the decode.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view s) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  std::vector<uint8_t> out;
  out.reserve(s.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    if (c == '=') break;
    if (c == '\n' || c == '\r' || c == ' ') continue;
    const int v = value(c);
    if (v < 0) return std::nullopt;
    // Bits already written are pushed off the top of the unsigned accumulator; at most six
    // unwritten bits remain before each new character, so none of those are lost.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

// Turns "my%20mesh.bin" into "my mesh.bin". A percent sign without two hex digits after it is
// copied as it stands, so the function cannot fail.
std::string percentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const std::string hex(s.substr(i + 1, 2));
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(v));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Everything one load needs; `fail` records the first error with its place in the file.
class Reader {
 public:
  Reader(std::string name, std::string baseDir) : name_(std::move(name)), baseDir_(std::move(baseDir)) {}

  // Meant for one call per Reader: the buffers and the first error stay in the members and would
  // carry over into a second run.
  std::optional<MeshData> run(std::span<const uint8_t> bytes) {
    if (!split(bytes)) return report();
    // The last argument turns parse exceptions off; bad text yields a discarded value, tested
    // next.
    doc_ = json::parse(jsonText_.begin(), jsonText_.end(), nullptr, false);
    if (doc_.is_discarded() || !doc_.is_object()) {
      fail("", "is not valid JSON");
      return report();
    }
    if (!checkAsset() || !loadBuffers()) return report();
    MeshData mesh;
    if (!walkScene(mesh)) return report();
    // Reached when the scene has no nodes with meshes, or when all their primitives were left out.
    if (mesh.indices.empty()) {
      fail("", "holds no triangles in its scene");
      return report();
    }
    mesh.recalculateBounds();
    return mesh;
  }

 private:
  // A checked byte range in one of buffers_. A stride of 0 means the elements are packed tightly.
  struct View {
    size_t offset = 0, length = 0, stride = 0;
    int buffer = 0;
  };

  std::optional<MeshData> report() {
    Log::errorf("glTF '{}': {}", name_, error_);
    return std::nullopt;
  }

  // Returns false so that callers can fail and return in one statement. Later errors are ignored,
  // which keeps the original cause when outer steps fail in turn.
  bool fail(const std::string& where, const std::string& what) {
    if (error_.empty()) error_ = where.empty() ? what : where + ": " + what;
    return false;
  }

  // Separates the JSON text from the binary chunk of a .glb; a .gltf is all JSON.
  bool split(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || readU32(bytes.data()) != kGlbMagic) {
      jsonText_.assign(bytes.begin(), bytes.end());
      return true;
    }
    // The 12-byte file header plus the 8-byte header of the first chunk.
    if (bytes.size() < 20) return fail("", "binary glTF is shorter than its header");
    const uint32_t version = readU32(bytes.data() + 4);
    const uint32_t length = readU32(bytes.data() + 8);
    if (version != 2) return fail("", fmt::format("binary glTF version {} (only 2 is read)", version));
    // Once this holds, the declared length bounds every later read; bytes after it are ignored.
    if (length > bytes.size()) {
      return fail("", fmt::format("binary glTF says {} bytes but the file has {} (cut short?)", length, bytes.size()));
    }
    size_t pos = 12;
    int chunk = 0;
    while (pos + 8 <= length) {
      const uint32_t chunkLength = readU32(bytes.data() + pos);
      const uint32_t type = readU32(bytes.data() + pos + 4);
      pos += 8;
      // The loop condition keeps pos at or below length here, so the subtraction cannot wrap
      // around.
      if (chunkLength > length - pos) return fail(fmt::format("chunk {}", chunk), "runs past the end of the file");
      const auto* start = bytes.data() + pos;
      if (chunk == 0 && type != kChunkJson) return fail("chunk 0", "is not the JSON chunk");
      if (type == kChunkJson && chunk == 0) jsonText_.assign(start, start + chunkLength);
      // Binary data counts only as the second chunk; other chunks are stepped over.
      if (type == kChunkBin && chunk == 1) binChunk_.assign(start, start + chunkLength);
      pos += chunkLength;
      ++chunk;
    }
    if (chunk == 0) return fail("", "binary glTF has no JSON chunk");
    return true;
  }

  bool checkAsset() {
    const json* asset = member(doc_, "asset");
    if (!asset || !asset->is_object() || !asset->contains("version") || !(*asset)["version"].is_string()) {
      return fail("asset", "missing or has no version");
    }
    const std::string version = (*asset)["version"].get<std::string>();
    // Accepts any minor version, such as "2.0" or "2.1", and refuses "1.0".
    if (!version.starts_with("2.")) return fail("asset.version", "is " + version + " (only 2.x is read)");
    // A file that requires any extension is refused, since reading it without would give a wrong
    // result. Extensions that are merely used are not looked at and do not stop the load.
    if (const json* req = member(doc_, "extensionsRequired"); req && req->is_array() && !req->empty()) {
      return fail("extensionsRequired", "needs " + req->dump() + ", which this loader does not read");
    }
    return true;
  }

  // Returns a pointer into the parsed document, or null when j is not an object or lacks the key,
  // so lookups on malformed nodes need no test beforehand.
  static const json* member(const json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }

  // An unsigned integer field; `fallback` when absent, nothing (and an error) when malformed.
  std::optional<size_t> index(const json& j, const char* key, const std::string& where,
                              std::optional<size_t> fallback = std::nullopt) {
    const json* v = member(j, key);
    if (!v) {
      if (!fallback) fail(where, fmt::format("has no '{}'", key));
      return fallback;
    }
    // Tests the JSON type, not the value, so 3.0 is refused although it is whole.
    if (!v->is_number_integer() && !v->is_number_unsigned()) {
      fail(where + "." + key, "is not a whole number");
      return std::nullopt;
    }
    const auto i = v->get<int64_t>();
    if (i < 0) {
      fail(where + "." + key, "is negative");
      return std::nullopt;
    }
    return static_cast<size_t>(i);
  }

  // A missing list, or a field that is no list, reads as empty. Indices into it then fail the
  // callers' range checks with a proper message. The empty list is static because a reference to
  // it is returned.
  const json& array(const char* key) {
    static const json empty = json::array();
    const json* a = member(doc_, key);
    return a && a->is_array() ? *a : empty;
  }

  // Fills buffers_ in document order, because buffer views refer to buffers by position. Data
  // comes from the binary chunk, a base64 data URI or a separate file.
  bool loadBuffers() {
    const json& buffers = array("buffers");
    for (size_t i = 0; i < buffers.size(); ++i) {
      const std::string where = fmt::format("buffers[{}]", i);
      const json& b = buffers[i];
      auto length = index(b, "byteLength", where);
      if (!length) return false;
      std::vector<uint8_t> data;
      const json* uri = member(b, "uri");
      if (!uri) {
        // Only the first buffer may leave out its uri, and it then stands for the binary chunk.
        if (i != 0 || binChunk_.empty()) return fail(where, "has no uri and there is no binary chunk");
        data = binChunk_;
      } else if (!uri->is_string()) {
        return fail(where + ".uri", "is not a string");
      } else {
        const std::string u = uri->get<std::string>();
        if (u.starts_with("data:")) {
          const size_t comma = u.find(',');
          if (comma == std::string::npos || u.substr(0, comma).find(";base64") == std::string::npos) {
            return fail(where + ".uri", "is a data URI that is not base64");
          }
          auto decoded = decodeBase64(std::string_view(u).substr(comma + 1));
          if (!decoded) return fail(where + ".uri", "holds bad base64");
          data = std::move(*decoded);
        } else {
          // Relative to the model's directory; with no directory known, the path is used as
          // written.
          const std::string file = baseDir_.empty() ? percentDecode(u) : baseDir_ + "/" + percentDecode(u);
          auto bytes = readFile(file);
          if (!bytes) return fail(where + ".uri", "cannot read '" + file + "'");
          data = std::move(*bytes);
        }
      }
      if (data.size() < *length) {
        return fail(where, fmt::format("has {} bytes, fewer than its byteLength {}", data.size(), *length));
      }
      // Drops surplus bytes such as the padding of a binary chunk, so later range checks work
      // against the declared length.
      data.resize(*length);
      buffers_.push_back(std::move(data));
    }
    return true;
  }

  // Checks that the view lies inside its loaded buffer, so accessor() only has to check its
  // elements against the view.
  std::optional<View> view(size_t i, const std::string& where) {
    const json& views = array("bufferViews");
    if (i >= views.size()) {
      fail(where, fmt::format("bufferView {} does not exist", i));
      return std::nullopt;
    }
    const std::string at = fmt::format("bufferViews[{}]", i);
    const json& v = views[i];
    auto buffer = index(v, "buffer", at);
    auto offset = index(v, "byteOffset", at, 0);
    auto length = index(v, "byteLength", at);
    auto stride = index(v, "byteStride", at, 0);
    if (!buffer || !offset || !length || !stride) return std::nullopt;
    if (*buffer >= buffers_.size()) {
      fail(at, fmt::format("buffer {} does not exist", *buffer));
      return std::nullopt;
    }
    if (*offset + *length > buffers_[*buffer].size()) {
      fail(at, "runs past the end of its buffer");
      return std::nullopt;
    }
    return View{*offset, *length, *stride, static_cast<int>(*buffer)};
  }

  // Component sizes in bytes. The cases must match those accessor() decodes; 0 marks an unknown
  // type, which it refuses.
  static size_t componentSize(int64_t type) {
    switch (type) {
      case 5120:
      case 5121: return 1;
      case 5122:
      case 5123: return 2;
      case 5125:
      case 5126: return 4;
      default: return 0;
    }
  }

  static int componentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 0;
  }

  // Reads an accessor as floats (normalised integers scaled to 0..1) or as raw integers.
  std::optional<std::vector<double>> accessor(size_t i, const std::vector<int>& allowedCounts, const std::string& use) {
    const json& accessors = array("accessors");
    if (i >= accessors.size()) {
      fail(use, fmt::format("accessor {} does not exist", i));
      return std::nullopt;
    }
    const std::string at = fmt::format("accessors[{}]", i);
    const json& a = accessors[i];
    if (member(a, "sparse")) {
      fail(at, "is sparse, which this loader does not read");
      return std::nullopt;
    }
    auto count = index(a, "count", at);
    auto offset = index(a, "byteOffset", at, 0);
    auto componentType = index(a, "componentType", at);
    if (!count || !offset || !componentType) return std::nullopt;
    const json* typeField = member(a, "type");
    const int components = typeField && typeField->is_string() ? componentCount(typeField->get<std::string>()) : 0;
    const size_t size = componentSize(static_cast<int64_t>(*componentType));
    if (components == 0 || size == 0) {
      fail(at, "has an unknown type or componentType");
      return std::nullopt;
    }
    if (std::find(allowedCounts.begin(), allowedCounts.end(), components) == allowedCounts.end()) {
      fail(at, fmt::format("has {} components, which {} cannot take", components, use));
      return std::nullopt;
    }
    const json* normalisedField = member(a, "normalized");
    const bool normalised = normalisedField && normalisedField->is_boolean() && normalisedField->get<bool>();
    // Doubles hold 32-bit integers and floats exactly, so one result type serves both indices and
    // attributes.
    std::vector<double> out(*count * static_cast<size_t>(components), 0.0);
    // SIZE_MAX stands for an absent view, to tell it from an error, which gives nothing.
    auto viewIndex = index(a, "bufferView", at, SIZE_MAX);
    if (!viewIndex) return std::nullopt;
    if (*viewIndex == SIZE_MAX) return out;  // no view: all zeros, as the format says
    auto v = view(*viewIndex, at);
    if (!v) return std::nullopt;
    const size_t element = size * static_cast<size_t>(components);
    const size_t stride = v->stride ? v->stride : element;
    // The last element needs only its own bytes, not a full stride: three elements of 12 bytes at
    // stride 16 need 16 * 2 + 12 = 44. The count test keeps count - 1 from wrapping at zero.
    if (*count > 0 && *offset + stride * (*count - 1) + element > v->length) {
      fail(at, fmt::format("{} elements do not fit in bufferView {}", *count, *viewIndex));
      return std::nullopt;
    }
    const uint8_t* base = buffers_[static_cast<size_t>(v->buffer)].data() + v->offset + *offset;
    for (size_t e = 0; e < *count; ++e) {
      for (int c = 0; c < components; ++c) {
        const uint8_t* p = base + e * stride + static_cast<size_t>(c) * size;
        double value = 0.0;
        switch (*componentType) {
          // Signed types have one more negative step than positive ones: -128 / 127 falls just
          // below -1 and is clamped to it.
          case 5120: value = normalised ? std::max(static_cast<int8_t>(*p) / 127.0, -1.0) : static_cast<int8_t>(*p); break;
          case 5121: value = normalised ? *p / 255.0 : *p; break;
          case 5122: {
            int16_t s;
            // Copied rather than read through a cast pointer, because the bytes may not be aligned
            // for the type.
            std::memcpy(&s, p, 2);
            value = normalised ? std::max(s / 32767.0, -1.0) : s;
            break;
          }
          case 5123: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            value = normalised ? s / 65535.0 : s;
            break;
          }
          case 5125: value = readU32(p); break;
          case 5126: {
            float f;
            std::memcpy(&f, p, 4);
            value = f;
            break;
          }
          default: break;
        }
        out[e * static_cast<size_t>(components) + static_cast<size_t>(c)] = value;
      }
    }
    return out;
  }

  // Produces the node's local transform. Absent fields keep their identity defaults, and a matrix,
  // when given, wins over translation, rotation and scale.
  bool nodeMatrix(const json& node, const std::string& at, glm::mat4& m) {
    auto floats = [&](const char* key, size_t n, std::vector<float>& out) {
      const json* v = member(node, key);
      if (!v) return true;
      if (!v->is_array() || v->size() != n) return fail(at + "." + key, fmt::format("is not {} numbers", n));
      out.clear();
      for (const auto& x : *v) {
        if (!x.is_number()) return fail(at + "." + key, "is not all numbers");
        out.push_back(x.get<float>());
      }
      return true;
    };
    std::vector<float> matrix, t{0, 0, 0}, r{0, 0, 0, 1}, s{1, 1, 1};
    if (!floats("matrix", 16, matrix) || !floats("translation", 3, t) || !floats("rotation", 4, r) ||
        !floats("scale", 3, s)) {
      return false;
    }
    if (!matrix.empty()) {
      m = glm::make_mat4(matrix.data());  // column-major, like glm
      return true;
    }
    // glTF stores a quaternion as x, y, z, w, while this constructor takes w first.
    const glm::quat q(r[3], r[0], r[1], r[2]);
    // Points are scaled first, then rotated, then moved.
    m = glm::translate(glm::mat4(1.0f), glm::vec3(t[0], t[1], t[2])) * glm::mat4_cast(glm::normalize(q)) *
        glm::scale(glm::mat4(1.0f), glm::vec3(s[0], s[1], s[2]));
    return true;
  }

  // Starts from the roots of the chosen scene, scene 0 if none is named, and visits each subtree
  // depth first. A scene without a node list has no roots, which run() later reports as holding no
  // triangles.
  bool walkScene(MeshData& mesh) {
    const json& nodes = array("nodes");
    std::vector<size_t> roots;
    const json& scenes = array("scenes");
    if (!scenes.empty()) {
      auto sceneIndex = index(doc_, "scene", "", 0);
      if (!sceneIndex) return false;
      if (*sceneIndex >= scenes.size()) return fail("scene", fmt::format("scene {} does not exist", *sceneIndex));
      const json* list = member(scenes[*sceneIndex], "nodes");
      if (list && list->is_array()) {
        for (const auto& n : *list) {
          if (!n.is_number_unsigned()) return fail(fmt::format("scenes[{}].nodes", *sceneIndex), "holds a bad index");
          roots.push_back(n.get<size_t>());
        }
      }
    } else {
      // No scene: every node that is nobody's child.
      std::set<size_t> children;
      for (const auto& n : nodes) {
        if (const json* c = member(n, "children"); c && c->is_array()) {
          for (const auto& x : *c) {
            if (x.is_number_unsigned()) children.insert(x.get<size_t>());
          }
        }
      }
      for (size_t i = 0; i < nodes.size(); ++i) {
        if (!children.count(i)) roots.push_back(i);
      }
    }
    // Marks the nodes between the root and the current one, not all those seen. A node reached by
    // two separate paths is therefore added twice, while a loop is caught before it recurses for
    // ever.
    std::vector<bool> onPath(nodes.size(), false);
    std::function<bool(size_t, const glm::mat4&)> visit = [&](size_t i, const glm::mat4& parent) {
      const std::string at = fmt::format("nodes[{}]", i);
      if (i >= nodes.size()) return fail(at, "does not exist");
      if (onPath[i]) return fail(at, "is its own ancestor");
      onPath[i] = true;
      glm::mat4 local(1.0f);
      if (!nodeMatrix(nodes[i], at, local)) return false;
      // The parent's transform is applied after the local one, so moves accumulate: a child at x =
      // 2 under a parent at x = 5 lands at x = 7.
      const glm::mat4 world = parent * local;
      if (const json* m = member(nodes[i], "mesh")) {
        if (!m->is_number_unsigned()) return fail(at + ".mesh", "is not an index");
        if (!addMesh(m->get<size_t>(), world, mesh)) return false;
      }
      if (const json* c = member(nodes[i], "children")) {
        if (!c->is_array()) return fail(at + ".children", "is not a list");
        for (const auto& x : *c) {
          if (!x.is_number_unsigned()) return fail(at + ".children", "holds a bad index");
          if (!visit(x.get<size_t>(), world)) return false;
        }
      }
      // Unmarked on the way out so that another branch may use the node. Failures return without
      // this, as they end the whole walk.
      onPath[i] = false;
      return true;
    };
    for (size_t r : roots) {
      if (!visit(r, glm::mat4(1.0f))) return false;
    }
    return true;
  }

  // Converts each triangle primitive into its own part, with vertices already in place, and
  // appends it to the result. A mesh used by several nodes is read again for each, because the
  // transform is baked into the vertices.
  bool addMesh(size_t meshIndex, const glm::mat4& world, MeshData& mesh) {
    const json& meshes = array("meshes");
    const std::string at = fmt::format("meshes[{}]", meshIndex);
    if (meshIndex >= meshes.size()) return fail(at, "does not exist");
    const json* primitives = member(meshes[meshIndex], "primitives");
    if (!primitives || !primitives->is_array()) return fail(at, "has no primitives");
    // Into our left-handed frame: mirror Z on both sides of the node transform.
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
    // World transform first, then Z negated: under an identity node (1, 2, 3) becomes (1, 2, -3).
    const glm::mat4 toOurs = flip * world;
    // The inverse transpose keeps normals perpendicular to their surface when a node scales its
    // axes unequally.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toOurs)));
    // A mirroring node turns front faces into back faces; swap two corners to undo it.
    const bool mirrored = glm::determinant(glm::mat3(world)) < 0.0f;
    for (size_t p = 0; p < primitives->size(); ++p) {
      const std::string pat = fmt::format("{}.primitives[{}]", at, p);
      const json& prim = (*primitives)[p];
      // glTF's default mode is 4, a plain triangle list, so a missing mode passes.
      auto mode = index(prim, "mode", pat, 4);
      if (!mode) return false;
      if (*mode != 4) {
        Log::warningf("glTF '{}': {} draws mode {}, not triangles; left out", name_, pat, *mode);
        continue;
      }
      const json* attributes = member(prim, "attributes");
      if (!attributes || !attributes->is_object()) return fail(pat, "has no attributes");
      auto position = index(*attributes, "POSITION", pat + ".attributes");
      if (!position) return false;
      auto positions = accessor(*position, {3}, "POSITION");
      if (!positions) return false;
      const size_t n = positions->size() / 3;
      MeshData part;
      part.positions.resize(n);
      for (size_t v = 0; v < n; ++v) {
        const glm::vec4 p4 = toOurs * glm::vec4((*positions)[v * 3], (*positions)[v * 3 + 1], (*positions)[v * 3 + 2], 1.0);
        part.positions[v] = glm::vec3(p4);
      }
      // An absent attribute gives an empty list, which is no error; nothing is returned only when
      // the attribute is present but bad.
      auto optional = [&](const char* name, std::vector<int> counts) -> std::optional<std::vector<double>> {
        const json* a = member(*attributes, name);
        if (!a) return std::vector<double>{};
        if (!a->is_number_unsigned()) {
          fail(pat + ".attributes." + name, "is not an index");
          return std::nullopt;
        }
        return accessor(a->get<size_t>(), counts, name);
      };
      auto normals = optional("NORMAL", {3});
      auto uvs = optional("TEXCOORD_0", {2});
      auto colors = optional("COLOR_0", {3, 4});
      if (!normals || !uvs || !colors) return false;
      // Vertices share one index across all attributes, so each list must cover exactly the n
      // positions.
      if (!normals->empty() && normals->size() != n * 3) return fail(pat, "NORMAL and POSITION counts differ");
      if (!uvs->empty() && uvs->size() != n * 2) return fail(pat, "TEXCOORD_0 and POSITION counts differ");
      if (!colors->empty() && colors->size() != n * 3 && colors->size() != n * 4) {
        return fail(pat, "COLOR_0 and POSITION counts differ");
      }
      // Texture coordinates always get n entries, zero when the file has none, whereas colours
      // stay empty when absent.
      part.uvs.resize(n, glm::vec2(0.0f));
      for (size_t v = 0; v < n && !uvs->empty(); ++v) {
        // Flips v, whose origin is at the top in glTF: 0.25 becomes 0.75.
        part.uvs[v] = glm::vec2((*uvs)[v * 2], 1.0 - (*uvs)[v * 2 + 1]);
      }
      if (!colors->empty()) {
        // Gives 3 or 4 values per colour. n cannot be zero here, since a non-empty list has just
        // matched a multiple of it.
        const size_t c = colors->size() / n;
        part.colors.resize(n);
        for (size_t v = 0; v < n; ++v) {
          part.colors[v] = glm::vec4((*colors)[v * c], (*colors)[v * c + 1], (*colors)[v * c + 2],
                                     c == 4 ? (*colors)[v * c + 3] : 1.0);
        }
      }
      if (const json* ix = member(prim, "indices")) {
        if (!ix->is_number_unsigned()) return fail(pat + ".indices", "is not an index");
        const json& accessors = array("accessors");
        const size_t ai = ix->get<size_t>();
        // Checks the type before decoding, as accessor() itself would accept floats or signed
        // values. An accessor that does not exist is left for accessor() to report.
        if (ai < accessors.size()) {
          const json* ct = member(accessors[ai], "componentType");
          if (ct && ct->is_number() && ct->get<int>() != 5121 && ct->get<int>() != 5123 && ct->get<int>() != 5125) {
            return fail(fmt::format("accessors[{}]", ai), "indices must be unsigned byte, short or int");
          }
        }
        auto indices = accessor(ai, {1}, "indices");
        if (!indices) return false;
        for (double d : *indices) {
          // Indices count from the first vertex of this part, so the highest allowed is n - 1.
          if (d >= static_cast<double>(n)) {
            return fail(pat + ".indices", fmt::format("index {} is past the {} vertices", d, n));
          }
          part.indices.push_back(static_cast<uint32_t>(d));
        }
      } else {
        // Without indices the vertices form triangles in order: 0, 1, 2, then 3, 4, 5.
        for (size_t v = 0; v < n; ++v) part.indices.push_back(static_cast<uint32_t>(v));
      }
      // The swap below steps through whole triangles and relies on this.
      if (part.indices.size() % 3 != 0) return fail(pat, "index count is not a multiple of three");
      if (mirrored) {
        // Triangle 0, 1, 2 becomes 0, 2, 1. The sign comes from world alone, so the Z flip by
        // itself causes no swap.
        for (size_t t = 0; t < part.indices.size(); t += 3) std::swap(part.indices[t + 1], part.indices[t + 2]);
      }
      if (normals->empty()) {
        // Runs after the swap, so the normals are worked out from the final corner order.
        part.recalculateNormals();
      } else {
        part.normals.resize(n);
        for (size_t v = 0; v < n; ++v) {
          const glm::vec3 nn = normalMatrix * glm::vec3((*normals)[v * 3], (*normals)[v * 3 + 1], (*normals)[v * 3 + 2]);
          const float len = glm::length(nn);
          // Transforming may change the length, so normals are scaled back to 1; a zero normal
          // becomes straight up instead of dividing by zero.
          part.normals[v] = len > 0.0f ? nn / len : glm::vec3(0, 1, 0);
        }
      }
      part.recalculateBounds();
      mesh.append(part, true);
    }
    return true;
  }

  // error_ is empty until the first failure; name_ serves only messages, baseDir_ only buffer
  // files.
  std::string name_, baseDir_, error_;
  std::string jsonText_;
  std::vector<uint8_t> binChunk_;
  std::vector<std::vector<uint8_t>> buffers_;
  json doc_;
};

}  // namespace

std::optional<MeshData> GltfLoader::load(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes) {
    Log::errorf("glTF '{}': cannot open the file", path);
    return std::nullopt;
  }
  // Buffer files are looked up next to the model: "models/a.gltf" gives "models", and a bare file
  // name gives an empty directory.
  const size_t slash = path.find_last_of('/');
  return loadFromMemory(*bytes, path, slash == std::string::npos ? "" : path.substr(0, slash));
}

std::optional<MeshData> GltfLoader::loadFromMemory(std::span<const uint8_t> bytes, const std::string& name,
                                                   const std::string& baseDir) {
  // The reader checks every field it touches; this only guards against a library surprise.
  try {
    return Reader(name, baseDir).run(bytes);
  } catch (const std::exception& e) {
    Log::errorf("glTF '{}': {}", name, e.what());
    return std::nullopt;
  }
}

}  // namespace ah
