#pragma once

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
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
  virtual void writeLink(const Object* target, Json& out) = 0;

 private:
  std::vector<std::string> errors_;
};

template <class T, class Enable = void>
struct FieldTraits;

// What a field accepts beyond its type, checked when a scene or a caller writes it and shown
// by the debug dump. Values are kept as JSON text.
struct FieldHints {
  std::string defaultValue;  // empty: none given
  bool ranged = false;
  double min = 0, max = 0;  // every number of the value, when ranged
  std::vector<std::string> choices;  // empty: any value of the type

  bool any() const { return !defaultValue.empty() || ranged || !choices.empty(); }
  // "default 2, from 0 to 10", for the dump.
  std::string describe() const;
  // False, with an error at `path`, when the value breaks the range or the choices.
  bool check(const Json& v, SerialContext& ctx, const std::string& path) const;
};

struct FieldInfo {
  std::string name;
  std::function<void(void* owner, const Json& v, SerialContext& ctx, const std::string& path)> read;
  std::function<void(const void* owner, Json& out, SerialContext& ctx)> write;
  FieldHints hints;

  // Checks the hints, then reads. Scenes and callers go through here.
  void load(void* owner, const Json& v, SerialContext& ctx, const std::string& path) const {
    if (hints.any() && !hints.check(v, ctx, path)) return;
    read(owner, v, ctx, path);
  }
};

using MethodInvoker = std::function<bool(Component& self, const MessageArg* arg)>;

// An operation or message handler. Those that take nothing are button operations.
struct MethodInfo {
  MethodInvoker invoke;
  bool takesArg = false;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::unordered_map<std::string, MethodInfo> methods;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
  bool isA(const TypeInfo& other) const;
};

// Every registered component type by name.
class TypeRegistry {
 public:
  static bool add(const TypeInfo& info);
  // Registers a type whose description is built on first use, once every field is declared.
  static bool declare(const char* name, const TypeInfo& (*describe)());
  static const TypeInfo* find(std::string_view name);
  static std::vector<const TypeInfo*> all();
};

