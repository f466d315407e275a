/*
 * Each constructor allocates a json object, and assignments write through the pointer instead of
 * replacing it, so a reference from get() survives assignment.
 */
#include "engine/core/JsonValue.h"

#include <nlohmann/json.hpp>

namespace ah {

// A default value holds JSON null.
JsonValue::JsonValue() : v_(std::make_unique<nlohmann::json>()) {}
JsonValue::JsonValue(const nlohmann::json& v) : v_(std::make_unique<nlohmann::json>(v)) {}
JsonValue::JsonValue(nlohmann::json&& v) : v_(std::make_unique<nlohmann::json>(std::move(v))) {}
JsonValue::JsonValue(const JsonValue& o) : v_(std::make_unique<nlohmann::json>(*o.v_)) {}
// A moved-from value reads as null rather than as nothing.
JsonValue::JsonValue(JsonValue&& o) noexcept : v_(std::make_unique<nlohmann::json>(std::move(*o.v_))) {}
JsonValue& JsonValue::operator=(const JsonValue& o) {
  *v_ = *o.v_;
  return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& o) noexcept {
  *v_ = std::move(*o.v_);
  return *this;
}
JsonValue& JsonValue::operator=(const nlohmann::json& v) {
  *v_ = v;
  return *this;
}
JsonValue& JsonValue::operator=(nlohmann::json&& v) {
  *v_ = std::move(v);
  return *this;
}
// Defined here because unique_ptr needs the complete json type to delete it.
JsonValue::~JsonValue() = default;

}  // namespace ah
