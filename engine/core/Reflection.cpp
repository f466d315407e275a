/*
 * Maps component type names to descriptions of their fields and methods, and moves field values
 * between live objects and JSON through them. Declared types enter a shared registry as a
 * function; the first lookup runs it and keeps the result, so fields must be attached before then.
 * A record load matches JSON keys to fields, checks their hints, then calls the reader for the
 * type. Bad input is recorded in the SerialContext with its path, so success is judged by the
 * error list.
 */
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <fmt/ranges.h>

#include "engine/core/GameObject.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace ah {

namespace {
// Registration sets one of the two pointers: info for a ready description, describe for one that
// get builds on demand and then keeps.
struct RegistryEntry {
  const TypeInfo* info = nullptr;
  const TypeInfo& (*describe)() = nullptr;  // until first use

  const TypeInfo* get() {
    if (!info && describe) info = &describe();
    return info;
  }
};

// A local static, because types declare themselves from static initialisers in other source files,
// which may run before a global map here exists.
std::map<std::string, RegistryEntry, std::less<>>& registry() {
  static std::map<std::string, RegistryEntry, std::less<>> r;
  return r;
}

// Hints hold plain values: a link has no text without a load.
class HintContext final : public SerialContext {
 public:
  void deferLink(const Json&, const std::string&, const TypeInfo*, std::function<void(Object*)>) override {}
  void writeLink(const Object*, Json& out) override { out = nullptr; }
};

// Goes into nested arrays, so each number is held to the range: [1, 20, 3] with 0 to 10 gives one
// error, at path/1. Other kinds of value are left to the field's reader.
void checkRange(const Json& v, const FieldHints& h, SerialContext& ctx, const std::string& path, bool& ok) {
  if (v.is_number()) {
    const double d = v.get<double>();
    if (d < h.min || d > h.max) {
      ctx.error(path, fmt::format("{} is outside {} to {}", v.dump(), h.min, h.max));
      ok = false;
    }
  } else if (v.is_array()) {
    for (size_t i = 0; i < v.size(); ++i) checkRange(v[i], h, ctx, path + "/" + std::to_string(i), ok);
  }
}
}  // namespace

// Uses the field's own writer, so the text has the JSON form that check compares against.
std::string hintText(void (*write)(const void*, Json&, SerialContext&), const void* value) {
  HintContext ctx;
  Json out;
  write(value, out, ctx);
  return out.dump();
}

std::string FieldHints::describe() const {
  std::string out;
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  if (!defaultValue.empty()) add("default " + defaultValue);
  if (ranged) add(fmt::format("from {} to {}", min, max));
  if (!choices.empty()) add("one of " + fmt::format("{}", fmt::join(choices, ", ")));
  return out;
}

bool FieldHints::check(const Json& v, SerialContext& ctx, const std::string& path) const {
  bool ok = true;
  if (ranged) checkRange(v, *this, ctx, path, ok);
  // Choices are compared as dumped JSON, so a string matches with its quotes included.
  if (ok && !choices.empty() && std::find(choices.begin(), choices.end(), v.dump()) == choices.end()) {
    ctx.error(path, fmt::format("{} is not one of {}", v.dump(), fmt::join(choices, ", ")));
    ok = false;
  }
  return ok;
}

// Called by attach when the description is already built. That is a static made once, so fields
// attached now cannot enter it.
void TypeAccess::lateReflect(const char* typeName) {
  Log::errorf("the fields of {} were declared after the type was first used; they are missing", typeName);
}

void SerialContext::error(const std::string& path, const std::string& message) {
  // With file a.json and path /speed this gives "a.json: /speed: message"; an empty path shows as
  // / for the root.
  errors_.push_back((file.empty() ? "" : file + ": ") + (path.empty() ? "/" : path) + ": " + message);
}

// Looks only in this type's list, since describe copies the base fields in first. With a repeated
// name the first entry, the base's, is found.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields) {
    if (f.name == n) return &f;
  }
  return nullptr;
}

// Counts the type itself, then goes up through the bases. Comparing addresses works for
// descriptions from typeInfoOf, which keeps a single static one per type.
bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (t == &other) return true;
  }
  return false;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
  auto it = methods.find(std::string(n));
  return it == methods.end() ? nullptr : &it->second;
}

// Keeps only the address, so info must outlive its use here. A name registered again replaces the
// earlier entry.
bool TypeRegistry::add(const TypeInfo& info) {
  registry()[info.name] = RegistryEntry{&info, nullptr};
  return true;
}