// A field named once: `t.field(AH_FIELD(speed))`.
template <class Access>
struct FieldRef {
  const char* name;
  Access access;
};
template <class Access>
FieldRef(const char*, Access) -> FieldRef<Access>;
#define AH_FIELD(member) \
  ::ah::FieldRef { #member, [](auto& ah_owner) -> auto& { return ah_owner.member; } }

template <class T>
class RecordBuilder;

// Returned by `field`: optional hints, then more fields.
//   t.field(AH_FIELD(speed)).byDefault(3.5f).range(0, 10);
//   t.field(AH_FIELD(mode)).choices({"walk", "run"});
template <class T, class F>
class FieldDecl {
 public:
  FieldDecl(RecordBuilder<T>& builder, std::vector<FieldInfo>& fields)
      : builder_(builder), fields_(fields), index_(fields.size() - 1) {}

  FieldDecl& byDefault(const F& value) {
    hints().defaultValue = hintText(value);
    return *this;
  }
  FieldDecl& range(double min, double max) {
    static_assert(std::is_arithmetic_v<F> || requires { F::length(); },
                  "a range is for numbers and vectors of numbers");
    hints().ranged = true;
    hints().min = min;
    hints().max = max;
    return *this;
  }
  FieldDecl& choices(std::initializer_list<F> values) {
    hints().choices.clear();
    for (const F& v : values) hints().choices.push_back(hintText(v));
    return *this;
  }

  template <class... A>
  decltype(auto) field(A&&... a) {
    return builder_.field(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) property(A&&... a) {
    return builder_.property(std::forward<A>(a)...);
  }

 private:
  static std::string hintText(const F& v);
  FieldHints& hints() { return fields_[index_].hints; }
  RecordBuilder<T>& builder_;
  // By index: declaring the next field may move the list.
  std::vector<FieldInfo>& fields_;
  size_t index_;
};

// Fields of a plain record (nested settings structs) or of a component.
template <class T>
class RecordBuilder {
 public:
  explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}

  template <class Access>
  auto field(FieldRef<Access> ref) {
    using F = std::remove_reference_t<decltype(ref.access(std::declval<T&>()))>;
    Access access = ref.access;
    fields_.push_back(FieldInfo{
        ref.name,
        [access](void* o, const Json& v, SerialContext& ctx, const std::string& path) {
          FieldTraits<F>::read(access(*static_cast<T*>(o)), v, ctx, path);
        },
        [access](const void* o, Json& out, SerialContext& ctx) {
          FieldTraits<F>::write(access(*static_cast<const T*>(o)), out, ctx);
        },
        {}});
    return FieldDecl<T, F>(*this, fields_);
  }

  // The older spelling, the name written out: `t.field(AH_FIELD(speed))`.
  template <class F>
  auto field(std::string name, F T::*member) {
    fields_.push_back(FieldInfo{
        std::move(name),
        [member](void* o, const Json& v, SerialContext& ctx, const std::string& path) {
          FieldTraits<F>::read(static_cast<T*>(o)->*member, v, ctx, path);
        },
        [member](const void* o, Json& out, SerialContext& ctx) {
          FieldTraits<F>::write(static_cast<const T*>(o)->*member, out, ctx);
        },
        {}});
    return FieldDecl<T, F>(*this, fields_);
  }

  // A field reached through a getter and a setter.
  template <class F>
  auto property(std::string name, F (T::*getter)() const, void (T::*setter)(F)) {
    fields_.push_back(FieldInfo{
        std::move(name),
        [getter, setter](void* o, const Json& v, SerialContext& ctx, const std::string& path) {
          F value = (static_cast<T*>(o)->*getter)();
          FieldTraits<F>::read(value, v, ctx, path);
          (static_cast<T*>(o)->*setter)(value);
        },
        [getter](const void* o, Json& out, SerialContext& ctx) {
          FieldTraits<F>::write((static_cast<const T*>(o)->*getter)(), out, ctx);
        },
        {}});
    return FieldDecl<T, F>(*this, fields_);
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
    info_.methods[name] = MethodInfo{[fn](Component& self, const MessageArg*) {
                                       (static_cast<T&>(self).*fn)();
                                       return true;
                                     },
                                     false};
    return *this;
  }
  template <class R, class P>
  TypeBuilder& method(const std::string& name, R (T::*fn)(P)) {
    info_.methods[name] = MethodInfo{[fn](Component& self, const MessageArg* arg) {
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
                                     },
                                     true};
    return *this;
  }

 private:
  TypeInfo& info_;
};

// What the reflection machinery reaches inside a component class; AH_COMPONENT befriends it,
// so the class's own access stays as its author wrote it.
struct TypeAccess {
  template <class T>
  static constexpr bool hasSuper = requires { typename T::Super; };

  // The field declarations of T, named by the source file that defines them.
  template <class T>
  struct Hook {
    static inline void (*reflect)(TypeBuilder<T>&) = nullptr;
    static inline bool described = false;
  };

  template <class T>
  static const TypeInfo& describe();

  template <class T>
  static bool declare(const char* name) {
    // A class that others derive from always defines reflect (empty when it declares nothing), so
    // its fields reach every derived type whatever order the types are first used in.
    if constexpr (hasSuper<T>) {
      using B = typename T::Super;
      if (!Hook<B>::reflect) Hook<B>::reflect = &B::reflect;
    }
    return TypeRegistry::declare(name, &describe<T>);
  }
  template <class T>
  static bool attach() {
    if (Hook<T>::described) lateReflect(T::kTypeName);
    Hook<T>::reflect = &T::reflect;
    return true;
  }
  template <class T>
  static const char* typeName() {
    return T::kTypeName;
  }

 private:
  static void lateReflect(const char* typeName);
};

template <class T>
const TypeInfo& typeInfoOf() {
  return TypeAccess::describe<T>();
}

template <class T>
const TypeInfo& TypeAccess::describe() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = T::kTypeName;
    if constexpr (hasSuper<T>) {
      const TypeInfo& b = describe<typename T::Super>();
      i.base = &b;
      i.fields = b.fields;
      i.methods = b.methods;
    }
    Hook<T>::described = true;
    if (Hook<T>::reflect) {
      TypeBuilder<T> builder(i);
      Hook<T>::reflect(builder);
    }
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      i.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    return i;
  }();
  return info;
}

#define AH_CONCAT_INNER(a, b) a##b
#define AH_CONCAT(a, b) AH_CONCAT_INNER(a, b)

