/*
 * Maps relative names onto files under one root folder and reads them as text or parsed JSON. Both
 * exists and readText go through resolve, so a path it rejects is never looked up on disk.
 * readJson feeds the text from readText into parseJson, which checks nesting before the parser
 * runs. Read and parse failures come back as nullopt with a message in the caller's error string.
 */
#include "engine/core/Content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"

namespace ah {

namespace {
std::string& rootDir() {
  // The lambda runs once, on first use, so later changes to the environment variable have no
  // effect. An empty variable counts as unset.
  static std::string dir = [] {
    if (const char* env = std::getenv("AH_CONTENT_DIR"); env && *env) return std::string(env);
    return std::string("content");
  }();
  return dir;
}
}  // namespace

const std::string& Content::root() { return rootDir(); }
void Content::setRoot(std::string dir) { rootDir() = std::move(dir); }

std::optional<std::string> Content::resolve(std::string_view relative) {
  std::filesystem::path rel(relative);
  if (rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel) {
    // Whole path parts are compared, so "a..b" passes, while "a/../b.json" is refused even though
    // it would end up inside the root.
    if (part == "..") return std::nullopt;
  }
  return (std::filesystem::path(rootDir()) / rel).string();
}

bool Content::exists(std::string_view relative) {
  auto p = resolve(relative);
  // Passing an error code makes a failed lookup read as false instead of throwing.
  std::error_code ec;
  return p && std::filesystem::is_regular_file(*p, ec);
}

std::optional<std::string> Content::readText(std::string_view relative, std::string& error) {
  auto p = resolve(relative);
  if (!p) {
    error = std::string(relative) + ": not a path inside the content folder";
    return std::nullopt;
  }
  std::ifstream in(*p, std::ios::binary);
  if (!in) {
    error = std::string(relative) + ": cannot open " + *p;
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<nlohmann::json> Content::readJson(std::string_view relative, std::string& error) {
  auto text = readText(relative, error);
  if (!text) return std::nullopt;
  return parseJson(*text, relative, error);
}

std::optional<nlohmann::json> Content::parseJson(std::string_view text, std::string_view name, std::string& error) {
  if (auto at = jsonTooDeepAt(text)) {
    error = std::string(name) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " +
            std::to_string(*at);
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = std::string(name) + ": malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what();
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double ends the parse with out_of_range, not parse_error.
    error = std::string(name) + ": malformed JSON: " + e.what();
    return std::nullopt;
  }
}

}  // namespace ah
