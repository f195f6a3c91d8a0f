/*
 * Answers questions about a body's topology and runs edits on the body as a whole. Counts and
 * indexed access read the body's record in Qe_DocumentTag::bodyCacheMap when there is one, and
 * otherwise collect the entities from the kernel at each call. getFaces, getEdges and getWireEdges
 * go to the kernel even when a record exists, so the record can be filled from live topology. A
 * record does not follow later edits: whoever changes the topology has to drop it before relying
 * on the counts again.
 */
#include "qe_bodytag.h"

#include "KVORQelmBRepAttribTransfer.h"
#include "kernel/edits/clean.h"
#include "kernel/edits/separate.h"
#include "kernel/edits/transform.h"
#include "kernel/edits/trim.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/solidity.h"
#include "kernel/topology/copy.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodyprocessor.h"
#include "qe_doctag.h"
#include "qe_edgetag.h"
#include "qe_facetag.h"
#include "qe_topology_kinds.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/qelm/option_doc.h"

namespace {

void verifyOutcome(const outcome& result, int line) {
  Gk_ErrMgr::verify(result.ok(), "xqelm2k_xqelm_tplgy.m/src/qe_bodytag", line);
}

const KVORQEBodyCacheData* recordOf(const Qe_BodyTag* body) {
  return Qe_DocumentTag::bodyCacheMap.get(body);
}

// Looks at the lump's first shell only; null for a null lump, or when there is no shell or no face
// in it.
FACE* firstFaceOf(const LUMP* lump) {
  return lump && lump->shell() ? lump->shell()->face() : nullptr;
}

KVORDynamicArray<Qe_EdgeTag*> edgesWhere(const BODY* body, bool ofWires) {
  KVORDynamicArray<Qe_EdgeTag*> edges = tagsOf(edgesOf(body));
  std::erase_if(edges, [&](const Qe_EdgeTag* edge) { return edge->isWire() != ofWires; });
  return edges;
}

/// An abort that arrives during the copy must not leave it behind.
Qe_BodyTag* copyBody(const BODY* body, outcome (*copier)(const BODY*, BODY*&), int line) {
  BODY* copy = nullptr;
  apiBlock([&] { verifyOutcome(copier(body, copy), line); });
  return tagOf(copy);
}

}  // namespace

// Lumps without a face, such as those made of wires alone, are left out. With a record the answer
// is the list as it was when the cache was filled.
KVORDynamicArray<Qe_LumpTag*> facedLumpsOf(const Qe_BodyTag* body) {
  if (const auto* record = recordOf(body)) return record->lumps;
  std::vector<LUMP*> lumps = lumpsOf(entityOf(body));
  std::erase_if(lumps, [](const LUMP* lump) { return !firstFaceOf(lump); });
  return tagsOf(lumps);
}

// The entity list holds an entity once, so shared vertices are not repeated: three edges in a
// closed triangle give three vertices, not six.
KVORDynamicArray<Qe_VertexTag*> endVerticesOf(const KVORDynamicArray<Qe_EdgeTag*>& edges) {
  ENTITY_LIST vertices;
  for (const Qe_EdgeTag* edge : edges) {
    vertices.add(entityOf(edge)->start());
    vertices.add(entityOf(edge)->end());
  }
  return tagsOf(vertices.to_vector<VERTEX>());
}

void Qe_BodyTag::release() { verifyOutcome(api_del_entity(getDef()), 269); }
void Qe_BodyTag::partialRelease() { verifyOutcome(api_delent(getDef()), 274); }
Qe_BodyTag* Qe_BodyTag::Copy() const { return copyBody(getDef(), api_copy_body<BODY>, 285); }
Qe_BodyTag* Qe_BodyTag::DeepCopy() const {
  return copyBody(getDef(), api_deep_copy_entity<BODY>, 297);
}

int Qe_BodyTag::getNumberOfLumps() const {
  const auto* record = recordOf(this);
  return record ? record->lumps.count() : facedLumpsOf(this).count();
}
// Without a record the lumps are collected anew for each index, so a loop over all indices is much
// cheaper once the cache is filled.
Qe_LumpTag* Qe_BodyTag::getLumpAt(int index) const {
  const auto* record = recordOf(this);
  return record ? tagAt(record->lumps, index) : tagAt(facedLumpsOf(this), index);
}

int Qe_BodyTag::getNumberOfFaces() const {
  const auto* record = recordOf(this);
  return record ? record->faces.count() : getFaces().count();
}

Qe_FaceTag* Qe_BodyTag::getFaceAt(int index) const {
  const auto* record = recordOf(this);
  return record ? tagAt(record->faces, index) : tagAt(getFaces(), index);
}

int Qe_BodyTag::getNumberOfEdges() const {
  const auto* record = recordOf(this);
  return record ? record->edges.count() : getEdges().count();
}

int Qe_BodyTag::getNumberOfWireEdges() const {
  const auto* record = recordOf(this);
  return record ? record->wireEdges.count() : getWireEdges().count();
}

Qe_EdgeTag* Qe_BodyTag::getWireEdgeAt(int index) const {
  const auto* record = recordOf(this);
  return record ? tagAt(record->wireEdges, index) : tagAt(getWireEdges(), index);
}

