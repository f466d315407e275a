/*
 * Turns a compact JSON level layout into a full scene, glTF meshes and prefab files. expand hands
 * the layout to an Expander, whose run first fills the lookup tables (defaults, surfaces, storeys,
 * templates) and then walks areas, walls and stairs. Those write scene objects and colliders
 * directly, while their visible faces are cut on a grid and gathered in batches_, which become one
 * mesh per batch at the end. Layout problems go to a shared error list and work mostly continues,
 * so one run can report several. placeAt works separately, on a scene that is already expanded.
 */
#include "tools/levelgen/LayoutExpander.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <numbers>
#include <optional>
#include <set>
#include <tuple>

namespace ah::levelgen {
namespace {

using json = nlohmann::json;

// Double precision, so that cutting and cell lookup work on unrounded values. quad narrows to
// float and arr rounds to four decimals on the way out.
struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Rounded so the scene reads cleanly and repeated runs give the same bytes.
double tidy(double v) {
  const double r = std::round(v * 10000.0) / 10000.0;
  // Turns a negative zero into a plain one: -0.00001 rounds to -0.0, which would otherwise be
  // written with its sign.
  return r == 0.0 ? 0.0 : r;
}
json arr(V3 v) { return json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

// Packs three bytes into 24 bits and emits them as four 6-bit characters, padding a short tail
// with =. The single byte 77 becomes 77 << 16, whose first two groups are 19 and 16, so the result
// is TQ==.
std::string b64(const std::vector<uint8_t>& bytes) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
    out += t[(n >> 18) & 63];
    out += t[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? t[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? t[n & 63] : '=';
  }
  return out;
}

// What a surface name in the layout stands for. quad divides world coordinates by tile, so a
// larger value spreads the texture over more metres.
struct Surface {
  std::string material;
  double tile = 2.0;  // metres a texture repeat covers
};

// y is the floor level that areas, walls and stairs build up from. height is the default for a
// wall's height, an area's ceiling and a stair's rise.
struct Storey {
  double y = 0;
  double height = 4;
};

// The six faces in the order +x, -x, +y, -y, +z, -z; an empty name leaves the face out.
using Faces = std::array<std::string, 6>;
// A key's position here is its index into Faces, and visualBox tests the same indices, so the two
// orders must change together.
const std::array<const char*, 6> kFaceKeys = {"+x", "-x", "+y", "-y", "+z", "-z"};

// One merged mesh: a material within one cell of the level.
struct Batch {
  // Kept in step: vertex v starts at pos[3v], nrm[3v] and uv[2v], and idx counts vertices, not
  // floats.
  std::vector<float> pos, nrm, uv;
  std::vector<uint32_t> idx;
  // The bounds start inverted, so the first vertex added sets both.
  std::array<float, 3> mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
};

// Good for a single run: it keeps references to the caller's layout and error list, and run moves
// out_ away when it is done. The order of steps in run matters, because later ones look up what
// earlier ones stored.
class Expander {
 public:
  Expander(const json& layout, std::vector<std::string>& errors) : L_(layout), errors_(errors) {}

  Expansion run() {
    if (!L_.is_object()) {
      fail("", "the layout must be a JSON object");
      return {};
    }
    sceneName_ = L_.value("scene", std::string("level"));
    readDefaults();
    readSurfaces();
    readStoreys();
    // Has to come before areas and walls, because fixture rejects a template name that is not yet
    // in templates_.
    writeTemplates();
    json objects = json::array();
    json areas = {{"name", "Areas"}, {"children", json::array()}};
    forEach("areas", [&](const json& a, const std::string& p) { areas["children"].push_back(area(a, p)); });
    json walls = {{"name", "Walls"}, {"children", json::array()}};
    std::map<std::string, size_t> wallGroups;
    forEach("walls", [&](const json& w, const std::string& p) {
      const std::string storey = w.value("storey", std::string());
      // Keeps the index of each storey's group and not a reference to it, since a later push_back
      // can move the groups in memory. Walls of one storey share a group, and groups appear in the
      // order their storeys are first used.
      auto [it, fresh] = wallGroups.emplace(storey, walls["children"].size());
      if (fresh) walls["children"].push_back({{"name", storey.empty() ? "Walls" : storey}, {"children", json::array()}});
      wall(w, p, walls["children"][it->second]["children"]);
    });
    json stairs = {{"name", "Stairs"}, {"children", json::array()}};
    forEach("stairs", [&](const json& s, const std::string& p) { stairs["children"].push_back(stair(s, p)); });
    // Must stay after the areas, walls and stairs have been expanded: batches_ is complete only
    // then, and faces added later would be in no mesh. Geometry still comes first in the scene
    // because the other groups are pushed after it.
    objects.push_back(geometryRoot());
    objects.push_back(std::move(walls));
    objects.push_back(std::move(stairs));
    objects.push_back(std::move(areas));
    // Ready-made scene objects pass through unchanged, without any of the layout checks.
    forEach("objects", [&](const json& o, const std::string&) { objects.push_back(o); });

    out_.scene = json::object();
    out_.scene["// "] = fmt::format("Generated from layouts/{}.json by ah_levelgen: edit the layout, not this file.", sceneName_);
    if (auto s = L_.find("settings"); s != L_.end()) out_.scene["settings"] = *s;
    out_.scene["objects"] = std::move(objects);
    return std::move(out_);
  }

 private:
  // Records the problem and returns normally, so the caller has to leave or pick a fallback by
  // itself.
  void fail(const std::string& path, const std::string& what) { errors_.push_back((path.empty() ? "/" : path) + ": " + what); }

  template <class F>
  void forEach(const char* key, F&& f) {
    // A missing key counts as an empty list, while a value that is not an array is an error. The
    // path given to f, such as /walls/3, becomes the start of its error messages.
    auto it = L_.find(key);
    if (it == L_.end()) return;
    if (!it->is_array()) return fail(std::string("/") + key, "expected an array");
    for (size_t i = 0; i < it->size(); ++i) f((*it)[i], fmt::format("/{}/{}", key, i));
  }

  // A missing key is an error only when there is no fallback, but a value of the wrong type is
  // reported either way and then replaced by the fallback. An empty result therefore means that an
  // error has been recorded.
  std::optional<double> num(const json& o, const char* key, const std::string& path, std::optional<double> fallback = {}) {
    auto it = o.find(key);
    if (it == o.end()) {
      if (!fallback) fail(path, fmt::format("needs \"{}\"", key));
      return fallback;
    }
    if (!it->is_number()) {
      fail(path + "/" + key, "expected a number");
      return fallback;
    }
    return it->get<double>();
  }

  // Accepts exactly n numbers. With required set to false a missing key passes silently, so an
  // empty result may mean absent or malformed; the optional callers carry on with a default in
  // both cases.
  std::optional<std::vector<double>> nums(const json& o, const char* key, size_t n, const std::string& path, bool required = true) {
    auto it = o.find(key);
    if (it == o.end()) {
      if (required) fail(path, fmt::format("needs \"{}\"", key));
      return std::nullopt;
    }
    if (!it->is_array() || it->size() != n ||
        !std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); })) {
      fail(path + "/" + key, fmt::format("expected {} numbers", n));
      return std::nullopt;
    }
    return it->get<std::vector<double>>();
  }

