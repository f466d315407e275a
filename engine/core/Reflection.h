#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"

namespace ah {

using Json = nlohmann::json;
class GameObject;
struct TypeInfo;

// Reading and writing field values: errors carry the file and JSON path; links to objects are
// resolved after every object of the load exists.
class SerialContext {
 public:
  virtual ~SerialContext() = default;
  void error(const std::string& path, const std::string& message);
  bool failed() const { return !errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }
  std::string file;

  // `target` is nullptr for a link to a GameObject, else the component type wanted.
  virtual void deferLink(const Json& value, const std::string& path, const TypeInfo* target,
                         std::function<void(Object*)> assign) = 0;
  virtual Json writeLink(const Object* target) = 0;

 private:
  std::vector<std::string> errors_;
};

template <class T, class Enable = void>
struct FieldTraits;

struct FieldInfo {
  std::string name;
  std::function<void(void* owner, const Json& v, SerialContext& ctx, const std::string& path)> read;
  std::function<Json(const void* owner, SerialContext& ctx)> write;
};

using MethodInvoker = std::function<bool(Component& self, const MessageArg* arg)>;

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  // Operations and message handlers by name. Those without parameters are button operations.
  std::unordered_map<std::string, MethodInvoker> methods;
  std::unordered_map<std::string, bool> methodTakesArg;

  const FieldInfo* field(std::string_view n) const;
  bool isA(const TypeInfo& other) const;
};

// Every registered component type by name.
class TypeRegistry {
 public:
  static bool add(const TypeInfo& info);
  static const TypeInfo* find(std::string_view name);
  static std::vector<const TypeInfo*> all();
};

// Fields of a plain record (nested settings structs) or of a component.
template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}

  template <class F>
  RecordBuilder& field(std::string name, F T::*member) {
    fields_.push_back(FieldInfo{
        std::move(name),
        [member](void* o, const Json& v, SerialContext& ctx, const std::string& path) {
          FieldTraits<F>::read(static_cast<T*>(o)->*member, v, ctx, path);
        },
        [member](const void* o, SerialContext& ctx) {
          return FieldTraits<F>::write(static_cast<const T*>(o)->*member, ctx);
        }});
    return *this;
  }

  // A field reached through a getter and a setter.
  template <class F>
  RecordBuilder& property(std::string name, F (T::*getter)() const, void (T::*setter)(F)) {
    fields_.push_back(FieldInfo{
        std::move(name),
        [getter, setter](void* o, const Json& v, SerialContext& ctx, const std::string& path) {
          F value = (static_cast<T*>(o)->*getter)();
          FieldTraits<F>::read(value, v, ctx, path);
          (static_cast<T*>(o)->*setter)(value);
        },
        [getter](const void* o, SerialContext& ctx) {
          return FieldTraits<F>::write((static_cast<const T*>(o)->*getter)(), ctx);
        }});
    return *this;
  }

 private:
  std::vector<FieldInfo>& fields_;
};

template <class T>
class TypeBuilder : public RecordBuilder<T> {
 public:
  explicit TypeBuilder(TypeInfo& info) : RecordBuilder<T>(info.fields), info_(info) {}

  // An operation or message handler, taking nothing or one argument.
  template <class R>
  TypeBuilder& method(const std::string& name, R (T::*fn)()) {
    info_.methods[name] = [fn](Component& self, const MessageArg*) {
      (static_cast<T&>(self).*fn)();
      return true;
    };
    info_.methodTakesArg[name] = false;
    return *this;
  }
  template <class R, class P>
  TypeBuilder& method(const std::string& name, R (T::*fn)(P)) {
    info_.methods[name] = [fn](Component& self, const MessageArg* arg) {
      using U = std::remove_cvref_t<P>;
      if constexpr (std::is_same_v<U, GameObject> || std::is_same_v<U, Component>) {
        auto p = arg ? arg->as<U*>() : std::nullopt;
        if (!p || !*p) return false;
        (static_cast<T&>(self).*fn)(**p);
      } else {
        auto v = arg ? arg->as<U>() : std::nullopt;
        if (!v) return false;
        (static_cast<T&>(self).*fn)(*v);
      }
      return true;
    };
    info_.methodTakesArg[name] = true;
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
concept HasSuper = requires { typename T::Super; };

template <class T>
const TypeInfo& typeInfoOf() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = T::kTypeName;
    if constexpr (HasSuper<T>) {
      const TypeInfo& b = typeInfoOf<typename T::Super>();
      i.base = &b;
      i.fields = b.fields;
      i.methods = b.methods;
      i.methodTakesArg = b.methodTakesArg;
    }
    TypeBuilder<T> builder(i);
    T::reflect(builder);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      i.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    return i;
  }();
  return info;
}

