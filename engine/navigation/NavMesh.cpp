/*
 * Wraps a Detour navigation mesh and its query object behind NavMesh: point lookups, path finding,
 * ray walks, closing marked polygons at run time, and a checksummed binary file format. Lookups go
 * through one shared filter that admits walkable polygons and leaves out blocked ones, so flipping
 * a flag in setBlocked changes what later queries see. Points given to findPath and raycast are
 * snapped to a nearby polygon before Detour searches from it. save and load mirror each other
 * field by field, and load checks the header, the checksum, the grid and the tiles in turn before
 * adopt takes ownership of the finished mesh.
 */
#include "engine/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <cstring>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/navigation/NavFlags.h"
#include "engine/navigation/NavTileCheck.h"

namespace ah {

namespace {

// Search nodes for one path query; a two-storey 100 m level has a few thousand polygons.
constexpr int kMaxSearchNodes = 8192;
constexpr int kMaxPathPolys = 4096;
constexpr int kMaxCorners = 1024;

constexpr char kMagic[4] = {'A', 'H', 'N', 'M'};
// Raise this whenever the payload layout changes, for example when visitSettings gains a field;
// load compares it for equality and refuses any other number.
constexpr std::uint32_t kFileVersion = 1;
// magic, version, payload size, payload checksum
constexpr size_t kHeaderSize = 4 + 4 + 8 + 8;
// Tile, polygon and salt bits share a 32-bit polygon id; Detour wants at least 10 salt bits.
constexpr int kMaxTiles = 1 << 22;

// FNV-1a: any single changed byte changes the result, which is what a damaged file shows.
std::uint64_t checksum(const unsigned char* data, size_t size) {
  // The starting value is also the result for empty input.
  std::uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    // The multiplier is odd, so multiplying modulo 2^64 maps different states to different states.
    // Once one byte has made two runs differ, equal bytes after it cannot bring them together
    // again.
    h *= 1099511628211ull;
  }
  return h;
}

// Appends values as their raw bytes in memory, with no padding between them. The file therefore
// has the byte order and type sizes of the machine that wrote it, and put suits only trivially
// copyable types.
class Writer {
 public:
  template <class T>
  void put(const T& value) {
    putBytes(reinterpret_cast<const unsigned char*>(&value), sizeof(T));
  }
  // Grow, then copy: GCC 12 at -O3 misreads a range insert into a vector that may be empty as
  // a write past its end.
  void putBytes(const unsigned char* data, size_t size) {
    if (size == 0) return;
    const size_t at = bytes.size();
    bytes.resize(at + size);
    std::memcpy(bytes.data() + at, data, size);
  }
  std::vector<unsigned char> bytes;
};

// A cursor over bytes it does not own; they must outlive it and the pointers that take returns. A
// failed read leaves the cursor where it was.
class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  template <class T>
  bool get(T& value) {
    // at_ never passes size_, so the subtraction cannot wrap; comparing at_ + sizeof(T) with size_
    // instead could overflow.
    if (size_ - at_ < sizeof(T)) return false;
    // Copied rather than read through a cast pointer, because a value can start at an unaligned
    // offset.
    std::memcpy(&value, data_ + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  const unsigned char* take(size_t size) {
    if (size_ - at_ < size) return nullptr;
    const unsigned char* p = data_ + at_;
    at_ += size;
    return p;
  }
  bool atEnd() const { return at_ == size_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t at_ = 0;
};

// The saved build settings, in file order (the thread count is not part of the mesh).
template <class Settings, class F>
void visitSettings(Settings& s, F&& f) {
  // One list serves both save (const settings) and load (mutable ones), so the two cannot disagree
  // on order. Reordering, adding or retyping an entry changes the file layout. The partition is
  // not here: save and load handle it separately as a 32-bit integer.
  f(s.agentRadius);
  f(s.agentHeight);
  f(s.agentMaxClimb);
  f(s.agentMaxSlope);
  f(s.cellSize);
  f(s.cellHeight);
  f(s.tileSize);
  f(s.regionMinSize);
  f(s.regionMergeSize);
  f(s.edgeMaxLength);
  f(s.edgeMaxError);
  f(s.vertsPerPoly);
  f(s.detailSampleDistance);
  f(s.detailSampleMaxError);
}

// Every polygon whose bounds touch the query box, whatever its flags.
class CollectPolys final : public dtPolyQuery {
 public:
  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    // Detour hands over polygons in batches, so each call appends to the ones before.
    found.insert(found.end(), refs, refs + count);
  }
  std::vector<dtPolyRef> found;
};

}  // namespace

// Owns the Detour objects through raw pointers, hence no copying: two copies would free the same
// mesh. The query keeps working memory that searches write to, even from NavMesh's const methods,
// so one NavMesh must not be searched from two threads at once.
struct NavMesh::Detour {
  NavMeshSettings settings;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  std::uint64_t revision = 0;

