/*
 * Expands small JSON layouts with levelgen::expand and checks the scene objects, generated files
 * and error texts that come out, then checks placeAt on a ready-made scene. Each expansion case
 * adds its own walls, areas or stairs to one shared base layout. Wall pieces are compared by their
 * extents and total area, fixtures by their local positions, and merged meshes by loading them
 * back through GltfLoader.
 */
#include "tools/levelgen/LayoutExpander.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <span>

#include "engine/render/GltfLoader.h"

namespace ah {
namespace {

using json = nlohmann::json;
using levelgen::Expansion;

// One storey, two surfaces and whatever the case adds.
json layout(json extra) {
  // The ground storey spans heights 0 to 4 and the first 4 to 7. The update replaces whole
  // top-level keys, so a case that passes its own "surfaces" or "storeys" loses the ones here.
  json l = {{"scene", "t"},
            {"surfaces", {{"plaster", {{"material", "m_plaster"}, {"tile", 2}}}, {"glass", "m_glass"}}},
            {"storeys", {{"ground", {{"y", 0}, {"height", 4}}}, {"first", {{"y", 4}, {"height", 3}}}}},
            {"defaults", {{"glass", "glass"}}}};
  l.update(extra);
  return l;
}

// Looks only at the direct members of the list and returns the first match, or null. The pointer
// aims into the list, which must outlive it.
const json* child(const json& list, const std::string& name) {
  for (const json& o : list) {
    if (o.value("name", "") == name) return &o;
  }
  return nullptr;
}

// The wall's collider pieces as [min, max] boxes along x and y (the wall runs along x at z 0).
struct Span {
  double x0, x1, y0, y1;
};
// Turns each piece's centre and size into edges: a centre of 2.25 with a scale of 4.5 spans 0 to
// 4.5. Children without a scale are skipped, and the scene must have a "Walls" object, since the
// lookup is dereferenced unchecked.
std::vector<Span> pieces(const Expansion& x) {
  std::vector<Span> out;
  const json* walls = child(x.scene["objects"], "Walls");
  for (const json& group : (*walls)["children"]) {
    for (const json& p : group["children"]) {
      if (!p.contains("scale")) continue;
      const double cx = p["position"][0], cy = p["position"][1], sx = p["scale"][0], sy = p["scale"][1];
      out.push_back({cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2});
    }
  }
  return out;
}

// Each kind is given without a height, so the table also pins the default vertical span of that
// kind.
TEST(LayoutExpander, OpeningsCutTheWallAndWindowsAreGlass) {
  struct Case {
    const char* kind;
    double bottom, top;  // the opening's span in height
    bool glass;
  };
  const Case cases[] = {
      {"door", 0.0, 2.2, false},
      {"window", 1.0, 2.6, true},
      {"gap", 0.0, 4.0, false},
      {"vent", 0.0, 0.9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<std::string> errors;
    const json wall = {{"storey", "ground"}, {"from", {0, 0}}, {"to", {10, 0}}, {"surface", "plaster"},
                       {"openings", json::array({{{"kind", c.kind}, {"at", 5}, {"width", 1.0}}})}};
    Expansion x = levelgen::expand(layout({{"walls", json::array({wall})}}), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Nothing solid is left in the opening but the glass of a window.
    bool glassFound = false;
    double covered = 0;
    for (const Span& s : pieces(x)) {
      // The opening is centred at 5 and 1 m wide, so it spans 4.5 to 5.5. A piece that runs past
      // those edges is not caught here; an uncut wall shows up in the area sum instead.
      const bool inGap = s.x0 >= 4.5 - 1e-6 && s.x1 <= 5.5 + 1e-6;
      const bool overlapsOpening = s.y0 < c.top - 1e-6 && s.y1 > c.bottom + 1e-6;
      if (inGap && overlapsOpening) {
        EXPECT_TRUE(c.glass) << "a solid piece fills the opening";
        glassFound = true;
        EXPECT_NEAR(s.y0, c.bottom, 1e-6);
        EXPECT_NEAR(s.y1, c.top, 1e-6);
      }
      // Summing areas exposes both faults in the cutting: overlapping pieces push the total up and
      // missing ones pull it down. The 10 by 4 m wall gives 40 with a window, whose glass counts,
      // and 37.8 with a door.
      covered += (s.x1 - s.x0) * (s.y1 - s.y0);
    }
    EXPECT_EQ(glassFound, c.glass);
    // The pieces cover the whole wall face once, apart from the opening.
    const double hole = c.glass ? 0.0 : 1.0 * (c.top - c.bottom);
    EXPECT_NEAR(covered, 10.0 * 4.0 - hole, 1e-6);
  }
}

// Covers the ways a fixture can be placed: relative to its area with "at", in world space with
// "pos", repeated from a template, as a sized zone, and inside a wall opening.
TEST(LayoutExpander, FixturesAreLaidOutInTheirAreaOrOpening) {
  std::vector<std::string> errors;
  json l = layout({
      {"templates", {{"Lamp", {{"children", json::array({{{"name", "Bulb"}}})}}}}},
      {"areas", json::array({{{"name", "Room"}, {"storey", "first"}, {"rect", {0, 0, 10, 20}}, {"floor", "plaster"}, {"ground", "Wood"},
                              {"put", json::array({
                                          {{"name", "Spot"}, {"at", {1, 0, 2}}, {"rot", 90}},
                                          {{"name", "World"}, {"pos", {3, 4, 5}}},
                                          {{"template", "Lamp"}, {"name", "Lamp{i}"}, {"at", {0, 0, -5}}, {"repeat", {{"count", 3}, {"step", {0, 0, 5}}}}},
                                          {{"name", "Zone"}, {"at", {0, 0, 0}}, {"size", {2, 3, 4}}, {"tag", "Untagged"}},
                                      })}}})},
      {"walls", json::array({{{"storey", "ground"}, {"from", {0, 0}}, {"to", {0, 20}}, {"surface", "plaster"},
                              {"openings", json::array({{{"at", 8}, {"put", {{"name", "Door"}, {"at", {0.5, 0, 0}}}}}})}}})},
  });
  Expansion x = levelgen::expand(l, errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  const json* room = child(child(x.scene["objects"], "Areas")->at("children"), "Room");
  ASSERT_NE(room, nullptr);
  // The rectangle runs from (0, 0) to (10, 20), so its centre is x 5 and z 10, and the first
  // storey's floor gives y 4.
  EXPECT_EQ(room->at("position"), json({5, 4, 10})) << "an area sits at its centre, on its storey's floor";
  const json& kids = room->at("children");
  EXPECT_EQ(child(kids, "Floor")->at("tag"), "Wood");
  EXPECT_EQ(child(kids, "Spot")->at("position"), json({1, 0, 2}));
  EXPECT_EQ(child(kids, "Spot")->at("rotation"), json({0, 90, 0}));
  // World (3, 4, 5) less the area's (5, 4, 10) leaves (-2, 0, -5).
  EXPECT_EQ(child(kids, "World")->at("position"), json({-2, 0, -5})) << "world positions become local to the area";
  // The {i} in the name counts from 1, while the first copy sits at the unshifted position: z is
  // -5, 0 and 5.
  for (int i = 1; i <= 3; ++i) {
    const json* lamp = child(kids, "Lamp" + std::to_string(i));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->at("prefab"), "t/Lamp");
    EXPECT_EQ(lamp->at("position"), json({0, 0, -10 + 5 * i}));
  }
  // The template is written out once as a prefab under the scene's name, "t", and the lamps refer
  // to it by path.
  EXPECT_TRUE(x.files.count("prefabs/t/Lamp.json"));
  // A fixture with a size and no template becomes a trigger box; its centre is raised by half the
  // height of 3 to rest on the floor.
  const json& zone = child(kids, "Zone")->at("components").at(0);
  EXPECT_EQ(zone.at("type"), "BoxCollider");
  EXPECT_EQ(zone.at("isTrigger"), true);
  EXPECT_EQ(zone.at("size"), json({2, 3, 4}));
  EXPECT_EQ(zone.at("center"), json({0, 1.5, 0})) << "a zone stands on its floor";
  // A wall along +z turns its fixtures by -90: their local +x runs along the wall.
  const json& walls = child(x.scene["objects"], "Walls")->at("children").at(0).at("children");
  const json* door = child(walls, "Door");
  ASSERT_NE(door, nullptr);
  // The opening is centred 8 m along the wall and the door's own offset adds 0.5 along it.
  EXPECT_EQ(door->at("position"), json({0, 0, 8.5}));
  EXPECT_EQ(door->at("rotation"), json({0, -90, 0}));
}

// Each case breaks one thing in an otherwise valid layout, and only the first error reported is
// compared.
TEST(LayoutExpander, MistakesAreNamedByTheirPlaceInTheLayout) {
  struct Case {
    const char* what;
    json extra;
    const char* error;  // the start of the first error
  };
  const json plainWall = {{"storey", "ground"}, {"from", {0, 0}}, {"to", {4, 0}}, {"surface", "plaster"}};
  // Overwrites single keys of a valid 4 m wall, so the change under test is the only thing wrong
  // with it.
  auto wallWith = [&](json changes) {
    json w = plainWall;
    w.update(changes);
    return json{{"walls", json::array({w})}};
  };
  // Openings without a width take the default one: at 3.8 it would run past the 4 m end, and
  // centres at 1 and 1.5 collide, which is reported against the second. A value of the wrong JSON
  // type is reported at the root, without its place.
  const Case cases[] = {
      {"unknown storey", wallWith({{"storey", "attic"}}), "/walls/0/storey: unknown storey \"attic\""},
      {"diagonal wall", wallWith({{"to", {4, 4}}}), "/walls/0: a wall runs along x or along z"},
      {"unknown surface", wallWith({{"surface", "marble"}}), "/walls/0/surface: unknown surface \"marble\""},
      {"opening past the end", wallWith({{"openings", json::array({{{"at", 3.8}}})}}), "/walls/0/openings/0: the opening"},
      {"overlapping openings", wallWith({{"openings", json::array({{{"at", 1}}, {{"at", 1.5}}})}}), "/walls/0/openings/1: overlaps"},
      {"unknown template", {{"areas", json::array({{{"storey", "ground"}, {"rect", {0, 0, 1, 1}}, {"put", json::array({{{"template", "Sofa"}}})}}})}},
       "/areas/0/put/0/template: unknown template \"Sofa\""},
      {"area without a rectangle", {{"areas", json::array({{{"storey", "ground"}}})}}, "/areas/0: needs \"rect\""},
      {"a count that is not a number",
       {{"areas", json::array({{{"storey", "ground"}, {"rect", {0, 0, 1, 1}}, {"put", json::array({{{"repeat", {{"count", "three"}, {"step", {1, 0, 0}}}}}})}}})}},
       "/: a value of the wrong type"},
      {"bad stair direction", {{"stairs", json::array({{{"storey", "ground"}, {"rect", {0, 0, 1, 4}}, {"up", "north"}}})}}, "/stairs/0/up:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    levelgen::expand(layout(c.extra), errors);
    ASSERT_FALSE(errors.empty());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; the rest of the message may change freely.
    EXPECT_EQ(errors.front().rfind(c.error, 0), 0u) << errors.front();
  }
}

// The merged meshes go through the engine's own loader: z is mirrored into glTF and back, and
// every triangle must still face the way its normal says, or the level renders inside out.
TEST(LayoutExpander, MergedMeshesLoadFacingOutwardsWithWorldTiling) {
  std::vector<std::string> errors;
  json l = layout({{"areas", json::array({{{"name", "Room"}, {"storey", "ground"}, {"rect", {0, 0, 4, 6}}, {"floor", "plaster"}},
                                          {{"name", "Hall"}, {"storey", "ground"}, {"rect", {-30, 10, 30, 14}}, {"floor", "plaster"}}})},
                   {"walls", json::array({{{"storey", "ground"}, {"from", {0, 0}}, {"to", {0, 6}}, {"surface", "plaster"}}})},
                   {"stairs", json::array({{{"name", "S"}, {"storey", "ground"}, {"rect", {1, 1, 3, 5}}, {"up", "+z"}, {"rise", 4}}})}});
  l["stairs"][0]["surface"] = "plaster";
  Expansion x = levelgen::expand(l, errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  int meshes = 0;
  for (const auto& [path, text] : x.files) {
    if (path.rfind("meshes/", 0) != 0) continue;
    ++meshes;
    // Only a view of the text held in the expansion, which has to stay alive while the loader
    // reads it.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    auto mesh = GltfLoader::loadFromMemory(bytes, path, "");
    ASSERT_TRUE(mesh) << path;
    ASSERT_GT(mesh->triangleCount(), 0u);
    // Each mesh keeps to its 16 m cell (the 60 m hall floor is cut), so lights stay local.
    glm::vec3 lo(1e9f), hi(-1e9f);
    // The bounds start inside out, so the first vertex sets both of them.
    for (const glm::vec3& p : mesh->positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    EXPECT_LE(hi.x - lo.x, 16.0f + 1e-4f) << path;
    EXPECT_LE(hi.z - lo.z, 16.0f + 1e-4f) << path;
    for (size_t t = 0; t < mesh->triangleCount(); ++t) {
      const uint32_t* i = &mesh->indices[t * 3];
      const glm::vec3 a = mesh->positions[i[0]], b = mesh->positions[i[1]], c = mesh->positions[i[2]];
      // The edges are crossed in the order c then b, so the front face is the one whose corners
      // run the opposite way to the usual right-handed rule. With a at the origin, b along +x and
      // c along +z, the result points up. A triangle with no area gives zero and fails too.
      const glm::vec3 outward = glm::cross(c - a, b - a);
      ASSERT_GT(glm::dot(outward, mesh->normals[i[0]]), 0.0f) << path << " triangle " << t;
      // Tiles of 2 m: texture coordinates follow the world, so neighbouring corners differ by
      // their distance over the tile size.
      const glm::vec2 du = mesh->uvs[i[1]] - mesh->uvs[i[0]];
      // An edge 4 m long must span 2 texture units, whatever direction the face looks in.
      EXPECT_NEAR(glm::length(du), glm::length(b - a) / 2.0f, 1e-3f) << path;
    }
  }
  // Without this the loop above would pass when no mesh was written at all.
  EXPECT_GT(meshes, 0);
  // The stairs' body is one sloped box from the low end's floor to the high end's.
  const json& ramp = child(x.scene["objects"], "Stairs")->at("children").at(0).at("children").at(0);
  EXPECT_EQ(ramp.at("name"), "Ramp");
  // The rectangle runs from z 1 to 5, which gives the 4 m of run, and the slope is atan(4 / 4).
  EXPECT_NEAR(ramp.at("rotation")[0].get<double>(), -45.0, 1e-3) << "a 4 m rise over 4 m, climbing towards +z";
}

TEST(LayoutExpander, AViewMovesThePlayerRigToTheNamedPlace) {
  json scene = {{"objects", json::array({{{"name", "PlayerRoot"}, {"position", {0, 0, 0}}},
                                         {{"name", "Areas"}, {"position", {10, 0, 0}}, {"children", json::array({{{"name", "Look"}, {"position", {1, 4, 2}}, {"rotation", {0, 45, 0}}}})}}})}};
  std::string error;
  ASSERT_TRUE(levelgen::placeAt(scene, "PlayerRoot", "Look", error)) << error;
  // The place is nested, so its parent's offset counts: (10, 0, 0) plus (1, 4, 2). The parent is
  // not rotated, so the rotation carries over unchanged.
  EXPECT_EQ(scene["objects"][0]["position"], json({11, 4, 2}));
  EXPECT_EQ(scene["objects"][0]["rotation"], json({0, 45, 0}));
  // An unknown place makes the call return false, with the missing name in the error text.
  EXPECT_FALSE(levelgen::placeAt(scene, "PlayerRoot", "Nowhere", error));
  EXPECT_NE(error.find("Nowhere"), std::string::npos);
}

}  // namespace
}  // namespace ah