// Declares the reflection hooks of a component class. `Base` is its direct base class.
#define AH_COMPONENT(T, Base)                                                       \
 public:                                                                            \
  using Super = Base;                                                               \
  static constexpr const char* kTypeName = #T;                                      \
  const ::ah::TypeInfo& typeInfo() const override { return ::ah::typeInfoOf<T>(); } \
  static void reflect(::ah::TypeBuilder<T>& t);                                     \
                                                                                    \
 private:

// Registers a component type so scenes can name it. Put it in the class's source file.
#define AH_REGISTER_COMPONENT(T) \
  [[maybe_unused]] static const bool ah_registered_##T = ::ah::TypeRegistry::add(::ah::typeInfoOf<T>())

// Field values as JSON, for tests and the debug dump.
Json readField(const Component& c, std::string_view field, SerialContext& ctx);
bool writeField(Component& c, std::string_view field, const Json& value, SerialContext& ctx);
// Calls a method by name with no argument (a button operation). False if there is none.
bool invokeMethod(Component& c, std::string_view name, const MessageArg* arg = nullptr);

// ---- field traits ----

std::string jsonTypeName(const Json& v);

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_same_v<T, bool>>> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (!v.is_boolean()) return ctx.error(path, "expected a boolean, got " + jsonTypeName(v));
    out = v.get<bool>();
  }
  static Json write(const T& v, SerialContext&) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (!v.is_number_integer()) return ctx.error(path, "expected an integer, got " + jsonTypeName(v));
    // A plain get<T>() would wrap a number that does not fit.
    const bool fits = v.is_number_unsigned() ? std::in_range<T>(v.get<uint64_t>()) : std::in_range<T>(v.get<int64_t>());
    if (!fits) {
      return ctx.error(path, "expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                                 std::to_string(std::numeric_limits<T>::max()));
    }
    out = v.get<T>();
  }
  static Json write(const T& v, SerialContext&) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (!v.is_number()) return ctx.error(path, "expected a number, got " + jsonTypeName(v));
    // Casting a double beyond the range of T is undefined (in practice an infinity).
    const double d = v.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) {
      return ctx.error(path, "the number is beyond the range of a " + std::string(sizeof(T) == sizeof(float) ? "float" : "double"));
    }
    out = static_cast<T>(d);
  }
  static Json write(const T& v, SerialContext&) { return v; }
};

template <>
struct FieldTraits<std::string> {
  static void read(std::string& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (!v.is_string()) return ctx.error(path, "expected a string, got " + jsonTypeName(v));
    out = v.get<std::string>();
  }
  static Json write(const std::string& v, SerialContext&) { return v; }
};

