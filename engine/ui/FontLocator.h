#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ah {

// Finds font files at run time: first at the paths the distributions install them to, then by
// asking fontconfig (fc-match, run directly rather than through a shell).
class FontLocator {
 public:
  struct Request {
    std::vector<std::string> wellKnownPaths;
    std::string fontconfigPattern;  // "DejaVu Sans", "WenQuanYi Micro Hei:lang=zh-cn"
  };

  // The game's fallback chain: DejaVu Sans (Latin, Cyrillic), then WenQuanYi Micro Hei
  // (Simplified Chinese). Only the files found are listed, without repeats.
  static std::vector<std::string> defaultChain();
  static std::vector<Request> defaultRequests();
  static std::optional<std::string> locate(const Request& request);
  // The file fontconfig picks for `pattern`, or nothing when fc-match is missing or fails.
  static std::optional<std::string> fcMatch(const std::string& pattern);
};

}  // namespace ah
