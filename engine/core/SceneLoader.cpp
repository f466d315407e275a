/*
 * Turns JSON entries into object trees and writes objects back out as JSON. A load or copy makes
 * one LoadContext, which gathers errors and unresolved links, and one Builder, which recursively
 * creates staged objects and fills in their fields. Links wait until the whole tree stands,
 * because they may point at objects built later; finishStaging then resolves them or throws the
 * build away. A copy runs writeEntry and the Builder through the same context, so link indexes
 * written in the first half can be read in the second. copy and instantiatePrefab commit their
 * result themselves, while stageScene hands staged roots to its caller.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/core/WorldPlumbing.h"

namespace ah {

namespace {

// Compared with the `depth` argument, which grows only in buildPrefab; plain children pass it on
// unchanged. A prefab whose root is itself is entered with depth 0 to 15 and refused at 16.
constexpr int kMaxPrefabDepth = 16;
// Objects are built recursively; the limit counts every level, prefab contents included, so a
// deep file ends in a content error rather than a stack overflow. Scenes nest a dozen or so.
constexpr int kMaxObjectDepth = 100;

// Names become part of a content path. Inner slashes pass, so a prefab may sit in a subfolder;
// stageSceneFile refuses them on top of this.
bool isNameSafe(std::string_view n) {
  return !n.empty() && n.find("..") == std::string_view::npos && n.front() != '/';
}

// The state of one load, shared by the Builder and the link pass. `file` changes as prefabs are
// entered, so anything reported later has to remember its own.
class LoadContext final : public SerialContext {
 public:
  // Paths writes a link as an object path, which can be read back in another load. Copy writes an
  // index into `refs`, which means something only within this context but also tells apart objects
  // with equal paths.
  enum class Mode { Paths, Copy };
  explicit LoadContext(World& w, Mode m = Mode::Paths) : world(w), mode(m) {}

  // A link met while fields were loading. It keeps the file, JSON path and owner of that moment,
  // since the context has moved on by the time resolveAll runs. A null `target` type asks for the
  // GameObject itself rather than one of its components.
  struct Pending {
    Json value;
    std::string path;
    std::string file;
    const TypeInfo* target;
    std::function<void(Object*)> assign;
    GameObject* owner;
  };

  void deferLink(const Json& v, const std::string& p, const TypeInfo* t, std::function<void(Object*)> a) override {
    pending.push_back({v, p, file, t, std::move(a), currentOwner});
  }

  void writeLink(const Object* target, Json& out) override {
    if (mode == Mode::Copy) {
      // The index is the position just filled: the first link becomes {"$copy": 0}, the second
      // {"$copy": 1}. resolveAll recognises the "$copy" key and goes to resolveCopy.
      refs.push_back(target);
      out = Json{{"$copy", refs.size() - 1}};
      return;
    }
    // A component is written as the path of its object. Its type is not stored; on loading, the
    // type the field expects picks the component again.
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    if (!go) {
      if (auto* c = dynamic_cast<const Component*>(target)) go = &c->gameObject();
    }
    out = go ? Json("/" + go->path()) : Json(nullptr);
  }

  // Relative paths start from `owner`, others from the roots of this load. From an object A,
  // "../B" steps to A's parent and then finds "B" there. Returns null when the path climbs above a
  // root, when a relative path has no owner, or when nothing matches.
  GameObject* resolvePath(const std::string& p, GameObject* owner) const {
    if (p == ".") return owner;
    if (p == ".." || p.rfind("./", 0) == 0 || p.rfind("../", 0) == 0) {
      if (!owner) return nullptr;
      Transform* t = &owner->transform();
      std::string_view rest(p);
      while (rest.rfind("../", 0) == 0 || rest == "..") {
        t = t->parent();
        if (!t) return nullptr;
        // A closing ".." has only two characters, and removing more than the view holds is
        // undefined. For "../..", the first turn removes three characters, the second the last
        // two, and the empty rest means the grandparent itself.
        rest.remove_prefix(std::min<size_t>(3, rest.size()));
      }
      if (rest.rfind("./", 0) == 0) rest.remove_prefix(2);
      if (rest.empty()) return &t->gameObject();
      Transform* f = t->find(rest);
      return f ? &f->gameObject() : nullptr;
    }
    std::string_view path(p);
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "Player/Main Camera" splits into the root name "Player" and the rest "Main Camera". Without
    // a slash, head is the whole path and the root itself is the answer.
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    // Objects of this load first, then live objects (those kept across loads).
    for (GameObject* r : roots) {
      if (r->name() != head) continue;
      if (slash == std::string_view::npos) return r;
      // A root with the right name but without the child does not end the search, so a later root
      // of the same name can still match.
      if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->gameObject();
    }
    return world.findPath(path);
  }

  // Redirects a link for the copy: a target inside the copied tree becomes its counterpart, a
  // target outside it stays the original. A null result is reported by resolveAll as a lost link.
  Object* resolveCopy(size_t index) const {
    if (index >= refs.size()) return nullptr;
    const Object* o = refs[index];
    if (auto* go = dynamic_cast<const GameObject*>(o)) {
      auto it = copies.find(go);
      // Not in `copies` means the object lies outside the copied tree, so the copy shares that
      // link with its original.
      return it != copies.end() ? it->second : const_cast<GameObject*>(go);
    }
    if (auto* c = dynamic_cast<const Component*>(o)) {
      auto it = copies.find(&c->gameObject());
      if (it == copies.end()) return const_cast<Component*>(c);
      const auto& src = c->gameObject().components();
      const auto& dst = it->second->components();
      for (size_t i = 0; i < src.size() && i < dst.size(); ++i) {
        if (src[i].get() == c) return dst[i].get();
      }
    }
    return nullptr;
  }

  // Needs the complete tree and a filled `roots`, because paths are looked up there. A bad link is
  // reported and skipped, so one pass lists the other bad links too.
  void resolveAll() {
    for (auto& p : pending) {
      // error() should name the file the link was written in, which may be a prefab and not the
      // file that was open last.
      file = p.file;
      Object* target = nullptr;
      GameObject* go = nullptr;
      if (p.value.is_object() && p.value.contains("$copy")) {
        target = resolveCopy(p.value["$copy"].get<size_t>());
        if (!target) {
          error(p.path, "link lost in the copy");
          continue;
        }
        p.assign(target);
        continue;
      }
      if (!p.value.is_string()) {
        error(p.path, "expected a link (an object path), got " + jsonTypeName(p.value));
        continue;
      }
      const std::string s = p.value.get<std::string>();
      go = resolvePath(s, p.owner);
      if (!go) {
        error(p.path, "link \"" + s + "\" resolves to nothing");
        continue;
      }
      if (!p.target) {
        target = go;
      } else {
        for (const auto& c : go->components()) {
          // isA also accepts derived types, so a link to a base type takes the first living
          // component that fits, in component order.
          if (c->alive() && c->typeInfo().isA(*p.target)) {
            target = c.get();
            break;
          }
        }
        if (!target) {
          error(p.path, "link \"" + s + "\": the object has no " + p.target->name);
          continue;
        }
      }
      p.assign(target);
    }
    pending.clear();
  }

  World& world;
  Mode mode;
  // Set by applyComponent only while it loads fields, so that deferLink can note which object a
  // relative path starts from.
  GameObject* currentOwner = nullptr;
  // Top-level objects of this load. The callers of Builder::build must add them before
  // finishStaging, which needs them for path lookup and for discarding.
  std::vector<GameObject*> roots;
  std::vector<Pending> pending;
  std::vector<const Object*> refs;
  // From each original object to its copy, filled by buildObject while the tree is rebuilt and
  // read by resolveCopy.
  std::map<const GameObject*, GameObject*> copies;
  // Parsed prefabs by name, so a prefab used many times in one load is read once. buildPrefab
  // holds a reference to an entry while nested prefabs add more; a map leaves existing elements in
  // place when it grows.
  std::map<std::string, Json> prefabCache;
};

// Creates objects recursively and reports problems to the context without stopping, so one load
// can show several errors. Two counts limit the recursion: `depth` for prefabs within prefabs,
// objectDepth_ for the build calls now open.
class Builder {
 public:
  Builder(World& w, LoadContext& c) : world_(w), ctx_(c) {}

  // The one entrance to the recursion, so the level limit holds for children, prefab contents and
  // copies alike. A prefab instance takes two levels: one for its own entry and one for the
  // prefab's root. Null means an error was recorded; callers building children can ignore it
  // because finishStaging fails the whole load.
  GameObject* build(const Json& e, Transform* parent, const std::string& path, int depth,
                    const GameObject* copyOf = nullptr) {
    if (!e.is_object()) {
      ctx_.error(path, "expected an object entry, got " + jsonTypeName(e));
      return nullptr;
    }
    if (objectDepth_ >= kMaxObjectDepth) {
      ctx_.error(path, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      return nullptr;
    }
    ++objectDepth_;
    GameObject* o = buildObject(e, parent, path, depth, copyOf);
    --objectDepth_;
    return o;
  }

 private:
  GameObject* buildObject(const Json& e, Transform* parent, const std::string& path, int depth,
                          const GameObject* copyOf) {
    GameObject* o = nullptr;
    if (e.contains("prefab")) {
      // The prefab's own entry is fully applied inside this call. applyEntry below then lays the
      // instance's keys over it, which is why the instance wins.
      o = buildPrefab(e, parent, path, depth);
      if (!o) return nullptr;
    } else {
      // Under a staged parent the child is linked directly; under a live one (a copy placed
      // into the scene) through setParent so the world's lists stay right.
      const bool stagedParent = parent && parent->gameObject().pendingStage();
      o = &WorldPlumbing::createStagedObject(world_, "GameObject", stagedParent ? parent : nullptr);
      if (parent && !stagedParent) o->transform().setParent(parent, false);
      if (copyOf) ctx_.copies[copyOf] = o;
    }
    applyEntry(*o, e, path, /*instance=*/e.contains("prefab"), depth, copyOf);
    return o;
  }

  // Keys starting with "//" pass anywhere. "prefab" and "overrides" count as known only on a
  // prefab instance, so "overrides" on a plain object is an error.
  static bool known(const std::string& k, bool instance) {
    static const char* base[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                 "components", "children"};
    if (k.rfind("//", 0) == 0) return true;  // comments
    for (const char* b : base) {
      if (k == b) return true;
    }
    return instance && (k == "prefab" || k == "overrides");
  }

  // Order matters: header, components, children, then overrides. `instance` makes component
  // entries merge into those the prefab already has; `copyOf` is the original behind this entry
  // when copying, else null.
  void applyEntry(GameObject& o, const Json& e, const std::string& path, bool instance, int depth,
                  const GameObject* copyOf) {
    for (auto it = e.begin(); it != e.end(); ++it) {
      if (!known(it.key(), instance)) ctx_.error(path + "/" + it.key(), "unknown key \"" + it.key() + "\"");
    }
    applyHeader(o, e, path);
    if (auto c = e.find("components"); c != e.end()) {
      if (!c->is_array()) {
        ctx_.error(path + "/components", "expected an array, got " + jsonTypeName(*c));
      } else {
        for (size_t i = 0; i < c->size(); ++i) {
          applyComponent(o, (*c)[i], path + "/components/" + std::to_string(i), instance);
        }
      }
    }
    if (auto ch = e.find("children"); ch != e.end()) {
      if (!ch->is_array()) {
        ctx_.error(path + "/children", "expected an array, got " + jsonTypeName(*ch));
      } else {
        for (size_t i = 0; i < ch->size(); ++i) {
          const GameObject* src = nullptr;
          // writeEntry wrote the children in order, so entry i belongs to the original's child i.
          // Passing it down lets the whole subtree enter `copies`.
          if (copyOf && i < static_cast<size_t>(copyOf->transform().childCount())) {
            src = &copyOf->transform().child(static_cast<int>(i))->gameObject();
          }
          // This creates a new object even on a prefab instance: "children" there adds to the
          // prefab's children and does not change them. Changing them is the job of "overrides".
          build((*ch)[i], &o.transform(), path + "/children/" + std::to_string(i), depth, src);
        }
      }
    }
    // Runs after the children are built, so the paths can also reach children the instance itself
    // has just added.
    if (auto ov = e.find("overrides"); ov != e.end()) {
      if (!ov->is_object()) {
        ctx_.error(path + "/overrides", "expected an object keyed by child path");
      } else {
        for (auto it = ov->begin(); it != ov->end(); ++it) {
          const std::string opath = path + "/overrides/" + it.key();
          Transform* t = it.key() == "." ? &o.transform() : o.transform().find(it.key());
          if (!t) {
            ctx_.error(opath, "the prefab has no child \"" + it.key() + "\"");
            continue;
          }
          if (!it.value().is_object()) {
            ctx_.error(opath, "expected an object");
            continue;
          }
          for (auto k = it.value().begin(); k != it.value().end(); ++k) {
            // An override may change a descendant's header and components but not its structure,
            // so the three structural keys are refused along with unknown ones.
            if (k.key() == "children" || k.key() == "prefab" || k.key() == "overrides" || !known(k.key(), false)) {
              ctx_.error(opath + "/" + k.key(), "cannot override \"" + k.key() + "\"");
            }
          }
          applyHeader(t->gameObject(), it.value(), opath);
          if (auto c = it.value().find("components"); c != it.value().end() && c->is_array()) {
            for (size_t i = 0; i < c->size(); ++i) {
              applyComponent(t->gameObject(), (*c)[i], opath + "/components/" + std::to_string(i), true);
            }
          }
        }
      }
    }
  }

  // A missing key leaves the object as it is. That lets the same code fill a new object and lay an
  // instance over a prefab: if the prefab sets layer 3 and the instance gives only "position", the
  // layer stays 3.
  void applyHeader(GameObject& o, const Json& e, const std::string& path) {
    auto str = [&](const char* key, auto&& set) {
      if (auto v = e.find(key); v != e.end()) {
        if (!v->is_string()) return ctx_.error(path + "/" + key, "expected a string, got " + jsonTypeName(*v));
        set(v->template get<std::string>());
      }
    };
    str("name", [&](std::string s) { o.setName(std::move(s)); });
    str("tag", [&](std::string s) { o.setTag(std::move(s)); });
    if (auto v = e.find("layer"); v != e.end()) {
      if (!v->is_number_integer() || v->get<int>() < 0 || v->get<int>() > 31) {
        ctx_.error(path + "/layer", "expected a layer number 0..31");
      } else {
        o.setLayer(v->get<int>());
      }
    }
    if (auto v = e.find("active"); v != e.end()) {
      if (!v->is_boolean()) {
        ctx_.error(path + "/active", "expected a boolean, got " + jsonTypeName(*v));
      } else {
        o.setActive(v->get<bool>());
      }
    }
    Vec3 v3;
    auto vec = [&](const char* key, auto&& set) {
      if (auto v = e.find(key); v != e.end()) {
        // Failure of readFloats is seen by the error count: if it grew, the values in v3 are not
        // applied. v3 is shared by the three calls below.
        const size_t before = ctx_.errors().size();
        readFloats(&v3[0], 3, *v, ctx_, path + "/" + key);
        if (ctx_.errors().size() == before) set(v3);
      }
    };
    vec("position", [&](const Vec3& p) { o.transform().setLocalPosition(p); });
    vec("rotation", [&](const Vec3& r) { o.transform().setLocalEulerAngles(r); });
    vec("scale", [&](const Vec3& s) { o.transform().setLocalScale(s); });
  }

  // With `merge`, fields are loaded into an existing component of the same type, and fields not
  // named keep their values; if there is none, one is added. Without it a component is added each
  // time, so two entries of one type give two components.
  void applyComponent(GameObject& o, const Json& c, const std::string& path, bool merge) {
    if (!c.is_object()) return ctx_.error(path, "expected a component object, got " + jsonTypeName(c));
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) return ctx_.error(path + "/type", "every component needs a \"type\" name");
    const std::string typeName = t->get<std::string>();
    if (typeName == "Transform") {
      return ctx_.error(path + "/type", "the transform is built in: use position, rotation and scale");
    }
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!type) return ctx_.error(path + "/type", "unknown component type \"" + typeName + "\"");
    if (!type->create) return ctx_.error(path + "/type", "\"" + typeName + "\" cannot be created (abstract)");
    Component* comp = nullptr;
    if (merge) {
      for (const auto& existing : o.components()) {
        // Compares the exact type, unlike the isA test for links: an entry for a base type must
        // not write into a derived component.
        if (&existing->typeInfo() == type) {
          comp = existing.get();
          break;
        }
      }
    }
    if (!comp) comp = o.addComponent(*type);
    // Must be set before the fields load, as f->load may call deferLink.
    ctx_.currentOwner = &o;
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "type" || it.key().rfind("//", 0) == 0) continue;
      const FieldInfo* f = type->field(it.key());
      if (!f) {
        ctx_.error(path + "/" + it.key(), "unknown field \"" + it.key() + "\" of " + typeName);
        continue;
      }
      f->load(comp, it.value(), ctx_, path + "/" + it.key());
    }
    ctx_.currentOwner = nullptr;
  }

  // Loads the prefab's file, or takes it from the cache, and builds its root under `parent`. The
  // instance's own keys are left to buildObject, apart from the default name.
  GameObject* buildPrefab(const Json& e, Transform* parent, const std::string& path, int depth) {
    const Json& p = e["prefab"];
    if (!p.is_string() || !isNameSafe(p.get<std::string>())) {
      ctx_.error(path + "/prefab", "expected a prefab name");
      return nullptr;
    }
    if (depth >= kMaxPrefabDepth) {
      ctx_.error(path + "/prefab", "prefabs nest too deeply (a prefab that contains itself?)");
      return nullptr;
    }
    const std::string name = p.get<std::string>();
    const std::string file = "prefabs/" + name + ".json";
    auto cached = ctx_.prefabCache.find(name);
    if (cached == ctx_.prefabCache.end()) {
      std::string err;
      auto json = Content::readJson(file, err);
      if (!json) {
        ctx_.error(path + "/prefab", err);
        return nullptr;
      }
      cached = ctx_.prefabCache.emplace(name, std::move(*json)).first;
    }
    // Errors inside the prefab must name its file, with JSON paths counted from that file's root,
    // hence the empty path below. The outer name is put back because the enclosing entry is still
    // being read.
    const std::string outerFile = ctx_.file;
    ctx_.file = file;
    GameObject* o = build(cached->second, parent, "", depth + 1);
    ctx_.file = outerFile;
    // An instance without a "name" is called after the prefab, even if the prefab's root entry has
    // a name of its own.
    if (o && !e.contains("name")) o->setName(name);
    return o;
  }

  World& world_;
  LoadContext& ctx_;
  int objectDepth_ = 0;
};