// Declares a component class and registers it, so scenes can name it. `Base` is its direct base
// class. The access the class had before the macro is the access it has after it. Fields and
// operations, if any, are declared in the source file with AH_REFLECT; a class that others derive
// from always has an AH_REFLECT (with an empty body when it declares nothing).
#define AH_COMPONENT(T, Base)                                                                   \
  friend struct ::ah::TypeAccess;                                                               \
  using Super = Base;                                                                           \
  static constexpr const char* kTypeName = #T;                                                  \
  const ::ah::TypeInfo& describeType() const override { return ::ah::typeInfoOf<T>(); }         \
  [[maybe_unused]] static void reflect(::ah::TypeBuilder<T>& t);                                \
  static inline const bool ahDeclared_ = ::ah::TypeAccess::declare<T>(#T);

// The fields and operations of a component, in its source file:
//   AH_REFLECT(Rotator) { t.field(AH_FIELD(degreesPerSecond)); }
#define AH_REFLECT(T)                                                                            \
  [[maybe_unused]] static const bool AH_CONCAT(ahReflected_, __LINE__) = ::ah::TypeAccess::attach<T>(); \
  void T::reflect([[maybe_unused]] ::ah::TypeBuilder<T>& t)

// The older spelling: `void T::reflect(TypeBuilder<T>& t) {...}` followed by this line. The type
// registers itself now; this only names the fields written above.
#define AH_REGISTER_COMPONENT(T) \
  [[maybe_unused]] static const bool AH_CONCAT(ahReflected_, __LINE__) = ::ah::TypeAccess::attach<T>()

// Field values as JSON, for tests and the debug dump.
Json readField(const Component& c, std::string_view field, SerialContext& ctx);
bool writeField(Component& c, std::string_view field, const Json& value, SerialContext& ctx);
// Calls a method by name with no argument (a button operation). False if there is none.
bool invokeMethod(Component& c, std::string_view name, const MessageArg* arg = nullptr);

// ---- field traits ----
// A field type's reading and writing. The header only names JSON: the values are read and
// written through the small functions of `jsonio`, so a component's header needs no parser.

std::string jsonTypeName(const Json& v);

namespace jsonio {
bool isNull(const Json& v);
// The string inside `v`, or nullptr when it holds none.
const std::string* stringOf(const Json& v);
// False, quietly, when `v` holds no integer.
bool integerOf(long long& out, const Json& v);
// Each reads `v` into `out`, or records "expected ..., got ..." at `path` and returns false.
bool readBool(bool& out, const Json& v, SerialContext& ctx, const std::string& path);
// Within [min, max]; otherwise an error naming the range.
bool readInteger(long long& out, const Json& v, SerialContext& ctx, const std::string& path,
                 long long min = std::numeric_limits<long long>::min(),
                 unsigned long long max = std::numeric_limits<long long>::max());
// Within +-maxMagnitude (a float's range for floats); otherwise an error naming the type.
bool readNumber(double& out, const Json& v, SerialContext& ctx, const std::string& path,
                double maxMagnitude = std::numeric_limits<double>::max(), const char* typeName = "double");
bool readString(std::string& out, const Json& v, SerialContext& ctx, const std::string& path);
// The elements of an array, or false with an error.
bool readArray(size_t& size, const Json& v, SerialContext& ctx, const std::string& path);
const Json& element(const Json& array, size_t i);
void setNull(Json& out);
void setBool(Json& out, bool v);
void setInteger(Json& out, long long v);
void setUnsigned(Json& out, unsigned long long v);
void setNumber(Json& out, double v);
void setString(Json& out, std::string_view v);
void setArray(Json& out);
// A new null element at the end of the array `out`.
Json& append(Json& out);
}  // namespace jsonio

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_same_v<T, bool>>> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    jsonio::readBool(out, v, ctx, path);
  }
  static void write(const T& v, Json& out, SerialContext&) { jsonio::setBool(out, v); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    // A number that does not fit is refused rather than wrapped.
    long long x = 0;
    if (jsonio::readInteger(x, v, ctx, path, static_cast<long long>(std::numeric_limits<T>::min()),
                            static_cast<unsigned long long>(std::numeric_limits<T>::max())))
      out = static_cast<T>(x);
  }
  static void write(const T& v, Json& out, SerialContext&) {
    if constexpr (std::is_signed_v<T>) {
      jsonio::setInteger(out, v);
    } else {
      jsonio::setUnsigned(out, v);
    }
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    // Casting a double beyond the range of T is undefined (in practice an infinity).
    double x = 0;
    if (jsonio::readNumber(x, v, ctx, path, static_cast<double>(std::numeric_limits<T>::max()),
                           sizeof(T) == sizeof(float) ? "float" : "double"))
      out = static_cast<T>(x);
  }
  static void write(const T& v, Json& out, SerialContext&) { jsonio::setNumber(out, v); }
};

template <>
struct FieldTraits<std::string> {
  static void read(std::string& out, const Json& v, SerialContext& ctx, const std::string& path) {
    jsonio::readString(out, v, ctx, path);
  }
  static void write(const std::string& v, Json& out, SerialContext&) { jsonio::setString(out, v); }
};

