/*
 * Checks the tables in which component types declare their fields, hints and operations. The small
 * classes at the top are the samples: the tests find them by name in TypeRegistry, write their
 * fields as JSON, call their operations with invokeMethod, and load and dump them as scenes. The
 * hints given in AH_REFLECT are used twice, to refuse bad values on writing and as comments in a
 * dump. The registry is shared by the whole program, so the test of default hints runs over all
 * registered types and not just these.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/CoreFixture.h"

namespace ah {
namespace {

// Written the way a component is meant to be: one macro in the class, one AH_REFLECT.
class Gauge : public Behaviour {
 public:
  AH_COMPONENT(Gauge, Behaviour)
  // Still public: the macro leaves the access it found.
  float speed = 3.5f;
  std::string mode = "walk";
  Vec3 tint{1, 1, 1};
  // opened and last are left out of the reflected fields; they record what Open and Set did, for
  // the tests to read directly.
  int opened = 0;
  int last = 0;
  void Open() { ++opened; }
  void Set(int v) { last = v; }

 private:
  int hidden_ = 0;
};
AH_REFLECT(Gauge) {
  // The default repeats the member's initial value, and EveryDefaultHintIsWhatANewComponentHolds
  // fails if the two differ. Change them together.
  t.field(AH_FIELD(speed)).byDefault(3.5f).range(0, 10);
  t.field(AH_FIELD(mode)).byDefault("walk").choices({"walk", "run"});
  // On a vector the range holds for each element by itself.
  t.field(AH_FIELD(tint)).range(0, 1);
  // A private member can be reflected too. It has no hints, so a dump shows it without a comment.
  t.field(AH_FIELD(hidden_));
  t.method("Open", &Gauge::Open);
  t.method("Set", &Gauge::Set);
}

// Nothing to declare: no AH_REFLECT at all.
class Plain : public Behaviour {
  AH_COMPONENT(Plain, Behaviour)
};

// A base with fields and a derived class that adds none.
class Dial : public Behaviour {
  AH_COMPONENT(Dial, Behaviour)

 public:
  float level = 0;
};
AH_REFLECT(Dial) { t.field(AH_FIELD(level)); }

class BigDial : public Dial {
  // Has no fields of its own, so a "level" found on BigDial can only come from Dial.
  AH_COMPONENT(BigDial, Dial)
};

// The older spelling, which branches still write: a reflect definition and a registration line.
class OldSpelling : public Behaviour {
  AH_COMPONENT(OldSpelling, Behaviour)

 public:
  int count = 2;
  void Bump() { ++count; }
};
void OldSpelling::reflect(TypeBuilder<OldSpelling>& t) {
  t.field("count", &OldSpelling::count);
  t.method("Bump", &OldSpelling::Bump);
}
// Plain shows that AH_COMPONENT is enough to register a type, so with this line the type is
// announced twice. Its fields must still be listed once.
AH_REGISTER_COMPONENT(OldSpelling);

TEST(Reflection, TheOlderSpellingStillDeclaresEverythingOnce) {
  const TypeInfo* old = TypeRegistry::find("OldSpelling");
  ASSERT_NE(old, nullptr);
  std::vector<std::string> names;
  for (const FieldInfo& f : old->fields) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"enabled", "count"})) << "declared once, not twice";
  test::TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "o", "components": [{"type": "OldSpelling", "count": 5}]}]})"))
      << w.lastError();
  auto* c = w->find("o")->getComponent<OldSpelling>();
  ASSERT_NE(c, nullptr);
  // The scene's 5 replaced the initial 2, and Bump then makes it 6.
  EXPECT_EQ(c->count, 5);
  EXPECT_TRUE(invokeMethod(*c, "Bump"));
  EXPECT_EQ(c->count, 6);
}

TEST(Reflection, TypesRegisterThemselvesWithTheirFieldsAndOperations) {
  const TypeInfo* gauge = TypeRegistry::find("Gauge");
  ASSERT_NE(gauge, nullptr);
  // The registry and typeInfoOf give the same object, so type infos can be compared by address.
  EXPECT_EQ(gauge, &typeInfoOf<Gauge>());
  std::vector<std::string> names;
  for (const FieldInfo& f : gauge->fields) names.push_back(f.name);
  // The inherited "enabled" comes first, then the fields in the order of the AH_REFLECT lines.
  // Reordering those lines breaks this check.
  EXPECT_EQ(names, (std::vector<std::string>{"enabled", "speed", "mode", "tint", "hidden_"}));
  ASSERT_NE(gauge->method("Open"), nullptr);
  ASSERT_NE(gauge->method("Set"), nullptr);
  EXPECT_FALSE(gauge->method("Open")->takesArg);
  EXPECT_TRUE(gauge->method("Set")->takesArg);

  const TypeInfo* plain = TypeRegistry::find("Plain");
  ASSERT_NE(plain, nullptr) << "registered without a reflect";
  ASSERT_EQ(plain->fields.size(), 1u);
  EXPECT_EQ(plain->fields[0].name, "enabled");
  ASSERT_TRUE(plain->create);

  const TypeInfo* big = TypeRegistry::find("BigDial");
  ASSERT_NE(big, nullptr);
  EXPECT_NE(big->field("level"), nullptr) << "the base's fields reach a derived type";
  EXPECT_TRUE(big->isA(typeInfoOf<Dial>()));
}

TEST(Reflection, OneTableServesOperationsWithAndWithoutAnArgument) {
  test::TestWorld w;
  auto& g = w.make("g").addComponent<Gauge>();
  EXPECT_TRUE(invokeMethod(g, "Open"));
  // The argument is passed by pointer, and leaving it out means there is none. That is how Open
  // and Set can share one call.
  const MessageArg seven(7);
  EXPECT_TRUE(invokeMethod(g, "Set", &seven));
  EXPECT_FALSE(invokeMethod(g, "Set")) << "an operation that takes an argument refuses none";
  EXPECT_FALSE(invokeMethod(g, "Close"));
  // The refused Set and the unknown Close changed nothing: one call of Open and the 7 are all that
  // is left.
  EXPECT_EQ(g.opened, 1);
  EXPECT_EQ(g.last, 7);
  // Sent through the game object with a plain int, the message reaches the same operation.
  g.gameObject().sendMessage("Set", 9);
  EXPECT_EQ(g.last, 9);
}

TEST(Reflection, HintsAreCheckedWhenAValueIsWritten) {
  struct Case {
    const char* what;
    const char* field;
    nlohmann::json value;
    const char* error;  // nullptr: accepted
  };
  // Both ends belong to the range: 0 and 10 are accepted, 10.5 and -1 are not. For a vector the
  // message also names the element, so {0, 2, 1} fails at /tint/1.
  const std::vector<Case> cases = {
      {"inside the range", "speed", 10, nullptr},
      {"on the low end", "speed", 0, nullptr},
      {"above the range", "speed", 10.5, "10.5 is outside 0 to 10"},
      {"below the range", "speed", -1, "-1 is outside 0 to 10"},
      {"one of the choices", "mode", "run", nullptr},
      {"not one of the choices", "mode", "fly", "\"fly\" is not one of \"walk\", \"run\""},
      {"a vector inside", "tint", {0, 0.5, 1}, nullptr},
      {"one element outside", "tint", {0, 2, 1}, "/tint/1: 2 is outside 0 to 1"},
      {"the type is still checked", "speed", "fast", "expected a number, got a string"},
  };
  for (const auto& c : cases) {
    test::TestWorld w;
    auto& g = w.make("g").addComponent<Gauge>();
    // Kept so that a refused write can be shown to leave the old value in place.
    const nlohmann::json before = test::TestWorld::field(g, c.field);
    std::vector<std::string> errors;
    const bool ok = test::TestWorld::setField(g, c.field, c.value, errors);
    EXPECT_EQ(ok, c.error == nullptr) << c.what;
    if (c.error) {
      ASSERT_EQ(errors.size(), 1u) << c.what;
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.what << ": " << errors[0];
      EXPECT_EQ(test::TestWorld::field(g, c.field), before) << c.what << ": a refused value is not written";
    } else {
      // JSON numbers compare by value, so the integer 10 equals the float read back.
      EXPECT_EQ(test::TestWorld::field(g, c.field), c.value) << c.what;
    }
  }
}

TEST(Reflection, SceneLoaderRefusesAValueOutsideItsHintWithThePath) {
  test::TestWorld w;
  EXPECT_FALSE(w.loadSceneText(R"({"objects": [{"components": [{"type": "Gauge", "speed": 11}]}]})"));
  EXPECT_NE(w.lastError().find("/objects/0/components/0/speed: 11 is outside 0 to 10"), std::string::npos)
      << w.lastError();
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "g", "components": [{"type": "Gauge", "mode": "run"}]}]})"))
      << w.lastError();
  const auto dump = SceneLoader::dump(*w->find("g"));
  const auto& c = dump["components"][0];
  EXPECT_EQ(c["mode"], "run");
  // A hint is dumped under the field's name with "//" in front. It lists just the parts that were
  // declared, so tint, without a default, shows its range alone.
  EXPECT_EQ(c["//speed"], "default 3.5, from 0 to 10");
  EXPECT_EQ(c["//mode"], "default \"walk\", one of \"walk\", \"run\"");
  EXPECT_EQ(c["//tint"], "from 0 to 1");
  EXPECT_FALSE(c.contains("//hidden_")) << "no hints, no comment";
  // The dump loads back: the comments are skipped.
  EXPECT_TRUE(w.loadSceneText(nlohmann::json{{"objects", {dump}}}.dump())) << w.lastError();
}

// A default hint that drifted from the member's initial value would show the author a lie.
TEST(Reflection, EveryDefaultHintIsWhatANewComponentHolds) {
  test::TestWorld w;
  GameObject& host = w.make("host");
  host.setActive(false);  // no hooks run: the values are the constructed ones
  int checked = 0;
  for (const TypeInfo* type : TypeRegistry::all()) {
    // A type without a create function can't be added to an object, so there is no new component
    // to compare.
    if (!type->create) continue;
    bool any = false;
    // Finds out first whether any field has a default hint, so that other types are not built for
    // nothing.
    for (const FieldInfo& f : type->fields) any = any || !f.hints.defaultValue.empty();
    if (!any) continue;
    Component* c = host.addComponent(*type);
    ASSERT_NE(c, nullptr) << type->name;
    for (const FieldInfo& f : type->fields) {
      if (f.hints.defaultValue.empty()) continue;
      // The hint is kept as JSON text, so the field is dumped to text before comparing: a string
      // default carries its quotes, as in "walk".
      EXPECT_EQ(test::TestWorld::field(*c, f.name).dump(), f.hints.defaultValue) << type->name << "." << f.name;
      ++checked;
    }
  }
  // Without this, the test would also pass if the loops had skipped every type.
  EXPECT_GT(checked, 0) << "Gauge has default hints, at least";
}

TEST(Reflection, FieldsByNameAndDump) {
  test::TestWorld w;
  test::Tree t = test::makeTree(w);
  auto* r = t.leaf->getComponent<test::Receiver>();
  // A link is written as a path and resolved to the object at once. The dump below gives it back
  // with a leading slash, as "/root/other".
  ASSERT_TRUE(test::TestWorld::setField(*r, "buddy", "root/other"));
  EXPECT_EQ(r->buddy.get(), t.other);
  ASSERT_TRUE(test::TestWorld::setField(*r, "damage", 4.5));
  EXPECT_EQ(test::TestWorld::field(*r, "damage"), 4.5);
  ASSERT_TRUE(test::TestWorld::setField(*r, "enabled", false));
  EXPECT_FALSE(r->enabled());
  const auto dump = SceneLoader::dump(*t.leaf);
  EXPECT_EQ(dump["components"][0]["type"], "Receiver");
  EXPECT_EQ(dump["components"][0]["buddy"], "/root/other");
  EXPECT_TRUE(invokeMethod(*r, "PickUpItem"));
  EXPECT_FALSE(invokeMethod(*r, "NoSuchOperation"));
}

}  // namespace
}  // namespace ah
