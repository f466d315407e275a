#include "engine/core/Reflection.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"

namespace ah {

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
  static std::map<std::string, const TypeInfo*, std::less<>> r;
  return r;
}
}  // namespace

void SerialContext::error(const std::string& path, const std::string& message) {
  errors_.push_back((file.empty() ? "" : file + ": ") + (path.empty() ? "/" : path) + ": " + message);
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields) {
    if (f.name == n) return &f;
  }
  return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (t == &other) return true;
  }
  return false;
}

bool TypeRegistry::add(const TypeInfo& info) {
  registry()[info.name] = &info;
  return true;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto& r = registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : registry()) out.push_back(t);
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

void readFloats(float* out, int n, const Json& v, SerialContext& ctx, const std::string& path) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) {
    return ctx.error(path, "expected an array of " + std::to_string(n) + " numbers, got " + jsonTypeName(v));
  }
  for (int i = 0; i < n; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) {
      return ctx.error(path + "/" + std::to_string(i), "expected a number, got " + jsonTypeName(v[static_cast<size_t>(i)]));
    }
    out[i] = v[static_cast<size_t>(i)].get<float>();
  }
}

void FieldTraits<Color>::read(Color& out, const Json& v, SerialContext& ctx, const std::string& path) {
  if (v.is_string()) {
    // "#RRGGBB" or "#RRGGBBAA"
    const std::string s = v.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
    if (!ok) return ctx.error(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    out = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return;
  }
  if (v.is_array() && v.size() == 3) {
    float f[3];
    readFloats(f, 3, v, ctx, path);
    out = Color(f[0], f[1], f[2], 1.0f);
    return;
  }
  float f[4];
  readFloats(f, 4, v, ctx, path);
  out = Color(f[0], f[1], f[2], f[3]);
}

Json FieldTraits<Color>::write(const Color& c, SerialContext&) { return Json::array({c.r, c.g, c.b, c.a}); }

void FieldTraits<Quat>::read(Quat& out, const Json& v, SerialContext& ctx, const std::string& path) {
  Vec3 e{0};
  readFloats(&e[0], 3, v, ctx, path);
  out = quatFromEuler(e);
}

Json FieldTraits<Quat>::write(const Quat& q, SerialContext&) {
  const Vec3 e = eulerFromQuat(q);
  return Json::array({e.x, e.y, e.z});
}

void readRecord(void* obj, const std::vector<FieldInfo>& fields, const Json& v, SerialContext& ctx,
                const std::string& path) {
  if (!v.is_object()) return ctx.error(path, "expected an object, got " + jsonTypeName(v));
  for (auto it = v.begin(); it != v.end(); ++it) {
    auto f = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& fi) { return fi.name == it.key(); });
    if (f == fields.end()) {
      ctx.error(path + "/" + it.key(), "unknown field \"" + it.key() + "\"");
      continue;
    }
    f->read(obj, it.value(), ctx, path + "/" + it.key());
  }
}

Json writeRecord(const void* obj, const std::vector<FieldInfo>& fields, SerialContext& ctx) {
  Json o = Json::object();
  for (const auto& f : fields) o[f.name] = f.write(obj, ctx);
  return o;
}

namespace {
// Direct field access outside a load: links are written as paths, and read from paths into
// the live world at once.
class DirectContext final : public SerialContext {
 public:
  explicit DirectContext(SerialContext& outer) : outer_(outer) {}
  void deferLink(const Json& v, const std::string& p, const TypeInfo* t, std::function<void(Object*)> a) override {
    outer_.deferLink(v, p, t, std::move(a));
  }
  Json writeLink(const Object* o) override { return outer_.writeLink(o); }

 private:
  SerialContext& outer_;
};
}  // namespace

Json readField(const Component& c, std::string_view field, SerialContext& ctx) {
  const FieldInfo* f = c.typeInfo().field(field);
  if (!f) {
    ctx.error("", "no field \"" + std::string(field) + "\" on " + c.typeName());
    return nullptr;
  }
  return f->write(&c, ctx);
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
  f->read(&c, value, direct, path);
  for (size_t i = 0; i < direct.errors().size(); ++i) ctx.error("", direct.errors()[i]);
  return ctx.errors().size() == before;
}

bool invokeMethod(Component& c, std::string_view name, const MessageArg* arg) {
  auto it = c.typeInfo().methods.find(std::string(name));
  if (it == c.typeInfo().methods.end()) return false;
  return it->second(c, arg);
}

}  // namespace ah
