#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/render/PixelImage.h"

namespace ah {

enum class TextureWrap { Repeat, Clamp, Mirror };
enum class TextureFilter { Nearest, Linear };
enum class TextureFormat { Rgba8, R8 };

struct TextureSettings {
  TextureWrap wrap = TextureWrap::Repeat;
  TextureFilter filter = TextureFilter::Linear;
  bool mipmaps = true;
  // Linear between mip levels too (trilinear). Off, each pixel reads its nearest level: about
  // half the texturing cost where the renderer is software.
  bool blendMipLevels = true;
};

// A 2D texture on the GPU. Texture coordinate v = 0 is the bottom row of the picture, so
// images (rows top first) are flipped on upload. Needs the creating context current.
class GlTexture {
 public:
  static std::unique_ptr<GlTexture> fromImage(const PixelImage& image, const TextureSettings& settings = {});
  // Logs and returns nothing when the file is missing or not an image.
  static std::unique_ptr<GlTexture> load(const std::string& path, const TextureSettings& settings = {});
  // Undefined contents; for render targets and glyph pages.
  static std::unique_ptr<GlTexture> create(int width, int height, TextureFormat format,
                                           const TextureSettings& settings = {});

  ~GlTexture();
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;

  // Replaces the whole texture with raw rows in GL order (first row is v = 0), resizing it.
  void upload(int width, int height, std::span<const uint8_t> rows);
  void setSettings(const TextureSettings& settings);
  void generateMipmaps();

  unsigned id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  const TextureSettings& settings() const { return settings_; }

 private:
  GlTexture(unsigned id, TextureFormat format, const TextureSettings& settings);
  void applySettings();

  unsigned id_ = 0;
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_;
  TextureSettings settings_;
};

}  // namespace ah