  Detour() = default;
  Detour(const Detour&) = delete;
  Detour& operator=(const Detour&) = delete;
  ~Detour() {
    // The query refers to the mesh, so it goes first. Both calls accept null, which lets a
    // half-built object from adopt be destroyed normally.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  dtPolyRef nearest(const glm::vec3& point, const glm::vec3& extent, float* out) const {
    dtPolyRef ref = 0;
    // Detour reports success with a zero reference when the box holds no matching polygon, and
    // `out` may then be left unwritten. Callers must test the returned reference before reading
    // the point.
    if (dtStatusFailed(query->findNearestPoly(glm::value_ptr(point), glm::value_ptr(extent), &filter, &ref, out))) {
      return 0;
    }
    return ref;
  }
};

// The special members are defined here, where Detour is a complete type, because unique_ptr needs
// that to delete it. A moved-from NavMesh holds null and can only be assigned to or destroyed.
NavMesh::NavMesh(std::unique_ptr<Detour> detour) : d_(std::move(detour)) {}
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::~NavMesh() = default;

std::optional<NavMesh> NavMesh::adopt(dtNavMesh* mesh, const NavMeshSettings& settings) {
  auto d = std::make_unique<Detour>();
  // Ownership passes before anything below can fail, so the error return frees the mesh too and
  // callers must not free it after adopt.
  d->mesh = mesh;
  d->settings = settings;
  d->query = dtAllocNavMeshQuery();
  if (!d->query || dtStatusFailed(d->query->init(mesh, kMaxSearchNodes))) {
    Log::error("Navigation mesh: cannot set up its query");
    return std::nullopt;
  }
  d->filter.setIncludeFlags(nav::kPolyWalk);
  d->filter.setExcludeFlags(nav::kPolyBlocked);
  return NavMesh(std::move(d));
}

float NavPath::length() const {
  float total = 0.0f;
  // Starts at the second corner, so a path with no corners or just one has length 0. Corners at
  // (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7.
  for (size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
  return total;
}

std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& point, const glm::vec3& searchExtent) const {
  glm::vec3 out;
  if (d_->nearest(point, searchExtent, glm::value_ptr(out)) == 0) return std::nullopt;
  return out;
}

bool NavMesh::isOnMesh(const glm::vec3& point, float maxHeightOffset) const {
  // A thin column: only polygons straight above or below count.
  const glm::vec3 extent(0.01f, maxHeightOffset, 0.01f);
  dtPolyRef ref = 0;
  glm::vec3 nearest;
  bool over = false;
  if (dtStatusFailed(d_->query->findNearestPoly(glm::value_ptr(point), glm::value_ptr(extent), &d_->filter, &ref,
                                                glm::value_ptr(nearest), &over)) ||
      ref == 0) {
    return false;
  }
  // The search matches polygon bounds, and a sloped polygon's bounds can reach into the column
  // while its surface is further off, so the real height gap is measured again. With an offset of
  // 0.5, a surface 0.7 below the point is rejected.
  return over && std::abs(nearest.y - point.y) <= maxHeightOffset;
}

NavPath NavMesh::findPath(const glm::vec3& from, const glm::vec3& to, const glm::vec3& searchExtent) const {
  NavPath path;
  glm::vec3 start, end;
  const dtPolyRef startRef = d_->nearest(from, searchExtent, glm::value_ptr(start));
  const dtPolyRef endRef = d_->nearest(to, searchExtent, glm::value_ptr(end));
  // With either end off the mesh, the path goes back with its default contents.
  if (startRef == 0 || endRef == 0) return path;

  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int polyCount = 0;
  const dtStatus status = d_->query->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end), &d_->filter,
                                              polys.data(), &polyCount, kMaxPathPolys);
  if (dtStatusFailed(status) || polyCount == 0) return path;
  // Detour still succeeds when the goal cannot be reached, giving the route to the polygon that
  // came closest. Running out of search nodes or filling the buffer also shows up here, as a last
  // polygon other than the goal's.
  const bool partial = polys[polyCount - 1] != endRef;
  // Pulls the end onto the last polygon reached, so the corners finish there rather than aiming at
  // a goal outside the corridor.
  if (partial) d_->query->closestPointOnPoly(polys[polyCount - 1], glm::value_ptr(end), glm::value_ptr(end), nullptr);

  std::vector<glm::vec3> corners(kMaxCorners);
  int cornerCount = 0;
  if (dtStatusFailed(d_->query->findStraightPath(glm::value_ptr(start), glm::value_ptr(end), polys.data(), polyCount,
                                                 glm::value_ptr(corners[0]), nullptr, nullptr, &cornerCount,
                                                 kMaxCorners))) {
    return path;
  }
  corners.resize(static_cast<size_t>(cornerCount));
  path.corners = std::move(corners);
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return path;
}

