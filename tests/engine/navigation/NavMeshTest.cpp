/*
 * Builds navigation meshes from small test levels and checks the queries on them, the builder's
 * refusals and the saved file format. The maze tests take mesh_ and level_ from their base fixture
 * and compare paths, rays and nearest points with positions worked out from the walls'
 * coordinates. The builder tests hand geometry and settings to NavMeshBuilder and look at the
 * optional it returns and the errors it logs. The file tests save the maze's mesh, change bytes of
 * that file and load it again; a refusal must both return nothing and log an error, so a
 * LogCapture is in place before the load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/support/LogCheck.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "tests/support/NavLevels.h"
#include "tests/support/NavMazeFixture.h"
#include "tests/support/TempDir.h"

namespace ah {
namespace {

// Binary mode keeps newline translation away from the bytes, since the tests address them by
// offset. A file that cannot be opened gives an empty vector.
std::vector<unsigned char> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  // Truncating matters when the new content is shorter than the old, whose tail would otherwise
  // remain. The stream closes as the function returns, so a load straight afterwards sees the
  // complete content.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every corner and every point along each leg stays out of the walls' footprints.
void expectClearOfWalls(const NavPath& path, const std::vector<NavVolume>& walls) {
  // Writing the bound as i + 1 keeps an empty path from wrapping size() - 1 round to a huge
  // number. Steps 0 to 20 include both ends of the leg: a 10 m leg is probed at 21 points, 0.5 m
  // apart.
  for (size_t i = 0; i + 1 < path.corners.size(); ++i) {
    for (int k = 0; k <= 20; ++k) {
      const glm::vec3 p = glm::mix(path.corners[i], path.corners[i + 1], static_cast<float>(k) / 20.0f);
      for (const NavVolume& wall : walls) EXPECT_FALSE(test::insideXZ(wall, p)) << "leg " << i << " step " << k;
    }
  }
}

using NavMeshMaze = test::NavMazeTest;

TEST_F(NavMeshMaze, PathWindsAroundTheWalls) {
  const NavPath path = mesh_->findPath(level_->start, level_->goal);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // Start, goal and at least one turn at each of the two gaps make four corners.
  ASSERT_GE(path.corners.size(), 4u);
  EXPECT_NEAR(glm::distance(path.corners.front(), level_->start), 0.0f, 0.2f);
  EXPECT_NEAR(glm::distance(path.corners.back(), level_->goal), 0.0f, 0.2f);
  // Through the east gap then the west gap: well over the 14 m straight line.
  EXPECT_GT(path.length(), 20.0f);
  expectClearOfWalls(path, level_->walls);
  // The corners keep the agent radius from the wall ends.
  for (const glm::vec3& c : path.corners) {
    // The agent radius is 0.4, so a margin of 0.35 leaves 5 cm for the rounding of the mesh's
    // edges.
    for (const NavVolume& wall : level_->walls) EXPECT_FALSE(test::insideXZ(wall, c, 0.35f));
  }
}

TEST_F(NavMeshMaze, NearestPointAndOnMesh) {
  struct Case {
    const char* what;
    glm::vec3 point;
    std::optional<glm::vec3> nearest;  // x, z checked; y is the floor
  };
  const Case cases[] = {
      {"above the floor", {2.0f, 1.0f, -6.0f}, glm::vec3(2.0f, 0.0f, -6.0f)},
      // The floor ends at x = 10; erosion by the radius leaves its edge near 9.6.
      {"beside the floor's east edge", {11.0f, 0.0f, -6.0f}, glm::vec3(9.6f, 0.0f, -6.0f)},
      {"far away", {60.0f, 0.0f, 0.0f}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto nearest = mesh_->nearestPoint(c.point);
    // Ends the test on a mismatch, so past this line either both optionals hold a value or neither
    // does, and the comparisons below never read an empty one.
    ASSERT_EQ(nearest.has_value(), c.nearest.has_value());
    if (!nearest) continue;
    EXPECT_NEAR(nearest->x, c.nearest->x, 0.25f);
    EXPECT_NEAR(nearest->z, c.nearest->z, 0.25f);
    EXPECT_NEAR(nearest->y, 0.0f, 0.2f);
  }
  EXPECT_TRUE(mesh_->isOnMesh({0.0f, 0.1f, -7.0f}));
  EXPECT_FALSE(mesh_->isOnMesh({0.0f, 0.0f, -3.0f})) << "inside wall A";
  EXPECT_FALSE(mesh_->isOnMesh({0.0f, 3.0f, -7.0f})) << "well above the floor";
  EXPECT_FALSE(mesh_->isOnMesh({9.9f, 0.0f, -7.0f})) << "in the eroded rim";
}

TEST_F(NavMeshMaze, RaycastStopsAtTheWall) {
  const auto blocked = mesh_->raycast(level_->start, level_->goal);
  ASSERT_TRUE(blocked.has_value());
  EXPECT_TRUE(blocked->blocked);
  // Wall A's south face is at z = -3.2, less the agent radius.
  EXPECT_NEAR(blocked->position.z, -3.6f, 0.25f);
  // The ray runs along x = 0 towards +z, so the hit must keep x at 0, and the normal of the wall's
  // south face must point back at the start, close to (0, 0, -1).
  EXPECT_NEAR(blocked->position.x, 0.0f, 0.01f);
  EXPECT_LT(blocked->normal.z, -0.9f);

  const auto open = mesh_->raycast(level_->start, {-8.0f, 0.0f, -7.0f});
  ASSERT_TRUE(open.has_value());
  EXPECT_FALSE(open->blocked);
  // An unblocked ray still returns a value; fraction 1 says that it got all the way to its end.
  EXPECT_FLOAT_EQ(open->fraction, 1.0f);
  EXPECT_NEAR(open->position.x, -8.0f, 0.01f);

  // A start off the mesh gives no value at all, unlike a ray that starts on the mesh and meets
  // nothing.
  EXPECT_FALSE(mesh_->raycast({60.0f, 0.0f, 0.0f}, level_->goal).has_value());
}

TEST_F(NavMeshMaze, ClosingAMarkedDoorwayCutsThePath) {
  NavMesh& mesh = *mesh_;
  // setBlocked returns how many polygons changed state: above 0 for the first close, 0 for the
  // repeat, above 0 again on opening. If nothing closed here, the path below would not be cut,
  // hence the assert.
  ASSERT_GT(mesh.setBlocked(level_->doorwayA, true), 0);
  // Closing twice changes nothing more.
  EXPECT_EQ(mesh.setBlocked(level_->doorwayA, true), 0);
  const NavPath cut = mesh.findPath(level_->start, level_->goal);
  EXPECT_EQ(cut.status, NavPathStatus::Partial);
  ASSERT_FALSE(cut.corners.empty());
  EXPECT_LT(cut.corners.back().z, -3.0f) << "the partial path ends south of wall A";
  // Unmarked polygons are never closed.
  EXPECT_EQ(mesh.setBlocked({{-9.0f, -1.0f, -9.0f}, {-1.0f, 1.0f, -5.0f}}, true), 0);

  // Opening has to undo the closing in full: the query that gave Partial above must be Complete
  // again.
  EXPECT_GT(mesh.setBlocked(level_->doorwayA, false), 0);
  EXPECT_EQ(mesh.findPath(level_->start, level_->goal).status, NavPathStatus::Complete);
}

TEST_F(NavMeshMaze, EndsOffTheMeshGiveNoPath) {
  const NavPath path = mesh_->findPath(level_->start, {60.0f, 0.0f, 0.0f});
  EXPECT_EQ(path.status, NavPathStatus::None);
  EXPECT_TRUE(path.corners.empty());
}

TEST(NavMeshBuilder, RejectsBadInputWithAReason) {
  TriangleMesh floor;
  // The box has 8 vertices and 12 triangles, so 36 indices. The cases below spoil one thing in a
  // copy of it: dropping an index leaves 35, which is not a multiple of 3, and index 99 lies past
  // the last vertex, 7.
  floor.addBoxBetween({-5, -0.2f, -5}, {5, 0, 5});
  struct Case {
    const char* what;
    NavMeshSource source;
    NavMeshSettings settings;
    const char* message;
  };
  NavMeshSource cutShort{floor};
  cutShort.walkable.indices.pop_back();
  NavMeshSource pastEnd{floor};
  pastEnd.walkable.indices[4] = 99;
  NavMeshSource notANumber{floor};
  notANumber.walkable.vertices[2].y = std::nanf("");
  NavMeshSource wallOnly;
  // The wall's top is its one upward face and is 0.2 m wide, which leaves nothing to stand on
  // after erosion by the agent radius.
  wallOnly.walkable.addBoxBetween({0, 0, 0}, {0.2f, 3, 5});
  NavMeshSource tooSteep;
  // The ramp rises 6 over a run of 3, and atan(6 / 3) is about 63.4 degrees.
  test::addRamp(tooSteep.walkable, {0, 0, 0}, {0, 6, 3}, 3.0f, 0.2f);
  NavMeshSettings zeroCell;
  zeroCell.cellSize = 0.0f;
  NavMeshSettings wideAgent;
  // The middle of the 10 m floor is 5 m from its edges, so eroding by 6 m removes all of it.
  wideAgent.agentRadius = 6.0f;
  const Case cases[] = {
      {"nothing", {}, {}, "no walkable geometry"},
      {"indices cut short", cutShort, {}, "not whole triangles"},
      {"index past the end", pastEnd, {}, "index 99 is past its 8 vertices"},
      {"NaN vertex", notANumber, {}, "not a finite number"},
      {"zero cell size", {floor}, zeroCell, "bad settings: cell size 0"},
      {"only a wall", wallOnly, {}, "no surface is walkable"},
      {"a 63 degree ramp", tooSteep, {}, "no surface is walkable"},
      {"agent wider than the floor", {floor}, wideAgent, "no surface is walkable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made inside the loop and before the build, so that the error looked for belongs to this
    // case.
    LogCapture capture;
    EXPECT_FALSE(NavMeshBuilder(c.settings).build(c.source).has_value());
    EXPECT_TRUE(test::logged(c.message, LogLevel::Error));
  }
}

TEST(NavMeshBuilder, ObstaclesBlockButAreNeverStoodOn) {
  NavMeshSource source;
  source.walkable.addBoxBetween({-5, -0.2f, -5}, {5, 0, 5});
  // A 1 m high table in the middle: its top would be walkable as floor geometry.
  source.obstacles.addBoxBetween({-1, 0, -1}, {1, 1, 1});
  auto mesh = NavMeshBuilder().build(source);
  ASSERT_TRUE(mesh.has_value());
  // The first point is on the table's top and the second on the floor beneath it; an obstacle
  // takes both away.
  EXPECT_FALSE(mesh->isOnMesh({0, 1, 0}));
  EXPECT_FALSE(mesh->isOnMesh({0, 0, 0}));
  EXPECT_TRUE(mesh->isOnMesh({3, 0, 3}));
  const NavPath path = mesh->findPath({0, 0, -3}, {0, 0, 3});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // Straight through would be 6 m. Touching the table's corners at (1, -1) and (1, 1) would give
  // 2.24 + 2 + 2.24 = 6.47 m, so the limit of 6.5 also asks for some clearance from them.
  EXPECT_GT(path.length(), 6.5f) << "goes round the table";
}

// The tiles of a two-storey block are built on several threads; the ramp and the stairs must
// join the floors across tile borders, and the threads must not change the result.
TEST(NavMeshBuilder, TwoStoreysJoinByRampAndStairsOnAnyThreadCount) {
  const test::TwoStoreyLevel level = test::twoStoreyLevel(40.0f);
  std::optional<NavPath> first;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    NavMeshSettings settings;
    settings.buildThreads = threads;
    auto mesh = NavMeshBuilder(settings).build(level.source);
    ASSERT_TRUE(mesh.has_value());
    // The joins across tile borders are tested only if the level spans several tiles.
    EXPECT_GT(mesh->tileCount(), 4);
    EXPECT_TRUE(mesh->isOnMesh(level.groundPoint));
    EXPECT_TRUE(mesh->isOnMesh(level.upperPoint));
    const NavPath path = mesh->findPath(level.groundPoint, level.upperPoint);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.corners.back().y, 3.5f, 0.2f);
    // The pass on one thread becomes the reference for the pass on four. The corners are then
    // compared exactly, without a tolerance, because the order in which tiles get built must not
    // shift even the last bit.
    if (!first) {
      first = path;
      continue;
    }
    ASSERT_EQ(path.corners.size(), first->corners.size());
    for (size_t i = 0; i < path.corners.size(); ++i) EXPECT_EQ(path.corners[i], first->corners[i]);
  }
  // Under the upper floor, a point on the ground floor and one right above it on the slab.
  NavMeshSettings settings;
  auto mesh = NavMeshBuilder(settings).build(level.source);
  ASSERT_TRUE(mesh.has_value());
  EXPECT_TRUE(mesh->isOnMesh({-5.0f, 0.0f, 5.0f}));
  EXPECT_TRUE(mesh->isOnMesh({-5.0f, 3.5f, 5.0f}));
  // The two ends lie on one vertical line, 3.5 m apart, so a search that mixed up the floors would
  // give a very short path.
  const NavPath upstairs = mesh->findPath({-5.0f, 0.0f, 5.0f}, {-5.0f, 3.5f, 5.0f}, {0.5f, 0.5f, 0.5f});
  ASSERT_EQ(upstairs.status, NavPathStatus::Complete);
  EXPECT_GT(upstairs.length(), 15.0f) << "by way of a ramp or the stairs, not through the slab";
}

// Saves the maze's mesh afresh for each test and keeps the sound bytes in bytes_. Tests damage a
// copy and write it over path_, so bytes_ stays the reference. SetUp does not call a base SetUp,
// so mesh_ must be ready without one.
class NavMeshFile : public NavMeshMaze {
 protected:
  void SetUp() override {
    path_ = dir_ / "mesh.nav";
    ASSERT_TRUE(mesh_->save(path_));
    bytes_ = readBytes(path_);
    // The flipped-byte test uses offset 100, so the file has to be longer than that.
    ASSERT_GT(bytes_.size(), 100u);
  }
  test::TempDir dir_{"ah-nav"};
  std::filesystem::path path_;
  std::vector<unsigned char> bytes_;
};

TEST_F(NavMeshFile, RoundTripGivesTheSamePath) {
  LogCapture capture;
  auto loaded = NavMesh::load(path_);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->tileCount(), mesh_->tileCount());
  EXPECT_EQ(loaded->polygonCount(), mesh_->polygonCount());
  EXPECT_EQ(loaded->settings().agentRadius, mesh_->settings().agentRadius);
  EXPECT_EQ(loaded->settings().cellSize, mesh_->settings().cellSize);
  const NavPath before = mesh_->findPath(level_->start, level_->goal);
  const NavPath after = loaded->findPath(level_->start, level_->goal);
  ASSERT_EQ(after.status, NavPathStatus::Complete);
  ASSERT_EQ(after.corners.size(), before.corners.size());
  // Exact equality again: saving must keep the floats bit for bit, not merely close.
  for (size_t i = 0; i < before.corners.size(); ++i) EXPECT_EQ(after.corners[i], before.corners[i]);
  // Marks survive: the loaded mesh can still close the doorway.
  EXPECT_GT(loaded->setBlocked(level_->doorwayA, true), 0);
  EXPECT_TRUE(Log::entries().empty());
}

TEST_F(NavMeshFile, TruncatedFilesAreRejected) {
  const size_t size = bytes_.size();
  // The cuts fall in different parts: an empty file, inside the magic, inside the payload size at
  // bytes 8 to 15, right after the 24-byte header, inside the settings, halfway, and one byte
  // short of complete.
  for (size_t keep : {size_t(0), size_t(3), size_t(10), size_t(24), size_t(60), size / 2, size - 1}) {
    SCOPED_TRACE(keep);
    writeBytes(path_, {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(keep)});
    LogCapture capture;
    EXPECT_FALSE(NavMesh::load(path_).has_value());
    EXPECT_TRUE(test::logged(path_.string(), LogLevel::Error));
  }
}

TEST_F(NavMeshFile, FlippedBytesAreRejected) {
  // A fixed seed gives the same positions and bits on each run, so a failure can be repeated. With
  // the 8 chosen offsets, 68 positions are tried.
  std::mt19937 random(7);
  std::vector<size_t> positions = {0, 4, 8, 16, 24, 30, 100, bytes_.size() - 1};
  for (int i = 0; i < 60; ++i) positions.push_back(random() % bytes_.size());
  for (size_t at : positions) {
    SCOPED_TRACE(at);
    std::vector<unsigned char> damaged = bytes_;
    // The mask has exactly one bit set, so the byte always changes. A changed payload byte always
    // changes the checksum too, since both steps of the hash, the xor and the multiplication by an
    // odd number, can be undone.
    damaged[at] ^= static_cast<unsigned char>(1u << (random() % 8));
    writeBytes(path_, damaged);
    LogCapture capture;
    EXPECT_FALSE(NavMesh::load(path_).has_value());
    EXPECT_TRUE(test::logged(path_.string(), LogLevel::Error));
  }
}

TEST_F(NavMeshFile, MessagesNameTheFault) {
  struct Case {
    const char* what;
    size_t at;
    const char* message;
  };
  // Offset 4 starts the version, 9 is inside the payload size and 20 inside the stored checksum.
  // Offset 200 is past the 24-byte header, in the payload, so the last two cases break the same
  // comparison from either side.
  const Case cases[] = {
      {"magic", 1, "is not a navigation mesh file"},
      {"version", 4, "has format version"},
      {"payload size", 9, "is truncated"},
      {"checksum", 20, "checksum mismatch"},
      {"payload", 200, "checksum mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> damaged = bytes_;
    damaged[c.at] ^= 0x01;
    writeBytes(path_, damaged);
    LogCapture capture;
    EXPECT_FALSE(NavMesh::load(path_).has_value());
    EXPECT_TRUE(test::logged(c.message, LogLevel::Error));
  }
  LogCapture capture;
  EXPECT_FALSE(NavMesh::load(dir_ / "missing.nav").has_value());
  EXPECT_TRUE(test::logged("cannot open", LogLevel::Error));
}

// A file whose checksum was made to match damaged tile counts must still never reach Detour,
// which trusts the counts when it lays the tile out.
TEST_F(NavMeshFile, ConsistentChecksumOverBadTileCountsIsRejected) {
  auto fnv = [](const unsigned char* p, size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
  };
  constexpr size_t kHeader = 24;
  // Settings (15 four-byte fields), grid (7 fields), tile count, then the first tile's size.
  constexpr size_t kFirstTile = kHeader + 15 * 4 + 7 * 4 + 4 + 4;
  // dtMeshHeader: magic, version, x, y, layer, userId, then polyCount.
  constexpr size_t kPolyCount = kFirstTile + 6 * 4;
  // The offsets add up to 24 + 60 + 28 + 4 + 4 = 120 for the tile and 120 + 24 = 144 for its
  // polygon count.
  std::vector<unsigned char> damaged = bytes_;
  std::int32_t polys = 0;
  std::memcpy(&polys, &damaged[kPolyCount], 4);
  // A plausible count shows that the offset still points at polyCount. If the format gains a
  // field, this stops the test before it damages something else.
  ASSERT_GT(polys, 0);
  ASSERT_LT(polys, 10000) << "the layout this test assumes has changed";
  // A thousand more polygons need far more bytes than the tile has, while the file's length and
  // payload size stay right.
  polys += 1000;
  std::memcpy(&damaged[kPolyCount], &polys, 4);
  // Has to follow the change to the count. The sum covers the payload alone, from byte 24, and is
  // stored in the header at bytes 16 to 23.
  const std::uint64_t sum = fnv(damaged.data() + kHeader, damaged.size() - kHeader);
  std::memcpy(&damaged[16], &sum, 8);
  writeBytes(path_, damaged);
  LogCapture capture;
  EXPECT_FALSE(NavMesh::load(path_).has_value());
  EXPECT_TRUE(test::logged("is damaged (tile 0 of", LogLevel::Error));
}

}  // namespace
}  // namespace ah