// Shows at most eight errors, one per line: eleven errors give eight lines and "(3 more)".
std::string joinErrors(const std::vector<std::string>& errors) {
  std::string out;
  const size_t shown = std::min<size_t>(errors.size(), 8);
  for (size_t i = 0; i < shown; ++i) out += (i ? "\n" : "") + errors[i];
  if (errors.size() > shown) out += "\n(" + std::to_string(errors.size() - shown) + " more)";
  return out;
}

// Resolves the references between what was built. On an error, or when the build came to
// nothing, the staged objects are thrown away and the errors go to `error`.
bool finishStaging(World& world, LoadContext& ctx, bool built, std::string& error) {
  // Links are tried only after a build without errors; otherwise objects that failed to build
  // would cause misleading link errors. Resolving can fail too, so the state is tested again.
  if (!ctx.failed()) ctx.resolveAll();
  if (!ctx.failed() && built) return true;
  WorldPlumbing::discardStaged(world, ctx.roots);
  error = joinErrors(ctx.errors());
  return false;
}

// `hints`: beside each field with hints, a "//field" comment describing them (the dump).
Json writeEntry(const GameObject& o, SerialContext& ctx, bool hints = false) {
  Json e;
  e["name"] = o.name();
  e["tag"] = o.tag();
  e["layer"] = o.layer();
  e["active"] = o.activeSelf();
  const Transform& t = o.transform();
  // Local values, matching the local setters applyHeader uses when the entry is read back.
  const Vec3 p = t.localPosition(), r = t.localEulerAngles(), s = t.localScale();
  e["position"] = {p.x, p.y, p.z};
  e["rotation"] = {r.x, r.y, r.z};
  e["scale"] = {s.x, s.y, s.z};
  Json comps = Json::array();
  for (const auto& c : o.components()) {
    // The transform is already written as position, rotation and scale, and applyComponent refuses
    // an entry of type "Transform".
    if (!c->alive() || dynamic_cast<const Transform*>(c.get())) continue;
    Json cj;
    writeRecord(c.get(), c->typeInfo().fields, cj, ctx);
    cj["type"] = c->typeName();
    if (hints) {
      for (const FieldInfo& f : c->typeInfo().fields) {
        if (f.hints.any()) cj["//" + f.name] = f.hints.describe();
      }
    }
    comps.push_back(std::move(cj));
  }
  e["components"] = std::move(comps);
  Json kids = Json::array();
  // Children go out in sibling order, which applyEntry relies on to pair each entry with its
  // original in a copy.
  for (const Transform* ch : t.children()) kids.push_back(writeEntry(ch->gameObject(), ctx, hints));
  e["children"] = std::move(kids);
  return e;
}

}  // namespace