std::optional<NavRaycastHit> NavMesh::raycast(const glm::vec3& from, const glm::vec3& to) const {
  glm::vec3 start;
  // Only the start is snapped to the mesh. `to` is used as given, since the ray just walks towards
  // it across polygon edges.
  const dtPolyRef startRef = d_->nearest(from, kNavSearchExtent, glm::value_ptr(start));
  if (startRef == 0) return std::nullopt;
  float t = 0.0f;
  glm::vec3 normal(0.0f);
  dtPolyRef visited[256];
  int visitedCount = 0;
  if (dtStatusFailed(d_->query->raycast(startRef, glm::value_ptr(start), glm::value_ptr(to), &d_->filter, &t,
                                        glm::value_ptr(normal), visited, &visitedCount, 256))) {
    return std::nullopt;
  }
  NavRaycastHit hit;
  // Detour reports FLT_MAX when the walk reaches its end.
  hit.blocked = t < 1.0f;
  hit.fraction = hit.blocked ? t : 1.0f;
  hit.normal = hit.blocked ? normal : glm::vec3(0.0f);
  // The fraction counts from the snapped start, not from `from`. A start at x = 0, an end at x =
  // 10 and t = 0.25 put the hit at x = 2.5.
  hit.position = start + (to - start) * hit.fraction;
  // The ray is walked in the horizontal plane, so the interpolated y ignores the ground. The last
  // polygon visited supplies the surface height; if it has none at that point, the interpolated y
  // stays.
  float height = 0.0f;
  if (visitedCount > 0 &&
      dtStatusSucceed(d_->query->getPolyHeight(visited[visitedCount - 1], glm::value_ptr(hit.position), &height))) {
    hit.position.y = height;
  }
  return hit;
}

int NavMesh::setBlocked(const NavVolume& volume, bool blocked) {
  const glm::vec3 center = (volume.min + volume.max) * 0.5f;
  // The absolute value lets a volume arrive with its min and max swapped on an axis; lo and hi
  // below do the same for the centre test.
  const glm::vec3 half = glm::abs(volume.max - volume.min) * 0.5f;
  // The shared filter would hide polygons that are already blocked, and they could never be opened
  // again, so this search uses a filter of its own.
  dtQueryFilter any;
  any.setIncludeFlags(0xffff);
  any.setExcludeFlags(0);
  CollectPolys collect;
  d_->query->queryPolygons(glm::value_ptr(center), glm::value_ptr(half), &any, &collect);
  const glm::vec3 lo = glm::min(volume.min, volume.max), hi = glm::max(volume.min, volume.max);
  int changed = 0;
  for (dtPolyRef ref : collect.found) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // Only polygons baked with the marked area may change; ordinary ground that reaches into the
    // box stays open.
    if (dtStatusFailed(d_->mesh->getTileAndPolyByRef(ref, &tile, &poly)) || poly->getArea() != nav::kAreaMarked) {
      continue;
    }
    glm::vec3 mid(0.0f);
    for (int i = 0; i < poly->vertCount; ++i) mid += glm::make_vec3(&tile->verts[poly->verts[i] * 3]);
    mid /= static_cast<float>(poly->vertCount);
    // The search returns polygons that merely touch the box. Requiring the middle of the corners
    // to lie inside keeps a neighbouring marked volume from being closed along with this one.
    if (glm::any(glm::lessThan(mid, lo)) || glm::any(glm::greaterThan(mid, hi))) continue;
    const unsigned short flags =
        blocked ? (poly->flags | nav::kPolyBlocked) : static_cast<unsigned short>(poly->flags & ~nav::kPolyBlocked);
    // Blocking turns flags 0x01 into 0x03 and unblocking turns them back. A repeated call finds
    // nothing to change, so it returns 0 and leaves the revision alone.
    if (flags != poly->flags) {
      d_->mesh->setPolyFlags(ref, flags);
      ++changed;
    }
  }
  // One step per call however many polygons changed; holders of the revision only need to see that
  // it differs.
  if (changed > 0) ++d_->revision;
  return changed;
}

