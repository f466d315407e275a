/*
 * Makes 2D textures, fills them and keeps their GL sampling state in step with the stored
 * settings. Pictures are flipped and then take the same upload path as raw rows, which reallocates
 * the storage, reapplies filter and wrap, and builds mip levels. A texture from create has storage
 * but no data, so with mipmaps on its user must call generateMipmaps after filling it. Uploads and
 * setting changes leave the texture bound on the active unit.
 */
#include "engine/render/gl/GlTexture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace ah {
namespace {
GLint wrapMode(TextureWrap w) {
  switch (w) {
    case TextureWrap::Repeat: return GL_REPEAT;
    case TextureWrap::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureWrap::Mirror: return GL_MIRRORED_REPEAT;
  }
  return GL_REPEAT;
}
size_t bytesPerPixel(TextureFormat f) { return f == TextureFormat::R8 ? 1 : 4; }
}  // namespace

GlTexture::GlTexture(unsigned id, TextureFormat format, const TextureSettings& settings)
    : id_(id), format_(format), settings_(settings) {}

GlTexture::~GlTexture() {
  if (id_) glDeleteTextures(1, &id_);
}

std::unique_ptr<GlTexture> GlTexture::create(int width, int height, TextureFormat format,
                                             const TextureSettings& settings) {
  GLuint id = 0;
  glGenTextures(1, &id);
  std::unique_ptr<GlTexture> t(new GlTexture(id, format, settings));
  // The empty span becomes a null data pointer, which makes GL allocate storage without filling
  // it.
  t->upload(width, height, {});
  return t;
}

std::unique_ptr<GlTexture> GlTexture::fromImage(const PixelImage& image, const TextureSettings& settings) {
  if (image.empty()) {
    Log::error("texture: cannot make a texture from an empty image");
    return nullptr;
  }
  // The flip works on a copy because the caller's image is const.
  PixelImage flipped = image;
  flipped.flipRows();
  auto t = create(0, 0, TextureFormat::Rgba8, settings);
  t->upload(flipped.width, flipped.height, flipped.pixels);
  return t;
}

std::unique_ptr<GlTexture> GlTexture::load(const std::string& path, const TextureSettings& settings) {
  auto image = PixelImage::load(path);
  if (!image) return nullptr;
  return fromImage(*image, settings);
}

void GlTexture::upload(int width, int height, std::span<const uint8_t> rows) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Widened before multiplying, so large sizes do not overflow int.
  const size_t need = static_cast<size_t>(width_) * static_cast<size_t>(height_) * bytesPerPixel(format_);
  const void* data = nullptr;
  if (!rows.empty()) {
    if (rows.size() < need) {
      Log::errorf("texture: {} bytes given for a {}x{} upload that needs {}", rows.size(), width_,
                  height_, need);
      return;
    }
    data = rows.data();
  }
  glBindTexture(GL_TEXTURE_2D, id_);
  // Rows are tightly packed. An R8 row 3 pixels wide is 3 bytes, and GL's default alignment of 4
  // would skip a byte after each one and skew the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (format_ == TextureFormat::R8) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE, data);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
  }
  applySettings();
  if (settings_.mipmaps && data) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlTexture::setSettings(const TextureSettings& settings) {
  // Levels are built only when mipmaps go from off to on. Turning them off leaves the old levels
  // in place, unread by the plain minifying filter.
  const bool needMips = settings.mipmaps && !settings_.mipmaps;
  settings_ = settings;
  glBindTexture(GL_TEXTURE_2D, id_);
  applySettings();
  if (needMips) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlTexture::generateMipmaps() {
  // Without mipmaps the filter reads level 0 alone, and an empty texture has nothing to reduce.
  if (!settings_.mipmaps || width_ == 0 || height_ == 0) return;
  glBindTexture(GL_TEXTURE_2D, id_);
  glGenerateMipmap(GL_TEXTURE_2D);
}

// Expects the texture bound.
void GlTexture::applySettings() {
  const bool nearest = settings_.filter == TextureFilter::Nearest;
  GLint minFilter = nearest ? GL_NEAREST : GL_LINEAR;
  if (settings_.mipmaps) {
    minFilter = nearest                    ? GL_NEAREST_MIPMAP_NEAREST
                : settings_.blendMipLevels ? GL_LINEAR_MIPMAP_LINEAR
                                           : GL_LINEAR_MIPMAP_NEAREST;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  // Magnification accepts only the two plain filters, so the mipmap choice above does not apply
  // here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(settings_.wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(settings_.wrap));
}

}  // namespace ah
