/*
 * Builds a throwaway world for tests and reads or writes its components' fields as JSON. The
 * constructor remembers the content root, switches to the build's content, seeds the random source
 * and makes the world current; the destructor puts the old root back. Field access goes through
 * LiveContext, which turns links into paths and back against the world as it stands, so a linked
 * object must exist before the field is set.
 */
#include "tests/support/TestWorld.h"

#include <cmath>

#include "engine/core/Content.h"

namespace ah::test {

std::string fixturePath(const std::string& relative) { return std::string(AH_TEST_FIXTURES) + "/" + relative; }
std::string buildContentDir() { return AH_BUILD_CONTENT; }

namespace {
// Links are written as paths and read against the live world at once.
class LiveContext final : public SerialContext {
 public:
  explicit LiveContext(World& w, GameObject* owner) : world_(w), owner_(owner) {}
  void deferLink(const nlohmann::json& v, const std::string& p, const TypeInfo* target,
                 std::function<void(Object*)> assign) override {
    if (!v.is_string()) return error(p, "expected an object path");
    // A lone "." means the object that owns the component being set; other strings are looked up
    // as paths.
    GameObject* go = v.get<std::string>() == "." ? owner_ : world_.findPath(v.get<std::string>());
    if (!go) return error(p, "link resolves to nothing");
    if (!target) return assign(go);
    // The first component that is of the wanted type or derives from it wins, so a second one on
    // the same object cannot be linked this way.
    for (const auto& c : go->components()) {
      if (c->typeInfo().isA(*target)) return assign(c.get());
    }
    error(p, "the object has no " + target->name);
  }
  void writeLink(const Object* o, nlohmann::json& out) override {
    if (auto* go = dynamic_cast<const GameObject*>(o)) {
      out = go->path();
    } else if (auto* c = dynamic_cast<const Component*>(o)) {
      out = c->gameObject().path();
    } else {
      out = nullptr;
    }
  }

 private:
  World& world_;
  GameObject* owner_;
};
}  // namespace

TestWorld::TestWorld(float frameTime, uint64_t seed)
    : world_(std::make_unique<World>()), frameTime_(frameTime), savedContent_(Content::root()) {
  Content::setRoot(buildContentDir());
  world_->random().setSeed(seed);
  World::setCurrent(world_.get());
}

TestWorld::~TestWorld() {
  // The world goes first, so its teardown still runs under the build's content root.
  world_.reset();
  Content::setRoot(savedContent_);
}

void TestWorld::runFor(double s) {
  // Rounds up to whole frames; the 1e-9 keeps a quotient a hair above a whole number from costing
  // an extra step. At the default frame time 0.5 s gives 30 frames.
  const int n = static_cast<int>(std::ceil(s / frameTime_ - 1e-9));
  frames(n);
}

GameObject& TestWorld::make(std::string name, GameObject* parent) {
  GameObject& o = world_->createObject(std::move(name));
  if (parent) o.transform().setParent(&parent->transform(), false);
  return o;
}

bool TestWorld::loadSceneText(std::string_view json, std::string_view name) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error& e) {
    ADD_FAILURE() << "fixture JSON does not parse: " << e.what();
    return false;
  }
  return world_->loadSceneFromJson(j, name, std::string(name) + ".json");
}

nlohmann::json TestWorld::field(const Component& c, std::string_view name) {
  LiveContext ctx(c.world(), &c.gameObject());
  return readField(c, name, ctx);
}

bool TestWorld::setField(Component& c, std::string_view name, const nlohmann::json& value) {
  LiveContext ctx(c.world(), &c.gameObject());
  const bool ok = writeField(c, name, value, ctx);
  if (!ok) {
    for (const auto& e : ctx.errors()) ADD_FAILURE() << e;
  }
  return ok;
}

bool TestWorld::setField(Component& c, std::string_view name, const nlohmann::json& value,
                         std::vector<std::string>& errors) {
  LiveContext ctx(c.world(), &c.gameObject());
  const bool ok = writeField(c, name, value, ctx);
  errors = ctx.errors();
  return ok;
}

}  // namespace ah::test
