#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Answers "Explode" by replacing its object's visible mesh with box pieces cut from the mesh's
// bounds, each with the same material, thrown outwards by physics; they fade out and remove
// themselves (ShatterPiece). The pieces are scene roots, so they outlive the object, which is
// often destroyed in the same frame.
class MeshShatter : public Behaviour {
  AH_COMPONENT(MeshShatter, Behaviour)

 public:
  int piecesPerAxis = 3;        // the bounds are cut into this many slices along each axis
  float totalMass = 1.0f;       // shared out between the pieces
  float explosionSpeed = 4.0f;  // metres a second outwards from the centre
  float upwardBias = 0.5f;      // added to the outward direction before it is normalised
  float spinSpeed = 6.0f;       // radians a second at most, about a random axis
  float lifetime = 2.0f;        // seconds a piece stays solid before it fades
  float fadeTime = 1.0f;

  // The pieces made by the last explosion (links read empty once they are gone).
  const std::vector<Ref<GameObject>>& pieces() const { return pieces_; }
  bool exploded() const { return exploded_; }

  void Explode();

 private:
  std::vector<Ref<GameObject>> pieces_;
  bool exploded_ = false;
};

}  // namespace ah
