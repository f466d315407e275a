#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ah {

// Where the game's data lives: the build's content folder, or a folder given on the command line.
class Content {
 public:
  static const std::string& root();
  static void setRoot(std::string dir);
  // root + "/" + relative; relative paths may not climb out of the root.
  static std::optional<std::string> resolve(std::string_view relative);
  static bool exists(std::string_view relative);
  // Parses a JSON file under the root. The error names the file and where parsing failed.
  static std::optional<nlohmann::json> readJson(std::string_view relative, std::string& error);
  // The same checks and messages for text already read; `name` stands for the file.
  static std::optional<nlohmann::json> parseJson(std::string_view text, std::string_view name, std::string& error);
  static std::optional<std::string> readText(std::string_view relative, std::string& error);
};

}  // namespace ah
