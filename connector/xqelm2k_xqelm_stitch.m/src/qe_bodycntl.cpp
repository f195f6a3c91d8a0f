/*
 * Builds a body from loose faces: each connected group becomes a shell, and the shells go into one
 * lump of one body. makeShellFrom walks from face to face across shared edges, and
 * createFromFaceData starts such a walk at faces that do not have a shell yet. The body is finally
 * handed to the cocoon.
 */
#include "qe_bodycntl.h"

#include "kernel/edits/separate.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_vertextag.h"

namespace {

/// The faces across the edges of `face`, in the order of its loops.
std::vector<FACE*> neighboursOf(const FACE& face) {
  std::vector<FACE*> neighbours;
  for (COEDGE* coedge : coedgesOf(&face)) {
    for (const COEDGE* partner : chain<COEDGE, &COEDGE::partner>(coedge)) {
      if (partner != coedge && partner->face()) neighbours.push_back(partner->face());
    }
  }
  return neighbours;
}

/// A shell of `first` and all that is connected to it, depth first.
SHELL* makeShellFrom(FACE& first) {
  ENTITY_LIST collected;
  std::vector<FACE*> pending{&first};
  while (!pending.empty()) {
    const FACE* face = pending.back();
    pending.pop_back();
    // A face can be pending several times, once for each edge that leads to it, and only its first
    // visit counts.
    if (!collected.add_new(face)) continue;
    const std::vector<FACE*> neighbours = neighboursOf(*face);
    // Pushed in reverse because the stack is popped from the back: neighbours B, C go on as C, B,
    // and B is visited first.
    pending.insert(pending.end(), neighbours.rbegin(), neighbours.rend());
  }
  auto* shell = new SHELL();
  set_faces(*shell, collected.to_vector<FACE>());
  return shell;
}

}  // namespace

void Qe_BodyCntl::createFromFaceData(const KVORDynamicArray<Qe_FaceTag*>& faces, bool separate) {
  std::vector<SHELL*> shells;
  for (const Qe_FaceTag* face : faces) {
    // A face gathered by an earlier walk already has its shell here, which keeps a connected group
    // from yielding two.
    if (face && !entityOf(face)->shell()) shells.push_back(makeShellFrom(*entityOf(face)));
  }
  // With no new shell the cocoon keeps the bodies it had.
  if (shells.empty()) return;

  auto* lump = new LUMP();
  set_shells(*lump, shells);
  auto* body = new BODY(lump);
  if (separate) {
    apiBlock([&] {
      separate_body_shells(body);
      separate_body_lumps(body);
    });
  }
  cocoon_->setBodyVector({tagOf(body)});
}

void Qe_BodyCntl::minimizeVertexReferals(Qe_VertexTag* vertex) { vertex->minimizeReferals(); }