void readFloats(float* out, int n, const Json& v, SerialContext& ctx, const std::string& path);

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void read(V& out, const Json& v, SerialContext& ctx, const std::string& path) {
    readFloats(&out[0], N, v, ctx, path);
  }
  static Json write(const V& v, SerialContext&) {
    Json a = Json::array();
    for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

template <>
struct FieldTraits<Color> {
  static void read(Color& out, const Json& v, SerialContext& ctx, const std::string& path);
  static Json write(const Color& v, SerialContext&);
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
  static void read(Quat& out, const Json& v, SerialContext& ctx, const std::string& path);
  static Json write(const Quat& v, SerialContext&);
};

// Enums take their integer value, or a name when the enum lists its names with
// `inline constexpr std::array<const char*, N> enumNames(E)` found by lookup.
template <class E>
concept NamedEnum = requires(E e) { enumNames(e); };

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (v.is_number_integer()) {
      out = static_cast<T>(v.get<int>());
      return;
    }
    if constexpr (NamedEnum<T>) {
      if (v.is_string()) {
        const auto names = enumNames(T{});
        for (size_t i = 0; i < names.size(); ++i) {
          if (v.get<std::string>() == names[i]) {
            out = static_cast<T>(i);
            return;
          }
        }
        return ctx.error(path, "unknown value \"" + v.get<std::string>() + "\"");
      }
    }
    ctx.error(path, "expected an enum value, got " + jsonTypeName(v));
  }
  static Json write(const T& v, SerialContext&) {
    if constexpr (NamedEnum<T>) {
      const auto names = enumNames(T{});
      const auto i = static_cast<size_t>(v);
      if (i < names.size()) return names[i];
    }
    return static_cast<int>(v);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void read(std::vector<T>& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (!v.is_array()) return ctx.error(path, "expected an array, got " + jsonTypeName(v));
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      FieldTraits<T>::read(out[i], v[i], ctx, path + "/" + std::to_string(i));
    }
  }
  static Json write(const std::vector<T>& v, SerialContext& ctx) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(FieldTraits<T>::write(e, ctx));
    return a;
  }
};

const TypeInfo* componentTypeOf(std::string_view name);

template <class T>
struct FieldTraits<Ref<T>> {
  static void read(Ref<T>& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    const TypeInfo* target = nullptr;
    if constexpr (!std::is_same_v<T, GameObject>) target = &typeInfoOf<T>();
    ctx.deferLink(v, path, target, [&out](Object* o) { out = Ref<T>(static_cast<T*>(o)); });
  }
  static Json write(const Ref<T>& v, SerialContext& ctx) {
    return v ? ctx.writeLink(static_cast<const Object*>(v.get())) : Json(nullptr);
  }
};

// Nested records: plain structs with `static void reflect(RecordBuilder<T>&)`.
template <class T>
concept Record = requires(RecordBuilder<T>& b) { T::reflect(b); } && !std::is_base_of_v<Component, T>;

template <class T>
const std::vector<FieldInfo>& recordFields() {
  static const std::vector<FieldInfo> fields = [] {
    std::vector<FieldInfo> f;
    RecordBuilder<T> b(f);
    T::reflect(b);
    return f;
  }();
  return fields;
}

void readRecord(void* obj, const std::vector<FieldInfo>& fields, const Json& v, SerialContext& ctx,
                const std::string& path);
Json writeRecord(const void* obj, const std::vector<FieldInfo>& fields, SerialContext& ctx);

template <Record T>
struct FieldTraits<T> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    readRecord(&out, recordFields<T>(), v, ctx, path);
  }
  static Json write(const T& v, SerialContext& ctx) { return writeRecord(&v, recordFields<T>(), ctx); }
};

// Assets (clips, textures, materials, ...) are named by their content path. An asset type
// provides `static std::shared_ptr<T> loadAsset(const std::string& name, std::string& error)`
// and `const std::string& assetName() const`.
template <class T>
concept Asset = requires(const std::string& n, std::string& e, const T& t) {
  { T::loadAsset(n, e) } -> std::convertible_to<std::shared_ptr<T>>;
  { t.assetName() } -> std::convertible_to<std::string>;
};

template <Asset T>
struct FieldTraits<std::shared_ptr<T>> {
  static void read(std::shared_ptr<T>& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    if (!v.is_string()) return ctx.error(path, "expected an asset name, got " + jsonTypeName(v));
    std::string err;
    out = T::loadAsset(v.get<std::string>(), err);
    if (!out) ctx.error(path, err.empty() ? "cannot load \"" + v.get<std::string>() + "\"" : err);
  }
  static Json write(const std::shared_ptr<T>& v, SerialContext&) {
    return v ? Json(v->assetName()) : Json(nullptr);
  }
};

}  // namespace ah
