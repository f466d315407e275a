/*
 * Makes textures from image files, raw pixels or render textures, sharing one object per content
 * name while someone holds it. Loading an image file only records its path; the size is read on
 * the first width() or height() call. A texture that wraps a render texture asks it for the size
 * each time, so it follows a resize.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>

#include <atomic>
#include <map>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"

namespace ah {

namespace {
// Separate from the render textures' counter, so a Texture and a RenderTexture can carry the same
// id.
std::atomic<uint64_t> gNextTextureId{1};

std::map<std::string, std::weak_ptr<Texture>>& cache() {
  static std::map<std::string, std::weak_ptr<Texture>> c;
  return c;
}
}  // namespace

Texture::Texture(std::string name) : name_(std::move(name)), id_(gNextTextureId++) {}

std::shared_ptr<Texture> Texture::loadAsset(const std::string& name, std::string& error) {
  if (auto hit = cache()[name].lock()) return hit;
  // Must come before the file check, since the name may lack the .json that
  // RenderTexture::loadAsset adds.
  if (name.rfind("rendertextures/", 0) == 0) {
    auto rt = RenderTexture::loadAsset(name, error);
    if (!rt) return nullptr;
    auto tex = fromRenderTexture(rt);
    cache()[name] = tex;
    return tex;
  }
  auto path = Content::resolve(name);
  if (!path || !Content::exists(name)) {
    error = "texture \"" + name + "\" not found under the content folder";
    return nullptr;
  }
  auto tex = std::make_shared<Texture>(name);
  tex->path_ = *path;
  cache()[name] = tex;
  return tex;
}

std::shared_ptr<Texture> Texture::fromPixels(std::string name, int width, int height, std::vector<uint8_t> rgba) {
  auto tex = std::make_shared<Texture>(std::move(name));
  if (!tex->setPixels(width, height, std::move(rgba))) return nullptr;
  return tex;
}

std::shared_ptr<Texture> Texture::fromRenderTexture(const std::shared_ptr<RenderTexture>& rt) {
  if (!rt) return nullptr;
  // Ids are not reused, so an expired entry cannot pass for another texture. The wrapper keeps its
  // render texture alive; this map keeps neither.
  static std::map<uint64_t, std::weak_ptr<Texture>> wrappers;
  if (auto hit = wrappers[rt->id()].lock()) return hit;
  auto tex = std::make_shared<Texture>(rt->name());
  tex->renderTexture_ = rt;
  tex->width_ = rt->width();
  tex->height_ = rt->height();
  wrappers[rt->id()] = tex;
  return tex;
}

bool Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
  // A 2x2 picture needs 16 bytes. The cast comes first so the product is not computed in int. On
  // failure the old pixels and version stay.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    Log::errorf("texture \"{}\": {} bytes do not make {}x{} RGBA pixels", name_, rgba.size(), width, height);
    return false;
  }
  pixels_ = std::move(rgba);
  width_ = width;
  height_ = height;
  ++version_;
  return true;
}

void Texture::readSize() const {
  // -1 means not read yet. A failed read stores 0, so its error is logged once.
  if (width_ >= 0) return;
  int w = 0, h = 0, comp = 0;
  if (path_.empty() || !stbi_info(path_.c_str(), &w, &h, &comp)) {
    Log::errorf("texture \"{}\": cannot read the image size: {}", name_,
                path_.empty() ? "no pixels" : stbi_failure_reason());
    w = h = 0;
  }
  width_ = w;
  height_ = h;
}

int Texture::width() const {
  if (renderTexture_) return renderTexture_->width();
  readSize();
  return width_;
}

int Texture::height() const {
  if (renderTexture_) return renderTexture_->height();
  readSize();
  return height_;
}

}  // namespace ah
