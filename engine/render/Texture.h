#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ah {

class RenderTexture;

// A picture a material samples: a PNG (or other stb-readable image) under the content folder,
// or RGBA8 pixels made by code. The backend uploads it on first use, keyed by id(); version()
// changes when code replaces the pixels.
class Texture {
 public:
  // `name` is a content path ("textures/wood.png"). Null with a message when the file is missing.
  static std::shared_ptr<Texture> loadAsset(const std::string& name, std::string& error);
  // Null (and an error in the log) when the pixel count does not match the size.
  static std::shared_ptr<Texture> fromPixels(std::string name, int width, int height, std::vector<uint8_t> rgba);
  // A material slot showing what a camera drew into `rt` (a screen in the world). One wrapper
  // per render texture; content names under "rendertextures/" load this way too.
  static std::shared_ptr<Texture> fromRenderTexture(const std::shared_ptr<RenderTexture>& rt);

  const std::string& assetName() const { return name_; }
  const std::string& name() const { return name_; }
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }
  // Read from the file header the first time they are asked for; 0 when the file is unreadable.
  int width() const;
  int height() const;
  // The content file this texture comes from, empty for one made by code.
  const std::string& path() const { return path_; }
  // Pixels of a texture made by code (empty for a file texture: the backend decodes those).
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  bool setPixels(int width, int height, std::vector<uint8_t> rgba);
  // The render texture this samples, or null for a picture.
  const std::shared_ptr<RenderTexture>& renderTexture() const { return renderTexture_; }

  explicit Texture(std::string name);

 private:
  void readSize() const;

  std::string name_;
  std::string path_;
  uint64_t id_;
  uint64_t version_ = 1;
  mutable int width_ = -1;
  mutable int height_ = -1;
  std::vector<uint8_t> pixels_;
  std::shared_ptr<RenderTexture> renderTexture_;
};

}  // namespace ah
