/*
 * Turns triangle soup into a tiled Detour mesh. build checks the settings and input, merges both
 * meshes into one Geometry, lays a grid of square tiles over its bounds and hands each triangle to
 * the tiles it can affect. Worker threads then run buildTile, which takes one tile from voxels to
 * packed data; they only read the shared geometry and write to their own Tile, so no locks are
 * needed. After the join, the calling thread logs errors and adds the tiles to one dtNavMesh,
 * which it hands to NavMesh.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/navigation/NavFlags.h"

namespace ah {

namespace {

// Recast's own id for spans inside a marked volume (any id but walkable and null).
constexpr unsigned char kRecastMarked = 2;
// A 32-bit polygon id holds tile, polygon and salt bits; Detour wants at least 10 for salt.
constexpr int kMaxTileBits = 14;
// Tiles and polygons share these bits: when the tiles use all 14, 8 are left, which is 256
// polygons a tile.
constexpr int kTileAndPolyBits = 22;
constexpr int kMaxAutoThreads = 8;

// Workers must not touch the engine log; each keeps Recast's errors for the main thread.
class TileContext final : public rcContext {
 public:
  // Logging stays on so that doLog is called; the timers are off because nothing reads them.
  TileContext() : rcContext(true) { enableTimer(false); }
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, static_cast<size_t>(len));
  }
};

// The free function is part of the type, so the deleter needs no state, and every early return in
// buildTile releases what was allocated so far.
template <class T, void (*Free)(T*)>
struct RecastFree {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Walkable and obstacle triangles in one soup, with Recast's area per triangle.
struct Geometry {
  // Flat x, y, z triples. tris holds three vertex indices per triangle and areas one entry per
  // triangle, so the two must grow together.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  glm::vec3 bmin{0.0f}, bmax{0.0f};
};

// One tile's share of the work. Its indices point into the shared Geometry vertices. After the
// worker ran, a tile with neither data nor error is simply empty and gets skipped.
struct Tile {
  // The place in the grid; y counts along world z.
  int x = 0, y = 0;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  // Filled by the worker.
  unsigned char* data = nullptr;
  int dataSize = 0;
  std::string error;
};

// Returns an empty string when the mesh is usable. The later steps index the vertices without
// checks, and a value that is not finite would spoil the bounds and the tile count.
std::string checkMesh(const TriangleMesh& mesh, const char* what) {
  if (mesh.indices.size() % 3 != 0) {
    return fmt::format("{} has {} indices, not whole triangles", what, mesh.indices.size());
  }
  for (std::uint32_t i : mesh.indices) {
    if (i >= mesh.vertices.size()) {
      return fmt::format("{} index {} is past its {} vertices", what, i, mesh.vertices.size());
    }
  }
  for (const glm::vec3& v : mesh.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      return fmt::format("{} has a vertex that is not a finite number", what);
    }
  }
  return {};
}

// Appends a mesh to the soup. Its indices shift by the vertices already there: after a mesh of 100
// vertices, index 5 becomes 105.
void addMesh(Geometry& g, const TriangleMesh& mesh, bool walkable, float maxSlopeDegrees) {
  const int base = static_cast<int>(g.verts.size() / 3);
  for (const glm::vec3& v : mesh.vertices) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
  // The y part of a unit normal is the cosine of the slope, so a 45 degree limit asks for more
  // than about 0.707. The sign counts: a triangle wound to face down is no floor.
  const float minUp = std::cos(glm::radians(maxSlopeDegrees));
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const glm::vec3& a = mesh.vertices[mesh.indices[t]];
    const glm::vec3& b = mesh.vertices[mesh.indices[t + 1]];
    const glm::vec3& c = mesh.vertices[mesh.indices[t + 2]];
    for (int k = 0; k < 3; ++k) g.tris.push_back(base + static_cast<int>(mesh.indices[t + static_cast<size_t>(k)]));
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    const bool floor = walkable && len > 0.0f && n.y / len > minUp;
    // Triangles that are no floor, those without area included, stay in the soup with the null
    // area, so they still block.
    g.areas.push_back(floor ? RC_WALKABLE_AREA : RC_NULL_AREA);
  }
}

void buildTile(const rcConfig& base, const Geometry& g, const std::vector<NavVolume>& marks, NavPartition partition,
               float tileWorld, Tile& tile) {
  rcConfig cfg = base;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // The tile's box grows by the border on each side. With 64 cells of 0.3 and a border of 5 cells,
  // tile 1 would cover 19.2 to 38.4 and is built from 17.7 to 39.9: 74 cells, which matches
  // cfg.width.
  cfg.bmin[0] = g.bmin.x + static_cast<float>(tile.x) * tileWorld - border;
  cfg.bmin[1] = g.bmin.y;
  cfg.bmin[2] = g.bmin.z + static_cast<float>(tile.y) * tileWorld - border;
  cfg.bmax[0] = g.bmin.x + static_cast<float>(tile.x + 1) * tileWorld + border;
  cfg.bmax[1] = g.bmax.y;
  cfg.bmax[2] = g.bmin.z + static_cast<float>(tile.y + 1) * tileWorld + border;

  TileContext ctx;
  auto fail = [&](const char* step) {
    tile.error = ctx.errors.empty() ? std::string(step) : fmt::format("{}: {}", step, ctx.errors);
  };

  Heightfield solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return fail("out of memory for the height field");
  }
  // All vertices are passed but only this tile's triangles, because their indices refer to the
  // shared list.
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), static_cast<int>(g.verts.size() / 3), tile.tris.data(),
                            tile.areas.data(), static_cast<int>(tile.areas.size()), *solid, cfg.walkableClimb)) {
    return fail("rasterising failed");
  }
  // Steps up to the climb height stay walkable; ledges and low ceilings do not.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  // Must follow the step filter, which can make spans walkable again and would undo this one.
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  CompactHeightfield chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    return fail("compacting the height field failed");
  }
  // The compact field holds all that later steps need. Freeing the voxels now keeps memory down
  // while several tiles are in work.
  solid.reset();
  // Shrink by the radius so polygon edges are where an agent's centre may go.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding by the agent radius failed");
  for (const NavVolume& m : marks) {
    // Sorts the corners, so a volume given with min and max swapped still marks its box. Marking
    // has to come before the regions are built: regions do not cross area borders, which is what
    // keeps marked polygons apart.
    const glm::vec3 lo = glm::min(m.min, m.max), hi = glm::max(m.min, m.max);
    rcMarkBoxArea(&ctx, &lo.x, &hi.x, kRecastMarked, *chf);
  }

  // Only Watershed needs the distance field first, and Layers takes no merge size. A value outside
  // these cases leaves regions false and fails the tile.
  bool regions = false;
  switch (partition) {
    case NavPartition::Watershed:
      regions = rcBuildDistanceField(&ctx, *chf) &&
                rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
      break;
    case NavPartition::Monotone:
      regions = rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
      break;
    case NavPartition::Layers:
      regions = rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea);
      break;
  }
  if (!regions) return fail("building regions failed");

  ContourSet cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    return fail("tracing contours failed");
  }
  if (cset->nconts == 0) return;  // nothing walkable in this tile

  PolyMesh pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("building polygons failed");
  PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    return fail("building the height detail failed");
  }
  // Tested before packing, which refuses a tile without polygons and would turn an empty tile into
  // an error.
  if (pmesh->npolys == 0) return;
  // Detour indexes tile vertices with 16 bits.
  if (pmesh->nverts >= 0xffff) return fail("too many vertices in one tile; use a smaller tile size");

  // Swaps Recast's area ids for the engine's. Marked and ground polygons get the same flag, so
  // only the area tells them apart here.
  for (int i = 0; i < pmesh->npolys; ++i) {
    pmesh->areas[i] = pmesh->areas[i] == kRecastMarked ? nav::kAreaMarked : nav::kAreaGround;
    pmesh->flags[i] = nav::kPolyWalk;
  }

  // The arrays still belong to pmesh and dmesh; packing copies them, so both must live until it is
  // done. Vertices are in cells, which is why bmin, cs and ch go along.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Converts the rounded cell counts back to world units, so the tile carries the sizes it was
  // really built with and not the exact settings.
  params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
  params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
  params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
  params.tileX = tile.x;
  params.tileY = tile.y;
  params.tileLayer = 0;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  // The packed block comes from Detour's allocator: it must go to dtFree or be handed to the mesh.
  if (!dtCreateNavMeshData(&params, &tile.data, &tile.dataSize)) return fail("packing the tile failed");
}

// The count includes the calling thread. Zero means automatic: 16 hardware threads are capped to
// 8, and 5 tiles bring that down to 5. hardware_concurrency may return 0, hence the inner max.
int threadCount(int wanted, size_t tiles) {
  int n = wanted;
  if (n == 0) n = std::min<int>(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), kMaxAutoThreads);
  return std::max(1, std::min(n, static_cast<int>(tiles)));
}

}  // namespace

std::optional<NavMesh> NavMeshBuilder::build(const NavMeshSource& source) const {
  const NavMeshSettings& s = settings_;
  if (std::string problem = s.problem(); !problem.empty()) {
    Log::errorf("Navigation mesh build: bad settings: {}", problem);
    return std::nullopt;
  }
  if (source.walkable.empty()) {
    Log::error("Navigation mesh build: no walkable geometry");
    return std::nullopt;
  }
  for (const auto& [mesh, what] : {std::pair{&source.walkable, "walkable geometry"},
                                   std::pair{&source.obstacles, "obstacle geometry"}}) {
    if (std::string problem = checkMesh(*mesh, what); !problem.empty()) {
      Log::errorf("Navigation mesh build: {}", problem);
      return std::nullopt;
    }
  }

  Geometry g;
  addMesh(g, source.walkable, true, s.agentMaxSlope);
  addMesh(g, source.obstacles, false, s.agentMaxSlope);
  g.bmin = glm::vec3(INFINITY);
  g.bmax = glm::vec3(-INFINITY);
  // Bounds come from the vertices triangles use, so a stray unused vertex cannot stretch the grid.
  for (int v : g.tris) {
    const glm::vec3 p(g.verts[size_t(v) * 3], g.verts[size_t(v) * 3 + 1], g.verts[size_t(v) * 3 + 2]);
    g.bmin = glm::min(g.bmin, p);
    g.bmax = glm::max(g.bmax, p);
  }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Rounding goes to the strict side: height and radius up, climb down. With cells 0.25 high, a
  // height of 1.8 becomes 8 cells and a climb of 0.4 becomes 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give the side of a square in cells and Recast wants its area: 8 becomes 64.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  cfg.tileSize = s.tileSize;
  // Tiles see a rim of their neighbours so erosion and regions agree across tile edges.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // Below 0.9 cells the distance becomes 0, which turns height sampling off; otherwise it changes
  // from cells to world units.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

  const float tileWorld = static_cast<float>(s.tileSize) * cfg.cs;
  // A level 50 wide with tiles of 19.2 needs 3. The max keeps one tile when the geometry has no
  // extent along an axis, such as a single upright wall.
  const int tilesX = std::max(1, static_cast<int>(std::ceil((g.bmax.x - g.bmin.x) / tileWorld)));
  const int tilesZ = std::max(1, static_cast<int>(std::ceil((g.bmax.z - g.bmin.z) / tileWorld)));
  // Multiplied as long long, since the product of two large counts could overflow an int before
  // the limit is tested.
  const long long tileTotal = static_cast<long long>(tilesX) * tilesZ;
  if (tileTotal > (1ll << kMaxTileBits)) {
    Log::errorf("Navigation mesh build: the level spans {} x {} tiles, more than {}; raise the cell or tile size",
                tilesX, tilesZ, 1 << kMaxTileBits);
    return std::nullopt;
  }

  // Sized once and not resized afterwards, because the workers hold references into it.
  std::vector<Tile> tiles(static_cast<size_t>(tileTotal));
  for (int z = 0; z < tilesZ; ++z) {
    for (int x = 0; x < tilesX; ++x) {
      Tile& t = tiles[static_cast<size_t>(z * tilesX + x)];
      t.x = x;
      t.y = z;
    }
  }
  // Hand each triangle to every tile whose bordered box it overlaps from above.
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  for (size_t t = 0; t < g.areas.size(); ++t) {
    const float* a = &g.verts[size_t(g.tris[t * 3]) * 3];
    const float* b = &g.verts[size_t(g.tris[t * 3 + 1]) * 3];
    const float* c = &g.verts[size_t(g.tris[t * 3 + 2]) * 3];
    const float minX = std::min({a[0], b[0], c[0]}), maxX = std::max({a[0], b[0], c[0]});
    const float minZ = std::min({a[2], b[2], c[2]}), maxZ = std::max({a[2], b[2], c[2]});
    // Growing the triangle by the border finds the same tiles as growing each tile. With tiles of
    // 19.2 and a border of 1.5, a triangle from x 20 to 21 reaches 18.5 to 22.5 and goes to tiles
    // 0 and 1. The clamp catches the reach past the grid and a point exactly on its far edge.
    auto cell = [&](float v, float origin, int count) {
      return std::clamp(static_cast<int>(std::floor((v - origin) / tileWorld)), 0, count - 1);
    };
    const int x0 = cell(minX - border, g.bmin.x, tilesX), x1 = cell(maxX + border, g.bmin.x, tilesX);
    const int z0 = cell(minZ - border, g.bmin.z, tilesZ), z1 = cell(maxZ + border, g.bmin.z, tilesZ);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        Tile& tile = tiles[static_cast<size_t>(z * tilesX + x)];
        // The end is counted from the triangle's first index, as indexing past the last triangle
        // would be out of range.
        tile.tris.insert(tile.tris.end(), &g.tris[t * 3], &g.tris[t * 3] + 3);
        tile.areas.push_back(g.areas[t]);
      }
    }
  }

  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter gives each index to one thread only, so no two threads build the same
    // tile, and a slow tile does not hold up the others.
    for (size_t i = next++; i < tiles.size(); i = next++) {
      if (!tiles[i].areas.empty()) buildTile(cfg, g, source.marks, s.partition, tileWorld, tiles[i]);
    }
  };
  std::vector<std::thread> workers;
  const int threads = threadCount(s.buildThreads, tiles.size());
  try {
    // Starts at 1 because the calling thread runs work too.
    for (int i = 1; i < threads; ++i) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads only makes the build slower; the calling thread takes what is left.
  }
  work();
  // The tiles may be read only after every worker has been joined.
  for (std::thread& w : workers) w.join();

  // dtFree ignores null, so this also suits empty tiles and those the mesh has taken over, whose
  // pointer is cleared.
  auto freeTiles = [&] {
    for (Tile& t : tiles) dtFree(t.data);
  };
  // One failed tile fails the build, but the loop runs on so that all errors reach the log at
  // once.
  bool failed = false;
  for (const Tile& t : tiles) {
    if (!t.error.empty()) {
      Log::errorf("Navigation mesh build: tile ({}, {}): {}", t.x, t.y, t.error);
      failed = true;
    }
  }
  if (failed) {
    freeTiles();
    return std::nullopt;
  }
  if (std::none_of(tiles.begin(), tiles.end(), [](const Tile& t) { return t.data != nullptr; })) {
    Log::error("Navigation mesh build: no surface is walkable for this agent (check slope, height and radius)");
    return std::nullopt;
  }

  // Finds the fewest bits that can number the tiles and leaves the rest to polygons: 6 tiles take
  // 3 bits, so maxTiles is 8 and maxPolys is 2 to the 19th, or 524288.
  int tileBits = 0;
  while ((1ll << tileBits) < tileTotal) ++tileBits;
  dtNavMeshParams params{};
  params.orig[0] = g.bmin.x;
  params.orig[1] = g.bmin.y;
  params.orig[2] = g.bmin.z;
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (kTileAndPolyBits - tileBits);
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    Log::error("Navigation mesh build: cannot set up the tile grid");
    dtFreeNavMesh(mesh);
    freeTiles();
    return std::nullopt;
  }
  for (Tile& t : tiles) {
    if (!t.data) continue;
    // More polygons than the id bits allow would alias polygon ids.
    if (reinterpret_cast<const dtMeshHeader*>(t.data)->polyCount > params.maxPolys) {
      Log::errorf("Navigation mesh build: tile ({}, {}) has more than {} polygons; use a smaller tile size", t.x,
                  t.y, params.maxPolys);
      // Frees the tiles added so far along with the mesh; freeTiles then releases the remaining
      // ones, this one included.
      dtFreeNavMesh(mesh);
      freeTiles();
      return std::nullopt;
    }
    // DT_TILE_FREE_DATA passes the block to the mesh only on success; a refused tile is still ours
    // to free.
    if (dtStatusFailed(mesh->addTile(t.data, t.dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
      Log::errorf("Navigation mesh build: tile ({}, {}) was not accepted", t.x, t.y);
      dtFreeNavMesh(mesh);
      freeTiles();
      return std::nullopt;
    }
    // The mesh owns it now.
    t.data = nullptr;
  }
  // adopt owns the mesh from here, even if it fails, so nothing is freed after it.
  return NavMesh::adopt(mesh, s);
}

}  // namespace ah