bool SceneLoader::stageSceneFile(const std::string& sceneName, std::vector<GameObject*>& roots,
                                 nlohmann::json& settings) {
  if (!isNameSafe(sceneName) || sceneName.find('/') != std::string::npos) {
    error_ = "\"" + sceneName + "\" is not a scene name";
    return false;
  }
  const std::string file = "scenes/" + sceneName + ".json";
  std::string err;
  auto json = Content::readJson(file, err);
  if (!json) {
    error_ = err;
    return false;
  }
  return stageScene(*json, file, roots, settings);
}

// On success the roots are still staged and the caller has to commit them. On failure `roots` is
// untouched, but `settings` may already hold the scene's value, so read it only after true. error_
// is written on failure and not cleared by a later success.
bool SceneLoader::stageScene(const nlohmann::json& scene, const std::string& file,
                             std::vector<GameObject*>& roots, nlohmann::json& settings) {
  LoadContext ctx(world_);
  ctx.file = file;
  if (!scene.is_object()) {
    ctx.error("", "a scene is an object with \"objects\"");
  } else {
    for (auto it = scene.begin(); it != scene.end(); ++it) {
      if (it.key() != "objects" && it.key() != "settings" && it.key().rfind("//", 0) != 0) {
        ctx.error("/" + it.key(), "unknown key \"" + it.key() + "\"");
      }
    }
    auto objs = scene.find("objects");
    if (objs == scene.end() || !objs->is_array()) {
      ctx.error("/objects", "expected an array of objects");
    } else {
      Builder b(world_, ctx);
      for (size_t i = 0; i < objs->size(); ++i) {
        if (GameObject* o = b.build((*objs)[i], nullptr, "/objects/" + std::to_string(i), 0)) {
          // A null root has already recorded an error, so leaving it out cannot make a broken
          // scene pass.
          ctx.roots.push_back(o);
        }
      }
    }
    if (auto s = scene.find("settings"); s != scene.end()) {
      if (!s->is_object()) ctx.error("/settings", "expected an object");
      settings = *s;
    }
  }
  if (!finishStaging(world_, ctx, true, error_)) return false;
  roots = ctx.roots;
  return true;
}

