#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace ah {

// A JSON value held behind a pointer, so a header can keep one without the parser's header.
// Reads as a `const nlohmann::json&`; the code that looks inside includes <nlohmann/json.hpp>.
class JsonValue {
 public:
  JsonValue();
  explicit JsonValue(const nlohmann::json& v);
  explicit JsonValue(nlohmann::json&& v);
  JsonValue(const JsonValue& o);
  JsonValue(JsonValue&& o) noexcept;
  JsonValue& operator=(const JsonValue& o);
  JsonValue& operator=(JsonValue&& o) noexcept;
  JsonValue& operator=(const nlohmann::json& v);
  JsonValue& operator=(nlohmann::json&& v);
  ~JsonValue();

  const nlohmann::json& get() const { return *v_; }
  nlohmann::json& get() { return *v_; }
  operator const nlohmann::json&() const { return *v_; }

 private:
  std::unique_ptr<nlohmann::json> v_;
};

}  // namespace ah