bool TypeRegistry::declare(const char* name, const TypeInfo& (*describe)()) {
  registry()[name] = RegistryEntry{nullptr, describe};
  return true;
}

// Null for an unknown name. A hit may build the description, so a call during static
// initialisation can fix it before its fields are attached.
const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto& r = registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, e] : registry()) out.push_back(e.get());
  return out;
}

const TypeInfo* componentTypeOf(std::string_view name) { return TypeRegistry::find(name); }

std::string jsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

namespace jsonio {
bool isNull(const Json& v) { return v.is_null(); }
// Points into v, so it is valid only while v lives and is unchanged.
const std::string* stringOf(const Json& v) { return v.is_string() ? v.get_ptr<const std::string*>() : nullptr; }
bool integerOf(long long& out, const Json& v) {
  if (!v.is_number_integer()) return false;
  out = v.get<long long>();
  return true;
}
bool readBool(bool& out, const Json& v, SerialContext& ctx, const std::string& path) {
  if (!v.is_boolean()) {
    ctx.error(path, "expected a boolean, got " + jsonTypeName(v));
    return false;
  }
  out = v.get<bool>();
  return true;
}
bool readInteger(long long& out, const Json& v, SerialContext& ctx, const std::string& path, long long min,
                 unsigned long long max) {
  if (!v.is_number_integer()) {
    ctx.error(path, "expected an integer, got " + jsonTypeName(v));
    return false;
  }
  bool fits;
  // The parser stores non-negative integers as unsigned. They must also fit the signed result; 300
  // for an 8-bit unsigned field is above 255 and refused.
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    fits = u <= max && u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    out = fits ? static_cast<long long>(u) : 0;
  } else {
    const auto x = v.get<long long>();
    fits = x >= min && (x < 0 || static_cast<unsigned long long>(x) <= max);
    out = x;
  }
  if (!fits) ctx.error(path, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
  return fits;
}
bool readNumber(double& out, const Json& v, SerialContext& ctx, const std::string& path, double maxMagnitude,
                const char* typeName) {
  if (!v.is_number()) {
    ctx.error(path, "expected a number, got " + jsonTypeName(v));
    return false;
  }
  const double d = v.get<double>();
  // Written as a negated test so that NaN, for which <= is false, is refused too.
  if (!(std::fabs(d) <= maxMagnitude)) {
    ctx.error(path, std::string("the number is beyond the range of a ") + typeName);
    return false;
  }
  out = d;
  return true;
}
bool readString(std::string& out, const Json& v, SerialContext& ctx, const std::string& path) {
  if (!v.is_string()) {
    ctx.error(path, "expected a string, got " + jsonTypeName(v));
    return false;
  }
  out = v.get<std::string>();
  return true;
}
bool readArray(size_t& size, const Json& v, SerialContext& ctx, const std::string& path) {
  if (!v.is_array()) {
    ctx.error(path, "expected an array, got " + jsonTypeName(v));
    return false;
  }
  size = v.size();
  return true;
}
const Json& element(const Json& array, size_t i) { return array[i]; }
void setNull(Json& out) { out = nullptr; }
void setBool(Json& out, bool v) { out = v; }
void setInteger(Json& out, long long v) { out = v; }
void setUnsigned(Json& out, unsigned long long v) { out = v; }
void setNumber(Json& out, double v) { out = v; }
void setString(Json& out, std::string_view v) { out = std::string(v); }
void setArray(Json& out) { out = Json::array(); }
// The reference lasts until the next append, which may move the elements, so fill it first.
Json& append(Json& out) {
  if (!out.is_array()) out = Json::array();
  out.push_back(nullptr);
  return out.back();
}
}  // namespace jsonio

void writeFloats(const float* v, int n, Json& out) {
  out = Json::array();
  for (int i = 0; i < n; ++i) out.push_back(v[i]);
}

// The length must match exactly. Reading stops at the first bad element, and the ones before it
// are already in out.
void readFloats(float* out, int n, const Json& v, SerialContext& ctx, const std::string& path) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) {
    return ctx.error(path, "expected an array of " + std::to_string(n) + " numbers, got " + jsonTypeName(v));
  }
  for (int i = 0; i < n; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) {
      return ctx.error(path + "/" + std::to_string(i), "expected a number, got " + jsonTypeName(v[static_cast<size_t>(i)]));
    }
    if (!jsonToFloat(v[static_cast<size_t>(i)], out[i])) {
      return ctx.error(path + "/" + std::to_string(i), "the number is beyond the range of a float");
    }
  }
}