// Writes the original as an entry and builds that entry again, so the object level limit applies
// to copies too. Returns null on failure, with the reason in error_.
GameObject* SceneLoader::copy(const GameObject& original, Transform* parent, const Vec3* position,
                              const Quat* rotation) {
  LoadContext ctx(world_, LoadContext::Mode::Copy);
  ctx.file = "(copy of " + original.name() + ")";
  // Has to come before the build: it fills ctx.refs, and the "$copy" indexes in the entry point
  // into that list.
  Json entry = writeEntry(original, ctx);
  entry["name"] = original.name() + "(Clone)";
  Builder b(world_, ctx);
  GameObject* o = b.build(entry, parent, "", 0, &original);
  if (o) {
    ctx.roots.push_back(o);
    // Applied after the build, when the parent is in place, and over the local values taken from
    // the original. A null pointer keeps those values.
    if (position) o->transform().setPosition(*position);
    if (rotation) o->transform().setRotation(*rotation);
  }
  if (!finishStaging(world_, ctx, o != nullptr, error_)) return nullptr;
  WorldPlumbing::commitStaged(world_, ctx.roots);
  return o;
}

GameObject* SceneLoader::instantiatePrefab(std::string_view name, Transform* parent) {
  LoadContext ctx(world_);
  // Wraps the name in a minimal instance entry, so buildPrefab checks the name and the depth just
  // as it does for a prefab placed in a scene.
  Json entry = {{"prefab", std::string(name)}};
  Builder b(world_, ctx);
  GameObject* o = b.build(entry, parent, "", 0);
  if (o) {
    ctx.roots.push_back(o);
    // Replaces the name buildPrefab gave, so "Door" becomes "Door(Clone)", the same suffix copy
    // uses.
    o->setName(std::string(name) + "(Clone)");
  }
  if (!finishStaging(world_, ctx, o != nullptr, error_)) return nullptr;
  WorldPlumbing::commitStaged(world_, ctx.roots);
  return o;
}

// The context is needed only for writeLink, in its default Paths mode; nothing is built or staged.
nlohmann::json SceneLoader::dump(const GameObject& object) {
  LoadContext ctx(object.world());
  return writeEntry(object, ctx, true);
}

}  // namespace ah