Qe_VertexTag* Qe_BodyTag::getDotVertexAt(int index) const {
  if (const auto* record = recordOf(this)) return tagAt(record->dotVertices, index);
  for (const Qe_EdgeTag* edge : getWireEdges()) {
    // The index counts down on dot edges only. With wire edges line, dot, dot and index 1, the
    // line is passed over, the first dot lowers the index to 0 and the second is the answer.
    if (IsDotEdge(entityOf(edge)) && index-- == 0) return edge->getStartVertex();
  }
  return nullptr;
}

KVORDynamicArray<Qe_FaceTag*> Qe_BodyTag::getFaces() const { return tagsOf(facesOf(getDef())); }
KVORDynamicArray<Qe_EdgeTag*> Qe_BodyTag::getEdges() const { return edgesWhere(getDef(), false); }
KVORDynamicArray<Qe_EdgeTag*> Qe_BodyTag::getWireEdges() const {
  return edgesWhere(getDef(), true);
}
KVORDynamicArray<Qe_VertexTag*> Qe_BodyTag::getVertices() const {
  return endVerticesOf(getEdges());
}
KVORDynamicArray<Qe_VertexTag*> Qe_BodyTag::getWireVertices() const {
  return endVerticesOf(getWireEdges());
}

// True when the first shell of the first lump starts with a face that has no successor; further
// lumps are not looked at.
bool Qe_BodyTag::isTrimBody() const {
  const FACE* face = firstFaceOf(getDef()->lump());
  return face && !face->next();
}

// One wire is enough, whether or not the body has faces as well.
bool Qe_BodyTag::isWireBody() const { return !wiresOf(getDef()).empty(); }

bool Qe_BodyTag::isVertexBody() const {
  return is_BODY(getDef()) && isWireBody() && Qe_BodyProcessor::IsAcornBody(getDef());
}

// Asks only for a face in the first lump, so an open sheet passes as well as a closed solid.
bool Qe_BodyTag::isSolidBody() const { return firstFaceOf(getDef()->lump()) != nullptr; }

// The kernel fills the two lists with the offending edges and vertices, and which of them are
// empty picks the answer. A classification that fails counts as Manifold.
Qe_BodyTag::NonManifoldType Qe_BodyTag::isNonManifold() {
  ENTITY_LIST edges;
  ENTITY_LIST vertices;
  if (!errorTrap([&] { return api_manifold_class(getDef(), edges, vertices); }).ok())
    return NonManifoldType::Manifold;
  if (vertices.empty()) return edges.empty() ? NonManifoldType::Manifold : NonManifoldType::Edges;
  return edges.empty() ? NonManifoldType::Vertices : NonManifoldType::Both;
}

namespace {

/// Appends a body for each lump of `body`; the body itself when it does not come apart.
void SeparateBodyIntoLumps(BODY* body, std::vector<BODY*>& bodies) {
  std::vector<BODY*> pieces;
  // A failed separation and one that yields nothing are treated alike, so the caller gets at least
  // one body.
  if (!apiBlock([&] { return api_separate_body(body, pieces); }).ok() || pieces.empty())
    pieces = {body};
  bodies.insert(bodies.end(), pieces.begin(), pieces.end());
}

}  // namespace

// Flattens the body, takes it apart at its non-manifold places and returns a tag for each
// resulting lump. If that fails, the result holds this body alone, still cleaned.
KVORDynamicArray<Qe_EntityTag*> Qe_BodyTag::unstitchNonManifold() {
  unstitched_bodies pieces;
  const bool unstitched = apiBlock([&] {
                            // A failed flatten has to fail the whole block, or the unstitching
                            // would run on a body that was not flattened.
                            check_outcome(api_flatten_body(getDef()));
                            return api_unstitch_nonmani(getDef(), pieces);
                          }).ok();

  std::vector<BODY*> bodies;
  if (unstitched) {
    for (BODY* piece : {pieces.solids, pieces.sheets, pieces.wires}) {
      // A kind that the body does not contain leaves its slot null.
      if (piece) SeparateBodyIntoLumps(piece, bodies);
    }
  } else {
    bodies.push_back(getDef());
  }

  KVORDynamicArray<Qe_EntityTag*> result;
  for (BODY* body : bodies) {
    // Faces become single-sided only in pieces that came from a successful unstitch and are now
    // manifold.
    if (unstitched && tagOf(body)->isNonManifold() == NonManifoldType::Manifold) {
      for (Qe_FaceTag* face : tagOf(body)->getFaces()) face->makeSingleSided();
    }
    api_clean_body(body);
    result.push_back(tagOf(static_cast<ENTITY*>(body)));
  }
  return result;
}

void Qe_BodyTag::applyTrans() { api_change_body_trans(getDef()); }

void Qe_BodyTag::attachAnalyticSurfaceAsAttribOnFaces() {
  for (FACE* face : facesOf(getDef())) {
    // A spline has no analytic form to remember.
    if (!face->geometry() || is_SPLINE(face->geometry())) continue;
    SURFACE* copy = nullptr;
    // The attribute gets its own copy, so a later conversion of the face's surface does not touch
    // it. A face whose copy fails simply goes without the attribute.
    if (api_copy_entity(face->geometry(), copy).ok())
      KVORQelmBRepAttribTransfer::setAnalyticSurface(face, copy);
  }
}

void Qe_BodyTag::TrimBodyFaces(const char*) {
  // With surface limits in use the faces keep their full surfaces. The string argument plays no
  // part.
  if (Qe_OptionDoc::UseSurfaceLimits.IsOn()) return;
  apiBlock([&] { trim_body_faces(getDef()); });
}