  // value throws on a wrong type, which ends the whole expansion in expand's handler, unlike num,
  // which reports it and goes on. cell has to be above zero, since quad and cuts divide by it.
  void readDefaults() {
    const json d = L_.value("defaults", json::object());
    wallThickness_ = d.value("wallThickness", 0.2);
    slab_ = d.value("slab", 0.2);
    doorHeight_ = d.value("doorHeight", 2.2);
    sill_ = d.value("windowSill", 1.0);
    windowTop_ = d.value("windowTop", 2.6);
    cell_ = d.value("cell", 16.0);
    glass_ = d.value("glass", std::string());
  }

  // The short form gives just a material name and a repeat of 2 metres; the object form can set
  // tile as well. It runs before the geometry steps because surfaceOf checks names against this
  // table.
  void readSurfaces() {
    const json s = L_.value("surfaces", json::object());
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string p = "/surfaces/" + it.key();
      if (it->is_string()) {
        surfaces_[it.key()] = {it->get<std::string>(), 2.0};
      } else if (it->is_object() && it->contains("material") && (*it)["material"].is_string()) {
        surfaces_[it.key()] = {(*it)["material"].get<std::string>(), it->value("tile", 2.0)};
      } else {
        fail(p, "expected a material name or {\"material\", \"tile\"}");
      }
    }
  }

  void readStoreys() {
    const json s = L_.value("storeys", json::object());
    for (auto it = s.begin(); it != s.end(); ++it) {
      const std::string p = "/storeys/" + it.key();
      Storey st;
      st.y = num(*it, "y", p, 0.0).value_or(0.0);
      st.height = num(*it, "height", p, 4.0).value_or(4.0);
      storeys_[it.key()] = st;
    }
  }

  // Gives back a copy of the named storey. The callers stop on an empty result, since there is no
  // floor level to build from.
  std::optional<Storey> storey(const json& o, const std::string& path) {
    const std::string name = o.value("storey", std::string());
    auto it = storeys_.find(name);
    if (it == storeys_.end()) {
      fail(path + "/storey", fmt::format("unknown storey \"{}\"", name));
      return std::nullopt;
    }
    return it->second;
  }

  // A surface name, or empty (face left out) for null/false; unknown names are errors.
  std::string surfaceOf(const json& v, const std::string& path) {
    if (v.is_null() || (v.is_boolean() && !v.get<bool>())) return {};
    if (!v.is_string()) {
      fail(path, "expected a surface name");
      return {};
    }
    // The unknown name is still returned, so the geometry step goes on and can report further
    // errors in the same run.
    if (!surfaces_.count(v.get<std::string>())) fail(path, fmt::format("unknown surface \"{}\"", v.get<std::string>()));
    return v.get<std::string>();
  }

  // The whole box in one surface, with per-face exceptions from a "faces" block.
  Faces faces(const std::string& all, const json& o, const std::string& path) {
    Faces f;
    f.fill(all);
    if (auto it = o.find("faces"); it != o.end()) {
      if (!it->is_object()) {
        fail(path + "/faces", "expected an object keyed by \"+x\", \"-x\", \"+y\", \"-y\", \"+z\", \"-z\"");
        return f;
      }
      // With the surface plaster and faces {"-z": "brick", "+y": null}, index 5 becomes brick,
      // index 2 becomes empty so the top is not drawn, and the other four stay plaster.
      for (auto k = it->begin(); k != it->end(); ++k) {
        auto at = std::find(kFaceKeys.begin(), kFaceKeys.end(), k.key());
        if (at == kFaceKeys.end()) {
          fail(path + "/faces/" + k.key(), "unknown face");
          continue;
        }
        f[size_t(at - kFaceKeys.begin())] = surfaceOf(*k, path + "/faces/" + k.key());
      }
    }
    return f;
  }

  // ---- geometry ----

  void quad(const std::string& surface, V3 p0, V3 p1, V3 p2, V3 p3, V3 n, int axis) {
    const Surface& s = surfaces_[surface];
    // The centre picks the cell because corners can lie on a cell border: with 16 m cells, a quad
    // from x 0 to 16 has its centre at 8 and lands in cell 0, while its far corner alone would
    // give cell 1.
    const V3 c = (p0 + p2) * 0.5;
    const auto key = std::make_tuple(s.material, int(std::floor(c.x / cell_)), int(std::floor(c.y / 4.0)),
                                     int(std::floor(c.z / cell_)));
    // Keyed by material and not by surface name, so two surfaces that differ only in tile share a
    // mesh. That works because the tile is already divided into the coordinates stored per vertex.
    Batch& b = batches_[key];
    // Front faces wind counter-clockwise as seen from outside: cross(c - a, b - a) points out.
    if (dot(cross(p2 - p0, p1 - p0), n) < 0) std::swap(p1, p3);
    // Each quad brings four vertices of its own, since faces that meet at an edge can differ in
    // normal and texture coordinates. Its indices count from here.
    const uint32_t base = uint32_t(b.pos.size() / 3);
    for (V3 p : {p0, p1, p2, p3}) {
      b.pos.insert(b.pos.end(), {float(p.x), float(p.y), float(p.z)});
      b.nrm.insert(b.nrm.end(), {float(n.x), float(n.y), float(n.z)});
      // World-space texture coordinates, so a long wall tiles instead of stretching.
      double u = 0, v = 0;
      // On walls v follows the height and u the horizontal direction; on floors and ceilings u
      // follows x and v follows z. Coordinates depend on position alone, so the pattern runs on
      // across the cuts made by face.
      if (axis == 0) u = p.z, v = p.y;
      if (axis == 1) u = p.x, v = p.z;
      if (axis == 2) u = p.x, v = p.y;
      b.uv.insert(b.uv.end(), {float(u / s.tile), float(v / s.tile)});
      b.mn = {std::min(b.mn[0], float(p.x)), std::min(b.mn[1], float(p.y)), std::min(b.mn[2], float(p.z))};
      b.mx = {std::max(b.mx[0], float(p.x)), std::max(b.mx[1], float(p.y)), std::max(b.mx[2], float(p.z))};
    }
    // Both triangles start at p0 and share the diagonal to p2, so swapping p1 and p3 above
    // reverses the winding of both.
    b.idx.insert(b.idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // Cuts [lo, hi] at the multiples of `step` inside it.
  static std::vector<double> cuts(double lo, double hi, double step) {
    // floor(lo / step) + 1 finds the first multiple strictly above lo, for negative values too:
    // cutting -5 to 20 at 16 gives -5, 0, 16, 20. The small margin at hi avoids a sliver when hi
    // itself lies on a multiple.
    std::vector<double> c{lo};
    for (double k = (std::floor(lo / step) + 1) * step; k < hi - 1e-6; k += step) c.push_back(k);
    c.push_back(hi);
    return c;
  }

  // One face of a box, cut along the cell grid so each merged mesh stays within its cell: the
  // renderer lights a mesh with the lights that reach its bounds, and a corridor-long floor
  // would otherwise share eight lights along its whole length.
  void face(const std::string& surface, int axis, double at, double sign, V3 a, V3 b) {
    // get reads and make builds a V3 by axis index, so the same loop serves all three
    // orientations. a and b are the corners of the whole box, and at is the face's coordinate
    // along axis.
    auto get = [](V3 p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; };
    auto make = [&](int i, double vi, int j, double vj, double vk) {
      V3 p;
      double* c[3] = {&p.x, &p.y, &p.z};
      *c[i] = vi, *c[j] = vj, *c[axis] = vk;
      return p;
    };
    const int i = axis == 0 ? 2 : 0;  // the face's two axes; texture u runs along the first
    const int j = axis == 1 ? 2 : 1;
    const V3 n = make(i, 0, j, 0, sign);
    const auto ci = cuts(get(a, i), get(b, i), i == 1 ? 4.0 : cell_);
    // Height is cut every 4 metres whatever cell_ is, to match the division by 4.0 in quad's key.
    // If the two differed, a single quad could reach across several cells.
    const auto cj = cuts(get(a, j), get(b, j), j == 1 ? 4.0 : cell_);
    // A floor of 40 by 10 metres from the origin, with 16 m cells, is cut at x 16 and 32 and gives
    // three quads, centred at x 8, 24 and 36, in three batches.
    for (size_t x = 0; x + 1 < ci.size(); ++x) {
      for (size_t y = 0; y + 1 < cj.size(); ++y) {
        quad(surface, make(i, ci[x], j, cj[y], at), make(i, ci[x + 1], j, cj[y], at), make(i, ci[x + 1], j, cj[y + 1], at),
             make(i, ci[x], j, cj[y + 1], at), n, axis);
      }
    }
  }

  // Draws the faces that have a surface and makes no collider; callers add one where they want it.
  // a must be the lower corner in all three directions: a box that is flat or inverted is dropped
  // and not counted.
  void visualBox(V3 a, V3 b, const Faces& f) {
    if (b.x - a.x <= 1e-6 || b.y - a.y <= 1e-6 || b.z - a.z <= 1e-6) return;
    ++out_.boxes;
    if (!f[0].empty()) face(f[0], 0, b.x, 1, a, b);
    if (!f[1].empty()) face(f[1], 0, a.x, -1, a, b);
    if (!f[2].empty()) face(f[2], 1, b.y, 1, a, b);
    if (!f[3].empty()) face(f[3], 1, a.y, -1, a, b);
    if (!f[4].empty()) face(f[4], 2, b.z, 1, a, b);
    if (!f[5].empty()) face(f[5], 2, a.z, -1, a, b);
  }

  // A static box collider as an object, placed relative to `origin` (its parent's position).
  static json colliderObject(const std::string& name, V3 a, V3 b, V3 origin) {
    // The size goes into scale, so the BoxCollider needs none of its own. A box from 0 to 4 along
    // an axis gets centre 2, less the origin, and scale 4.
    return {{"name", name}, {"position", arr((a + b) * 0.5 - origin)}, {"scale", arr(b - a)},
            {"components", json::array({{{"type", "BoxCollider"}}})}};
  }

  // Stores one glTF file per batch and a scene object that refers to it by the same path. Vertices
  // are already in world space, so the objects get no position. batches_ is an ordered map, which
  // keeps the order the same from run to run.
  json geometryRoot() {
    json root = {{"name", "Geometry"}, {"children", json::array()}};
    for (auto& [key, b] : batches_) {
      const auto& [material, cx, cy, cz] = key;
      const std::string name = fmt::format("{}_{}_{}_{}", material, cx, cy, cz);
      const std::string file = fmt::format("meshes/{}/{}.gltf", sceneName_, name);
      out_.files[file] = gltf(b);
      root["children"].push_back(
          {{"name", name},
           {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", file}, {"materials", json::array({material})}}})}});
    }
    return root;
  }

  // glTF is right-handed: z is mirrored on the way out (the loader mirrors it back), which keeps
  // the same winding front-facing.
  static std::string gltf(const Batch& b) {
    std::vector<uint8_t> bytes;
    auto put = [&](const void* p, size_t n) {
      const auto* c = static_cast<const uint8_t*>(p);
      bytes.insert(bytes.end(), c, c + n);
    };
    std::vector<float> pos = b.pos, nrm = b.nrm;
    // The normals are mirrored along with the positions, or they would point the wrong way on
    // faces that look along z.
    for (size_t i = 2; i < pos.size(); i += 3) pos[i] = -pos[i], nrm[i] = -nrm[i];
    std::vector<float> uv = b.uv;
    // glTF counts v from the top of the image, while v in quad grows upwards with the height.
    for (size_t i = 1; i < uv.size(); i += 2) uv[i] = 1.0f - uv[i];
    // The four arrays follow one another in a single buffer, in the order of the put calls below.
    // Elements are 4 bytes each, so each offset is a multiple of 4, as glTF requires. One quad
    // gives offsets 0, 48, 96 and 128, and 152 bytes in total.
    const size_t posOff = 0, nrmOff = pos.size() * 4, uvOff = nrmOff + nrm.size() * 4, idxOff = uvOff + uv.size() * 4;
    put(pos.data(), pos.size() * 4);
    put(nrm.data(), nrm.size() * 4);
    put(uv.data(), uv.size() * 4);
    put(b.idx.data(), b.idx.size() * 4);
    const size_t verts = pos.size() / 3;
    // Negating z also swaps its bounds: a range of 2 to 5 becomes -5 to -2, so the position
    // accessor's min uses mx[2] and its max uses mn[2]. glTF demands these bounds for positions.
    json doc = {
        {"asset", {{"version", "2.0"}, {"generator", "ah_levelgen"}}},
        {"scene", 0},
        {"scenes", json::array({{{"nodes", json::array({0})}}})},
        {"nodes", json::array({{{"mesh", 0}}})},
        {"meshes", json::array({{{"primitives", json::array({{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
                                                               {"indices", 3}}})}}})},
        {"buffers", json::array({{{"byteLength", bytes.size()}, {"uri", "data:application/octet-stream;base64," + b64(bytes)}}})},
        {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", posOff}, {"byteLength", pos.size() * 4}, {"target", 34962}},
                                     {{"buffer", 0}, {"byteOffset", nrmOff}, {"byteLength", nrm.size() * 4}, {"target", 34962}},
                                     {{"buffer", 0}, {"byteOffset", uvOff}, {"byteLength", uv.size() * 4}, {"target", 34962}},
                                     {{"buffer", 0}, {"byteOffset", idxOff}, {"byteLength", b.idx.size() * 4}, {"target", 34963}}})},
        {"accessors", json::array({{{"bufferView", 0}, {"componentType", 5126}, {"count", verts}, {"type", "VEC3"},
                                    {"min", {b.mn[0], b.mn[1], -b.mx[2]}}, {"max", {b.mx[0], b.mx[1], -b.mn[2]}}},
                                   {{"bufferView", 1}, {"componentType", 5126}, {"count", verts}, {"type", "VEC3"}},
                                   {{"bufferView", 2}, {"componentType", 5126}, {"count", verts}, {"type", "VEC2"}},
                                   {{"bufferView", 3}, {"componentType", 5125}, {"count", b.idx.size()}, {"type", "SCALAR"}}})},
    };
    return doc.dump();
  }

  // ---- templates and fixtures ----

  void writeTemplates() {
    const json t = L_.value("templates", json::object());
    if (!t.is_object()) return fail("/templates", "expected an object keyed by template name");
    for (auto it = t.begin(); it != t.end(); ++it) {
      if (!it->is_object()) {
        fail("/templates/" + it.key(), "expected an object entry");
        continue;
      }
      json entry = *it;
      if (!entry.contains("name")) entry["name"] = it.key();
      // Remembered so that fixture can check template references. The prefab file is written
      // whether or not a fixture uses it.
      templates_.insert(it.key());
      out_.files[fmt::format("prefabs/{}/{}.json", sceneName_, it.key())] = entry.dump(1);
    }
  }

  // Layout-only keys of a fixture; everything else is passed to the scene entry as it is.
  static bool layoutKey(const std::string& k) {
    return k == "template" || k == "at" || k == "pos" || k == "rot" || k == "repeat" || k == "size";
  }

  // `origin` and `yaw` are the frame "at" and "rot" are read in; `parentPos` is where the
  // entry's parent sits, since scene positions are local to it.
  void fixture(const json& f, const std::string& path, V3 origin, double yaw, V3 parentPos, json& out) {
    // Appends one scene entry per repeat to out. Errors in the template or the repeat count end
    // the call, while a bad position or rotation is reported and the entry is still added.
    if (!f.is_object()) return fail(path, "expected a fixture object");
    int count = 1;
    V3 step;
    if (auto r = f.find("repeat"); r != f.end()) {
      count = r->value("count", 1);
      if (auto s = nums(*r, "step", 3, path + "/repeat")) step = {(*s)[0], (*s)[1], (*s)[2]};
      if (count < 1) return fail(path + "/repeat/count", "expected 1 or more");
    }
    for (int i = 0; i < count; ++i) {
      json e = json::object();
      std::string tpl;
      if (auto t = f.find("template"); t != f.end()) {
        if (!t->is_string() || !templates_.count(t->get<std::string>())) {
          fail(path + "/template", fmt::format("unknown template {}", t->dump()));
          return;
        }
        tpl = t->get<std::string>();
        // Names the file that writeTemplates stores, without the prefabs folder and the .json
        // ending.
        e["prefab"] = fmt::format("{}/{}", sceneName_, tpl);
      }
      for (auto it = f.begin(); it != f.end(); ++it) {
        if (!layoutKey(it.key())) e[it.key()] = *it;
      }
      std::string name = f.value("name", tpl.empty() ? std::string("Anchor") : tpl);
      // Copies are numbered from 1. "Lamp {i} left" gives "Lamp 1 left" and "Lamp 2 left", while a
      // plain "Lamp" gives Lamp1 and Lamp2. A single entry keeps its name as written.
      if (count > 1) {
        const auto brace = name.find("{i}");
        name = brace == std::string::npos ? name + std::to_string(i + 1) : name.replace(brace, 3, std::to_string(i + 1));
      }
      e["name"] = name;
      V3 world = origin;
      const double c = std::cos(yaw * std::numbers::pi / 180.0), s = std::sin(yaw * std::numbers::pi / 180.0);
      // pos is an absolute world position that bypasses origin and yaw, whereas at is read in the
      // caller's frame.
      if (auto p = nums(f, "pos", 3, path, false)) {
        world = V3{(*p)[0], (*p)[1], (*p)[2]};
      } else {
        V3 local;
        if (auto a = nums(f, "at", 3, path, false)) local = {(*a)[0], (*a)[1], (*a)[2]};
        // Added before the turn, so the step follows the frame too. With a yaw of 90, a local {0,
        // 0, 1} ends up one metre from the origin along +x.
        local = local + step * i;
        // A yaw turns +Z towards +X (left-handed, y up).
        world = origin + V3{local.x * c + local.z * s, local.y, -local.x * s + local.z * c};
      }
      // Makes the world position local to the parent again. An area passes its own origin, so its
      // fixtures get back their "at" values; a wall passes zero, since the wall groups have no
      // position.
      e["position"] = arr(world - parentPos);
      double ownYaw = 0;
      // A single number is a yaw added to the frame's: 180 plus 270 makes 450, stored as 90, and a
      // sum of zero writes no rotation. Of three angles, just the middle one takes the frame's yaw
      // and the others pass through.
      json rot = f.value("rot", json(0.0));
      if (rot.is_number()) {
        ownYaw = rot.get<double>();
        if (yaw + ownYaw != 0) e["rotation"] = json::array({0, tidy(std::fmod(yaw + ownYaw, 360.0)), 0});
      } else if (rot.is_array() && rot.size() == 3) {
        e["rotation"] = json::array({rot[0], tidy(rot[1].get<double>() + yaw), rot[2]});
      } else {
        fail(path + "/rot", "expected a yaw in degrees or three Euler angles");
      }
      // A sized trigger anchor: a box trigger volume of that size (story zones, reset zones).
      if (auto sz = nums(f, "size", 3, path, false)) {
        // Starts from the components copied over from the fixture, so the trigger joins them
        // instead of replacing them.
        json comps = e.value("components", json::array());
        // Standing on the anchor's floor, not half below it.
        comps.push_back({{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, (*sz)[1] / 2, 0}}, {"size", {(*sz)[0], (*sz)[1], (*sz)[2]}}});
        e["components"] = comps;
      }
      out.push_back(std::move(e));
    }
  }

  // ---- areas ----

  json area(const json& a, const std::string& path) {
    json e = {{"name", a.value("name", std::string("Area"))}};
    auto st = storey(a, path);
    auto r = nums(a, "rect", 4, path);
    // A bare, named entry is returned on failure; the errors have been recorded by then.
    if (!st || !r) return e;
    // The two corners may be given in any order.
    const double x0 = std::min((*r)[0], (*r)[2]), x1 = std::max((*r)[0], (*r)[2]);
    const double z0 = std::min((*r)[1], (*r)[3]), z1 = std::max((*r)[1], (*r)[3]);
    const double y = st->y + a.value("raise", 0.0);
    // The middle of the rectangle at floor level, and the point that fixtures and colliders are
    // placed from. A rect of 0, 0, 8, 6 on a storey at y 4 gives {4, 4, 3}.
    const V3 origin{(x0 + x1) / 2, y, (z0 + z1) / 2};
    e["position"] = arr(origin);
    for (const char* k : {"tag", "layer", "active", "components"}) {
      if (a.contains(k)) e[k] = a[k];
    }
    json children = json::array();
    const std::string floor = surfaceOf(a.value("floor", json()), path + "/floor");
    if (!floor.empty()) {
      // Without "under" the whole slab takes the floor's surface; with it, the sides and the
      // underside change and only the top, index 2, keeps the floor's. The slab hangs below y, so
      // the walking surface lies exactly at y.
      const std::string under = surfaceOf(a.value("under", json(floor)), path + "/under");
      Faces f;
      f.fill(under);
      f[2] = floor;
      visualBox({x0, y - slab_, z0}, {x1, y, z1}, f);
      json fl = colliderObject("Floor", {x0, y - slab_, z0}, {x1, y, z1}, origin);
      // Ground tags choose footsteps and the outdoor rules; indoor floors stay untagged.
      const std::string ground = a.value("ground", std::string());
      if (!ground.empty()) fl["tag"] = ground;
      children.push_back(std::move(fl));
    }
    const double height = a.value("height", st->height);
    const std::string ceiling = surfaceOf(a.value("ceiling", json()), path + "/ceiling");
    if (!ceiling.empty()) {
      // Hung just under the slab above, so the storey above keeps its own floor.
      const double top = y + height - slab_;
      // On a storey at y 0 with height 4 and a slab of 0.2, this sheet fills 3.75 to 3.8, and the
      // slab of a floor at y 4 fills 3.8 to 4, so they touch without overlapping.
      Faces f;
      f.fill(ceiling);
      visualBox({x0, top - 0.05, z0}, {x1, top, z1}, f);
      // The ceiling is for the eye alone unless the layout asks for a collider.
      if (a.value("solidCeiling", false)) children.push_back(colliderObject("Ceiling", {x0, top - 0.05, z0}, {x1, top, z1}, origin));
    }
    if (auto p = a.find("put"); p != a.end()) {
      if (!p->is_array()) {
        fail(path + "/put", "expected an array of fixtures");
      } else {
        for (size_t i = 0; i < p->size(); ++i) fixture((*p)[i], fmt::format("{}/put/{}", path, i), origin, 0, origin, children);
      }
    }
    // These are ready-made scene entries, copied without checks; unlike fixtures they cannot use
    // "at" or "repeat".
    if (auto c = a.find("children"); c != a.end() && c->is_array()) {
      for (const json& ch : *c) children.push_back(ch);
    }
    if (!children.empty()) e["children"] = std::move(children);
    return e;
  }

  // ---- walls ----

  void wall(const json& w, const std::string& path, json& out) {
    auto st = storey(w, path);
    auto from = nums(w, "from", 2, path);
    auto to = nums(w, "to", 2, path);
    if (!st || !from || !to) return;
    const bool alongX = std::abs((*to)[1] - (*from)[1]) < 1e-9;
    const bool alongZ = std::abs((*to)[0] - (*from)[0]) < 1e-9;
    // Both flags are false for a slanted wall and both are true when the two ends coincide, so one
    // test rejects both cases.
    if (alongX == alongZ) return fail(path, "a wall runs along x or along z, with length");
    const double len = alongX ? (*to)[0] - (*from)[0] : (*to)[1] - (*from)[1];
    // Distances along the wall are measured from "from" towards "to", and dir turns them into
    // world coordinates. In a wall from x 10 to x 4, an opening at 1 is centred at x 9.
    const double dir = len < 0 ? -1.0 : 1.0;
    const double length = std::abs(len);
    const double t = w.value("thickness", wallThickness_);
    const double base = st->y + w.value("base", 0.0);
    const double height = w.value("height", st->height);
    const std::string surf = surfaceOf(w.value("surface", json()), path + "/surface");
    const Faces f = faces(surf, w, path);
    // The counter advances for named walls as well, because the default name is built before value
    // looks for the key.
    const std::string name = w.value("name", fmt::format("Wall{}", wallCount_++));
    // The wall as a box from distance s0 to s1 along it and heights h0 to h1.
    auto piece = [&](double s0, double s1, double h0, double h1, const Faces& fc, bool solid, const std::string& pieceName) {
      // Openings that touch the floor, the top or an end of the wall leave strips without size.
      // They stop here, so they get no collider either.
      if (s1 - s0 <= 1e-6 || h1 - h0 <= 1e-6) return;
      V3 a, b;
      if (alongX) {
        const double xa = (*from)[0] + dir * s0, xb = (*from)[0] + dir * s1;
        a = {std::min(xa, xb), base + h0, (*from)[1] - t / 2};
        b = {std::max(xa, xb), base + h1, (*from)[1] + t / 2};
      } else {
        const double za = (*from)[1] + dir * s0, zb = (*from)[1] + dir * s1;
        a = {(*from)[0] - t / 2, base + h0, std::min(za, zb)};
        b = {(*from)[0] + t / 2, base + h1, std::max(za, zb)};
      }
      visualBox(a, b, fc);
      // The wall groups have no position, so the collider is placed in world coordinates with a
      // zero origin.
      if (solid) out.push_back(colliderObject(pieceName, a, b, {}));
    };
    // One opening: s0 and s1 are distances along the wall, bottom and top are heights above its
    // base. spec points into the layout, which stays alive and unchanged throughout the run.
    struct Gap {
      double s0, s1, bottom, top;
      std::string kind;
      const json* spec;
      std::string path;
    };
    std::vector<Gap> gaps;
    if (auto o = w.find("openings"); o != w.end()) {
      if (!o->is_array()) return fail(path + "/openings", "expected an array");
      for (size_t i = 0; i < o->size(); ++i) {
        const json& g = (*o)[i];
        const std::string gp = fmt::format("{}/openings/{}", path, i);
        const std::string kind = g.value("kind", std::string("door"));
        // Door sizes are the starting point, each other kind changes what differs, and the
        // opening's own keys override the result below. A gap reaches up to the wall's height, so
        // no strip is left above it.
        double bottom = 0, top = doorHeight_, width = 1.2;
        if (kind == "window") bottom = sill_, top = windowTop_, width = 1.8;
        else if (kind == "gap") top = height;
        else if (kind == "vent") top = 0.9, width = 0.9;
        else if (kind != "door") fail(gp + "/kind", "expected \"door\", \"window\", \"gap\" or \"vent\"");
        width = g.value("width", width);
        bottom = g.value("bottom", bottom);
        // Limited to the wall's height: a default door of 2.2 in a wall 2 high ends at 2 and
        // leaves no strip above.
        top = std::min(g.value("top", top), height);
        auto at = num(g, "at", gp);
        if (!at) continue;
        // "at" is the centre of the opening, so a default door at 3 covers 2.4 to 3.6.
        const double s0 = *at - width / 2, s1 = *at + width / 2;
        if (s0 < -1e-9 || s1 > length + 1e-9) fail(gp, fmt::format("the opening ({:.2f}..{:.2f}) leaves the wall (0..{:.2f})", s0, s1, length));
        gaps.push_back({s0, s1, bottom, top, kind, &g, gp});
      }
    }
    // The layout may list openings in any order, but both the overlap check and the sweep below
    // need them sorted along the wall.
    std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.s0 < b.s0; });
    for (size_t i = 1; i < gaps.size(); ++i) {
      if (gaps[i].s0 < gaps[i - 1].s1 - 1e-9) fail(gaps[i].path, "overlaps the opening before it");
    }
    double s = 0;
    int k = 0;
    // s is where the last opening ended. A wall 6 long and 4 high with a default door at 3 gives a
    // solid part 0 to 2.4, a lintel from 2.2 to 4 above the door, and a solid part 3.6 to 6. They
    // get the suffixes _0, _2 and _3, since k also counts the empty strip below the door.
    for (const Gap& g : gaps) {
      piece(s, g.s0, 0, height, f, true, fmt::format("{}_{}", name, k++));
      piece(g.s0, g.s1, 0, g.bottom, f, true, fmt::format("{}_{}", name, k++));
      piece(g.s0, g.s1, g.top, height, f, true, fmt::format("{}_{}", name, k++));
      if (g.kind == "window" && !glass_.empty()) {
        // Solid glass: the only way out is the entrance door.
        Faces gl;
        gl.fill(glass_);
        piece(g.s0, g.s1, g.bottom, g.top, gl, true, fmt::format("{}_Glass{}", name, k++));
      }
      s = g.s1;
      // The opening's own fixtures sit at its centre on the floor, turned to the wall.
      const double mid = (g.s0 + g.s1) / 2;
      const V3 centre = alongX ? V3{(*from)[0] + dir * mid, base, (*from)[1]} : V3{(*from)[0], base, (*from)[1] + dir * mid};
      // Picked so that the fixture's local +x points from "from" towards "to" in all four wall
      // directions. A fixture keeps its place relative to the wall's run when the wall is turned.
      const double yaw = alongX ? (dir > 0 ? 0.0 : 180.0) : (dir > 0 ? -90.0 : 90.0);
      if (auto p = g.spec->find("put"); p != g.spec->end()) {
        if (p->is_object()) {
          fixture(*p, g.path + "/put", centre, yaw, {}, out);
        } else if (p->is_array()) {
          for (size_t i = 0; i < p->size(); ++i) fixture((*p)[i], fmt::format("{}/put/{}", g.path, i), centre, yaw, {}, out);
        } else {
          fail(g.path + "/put", "expected a fixture or an array of them");
        }
      }
    }
    // Closes the wall after the last opening, or builds all of it when there are no openings.
    piece(s, length, 0, height, f, true, fmt::format("{}_{}", name, k++));
  }

  // ---- stairs ----

  // Steps for the eye, one ramp for the body and the navigation mesh: smooth to walk and to
  // path over, whatever the step height the walker allows.
  json stair(const json& s, const std::string& path) {
    json e = {{"name", s.value("name", std::string("Stair"))}};
    auto st = storey(s, path);
    auto r = nums(s, "rect", 4, path);
    if (!st || !r) return e;
    const double rise = s.value("rise", st->height);
    const std::string up = s.value("up", std::string("+z"));
    if (up != "+z" && up != "-z" && up != "+x" && up != "-x") {
      fail(path + "/up", "expected \"+x\", \"-x\", \"+z\" or \"-z\"");
      return e;
    }
    const std::string surf = surfaceOf(s.value("surface", json()), path + "/surface");
    const double x0 = std::min((*r)[0], (*r)[2]), x1 = std::max((*r)[0], (*r)[2]);
    const double z0 = std::min((*r)[1], (*r)[3]), z1 = std::max((*r)[1], (*r)[3]);
    const bool alongZ = up[1] == 'z';
    const bool positive = up[0] == '+';
    const double run = alongZ ? z1 - z0 : x1 - x0;
    // Rounded to whole steps, at least one, and the rise is then shared out evenly so the last
    // step ends exactly at the top. A rise of 3 with a stepHeight of 0.22 gives 13.6, hence 14
    // steps of about 0.214.
    const int steps = std::max(1, int(std::lround(rise / s.value("stepHeight", 0.2))));
    const double h = rise / steps, d = run / steps;
    Faces f;
    f.fill(surf);
    for (int i = 0; i < steps; ++i) {
      // Step i rises to (i + 1) * h, counted from the low end.
      const double a = positive ? i * d : run - (i + 1) * d;
      // For -z and -x the low end is at the far side: with a run of 4 and 20 steps, step 0 covers
      // 3.8 to 4. Each step is a block from the storey's floor up, so no gaps show beneath, and it
      // has no collider.
      V3 lo, hi;
      if (alongZ) lo = {x0, st->y, z0 + a}, hi = {x1, st->y + (i + 1) * h, z0 + a + d};
      else lo = {x0 + a, st->y, z0}, hi = {x0 + a + d, st->y + (i + 1) * h, z1};
      visualBox(lo, hi, f);
    }
    // The ramp's top runs from the low end's floor to the high end's.
    const double angle = std::atan2(rise, run) * 180.0 / std::numbers::pi;
    // The ramp's length is the hypotenuse. With rise 3 and run 4 it is 5 and the angle about 36.9
    // degrees. The normal is then 0.8 up and 0.6 towards the low end, so the centre moves 0.12
    // down and 0.09 towards the high end.
    const double slope = std::sqrt(rise * rise + run * run);
    const double thick = 0.3;
    const V3 mid{(x0 + x1) / 2, st->y + rise / 2, (z0 + z1) / 2};
    // Lowered along its normal so the top surface, not the middle, lies on the slope.
    const double nx = alongZ ? 0 : (positive ? -1 : 1) * std::sin(angle * std::numbers::pi / 180);
    const double nz = alongZ ? (positive ? -1 : 1) * std::sin(angle * std::numbers::pi / 180) : 0;
    const double ny = std::cos(angle * std::numbers::pi / 180);
    const V3 centre = mid - V3{nx, ny, nz} * (thick / 2);
    // Pitch about x tips +z down for positive angles; a roll about z lifts +x for positive ones.
    json rot = alongZ ? json::array({tidy(positive ? -angle : angle), 0, 0}) : json::array({0, 0, tidy(positive ? angle : -angle)});
    json ramp = {{"name", "Ramp"},
                 {"position", arr(centre)},
                 {"rotation", rot},
                 {"scale", alongZ ? arr({x1 - x0, thick, slope}) : arr({slope, thick, z1 - z0})},
                 {"components", json::array({{{"type", "BoxCollider"}}})}};
    // Neither the stair nor its group has a position, so the ramp's world coordinates serve as
    // local ones.
    e["children"] = json::array({ramp});
    return e;
  }

  const json& L_;
  std::vector<std::string>& errors_;
  Expansion out_;
  std::string sceneName_;
  std::map<std::string, Surface> surfaces_;
  std::map<std::string, Storey> storeys_;
  std::set<std::string> templates_;
  // Filled by quad and read by geometryRoot. The key is the material followed by the cell's x, y
  // and z indices.
  std::map<std::tuple<std::string, int, int, int>, Batch> batches_;
  double wallThickness_ = 0.2, slab_ = 0.2, doorHeight_ = 2.2, sill_ = 1.0, windowTop_ = 2.6, cell_ = 16;
  std::string glass_;
  int wallCount_ = 0;
};

