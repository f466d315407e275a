#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ah {

enum class RenderTextureFormat { ARGB32, ARGBHalf, RFloat, Depth };
inline constexpr std::array<const char*, 4> enumNames(RenderTextureFormat) {
  return {"ARGB32", "ARGBHalf", "RFloat", "Depth"};
}

// A picture the GPU draws into: a camera target, or a full-screen pass's source or
// destination. The model only describes it; the backend makes the framebuffer on first use,
// keyed by id(), and remakes it when the size or format changes. The screen itself is one
// of these (isScreen()), owned by the render system and sized like the Screen.
class RenderTexture {
 public:
  RenderTexture(int width, int height, int depthBits = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32);
  static std::shared_ptr<RenderTexture> create(int width, int height, int depthBits = 24,
                                               RenderTextureFormat format = RenderTextureFormat::ARGB32);
  // From content/<name>.json: {"width": 512, "height": 256, "depth": 24, "format": "ARGB32"}, one
  // shared texture per name, so a camera and the image that shows its picture meet in it.
  static std::shared_ptr<RenderTexture> loadAsset(const std::string& name, std::string& error);

  // A texture of at least this description from a pool; give it back with releaseTemporary.
  // Pooled textures unused for a few frames are dropped by the render system.
  static std::shared_ptr<RenderTexture> getTemporary(int width, int height, int depthBits = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::ARGB32);
  static void releaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  // Frees pooled textures not handed out for `frames` calls of this; the render system calls it once a frame.
  static void trimTemporaries(int frames = 4);
  static size_t temporaryPoolSize();

  const std::string& assetName() const { return name_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  uint64_t id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int depthBits() const { return depthBits_; }
  RenderTextureFormat format() const { return format_; }
  bool isScreen() const { return screen_; }
  // Changes the size; the backend remakes the framebuffer.
  void resize(int width, int height);

 private:
  friend class RenderSystem;
  std::string name_;
  uint64_t id_;
  int width_;
  int height_;
  int depthBits_;
  RenderTextureFormat format_;
  bool screen_ = false;
};

}  // namespace ah
