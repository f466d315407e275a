/*
 * Describes GPU draw targets as plain data and hands them out new, by content name, or from a pool
 * of temporaries. Named ones are cached weakly, so they last only while someone else holds them;
 * pooled ones are held until trimmed. A temporary passes from getTemporary to releaseTemporary,
 * then waits for reuse or for trimTemporaries to drop it.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace ah {

namespace {
std::atomic<uint64_t> gNextId{1};

struct PoolEntry {
  std::shared_ptr<RenderTexture> texture;
  bool inUse = false;
  int idleFrames = 0;
};

std::vector<PoolEntry>& pool() {
  static std::vector<PoolEntry> p;
  return p;
}

std::map<std::string, std::weak_ptr<RenderTexture>>& cache() {
  static std::map<std::string, std::weak_ptr<RenderTexture>> c;
  return c;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : id_(gNextId++), width_(std::max(1, width)), height_(std::max(1, height)), depthBits_(depthBits), format_(format) {}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height, int depthBits, RenderTextureFormat format) {
  return std::make_shared<RenderTexture>(width, height, depthBits, format);
}

std::shared_ptr<RenderTexture> RenderTexture::loadAsset(const std::string& name, std::string& error) {
  // An expired or new entry locks to null, so the file is read again; a failed load is not
  // remembered either.
  if (auto hit = cache()[name].lock()) return hit;
  const std::string file = name.size() > 5 && name.ends_with(".json") ? name : name + ".json";
  auto doc = Content::readJson(file, error);
  if (!doc) return nullptr;
  // The object test must come first, because indexing a JSON array by key throws. A missing key is
  // inserted as null and fails the integer test.
  if (!doc->is_object() || !(*doc)["width"].is_number_integer() || !(*doc)["height"].is_number_integer()) {
    error = file + ": a render texture needs integer \"width\" and \"height\"";
    return nullptr;
  }
  RenderTextureFormat format = RenderTextureFormat::ARGB32;
  if (doc->contains("format")) {
    const std::string f = (*doc)["format"].is_string() ? (*doc)["format"].get<std::string>() : "";
    const auto names = enumNames(RenderTextureFormat{});
    auto it = std::find(names.begin(), names.end(), f);
    if (it == names.end()) {
      error = file + "/format: unknown format \"" + f + "\"";
      return nullptr;
    }
    // The position in enumNames becomes the enum value, so both must keep the same order: "RFloat"
    // sits at index 2.
    format = static_cast<RenderTextureFormat>(it - names.begin());
  }
  auto rt = create((*doc)["width"].get<int>(), (*doc)["height"].get<int>(), doc->value("depth", 24), format);
  rt->name_ = name;
  cache()[name] = rt;
  return rt;
}

std::shared_ptr<RenderTexture> RenderTexture::getTemporary(int width, int height, int depthBits,
                                                           RenderTextureFormat format) {
  for (PoolEntry& e : pool()) {
    const RenderTexture& t = *e.texture;
    // Size and format must match exactly, but extra depth will do: a free 24-bit texture serves a
    // request for 0.
    if (!e.inUse && t.width_ == width && t.height_ == height && t.depthBits_ >= depthBits && t.format_ == format) {
      e.inUse = true;
      e.idleFrames = 0;
      return e.texture;
    }
  }
  PoolEntry e{create(width, height, depthBits, format), true, 0};
  e.texture->name_ = "TempBuffer " + std::to_string(e.texture->id_);
  pool().push_back(e);
  return e.texture;
}

void RenderTexture::releaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  for (PoolEntry& e : pool()) {
    if (e.texture == texture) {
      e.inUse = false;
      e.idleFrames = 0;
      return;
    }
  }
  // A null texture matches no entry and is ignored silently.
  if (texture) Log::warningf("releaseTemporary: \"{}\" did not come from getTemporary", texture->name());
}

void RenderTexture::trimTemporaries(int frames) {
  auto& p = pool();
  for (PoolEntry& e : p) {
    if (!e.inUse) ++e.idleFrames;
  }
  // With frames at 4, an idle entry survives four calls and goes on the fifth. Only the pool's
  // reference is dropped.
  std::erase_if(p, [frames](const PoolEntry& e) { return !e.inUse && e.idleFrames > frames; });
}

size_t RenderTexture::temporaryPoolSize() { return pool().size(); }

void RenderTexture::resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

}  // namespace ah