// Depth-first search of the scene for an object by name; `pos` gathers the parents' offsets.
const json* findObject(const json& list, const std::string& name, V3 offset, V3& pos, double& yaw) {
  // An object is tested before its children, and its whole subtree before its next sibling, so the
  // first match in that order wins when names repeat. pos and yaw are written only on a hit.
  for (const json& o : list) {
    V3 here = offset;
    if (auto p = o.find("position"); p != o.end() && p->is_array() && p->size() == 3)
      here = here + V3{(*p)[0].get<double>(), (*p)[1].get<double>(), (*p)[2].get<double>()};
    if (o.value("name", std::string()) == name) {
      pos = here;
      yaw = 0;
      if (auto r = o.find("rotation"); r != o.end() && r->is_array() && r->size() == 3) yaw = (*r)[1].get<double>();
      return &o;
    }
    if (auto c = o.find("children"); c != o.end() && c->is_array()) {
      if (const json* hit = findObject(*c, name, here, pos, yaw)) return hit;
    }
  }
  return nullptr;
}

}  // namespace

// When an exception ends the run, the errors found so far stay in the list, one more is added for
// the exception, and the partly built result is replaced by an empty one.
Expansion expand(const nlohmann::json& layout, std::vector<std::string>& errors) {
  // Values read with a default throw when they hold another type ("count": "three").
  try {
    return Expander(layout, errors).run();
  } catch (const nlohmann::json::exception& e) {
    errors.push_back(std::string("/: a value of the wrong type: ") + e.what());
    return {};
  }
}

// Searches for view at any depth but for rig only among the root objects, where a local position
// is also a world position. Only the yaw is carried over; pitch and roll are set to 0. When either
// name is missing, it returns false with error filled in and moves nothing.
bool placeAt(nlohmann::json& scene, const std::string& rig, const std::string& view, std::string& error) {
  json& objects = scene["objects"];
  V3 pos;
  double yaw = 0;
  if (!findObject(objects, view, {}, pos, yaw)) {
    error = "no object named \"" + view + "\" to view from";
    return false;
  }
  for (json& o : objects) {
    if (o.value("name", std::string()) == rig) {
      o["position"] = arr(pos);
      o["rotation"] = json::array({0, tidy(yaw), 0});
      return true;
    }
  }
  error = "no root object named \"" + rig + "\" to move";
  return false;
}

}  // namespace ah::levelgen
