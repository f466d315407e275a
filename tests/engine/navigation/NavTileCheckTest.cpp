/*
 * Damages single values inside a saved navigation mesh tile and checks that NavMesh::load refuses
 * the file with the fitting message. Tile copies the first tile out of the file's bytes, a case
 * changes one thing in it, and writeInto puts it back at the same offsets. The checksum is then
 * recomputed, so that the refusal comes from the check of the contents and not from the checksum.
 * Further tests make sure that sound meshes still load, and that a folder of prepared files is
 * either refused or can be queried.
 */
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/Log.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NavMazeFixture.h"
#include "tests/support/TempDir.h"

namespace ah {
namespace {

std::vector<unsigned char> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Joins the captured messages of level Error, one to a line. The tests search this text and also
// print it when an expectation fails, so that the actual reason for a refusal is visible.
std::string errors() {
  std::string out;
  for (const LogEntry& e : Log::entries()) {
    if (e.level == LogLevel::Error) out += e.message + "\n";
  }
  return out;
}

// The file's header is magic, version, payload size and an FNV-1a checksum of the payload.
void makeChecksumValid(std::vector<unsigned char>& file) {
  constexpr size_t kHeader = 24;
  std::uint64_t h = 14695981039346656037ull;
  // Starts after the header, so the stored sum is not part of what it covers. Call this after the
  // last change to the payload, as a later change would make the sum wrong again.
  for (size_t i = kHeader; i < file.size(); ++i) h = (h ^ file[i]) * 1099511628211ull;
  std::memcpy(&file[16], &h, 8);
}

// The first tile of a saved file, taken apart so a test can change one index in it.
struct Tile {
  dtMeshHeader header;
  std::vector<float> verts;
  std::vector<dtPoly> polys;
  std::vector<dtPolyDetail> details;
  std::vector<unsigned char> detailTris;
  std::vector<dtBVNode> nodes;

  // Settings (15 four-byte fields), grid (7 fields), tile count, then the first tile's size.
  static constexpr size_t kAt = 24 + 15 * 4 + 7 * 4 + 4 + 4;
  // Rounds up to a multiple of 4, the alignment of the sections in a Detour tile: 5 becomes 8, and
  // 8 stays 8.
  static size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

  // Walks the sections in the order in which Detour lays them out, taking their lengths from the
  // header. The counts are used as they stand, so the file passed in must be a sound one.
  explicit Tile(const std::vector<unsigned char>& file) {
    std::memcpy(&header, &file[kAt], sizeof header);
    size_t at = kAt + align4(sizeof header);
    read(file, at, verts, header.vertCount * 3);
    read(file, at, polys, header.polyCount);
    // The links and, further down, the detail vertices are stepped over and not kept. writeInto
    // steps over them as well, so those bytes remain as they are in the target file.
    at += align4(sizeof(dtLink) * header.maxLinkCount);
    read(file, at, details, header.detailMeshCount);
    at += align4(sizeof(float) * 3 * header.detailVertCount);
    read(file, at, detailTris, header.detailTriCount * 4);
    read(file, at, nodes, header.bvNodeCount);
  }
  // The vectors' own sizes decide how much is written, so lowering a count in the header does not
  // shorten its section. The two skips do use the header: with maxLinkCount set to 0 the sections
  // after the links land nearer the start of the tile, still inside the file.
  void writeInto(std::vector<unsigned char>& file) const {
    std::memcpy(&file[kAt], &header, sizeof header);
    size_t at = kAt + align4(sizeof header);
    write(file, at, verts);
    write(file, at, polys);
    at += align4(sizeof(dtLink) * header.maxLinkCount);
    write(file, at, details);
    at += align4(sizeof(float) * 3 * header.detailVertCount);
    write(file, at, detailTris);
    write(file, at, nodes);
  }

