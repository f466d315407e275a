#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace ah {

// nlohmann's parser keeps its own stack, but copying, comparing and dumping a value recurse once
// per level, so a file nested thousands deep would overflow the stack long after it parsed.
// Files are checked before they are parsed; no content comes near this.
constexpr int kMaxJsonDepth = 256;

// Where the text first opens an array or object deeper than `limit` (brackets inside strings
// do not count), or nullopt when it stays within it. Malformed text is the parser's to report.
std::optional<size_t> jsonTooDeepAt(std::string_view text, int limit = kMaxJsonDepth);

// A JSON number as a float when it is finite and within float range. JSON numbers are doubles,
// and casting one beyond float range is undefined (in practice an infinity).
bool jsonToFloat(const nlohmann::json& v, float& out);

}  // namespace ah