void FieldTraits<Color>::read(Color& out, const Json& v, SerialContext& ctx, const std::string& path) {
  if (v.is_string()) {
    // "#RRGGBB" or "#RRGGBBAA"
    const std::string s = v.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length is tested because sscanf ignores trailing text: without it #RRGGBBAA would match
    // the three-pair form and lose its alpha. #FF8000 gives 1, about 0.502, 0 and alpha 1.
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
    if (!ok) return ctx.error(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    out = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return;
  }
  if (v.is_array() && v.size() == 3) {
    float f[3] = {};
    readFloats(f, 3, v, ctx, path);
    out = Color(f[0], f[1], f[2], 1.0f);
    return;
  }
  float f[4] = {};
  readFloats(f, 4, v, ctx, path);
  out = Color(f[0], f[1], f[2], f[3]);
}

void FieldTraits<Color>::write(const Color& c, Json& out, SerialContext&) { out = Json::array({c.r, c.g, c.b, c.a}); }

void FieldTraits<Quat>::read(Quat& out, const Json& v, SerialContext& ctx, const std::string& path) {
  Vec3 e{0};
  readFloats(&e[0], 3, v, ctx, path);
  out = quatFromEuler(e);
}

void FieldTraits<Quat>::write(const Quat& q, Json& out, SerialContext&) {
  const Vec3 e = eulerFromQuat(q);
  out = Json::array({e.x, e.y, e.z});
}

void readRecord(void* obj, const std::vector<FieldInfo>& fields, const Json& v, SerialContext& ctx,
                const std::string& path) {
  if (!v.is_object()) return ctx.error(path, "expected an object, got " + jsonTypeName(v));
  // Fields the JSON does not name keep their values. Json objects iterate in key order, so fields
  // load alphabetically, not as declared. An unknown key is an error, but the rest still load.
  for (auto it = v.begin(); it != v.end(); ++it) {
    auto f = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& fi) { return fi.name == it.key(); });
    if (f == fields.end()) {
      ctx.error(path + "/" + it.key(), "unknown field \"" + it.key() + "\"");
      continue;
    }
    f->load(obj, it.value(), ctx, path + "/" + it.key());
  }
}

void writeRecord(const void* obj, const std::vector<FieldInfo>& fields, Json& out, SerialContext& ctx) {
  out = Json::object();
  for (const auto& f : fields) f.write(obj, out[f.name], ctx);
}

namespace {
// Direct field access outside a load: links are written as paths, and read from paths into
// the live world at once.
class DirectContext final : public SerialContext {
 public:
  explicit DirectContext(SerialContext& outer) : outer_(outer) {}
  // The assign callback of a Ref field points into the component, so the component must still
  // exist when the outer context runs it.
  void deferLink(const Json& v, const std::string& p, const TypeInfo* t, std::function<void(Object*)> a) override {
    outer_.deferLink(v, p, t, std::move(a));
  }
  void writeLink(const Object* o, Json& out) override { outer_.writeLink(o, out); }

 private:
  SerialContext& outer_;
};
}  // namespace

// An unknown field gives null plus an error; since an empty link is null too, tell them apart by
// the context's errors.
Json readField(const Component& c, std::string_view field, SerialContext& ctx) {
  const FieldInfo* f = c.typeInfo().field(field);
  if (!f) {
    ctx.error("", "no field \"" + std::string(field) + "\" on " + c.typeName());
    return nullptr;
  }
  Json out;
  f->write(&c, out, ctx);
  return out;
}

bool writeField(Component& c, std::string_view field, const Json& value, SerialContext& ctx) {
  const FieldInfo* f = c.typeInfo().field(field);
  if (!f) {
    ctx.error("", "no field \"" + std::string(field) + "\" on " + c.typeName());
    return false;
  }
  const size_t before = ctx.errors().size();
  DirectContext direct(ctx);
  // Appended rather than "/" + string: GCC 12 at -O3 warns on that concatenation (overlap).
  std::string path = "/";
  path += field;
  f->load(&c, value, direct, path);
  // SerialContext::error is not virtual, so the field's errors gather in the wrapper and are
  // copied out here. The wrapper has no file set, so the file name is added once.
  for (size_t i = 0; i < direct.errors().size(); ++i) ctx.error("", direct.errors()[i]);
  // Counting from the earlier size leaves out errors the caller's context already held.
  return ctx.errors().size() == before;
}

// False also when the method exists but takes an argument that arg does not supply.
bool invokeMethod(Component& c, std::string_view name, const MessageArg* arg) {
  const MethodInfo* m = c.typeInfo().method(name);
  return m && m->invoke(c, arg);
}

}  // namespace ah