 private:
  // Copies n elements from offset at and moves at to the next section, padding included. at is a
  // reference, so the order of the calls is what fixes each section's place.
  template <class T>
  static void read(const std::vector<unsigned char>& f, size_t& at, std::vector<T>& out, int n) {
    out.resize(static_cast<size_t>(n));
    std::memcpy(out.data(), &f[at], sizeof(T) * out.size());
    at += align4(sizeof(T) * out.size());
  }
  // The mirror of read: it must advance by the same padded size, or the sections behind it would
  // land in the wrong place.
  template <class T>
  static void write(std::vector<unsigned char>& f, size_t& at, const std::vector<T>& in) {
    std::memcpy(&f[at], in.data(), sizeof(T) * in.size());
    at += align4(sizeof(T) * in.size());
  }
};

// Gives each test a newly saved file at path_ and its sound bytes in bytes_, from which the
// damaged files are made.
class NavTileCheck : public test::NavMazeTest {
 protected:
  void SetUp() override {
    path_ = dir_ / "mesh.nav";
    ASSERT_TRUE(mesh_->save(path_));
    bytes_ = readBytes(path_);
  }
  test::TempDir dir_{"ah-navtile"};
  std::filesystem::path path_;
  std::vector<unsigned char> bytes_;
};

// Each case changes one index or bound of a sound tile and gives the file a valid checksum:
// before the check, each of these reached Detour, which reads or writes where the index says.
TEST_F(NavTileCheck, EveryIndexOutOfItsRangeIsRefusedBeforeDetour) {
  const Tile sound(bytes_);
  ASSERT_GT(sound.header.bvNodeCount, 1) << "the maze's tile has a tree to damage";
  ASSERT_GT(sound.header.detailMeshCount, 0);
  // In Detour's bounding volume tree a leaf holds a polygon index, 0 or more, in i, while an inner
  // node holds a negative escape offset. Returns the first node of the wanted kind, or node 0 if
  // there is none.
  auto firstNode = [&](bool leaf) {
    for (size_t i = 0; i < sound.nodes.size(); ++i) {
      if ((sound.nodes[i].i >= 0) == leaf) return i;
    }
    return size_t(0);
  };
  const int polys = sound.header.polyCount;
  struct Case {
    const char* what;
    std::function<void(Tile&)> damage;
    const char* message;
  };
  // neis holds a polygon's index plus one, with 0 for no neighbour: polys + 1 therefore names the
  // first polygon past the end, and 1 in polygon 0 names itself. DT_VERTS_PER_POLYGON is 6, hence
  // 7 corners in the message. INT_MIN has a case of its own because its negation does not fit in
  // an int.
  const std::vector<Case> cases = {
      {"polygon vertex", [&](Tile& t) { t.polys[0].verts[1] = static_cast<unsigned short>(t.header.vertCount); },
       "polygon 0 names vertex"},
      {"neighbour polygon", [&](Tile& t) { t.polys[0].neis[0] = static_cast<unsigned short>(polys + 1); },
       "polygon 0 links to polygon"},
      {"polygon its own neighbour", [](Tile& t) { t.polys[0].neis[0] = 1; }, "do not share edge 0"},
      {"polygon wound the other way", [](Tile& t) { std::reverse(t.polys[0].verts, t.polys[0].verts + t.polys[0].vertCount); },
       "polygon 0"},
      {"polygon folded over", [](Tile& t) { std::swap(t.polys[0].verts[0], t.polys[0].verts[1]); }, "polygon 0"},
      {"neighbour side", [](Tile& t) { t.polys[0].neis[0] = DT_EXT_LINK | 9; }, "links to side 9"},
      {"corner count", [](Tile& t) { t.polys[0].vertCount = DT_VERTS_PER_POLYGON + 1; }, "polygon 0 has 7 corners"},
      {"polygon type", [](Tile& t) { t.polys[0].setType(DT_POLYTYPE_OFFMESH_CONNECTION); }, "polygon 0 of the wrong type"},
      {"detail vertices", [&](Tile& t) { t.details[0].vertBase = static_cast<unsigned>(t.header.detailVertCount); t.details[0].vertCount = 1; },
       "detail mesh 0 out of range"},
      {"detail triangles", [&](Tile& t) { t.details[0].triBase = static_cast<unsigned>(t.header.detailTriCount); },
       "detail mesh 0 out of range"},
      {"detail triangle corner", [&](Tile& t) { t.detailTris[t.details[0].triBase * 4] = 250; }, "detail triangle 0 of polygon 0"},
      {"fewer detail meshes than polygons", [](Tile& t) { t.header.detailMeshCount -= 1; }, "bytes where its counts need"},
      {"tree leaf", [&](Tile& t) { t.nodes[firstNode(true)].i = polys; }, "tree node"},
      {"tree escape", [&](Tile& t) { t.nodes[firstNode(false)].i = -(t.header.bvNodeCount + 1); }, "tree node"},
      {"tree escape of the smallest int", [&](Tile& t) { t.nodes[firstNode(false)].i = INT_MIN; }, "tree node"},
      {"no links", [](Tile& t) { t.header.maxLinkCount = 0; }, "an empty tile"},
      {"off-mesh base", [](Tile& t) { t.header.offMeshBase = 1; }, "off-mesh connections out of place"},
      {"vertex not a number", [](Tile& t) { t.verts[4] = NAN; }, "vertex 1 out of range"},
      {"vertex far away", [](Tile& t) { t.verts[5] = 1e30f; }, "vertex 1 out of range"},
      {"quantisation", [](Tile& t) { t.header.bvQuantFactor = 1e30f; }, "bounds out of range"},
      {"bounds", [](Tile& t) { t.header.bmax[0] = INFINITY; }, "bounds out of range"},
      {"tile placed off its grid cell", [](Tile& t) { t.header.y += 1536; }, "bounds outside its grid cell (0, 1536)"},
      {"detail mesh without triangles", [&](Tile& t) { t.details[0].triCount = 0; }, "detail mesh 0 has no outline"},
      {"detail mesh without outline", [&](Tile& t) {
         // A detail triangle takes four bytes, three corners and then its edge flags. Clearing the
         // fourth byte in all of the mesh's triangles leaves no edge marked as part of the
         // polygon's outline.
         for (int k = 0; k < t.details[0].triCount; ++k) t.detailTris[(t.details[0].triBase + k) * 4 + 3] = 0;
       }, "detail mesh 0 has no outline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case, so that the damage does not add up. The order after it matters:
    // damage the tile, put it into the bytes, then recompute the checksum over them.
    Tile tile = sound;
    c.damage(tile);
    std::vector<unsigned char> damaged = bytes_;
    tile.writeInto(damaged);
    makeChecksumValid(damaged);
    writeBytes(path_, damaged);
    LogCapture capture;
    EXPECT_FALSE(NavMesh::load(path_).has_value());
    EXPECT_NE(errors().find("is damaged (tile 0 of"), std::string::npos) << errors();
    // The case's own message is needed as well as the general one; otherwise a tile refused for
    // some other reason would pass.
    EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
  }
  // The grid the tiles sit on: a hair-thin tile makes every query walk millions of cells.
  struct GridCase {
    size_t at;  // settings (15 four-byte fields), then origin x, y, z, tile width, tile height
    float value;
    const char* message;
  };
  // The offsets come to 96 for the tile width, 84 for the origin's x and 100 for the tile height.
  // They lie before the first tile, so the bytes are changed directly and not through Tile.
  for (const GridCase& g : {GridCase{24 + 15 * 4 + 3 * 4, 1e-6f, "tile side"}, GridCase{24 + 15 * 4, NAN, "grid origin"},
                            GridCase{24 + 15 * 4 + 4 * 4, 1e30f, "tile side"}}) {
    SCOPED_TRACE(g.message);
    std::vector<unsigned char> damaged = bytes_;
    std::memcpy(&damaged[g.at], &g.value, 4);
    makeChecksumValid(damaged);
    writeBytes(path_, damaged);
    LogCapture capture;
    EXPECT_FALSE(NavMesh::load(path_).has_value());
    EXPECT_NE(errors().find(g.message), std::string::npos) << errors();
  }
  // The untouched tile, written back the same way, still loads.
  std::vector<unsigned char> same = bytes_;
  // The saved checksum is left alone here. A section that Tile put back in the wrong place would
  // therefore show up as a failed load, which also vouches for the offsets used in the cases
  // above.
  sound.writeInto(same);
  writeBytes(path_, same);
  LogCapture capture;
  EXPECT_TRUE(NavMesh::load(path_).has_value()) << errors();
}

// The check must let every mesh the builder makes through: stairs, ramps and two floors.
TEST(NavTileCheckFiles, BuiltMeshesOfEveryShapeLoadBack) {
  const test::TempDir dir("ah-navtile");
  for (float size : {12.0f, 30.0f}) {
    SCOPED_TRACE(size);
    const test::TwoStoreyLevel level = test::twoStoreyLevel(size);
    auto built = NavMeshBuilder().build(level.source);
    ASSERT_TRUE(built.has_value());
    // Both sizes use the same file name, so the second save replaces the first file.
    ASSERT_TRUE(built->save(dir / "two.nav"));
    LogCapture capture;
    auto loaded = NavMesh::load(dir / "two.nav");
    ASSERT_TRUE(loaded.has_value()) << errors();
    EXPECT_EQ(loaded->polygonCount(), built->polygonCount());
  }
}

// Files a fuzzer made: checksums valid, contents not. Each crashed Detour in addTile or in the
// first query; each must now be refused, or load and answer queries.
TEST(NavTileCheckFiles, FuzzedFilesAreRefusedOrAnswerQueries) {
  // Counts the files because a loop over an empty folder would check nothing and still pass.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::fixturePath("nav"))) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    LogCapture capture;
    auto mesh = NavMesh::load(entry.path());
    // Being refused is a good outcome, provided the error names the file.
    if (!mesh) {
      EXPECT_NE(errors().find(entry.path().string()), std::string::npos) << errors();
      continue;
    }
    // Eleven positions from -20 to 20, with three queries at each. The results are dropped on
    // purpose: what is tested is that the queries return at all on a mesh that was accepted.
    for (float x = -20; x <= 20; x += 4) {
      mesh->nearestPoint({x, 0.0f, x});
      mesh->findPath({x, 0.0f, -x}, {-x, 0.0f, x});
      mesh->raycast({x, 0.0f, 0.0f}, {0.0f, 0.0f, x});
    }
  }
  EXPECT_GT(files, 0) << "the fixtures are missing";
}

}  // namespace
}  // namespace ah