// Returned by reference to a counter on the heap, so its address survives moving the NavMesh into
// another object. It dangles once the owning NavMesh is destroyed or assigned over.
const std::uint64_t& NavMesh::revision() const { return d_->revision; }

const NavMeshSettings& NavMesh::settings() const { return d_->settings; }

int NavMesh::tileCount() const {
  int count = 0;
  // The const reference matters: Detour's public getTile is the const overload. Tile slots may be
  // empty, which a null header shows.
  const dtNavMesh& mesh = *d_->mesh;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    if (mesh.getTile(i)->header) ++count;
  }
  return count;
}

int NavMesh::polygonCount() const {
  int count = 0;
  const dtNavMesh& mesh = *d_->mesh;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    if (const dtMeshHeader* h = mesh.getTile(i)->header) count += h->polyCount;
  }
  return count;
}

dtNavMesh& NavMesh::detourMesh() const { return *d_->mesh; }

bool NavMesh::save(const std::filesystem::path& path) const {
  Writer payload;
  visitSettings(d_->settings, [&](const auto& v) { payload.put(v); });
  payload.put(static_cast<std::int32_t>(d_->settings.partition));
  const dtNavMesh& mesh = *d_->mesh;
  const dtNavMeshParams& params = *mesh.getParams();
  // The origin is an array of three floats, written whole as 12 bytes.
  payload.put(params.orig);
  payload.put(params.tileWidth);
  payload.put(params.tileHeight);
  payload.put(static_cast<std::int32_t>(params.maxTiles));
  payload.put(static_cast<std::int32_t>(params.maxPolys));
  // The count uses the same header test as the loop below, so it matches the number of tile
  // records that follow.
  payload.put(static_cast<std::uint32_t>(tileCount()));
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    if (!tile->header) continue;
    // Each record is a 32-bit size followed by the tile's data. Polygon flags live in that data,
    // so polygons blocked when saving are still blocked after loading.
    payload.put(static_cast<std::uint32_t>(tile->dataSize));
    // Links and the free list inside the data are rebuilt by addTile on load.
    payload.putBytes(tile->data, static_cast<size_t>(tile->dataSize));
  }

  // Built after the payload because it holds the payload's size and checksum.
  Writer file;
  file.putBytes(reinterpret_cast<const unsigned char*>(kMagic), sizeof(kMagic));
  file.put(kFileVersion);
  file.put(static_cast<std::uint64_t>(payload.bytes.size()));
  file.put(checksum(payload.bytes.data(), payload.bytes.size()));

  // Write beside the target and rename, so a failed save never leaves half a file.
  std::filesystem::path temp = path;
  // Appends to the full name, so "a.nav" becomes "a.nav.part" in the same directory and the rename
  // stays on one file system.
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    out.write(reinterpret_cast<const char*>(payload.bytes.data()), static_cast<std::streamsize>(payload.bytes.size()));
    if (!out) {
      Log::errorf("Navigation mesh: cannot write '{}'", path.string());
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  // Replaces an existing file at the target. The stream's block has ended by now, so the temporary
  // file is closed before it is renamed.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    Log::errorf("Navigation mesh: cannot write '{}': {}", path.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::optional<NavMesh> NavMesh::load(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::errorf("Navigation mesh: cannot open '{}'", name);
    return std::nullopt;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return load(bytes, name);
}

