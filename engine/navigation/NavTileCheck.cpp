#include "engine/navigation/NavTileCheck.h"

#include <DetourNavMesh.h>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace ah {

namespace {

size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

// A copy of one array of the tile: the data has no alignment promise, so it is not read in place.
template <class T>
std::vector<T> copyArray(const unsigned char* data, size_t& at, int count) {
  std::vector<T> out(static_cast<size_t>(count));
  if (count > 0) std::memcpy(out.data(), data + at, sizeof(T) * static_cast<size_t>(count));
  at += align4(sizeof(T) * static_cast<size_t>(count));
  return out;
}

// Coordinates beyond this (a hundred kilometres) are no level of ours; within it, Detour's
// squared distances stay finite, without which its nearest-edge search finds no edge.
constexpr float kMaxCoordinate = 1e5f;

bool finite3(const float* v) {
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(v[i]) <= kMaxCoordinate)) return false;
  }
  return true;
}

// Narrower tiles than this make a query's box cover more grid cells than it is worth walking.
constexpr float kMinTileSide = 0.1f;

}  // namespace

std::string navGridProblem(const NavGrid& grid) {
  if (!finite3(grid.origin)) return "grid origin out of range";
  for (float side : {grid.tileWidth, grid.tileHeight}) {
    if (!(side >= kMinTileSide && side <= kMaxCoordinate)) return fmt::format("tile side {} out of range", side);
  }
  if (grid.maxPolys <= 0) return "no polygons per tile";
  return {};
}

