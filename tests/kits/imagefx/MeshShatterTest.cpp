/*
 * Checks how MeshShatter replaces a visible mesh with separate flying pieces, fades them and
 * removes them. Crate builds a box object with a renderer, a collider and short times; a test then
 * sends the "Explode" message and reads the pieces back through the shatter component. The last
 * test builds its own objects, because it needs a missing or hidden renderer.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "kits/imagefx/MeshShatter.h"
#include "kits/imagefx/ShatterPiece.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

struct Crate {
  test::TestWorld w;
  GameObject* crate = nullptr;
  MeshRenderer* renderer = nullptr;
  MeshShatter* shatter = nullptr;
  std::shared_ptr<Material> material = Material::create("Lit", "crate");

  // Two pieces per axis give 2 * 2 * 2 = 8 pieces. A lifetime of 0.5 and a fade of 0.5 mean that
  // all are gone after 1.0 second; the fade test depends on these numbers.
  Crate() {
    crate = &w.make("crate");
    crate->transform().setPosition({0, 2, 0});
    crate->transform().setLocalScale({2, 1, 1});
    renderer = &crate->addComponent<MeshRenderer>();
    std::string error;
    renderer->mesh = Mesh::loadAsset("primitive:box", error);
    material->setColor(Color(0.5f, 0.4f, 0.3f, 1.0f));
    renderer->materials = {material};
    crate->addComponent<BoxCollider>();
    shatter = &crate->addComponent<MeshShatter>();
    shatter->piecesPerAxis = 2;
    shatter->lifetime = 0.5f;
    shatter->fadeTime = 0.5f;
    w.frame();
  }
  std::vector<GameObject*> pieces() {
    std::vector<GameObject*> out;
    // Entries whose object has been destroyed read as null and are skipped, so an empty result
    // means that no piece is left alive.
    for (const auto& p : shatter->pieces())
      if (p) out.push_back(p.get());
    return out;
  }
};

TEST(MeshShatter, ExplodeCutsTheBoundsIntoFlyingPiecesOfTheSameMaterial) {
  Crate c;
  c.crate->sendMessage("Explode");
  auto pieces = c.pieces();
  ASSERT_EQ(pieces.size(), 8u);
  EXPECT_FALSE(c.renderer->enabled());
  for (GameObject* p : pieces) {
    SCOPED_TRACE(p->name());
    EXPECT_EQ(p->transform().parent(), nullptr);  // scene roots: they outlive the crate
    auto* r = p->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterial(), c.material.get());
    ASSERT_NE(p->getComponent<BoxCollider>(), nullptr);
    // Each piece is a cell of the crate's 2 x 1 x 1 bounds: one of (+-0.5, 2 +- 0.25, +-0.25).
    const Vec3 at = p->transform().position();
    EXPECT_NEAR(std::abs(at.x), 0.5f, 1e-4f);
    EXPECT_NEAR(std::abs(at.y - 2.0f), 0.25f, 1e-4f);
    EXPECT_NEAR(std::abs(at.z), 0.25f, 1e-4f);
    // A full cell is 2 / 2 = 1 wide, so a piece has to be a little smaller than its cell.
    EXPECT_LT(p->transform().lossyScale().x, 1.0f);
  }
  // A second message does nothing: the crate has gone to pieces once.
  c.crate->sendMessage("Explode");
  EXPECT_EQ(c.shatter->pieces().size(), 8u);

  // Destroying the crate in the same frame leaves the pieces flying outwards.
  std::vector<Vec3> start;
  std::vector<Ref<GameObject>> kept;
  for (GameObject* p : pieces) {
    start.push_back(p->transform().position());
    kept.emplace_back(p);
  }
  c.w->destroy(*c.crate);
  c.w.frames(6);
  EXPECT_FALSE(c.w->find("crate"));
  // The raw pointers in pieces are used again below, so the test must stop here if any piece died
  // with the crate.
  for (const auto& k : kept) ASSERT_TRUE(k);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Vec3 moved = pieces[i]->transform().position() - start[i];
    const Vec3 outward = start[i] - Vec3(0, 2, 0);
    // Only x and z are compared, so falling does not count against a piece.
    EXPECT_GT(glm::dot(Vec3(moved.x, 0, moved.z), Vec3(outward.x, 0, outward.z)), 0.0f) << i;
    EXPECT_GT(glm::length(pieces[i]->getComponent<RigidBody>()->velocity()), 1.0f) << i;
  }
}

TEST(MeshShatter, PiecesFadeTheirOwnCopyOfTheMaterialThenGo) {
  Crate c;
  c.crate->sendMessage("Explode");
  GameObject* piece = c.pieces().front();
  // 0.5 of lifetime plus 0.25 of the 0.5 fade puts alpha near 0.5. The later 0.4 brings the total
  // to 1.15, past the end at 1.0.
  c.w.runFor(0.75);  // half way through the fade
  ASSERT_EQ(c.pieces().size(), 8u);
  auto* r = piece->getComponent<MeshRenderer>();
  ASSERT_TRUE(r->hasInstance());
  const float alpha = r->sharedMaterial()->color().a;
  EXPECT_GT(alpha, 0.3f);
  EXPECT_LT(alpha, 0.7f);
  EXPECT_TRUE(r->sharedMaterial()->transparent());
  EXPECT_FLOAT_EQ(c.material->color().a, 1.0f);  // the crate's own material is untouched
  EXPECT_FLOAT_EQ(r->sharedMaterial()->color().r, 0.5f);
  c.w.runFor(0.4);
  EXPECT_TRUE(c.pieces().empty());
}

TEST(MeshShatter, NothingToShatterWithoutAVisibleMesh) {
  struct Case {
    const char* what;
    bool renderer, enabled;
  };
  for (const Case& k : {Case{"no renderer", false, true}, Case{"hidden renderer", true, false}}) {
    SCOPED_TRACE(k.what);
    test::TestWorld w;
    GameObject& o = w.make("shell");
    if (k.renderer) {
      auto& r = o.addComponent<MeshRenderer>();
      std::string error;
      r.mesh = Mesh::loadAsset("primitive:box", error);
      r.materials = {Material::create("Lit")};
      r.setEnabled(k.enabled);
    }
    auto& s = o.addComponent<MeshShatter>();
    w.frame();
    o.sendMessage("Explode");
    EXPECT_TRUE(s.pieces().empty());
    // A refused message must not count as the one explosion either.
    EXPECT_FALSE(s.exploded());
  }
}

}  // namespace
}  // namespace ah