std::optional<NavMesh> NavMesh::load(std::span<const unsigned char> bytes, const std::string& name) {
  if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    Log::errorf("Navigation mesh: '{}' is not a navigation mesh file", name);
    return std::nullopt;
  }
  Reader header(bytes.data() + sizeof(kMagic), bytes.size() - sizeof(kMagic));
  std::uint32_t version = 0;
  std::uint64_t payloadSize = 0, payloadChecksum = 0;
  if (!header.get(version) || !header.get(payloadSize) || !header.get(payloadChecksum)) {
    Log::errorf("Navigation mesh: '{}' is truncated", name);
    return std::nullopt;
  }
  // Tested before the size and checksum, so a file in another format gets the advice to bake again
  // rather than a report of damage.
  if (version != kFileVersion) {
    Log::errorf("Navigation mesh: '{}' has format version {}, this build reads {}; bake it again", name, version,
                kFileVersion);
    return std::nullopt;
  }
  // The three header reads succeeded, so there are at least 24 bytes and the subtraction cannot
  // wrap: a 1000-byte file must declare 976. This has to precede the checksum, which reads
  // payloadSize bytes.
  if (payloadSize != bytes.size() - kHeaderSize) {
    Log::errorf("Navigation mesh: '{}' is {} ({} bytes of {})", name,
                payloadSize > bytes.size() - kHeaderSize ? "truncated" : "too long", bytes.size() - kHeaderSize,
                payloadSize);
    return std::nullopt;
  }
  const unsigned char* payload = bytes.data() + kHeaderSize;
  if (checksum(payload, payloadSize) != payloadChecksum) {
    Log::errorf("Navigation mesh: '{}' is damaged (checksum mismatch)", name);
    return std::nullopt;
  }

  auto damaged = [&](std::string_view what) {
    Log::errorf("Navigation mesh: '{}' is damaged ({})", name, what);
    return std::nullopt;
  };
  Reader r(payload, payloadSize);
  NavMeshSettings settings;
  bool ok = true;
  // After the first failed read the rest are skipped; otherwise a smaller field could still fit
  // and be filled from the wrong offset.
  visitSettings(settings, [&](auto& v) { ok = ok && r.get(v); });
  std::int32_t partition = 0;
  dtNavMeshParams params{};
  std::int32_t maxTiles = 0, maxPolys = 0;
  std::uint32_t tiles = 0;
  ok = ok && r.get(partition) && r.get(params.orig) && r.get(params.tileWidth) && r.get(params.tileHeight) &&
       r.get(maxTiles) && r.get(maxPolys) && r.get(tiles);
  if (!ok) return damaged("header cut short");
  // The range is checked on the raw integer, before it is cast to the enum.
  if (partition < 0 || partition > static_cast<int>(NavPartition::Layers) || !settings.problem().empty()) {
    return damaged("bad build settings");
  }
  settings.partition = static_cast<NavPartition>(partition);
  // maxTiles is known to be positive by the time it is cast to unsigned. The negated comparisons
  // on the tile size also reject NaN, which `<= 0` would let through.
  if (maxTiles <= 0 || maxTiles > kMaxTiles || maxPolys <= 0 || tiles > static_cast<std::uint32_t>(maxTiles) ||
      !(params.tileWidth > 0.0f) || !(params.tileHeight > 0.0f)) {
    return damaged("bad tile grid");
  }
  params.maxTiles = maxTiles;
  params.maxPolys = maxPolys;
  const NavGrid grid{{params.orig[0], params.orig[1], params.orig[2]}, params.tileWidth, params.tileHeight, maxPolys};
  if (std::string problem = navGridProblem(grid); !problem.empty()) return damaged(problem);

  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    return damaged("bad tile grid");
  }
  for (std::uint32_t i = 0; i < tiles; ++i) {
    std::uint32_t size = 0;
    const unsigned char* src = r.get(size) ? r.take(size) : nullptr;
    if (!src) {
      dtFreeNavMesh(mesh);
      return damaged(fmt::format("tile {} of {} cut short", i, tiles));
    }
    // Must come before addTile, which derives pointers into the data from the counts in the tile's
    // own header.
    if (std::string problem = navTileProblem(src, size, grid); !problem.empty()) {
      dtFreeNavMesh(mesh);
      return damaged(fmt::format("tile {} of {}: {}", i, tiles, problem));
    }
    // Detour keeps this buffer, writes links into it and releases it with dtFree, so it needs its
    // own dtAlloc copy rather than a pointer into the file's bytes.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    std::memcpy(data, src, size);
    if (dtStatusFailed(mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      // DT_TILE_FREE_DATA hands the buffer to the mesh only when addTile succeeds; after a failure
      // it still belongs to this function.
      dtFree(data);
      dtFreeNavMesh(mesh);
      return damaged(fmt::format("tile {} of {} rejected", i, tiles));
    }
  }
  // Leftover bytes mean that the tile count and the payload disagree, even though the checksum
  // matched.
  if (!r.atEnd()) {
    dtFreeNavMesh(mesh);
    return damaged("data after the last tile");
  }
  return adopt(mesh, settings);
}

}  // namespace ah