std::string navTileProblem(const unsigned char* data, size_t size, const NavGrid& grid) {
  const int maxPolys = grid.maxPolys;
  if (size < sizeof(dtMeshHeader)) return "shorter than its header";
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof(h));
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "not a Detour tile of this version";
  const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
  for (int c : counts) {
    if (c < 0 || c > (1 << 24)) return "a count out of range";
  }
  // addTile writes the end of the link free list at links[maxLinkCount - 1].
  if (h.polyCount == 0 || h.vertCount == 0 || h.maxLinkCount == 0) return "an empty tile";
  if (h.polyCount > maxPolys) return fmt::format("{} polygons, more than the mesh's {} a tile", h.polyCount, maxPolys);
  if (h.offMeshConCount > h.polyCount || h.offMeshBase != h.polyCount - h.offMeshConCount) {
    return "off-mesh connections out of place";
  }
  const size_t expected = align4(sizeof(dtMeshHeader)) + align4(sizeof(float) * 3 * h.vertCount) +
                          align4(sizeof(dtPoly) * h.polyCount) + align4(sizeof(dtLink) * h.maxLinkCount) +
                          align4(sizeof(dtPolyDetail) * h.detailMeshCount) +
                          align4(sizeof(float) * 3 * h.detailVertCount) + align4(4 * size_t(h.detailTriCount)) +
                          align4(sizeof(dtBVNode) * h.bvNodeCount) +
                          align4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
  if (expected != size) return fmt::format("{} bytes where its counts need {}", size, expected);

  // Query boxes are quantised to 16 bits over the tile's bounds.
  if (!finite3(h.bmin) || !finite3(h.bmax) || !std::isfinite(h.bvQuantFactor) || h.bvQuantFactor <= 0) {
    return "bounds out of range";
  }
  for (int a = 0; a < 3; ++a) {
    if (!(h.bmin[a] <= h.bmax[a]) || !(h.bvQuantFactor * (h.bmax[a] - h.bmin[a]) <= 65535.0f)) {
      return "bounds out of range";
    }
  }
  // A tile covers its own cell of the grid: queries find it there and nowhere else.
  const double cellX = double(grid.origin[0]) + double(h.x) * grid.tileWidth;
  const double cellZ = double(grid.origin[2]) + double(h.y) * grid.tileHeight;
  const double slack = 0.01 * std::max(grid.tileWidth, grid.tileHeight) + 1e-3;
  if (std::fabs(h.bmin[0] - cellX) > slack || std::fabs(h.bmin[2] - cellZ) > slack ||
      std::fabs(h.bmax[0] - (cellX + grid.tileWidth)) > slack || std::fabs(h.bmax[2] - (cellZ + grid.tileHeight)) > slack) {
    return fmt::format("bounds outside its grid cell ({}, {})", h.x, h.y);
  }

  size_t at = align4(sizeof(dtMeshHeader));
  const auto verts = copyArray<float>(data, at, h.vertCount * 3);
  const auto polys = copyArray<dtPoly>(data, at, h.polyCount);
  at += align4(sizeof(dtLink) * h.maxLinkCount);  // rebuilt by addTile, never read from the file
  const auto details = copyArray<dtPolyDetail>(data, at, h.detailMeshCount);
  const auto detailVerts = copyArray<float>(data, at, h.detailVertCount * 3);
  const auto detailTris = copyArray<unsigned char>(data, at, h.detailTriCount * 4);
  const auto nodes = copyArray<dtBVNode>(data, at, h.bvNodeCount);
  const auto cons = copyArray<dtOffMeshConnection>(data, at, h.offMeshConCount);

  for (int i = 0; i < h.vertCount; ++i) {
    if (!finite3(&verts[static_cast<size_t>(i) * 3])) return fmt::format("vertex {} out of range", i);
  }
  for (int i = 0; i < h.detailVertCount; ++i) {
    if (!finite3(&detailVerts[static_cast<size_t>(i) * 3])) return fmt::format("detail vertex {} out of range", i);
  }

  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& p = polys[static_cast<size_t>(i)];
    const bool offMesh = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
    if (p.getType() != DT_POLYTYPE_GROUND && !offMesh) return fmt::format("polygon {} of an unknown type", i);
    if (offMesh != (i >= h.offMeshBase)) return fmt::format("polygon {} of the wrong type for its place", i);
    if (offMesh ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)) {
      return fmt::format("polygon {} has {} corners", i, p.vertCount);
    }
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return fmt::format("polygon {} names vertex {} of {}", i, p.verts[j], h.vertCount);
      const unsigned short n = p.neis[j];
      if (offMesh || n == 0) continue;
      if (n & DT_EXT_LINK) {
        // A link to the neighbouring tile on one of eight sides.
        if ((n & ~DT_EXT_LINK) > 7) return fmt::format("polygon {} links to side {}", i, n & ~DT_EXT_LINK);
      } else if (n > h.offMeshBase) {
        return fmt::format("polygon {} links to polygon {} of {}", i, n - 1, h.offMeshBase);
      }
    }
  }
  // Every polygon's corners and neighbour numbers are in range from here on.
  for (int i = 0; i < h.offMeshBase; ++i) {
    const dtPoly& p = polys[static_cast<size_t>(i)];
    // Walks across the mesh (rays, paths) step from polygon to neighbour through the edge they
    // share: a polygon that is not convex, is wound the wrong way, or names a neighbour that
    // does not name it back over the same edge sends them round in circles.
    double area = 0.0;
    for (int j = 0; j < p.vertCount; ++j) {
      const float* a = &verts[size_t(p.verts[j]) * 3];
      const float* b = &verts[size_t(p.verts[(j + 1) % p.vertCount]) * 3];
      const float* c = &verts[size_t(p.verts[(j + 2) % p.vertCount]) * 3];
      area += double(a[0]) * b[2] - double(b[0]) * a[2];
      const double ux = double(b[0]) - a[0], uz = double(b[2]) - a[2];
      const double vx = double(c[0]) - b[0], vz = double(c[2]) - b[2];
      const double turn = ux * vz - uz * vx;
      if (turn > 1e-6 * std::sqrt((ux * ux + uz * uz) * (vx * vx + vz * vz))) {
        return fmt::format("polygon {} is not convex", i);
      }
      const unsigned short n = p.neis[j];
      if (n == 0 || (n & DT_EXT_LINK)) continue;
      const dtPoly& q = polys[size_t(n - 1)];
      bool back = false;
      for (int k = 0; k < q.vertCount && !back; ++k) {
        back = q.neis[k] == i + 1 && q.verts[k] == p.verts[(j + 1) % p.vertCount] &&
               q.verts[(k + 1) % q.vertCount] == p.verts[j];
      }
      if (!back) return fmt::format("polygon {} and its neighbour {} do not share edge {}", i, n - 1, j);
    }
    if (!(area < -1e-9)) return fmt::format("polygon {} is wound the wrong way or has no area", i);
    // Ground polygons find their height through their own detail mesh.
    if (i >= h.detailMeshCount) return fmt::format("polygon {} has no detail mesh", i);
    const dtPolyDetail& d = details[static_cast<size_t>(i)];
    if (size_t(d.vertBase) + d.vertCount > size_t(h.detailVertCount) ||
        size_t(d.triBase) + d.triCount > size_t(h.detailTriCount)) {
      return fmt::format("detail mesh {} out of range", i);
    }
    // The nearest point on a polygon is searched along the outline edges of its detail
    // triangles; Detour reads through a null pointer when it finds none.
    bool outlined = false;
    for (int t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = &detailTris[(size_t(d.triBase) + size_t(t)) * 4];
      for (int k = 0; k < 3; ++k) {
        // Below the polygon's corner count a corner, above it one of the detail vertices.
        if (tri[k] >= p.vertCount + d.vertCount) return fmt::format("detail triangle {} of polygon {} out of range", t, i);
        outlined = outlined || (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY);
      }
    }
    if (!outlined) return fmt::format("detail mesh {} has no outline", i);
  }

  for (int i = 0; i < h.bvNodeCount; ++i) {
    const int n = nodes[static_cast<size_t>(i)].i;
    // A leaf names a polygon; an inner node skips -n nodes ahead.
    if (n >= 0 ? n >= h.polyCount : (n == INT_MIN || -n > h.bvNodeCount - i)) {
      return fmt::format("tree node {} out of range", i);
    }
  }

  for (int i = 0; i < h.offMeshConCount; ++i) {
    const dtOffMeshConnection& c = cons[static_cast<size_t>(i)];
    if (c.poly != h.offMeshBase + i) return fmt::format("off-mesh connection {} names polygon {}", i, c.poly);
    if (!finite3(c.pos) || !finite3(c.pos + 3) || !(std::fabs(c.rad) <= kMaxCoordinate)) {
      return fmt::format("off-mesh connection {} out of range", i);
    }
  }
  return {};
}

}  // namespace ah