void readFloats(float* out, int n, const Json& v, SerialContext& ctx, const std::string& path);
void writeFloats(const float* v, int n, Json& out);

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void read(V& out, const Json& v, SerialContext& ctx, const std::string& path) {
    readFloats(&out[0], N, v, ctx, path);
  }
  static void write(const V& v, Json& out, SerialContext&) { writeFloats(&v[0], N, out); }
};

template <>
struct FieldTraits<Color> {
  static void read(Color& out, const Json& v, SerialContext& ctx, const std::string& path);
  static void write(const Color& v, Json& out, SerialContext&);
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
  static void read(Quat& out, const Json& v, SerialContext& ctx, const std::string& path);
  static void write(const Quat& v, Json& out, SerialContext&);
};

// Enums take their integer value, or a name when the enum lists its names with
// `inline constexpr std::array<const char*, N> enumNames(E)` found by lookup.
template <class E>
concept NamedEnum = requires(E e) { enumNames(e); };

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if constexpr (NamedEnum<T>) {
      if (const std::string* name = jsonio::stringOf(v)) {
        const auto names = enumNames(T{});
        for (size_t i = 0; i < names.size(); ++i) {
          if (*name == names[i]) {
            out = static_cast<T>(i);
            return;
          }
        }
        return ctx.error(path, "unknown value \"" + *name + "\"");
      }
    }
    long long x = 0;
    if (jsonio::integerOf(x, v)) {
      out = static_cast<T>(x);
      return;
    }
    ctx.error(path, "expected an enum value, got " + jsonTypeName(v));
  }
  static void write(const T& v, Json& out, SerialContext&) {
    if constexpr (NamedEnum<T>) {
      const auto names = enumNames(T{});
      const auto i = static_cast<size_t>(v);
      if (i < names.size()) return jsonio::setString(out, names[i]);
    }
    jsonio::setInteger(out, static_cast<int>(v));
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void read(std::vector<T>& out, const Json& v, SerialContext& ctx, const std::string& path) {
    size_t n = 0;
    if (!jsonio::readArray(n, v, ctx, path)) return;
    out.clear();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
      FieldTraits<T>::read(out[i], jsonio::element(v, i), ctx, path + "/" + std::to_string(i));
    }
  }
  static void write(const std::vector<T>& v, Json& out, SerialContext& ctx) {
    jsonio::setArray(out);
    for (const T& e : v) FieldTraits<T>::write(e, jsonio::append(out), ctx);
  }
};

const TypeInfo* componentTypeOf(std::string_view name);

template <class T>
struct FieldTraits<Ref<T>> {
  static void read(Ref<T>& out, const Json& v, SerialContext& ctx, const std::string& path) {
    if (jsonio::isNull(v)) {
      out.reset();
      return;
    }
    const TypeInfo* target = nullptr;
    if constexpr (!std::is_same_v<T, GameObject>) target = &typeInfoOf<T>();
    ctx.deferLink(v, path, target, [&out](Object* o) { out = Ref<T>(static_cast<T*>(o)); });
  }
  static void write(const Ref<T>& v, Json& out, SerialContext& ctx) {
    if (v) {
      ctx.writeLink(static_cast<const Object*>(v.get()), out);
    } else {
      jsonio::setNull(out);
    }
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
void writeRecord(const void* obj, const std::vector<FieldInfo>& fields, Json& out, SerialContext& ctx);

template <Record T>
struct FieldTraits<T> {
  static void read(T& out, const Json& v, SerialContext& ctx, const std::string& path) {
    readRecord(&out, recordFields<T>(), v, ctx, path);
  }
  static void write(const T& v, Json& out, SerialContext& ctx) { writeRecord(&v, recordFields<T>(), out, ctx); }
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
    if (jsonio::isNull(v)) {
      out.reset();
      return;
    }
    const std::string* name = jsonio::stringOf(v);
    if (!name) return ctx.error(path, "expected an asset name, got " + jsonTypeName(v));
    std::string err;
    out = T::loadAsset(*name, err);
    if (!out) ctx.error(path, err.empty() ? "cannot load \"" + *name + "\"" : err);
  }
  static void write(const std::shared_ptr<T>& v, Json& out, SerialContext&) {
    if (v) {
      jsonio::setString(out, v->assetName());
    } else {
      jsonio::setNull(out);
    }
  }
};

// A hint's value as JSON text. Links and other values that need a load have no hint.
std::string hintText(void (*write)(const void* value, Json& out, SerialContext& ctx), const void* value);

template <class T, class F>
std::string FieldDecl<T, F>::hintText(const F& v) {
  return ::ah::hintText([](const void* value, Json& out, SerialContext& ctx) {
    FieldTraits<F>::write(*static_cast<const F*>(value), out, ctx);
  }, &v);
}

}  // namespace ah
