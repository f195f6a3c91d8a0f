/*
 * Answers questions about the boundary representation of a document: counts, the child at an
 * index, orientations and domains, from bodies down to vertices. A caller passes an identifier; it
 * is resolved to a tag or a kernel entity, the question is put to that, and any related entity
 * goes back out as a new identifier through `handOut`. The lists of a body's parts and of a wire's
 * edges come from `PartsOf` and `EdgesOf`, which use a stored list after `ListParts` and build a
 * new one otherwise. Whether a lost entity means failure, or success with the output left alone,
 * is chosen question by question.
 */
#include "KVORQelmBRepExporter.h"
#include "KVORQelmExporterQuery.h"
#include "kernel/topology/walk.h"
#include "qe_bodyprocessor.h"
#include "qe_bodytag.h"
#include "qe_coedgetag.h"
#include "qe_doctag.h"
#include "qe_edgetag.h"
#include "qe_facetag.h"
#include "qe_looptag.h"
#include "qe_lumptag.h"
#include "qe_shelltag.h"
#include "qe_vertextag.h"

namespace {

using Id = const KVORIdentifier&;
using Exporter = KVORBRepExporter;

/// How a kind of entity is handed out.
struct Kind {
  // Both members are views and own no text, so a Kind must be built from strings that outlive it,
  // as the constants below are.
  std::string_view type;
  std::string_view className;
};

constexpr Kind kBody{Exporter::KVORBRepTypeBody, "Qe_BodyTag"};
constexpr Kind kLump{Exporter::KVORBRepTypeLump, "Qe_LumpTag"};
// A volume is the lump itself under another type: both kinds name the same class, and the volume
// queries resolve their identifier to a Qe_LumpTag again.
constexpr Kind kVolume{Exporter::KVORBRepTypeVolume, "Qe_LumpTag"};
constexpr Kind kShell{Exporter::KVORBRepTypeShell, "Qe_ShellTag"};
constexpr Kind kFace{Exporter::KVORBRepTypeFace, "Qe_FaceTag"};
constexpr Kind kLoop{Exporter::KVORBRepTypeLoop, "Qe_LoopTag"};
constexpr Kind kCoedge{Exporter::KVORBRepTypeCoedge, "Qe_CoedgeTag"};
constexpr Kind kEdge{Exporter::KVORBRepTypeEdge, "Qe_EdgeTag"};
constexpr Kind kVertex{Exporter::KVORBRepTypeVertex, "Qe_VertexTag"};
constexpr Kind kWire{Exporter::KVORBRepTypeWire, "WIRE"};
// Edges and vertices reached through a wire or an acorn carry the wire type, not the edge or
// vertex type. Only the class name tells these three kinds apart.
constexpr Kind kWireEdge{Exporter::KVORBRepTypeWire, "EDGE"};
constexpr Kind kAcornVertex{Exporter::KVORBRepTypeWire, "VERTEX"};

/// Writes the identifier of a tag or an entity; fails for null.
KVORResult handOut(const Exporter* exporter, const void* entity, const Kind& kind,
                   KVORIdentifier& out) {
  // Index and neighbour lookups rely on this test: a null from a getter becomes a failure, and
  // `out` keeps its old value.
  if (!entity) return KVOR_RESULT_FAILURE;
  // The cast from void adjusts no address, so a tag passed in here must lie at the same address as
  // its entity.
  out = KVORQelmEntityUtils::GetExporterIdentifier(static_cast<const ENTITY*>(entity), kind.type,
                                                   exporter, kind.className);
  return KVOR_RESULT_SUCCESS;
}

/// A query that writes an answer, with the result `unresolved` when the entity is gone.
template <class Tag, class Write>
KVORResult answer(Id identifier, KVORResult unresolved, Write write) {
  // `write` cannot report a failure: once the tag is found the result is success. A question that
  // can fail for an existing entity has to use `query` directly, as the edge count of a wire does.
  return query<Tag>(identifier, unresolved, [&](Tag& tag) {
    write(tag);
    return KVOR_RESULT_SUCCESS;
  });
}

/// A query that hands out the entity that `pick` gives, and fails without one.
template <class Tag, class Pick>
KVORResult related(const Exporter* exporter, Id identifier, const Kind& kind, KVORIdentifier& out,
                   Pick pick) {
  // An entity that is gone and a `pick` that yields null both end in the same failure, so the
  // caller cannot tell them apart. An invalid identifier has its own result, given by `query`.
  return query<Tag>(identifier, KVOR_RESULT_FAILURE,
                    [&](Tag& tag) { return handOut(exporter, pick(tag), kind, out); });
}

Exporter::Range endsOf(const Gk_Domain& domain) { return {domain.low(), domain.high()}; }

// Both conditions are needed. A lump that fails either one is not handed out as a lump; BodyParts
// lists its shells directly under the body instead.
bool isSolid(const Qe_LumpTag& lump) { return lump.is_closed_domain() && lump.is_3d_lump(); }

bool IsWireAcorn(const WIRE* wire) { return Qe_BodyProcessor::IsAcornBody(wire); }

/// Writes the size of a list that must not be empty.
template <class List>
KVORResult countSome(const List& list, int& count) {
  // For an empty list `count` is not written, so a caller has to look at the result before reading
  // it.
  if (!list.empty()) count = static_cast<int>(list.size());
  return kvorResultOf(!list.empty());
}

}  // namespace

/// A body as the toolkit sees it.
struct KVORQelmBRepExporter::BodyParts {
  // Pointers into the body's topology, none of them owned here. They are good only while the body
  // keeps these parts.
  KVORDynamicArray<Qe_LumpTag*> lumps;
  KVORDynamicArray<Qe_ShellTag*> shells;
  KVORDynamicArray<WIRE*> wires;
  KVORDynamicArray<WIRE*> acorns;

  explicit BodyParts(const Qe_BodyTag& body) {
    for (Qe_LumpTag* lump : facedLumpsOf(&body)) {
      // Sorts each lump to one side or the other, never both. For example, two solid lumps and one
      // open lump with three shells give two entries in `lumps` and three in `shells`.
      isSolid(*lump) ? lumps.push_back(lump) : shells.appendAll(lump->getShells());
    }
    // Shells without a face are dropped after all lumps are gathered, so counts and indices cover
    // only shells that have a face. Shells inside solid lumps are not filtered here; they are
    // reached through the volume queries.
    std::erase_if(shells, [](const Qe_ShellTag* shell) { return !shell->getFace(); });
    // An acorn is kept apart from the other wires because it is asked for its vertices, and the
    // others for their edges. Both lists keep the order in which wiresOf gives them.
    for (WIRE* wire : wiresOf(entityOf(&body)))
      (IsWireAcorn(wire) ? acorns : wires).push_back(wire);
  }
};

// Gives the stored parts if ListParts has run for this body, and otherwise works them out anew on
// each call. Without a stored list, asking for the count and then for 10 lumps builds the parts 11
// times. The shared pointer keeps a list alive for its holder even if ForgetParts removes it
// meanwhile.
std::shared_ptr<const KVORQelmBRepExporter::BodyParts> KVORQelmBRepExporter::PartsOf(
    const Qe_BodyTag& body) const {
  if (auto listed = bodyParts_.get(&body)) return listed;
  return std::make_shared<BodyParts>(body);
}

// Works as PartsOf does, with the address of the wire as the key. The edges are kept as tags, so
// an index lookup can hand them out directly.
std::shared_ptr<const KVORQelmBRepExporter::WireEdges> KVORQelmBRepExporter::EdgesOf(
    const WIRE& wire) const {
  if (auto listed = wireEdges_.get(&wire)) return listed;
  return std::make_shared<WireEdges>(tagsOf(edgesOf(&wire)));
}

// Stores the parts of a body and the edges of its wires, so that lookups by index do not rebuild
// them. The stored lists are a snapshot: after a change to the body's topology, call this again or
// call ForgetParts, or the queries keep answering from the old lists. Acorns get no entry, as
// their vertices are read on each query.
void KVORQelmBRepExporter::ListParts(const Qe_BodyTag& body) {
  // Has to come first: PartsOf and EdgesOf prefer a stored list, so without this step the old
  // lists would simply be stored again.
  ForgetParts(body);
  const auto parts = PartsOf(body);
  bodyParts_.add(&body, parts);
  for (const WIRE* wire : parts->wires) wireEdges_.add(wire, EdgesOf(*wire));
}

void KVORQelmBRepExporter::ForgetParts(const Qe_BodyTag& body) {
  // Reads the stored list and not PartsOf, which would build a new one. Only the stored list names
  // the wires whose edges were entered, even if the body has lost or gained wires since.
  const auto parts = bodyParts_.get(&body);
  if (!parts) return;
  // The wire entries go before the body's entry, for which `parts` holds the list of keys.
  for (const WIRE* wire : parts->wires) wireEdges_.remove(wire);
  bodyParts_.remove(&body);
}

KVORResult KVORQelmBRepExporter::GetNumberOfBodies(int& count) {
  // This and GetBodyAt use `documentTag_` without a test, so it must be set before either is
  // called.
  count = documentTag_->GetNumberOfSolids();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepExporter::GetBodyAt(int index, KVORIdentifier& body) {
  return handOut(this, documentTag_->GetSolidAt(index), kBody, body);
}

KVORResult KVORQelmBRepExporter::GetNumberOfLumpsFromBody(Id body, int& count) {
  return answer<Qe_BodyTag>(body, KVOR_RESULT_FAILURE,
                            [&](auto& tag) { count = PartsOf(tag)->lumps.count(); });
}

KVORResult KVORQelmBRepExporter::GetLumpFromBodyAt(Id body, int index, KVORIdentifier& lump) {
  // The parts may be a temporary that ends with this expression. That does no harm, since the
  // pointer picked from it refers to the lump and not to the list.
  return related<Qe_BodyTag>(this, body, kLump, lump,
                             [&](auto& tag) { return tagAt(PartsOf(tag)->lumps, index); });
}

KVORResult KVORQelmBRepExporter::GetNumberOfShellsFromBody(Id body, int& count) {
  return answer<Qe_BodyTag>(body, KVOR_RESULT_FAILURE,
                            [&](auto& tag) { count = PartsOf(tag)->shells.count(); });
}

KVORResult KVORQelmBRepExporter::GetShellFromBodyAt(Id body, int index, KVORIdentifier& shell) {
  return related<Qe_BodyTag>(this, body, kShell, shell,
                             [&](auto& tag) { return tagAt(PartsOf(tag)->shells, index); });
}

KVORResult KVORQelmBRepExporter::GetNumberOfWiresFromBody(Id body, int& count) {
  return answer<Qe_BodyTag>(body, KVOR_RESULT_FAILURE,
                            [&](auto& tag) { count = PartsOf(tag)->wires.count(); });
}

KVORResult KVORQelmBRepExporter::GetWireFromBodyAt(Id body, int index, KVORIdentifier& wire) {
  return related<Qe_BodyTag>(this, body, kWire, wire,
                             [&](auto& tag) { return tagAt(PartsOf(tag)->wires, index); });
}

KVORResult KVORQelmBRepExporter::GetNumberOfAcornsFromBody(Id body, int& count) {
  // For a valid identifier the count is set to zero up front, so a body that is gone is answered
  // with success and no acorns. An invalid identifier leaves `count` as it was.
  if (body.IsValid()) count = 0;
  return answer<Qe_BodyTag>(body, KVOR_RESULT_SUCCESS,
                            [&](auto& tag) { count = PartsOf(tag)->acorns.count(); });
}

KVORResult KVORQelmBRepExporter::GetAcornFromBodyAt(Id body, int index, KVORIdentifier& acorn) {
  return related<Qe_BodyTag>(this, body, kWire, acorn,
                             [&](auto& tag) { return tagAt(PartsOf(tag)->acorns, index); });
}

KVORResult KVORQelmBRepExporter::GetNumberOfFacesFromBody(Id body, int& count) {
  // Faces are not offered directly under a body; a caller reaches them through the shells. The
  // zero is written even when the identifier is invalid.
  count = 0;
  return body.IsValid() ? KVOR_RESULT_SUCCESS : KVOR_RESULT_INVALID_IDENTIFIER;
}

KVORResult KVORQelmBRepExporter::GetNumberOfVolumesFromLump(Id lump, int& count) {
  // Each lump has exactly one volume. The identifier is tested but not resolved, so a lost lump
  // still counts one here, and it is GetVolumeFromLumpAt that then fails.
  if (lump.IsValid()) count = 1;
  return lump.IsValid() ? KVOR_RESULT_SUCCESS : KVOR_RESULT_INVALID_IDENTIFIER;
}

KVORResult KVORQelmBRepExporter::GetVolumeFromLumpAt(Id lump, int, KVORIdentifier& volume) {
  // The index is ignored, because the lump's own tag is the one volume.
  return related<Qe_LumpTag>(this, lump, kVolume, volume, [&](auto& tag) { return &tag; });
}

KVORResult KVORQelmBRepExporter::GetNumberOfShellsFromVolume(Id volume, int& count) {
  return answer<Qe_LumpTag>(volume, KVOR_RESULT_FAILURE,
                            [&](auto& tag) { count = tag.getNumberOfShells(); });
}

KVORResult KVORQelmBRepExporter::GetShellFromVolumeAt(Id volume, int index, KVORIdentifier& shell) {
  return related<Qe_LumpTag>(this, volume, kShell, shell,
                             [&](auto& tag) { return tag.getShellAt(index); });
}

KVORResult KVORQelmBRepExporter::GetNumberOfFacesFromShell(Id shell, int& count) {
  return answer<Qe_ShellTag>(shell, KVOR_RESULT_SUCCESS,
                             [&](auto& tag) { count = tag.getNumberOfFaces(); });
}

KVORResult KVORQelmBRepExporter::GetFaceFromShellAt(Id shell, int index, KVORIdentifier& face) {
  return related<Qe_ShellTag>(this, shell, kFace, face,
                              [&](auto& tag) { return tag.getFaceAt(index); });
}

KVORResult KVORQelmBRepExporter::IsShellOpen(Id shell, bool& open) {
  return answer<Qe_ShellTag>(shell, KVOR_RESULT_FAILURE,
                             [&](auto& tag) { open = !tag.is_closed_domain(); });
}

KVORResult KVORQelmBRepExporter::IsShellOuter(Id shell, bool& outer) {
  // Does not go through `answer`, because IsOuter has a result of its own that must reach the
  // caller. An invalid identifier therefore gives plain failure here, not the invalid identifier
  // result.
  const auto* tag = resolve<Qe_ShellTag>(shell);
  return tag ? tag->IsOuter(outer) : KVOR_RESULT_FAILURE;
}

KVORResult KVORQelmBRepExporter::GetNumberOfEdgesFromWire(Id wire, int& count) {
  // A wire without edges fails here and leaves `count` alone, whereas a body without wires is
  // answered with success and zero.
  return query<WIRE>(wire, KVOR_RESULT_FAILURE,
                     [&](auto& tag) { return countSome(*EdgesOf(tag), count); });
}

KVORResult KVORQelmBRepExporter::GetEdgeFromWireAt(Id wire, int index, KVORIdentifier& edge) {
  return related<WIRE>(this, wire, kWireEdge, edge,
                       [&](auto& tag) { return tagAt(*EdgesOf(tag), index); });
}

KVORResult KVORQelmBRepExporter::GetNumberOfVerticesFromAcorn(Id acorn, int& count) {
  return query<WIRE>(acorn, KVOR_RESULT_FAILURE,
                     [&](auto& tag) { return countSome(verticesOf(&tag), count); });
}

KVORResult KVORQelmBRepExporter::GetVertexFromAcornAt(Id acorn, int index, KVORIdentifier& vertex) {
  // The vertices are collected again on every call, so the index holds between calls only while
  // the acorn is unchanged.
  return related<WIRE>(this, acorn, kAcornVertex, vertex,
                       [&](auto& tag) { return tagAt(tagsOf(verticesOf(&tag)), index); });
}

KVORResult KVORQelmBRepExporter::GetFaceShellOrientation(Id, bool& forward) {
  // The identifier is not looked at, so even an invalid one gets this answer. The direction of a
  // face is told by GetFaceSurfaceOrientation alone.
  forward = true;
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepExporter::GetFaceSurfaceOrientation(Id face, bool& forward) {
  const auto* tag = resolve<Qe_FaceTag>(face);
  if (tag) forward = tag->isForward();
  return kvorResultOf(tag != nullptr);
}

KVORResult KVORQelmBRepExporter::GetFaceSpan(Id face, Range& u, Range& v) {
  // When the face is gone this reports success and writes neither range, so a caller should set
  // `u` and `v` beforehand.
  return answer<Qe_FaceTag>(face, KVOR_RESULT_SUCCESS, [&](auto& tag) {
    const Gk_Span span = tag.getSpan();
    u = endsOf(span.uDomain());
    v = endsOf(span.vDomain());
  });
}

KVORResult KVORQelmBRepExporter::GetNumberOfLoopsFromFace(Id face, int& count) {
  return answer<Qe_FaceTag>(face, KVOR_RESULT_SUCCESS,
                            [&](auto& tag) { count = tag.getNumberOfLoops(); });
}

KVORResult KVORQelmBRepExporter::GetLoopFromFaceAt(Id face, int index, KVORIdentifier& loop) {
  return related<Qe_FaceTag>(this, face, kLoop, loop,
                             [&](auto& tag) { return tag.getLoopAt(index); });
}

KVORResult KVORQelmBRepExporter::GetEdgeGeometryPreferenceFromFace(Id, int& preference) {
  constexpr int kSpaceCurves = 2;
  preference = kSpaceCurves;
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepExporter::GetNumberOfCoedgesFromLoop(Id loop, int& count) {
  return answer<Qe_LoopTag>(loop, KVOR_RESULT_SUCCESS,
                            [&](auto& tag) { count = tag.getNumberOfCoedges(); });
}

KVORResult KVORQelmBRepExporter::GetCoedgeFromLoopAt(Id loop, int index, KVORIdentifier& coedge) {
  return related<Qe_LoopTag>(this, loop, kCoedge, coedge,
                             [&](auto& tag) { return tag.getCoedgeAt(index); });
}

KVORResult KVORQelmBRepExporter::IsLoopDegenerate(Id loop, bool& degenerate) {
  // A lost loop is a failure here but a success in IsLoopOuter, which then leaves its output
  // untouched.
  return answer<Qe_LoopTag>(loop, KVOR_RESULT_FAILURE,
                            [&](auto& tag) { degenerate = tag.isDegenerate(); });
}

KVORResult KVORQelmBRepExporter::IsLoopOuter(Id loop, bool& outer) {
  return answer<Qe_LoopTag>(loop, KVOR_RESULT_SUCCESS,
                            [&](auto& tag) { outer = tag.isOuterLoop(); });
}

KVORResult KVORQelmBRepExporter::GetFaceFromLoop(Id loop, KVORIdentifier& face) {
  return related<Qe_LoopTag>(this, loop, kFace, face, [&](auto& tag) { return tag.getFace(); });
}

KVORResult KVORQelmBRepExporter::GetVertexFromDegenerateLoop(Id loop, KVORIdentifier& vertex) {
  // Does not ask whether the loop is degenerate; it fails only if the loop is gone or getVertex
  // gives null.
  return related<Qe_LoopTag>(this, loop, kVertex, vertex,
                             [&](auto& tag) { return tag.getVertex(); });
}

KVORResult KVORQelmBRepExporter::GetCoedgeEdgeOrientation(Id coedge, bool& forward) {
  return answer<Qe_CoedgeTag>(coedge, KVOR_RESULT_SUCCESS,
                              [&](auto& tag) { forward = tag.isForward(); });
}

KVORResult KVORQelmBRepExporter::GetEdgeFromCoedge(Id coedge, KVORIdentifier& edge) {
  return related<Qe_CoedgeTag>(this, coedge, kEdge, edge, [&](auto& tag) { return tag.getEdge(); });
}

KVORResult KVORQelmBRepExporter::GetLoopFromCoedge(Id coedge, KVORIdentifier& loop) {
  return related<Qe_CoedgeTag>(this, coedge, kLoop, loop, [&](auto& tag) { return tag.getLoop(); });
}

KVORResult KVORQelmBRepExporter::GetCoedgePCurveOrientation(Id, bool& forward) {
  forward = true;
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepExporter::GetCoedgeDomain(Id coedge, Range& domain) {
  return answer<Qe_CoedgeTag>(coedge, KVOR_RESULT_SUCCESS,
                              [&](auto& tag) { domain = endsOf(tag.getDomain()); });
}

KVORResult KVORQelmBRepExporter::GetCoedgePartner(Id coedge, KVORIdentifier& partner) {
  // Failure is also the answer for a coedge whose getPartner gives null, so it does not prove that
  // the identifier is bad.
  return related<Qe_CoedgeTag>(this, coedge, kCoedge, partner,
                               [&](auto& tag) { return tag.getPartner(); });
}

KVORResult KVORQelmBRepExporter::GetNumberOfCoedgesFromEdge(Id edge, int& count) {
  return answer<Qe_EdgeTag>(edge, KVOR_RESULT_SUCCESS,
                            [&](auto& tag) { count = tag.getNumberOfCoedges(); });
}

KVORResult KVORQelmBRepExporter::GetCoedgeFromEdgeAt(Id edge, int index, KVORIdentifier& coedge) {
  return related<Qe_EdgeTag>(this, edge, kCoedge, coedge,
                             [&](auto& tag) { return tag.getCoedgeAt(index); });
}

KVORResult KVORQelmBRepExporter::GetEdgeStartVertex(Id edge, KVORIdentifier& vertex) {
  // No coedge takes part in this or in GetEdgeEndVertex. A caller that walks a loop has to combine
  // the ends with GetCoedgeEdgeOrientation itself.
  return related<Qe_EdgeTag>(this, edge, kVertex, vertex,
                             [&](auto& tag) { return tag.getStartVertex(); });
}

KVORResult KVORQelmBRepExporter::GetEdgeEndVertex(Id edge, KVORIdentifier& vertex) {
  return related<Qe_EdgeTag>(this, edge, kVertex, vertex,
                             [&](auto& tag) { return tag.getEndVertex(); });
}

KVORResult KVORQelmBRepExporter::GetEdgeDomain(Id edge, Range& domain) {
  return answer<Qe_EdgeTag>(edge, KVOR_RESULT_SUCCESS,
                            [&](auto& tag) { domain = endsOf(tag.getDomain()); });
}

KVORResult KVORQelmBRepExporter::GetEdgeCurveOrientation(Id edge, bool& forward) {
  return answer<Qe_EdgeTag>(edge, KVOR_RESULT_FAILURE,
                            [&](auto& tag) { forward = tag.isForward(); });
}

KVORResult KVORQelmBRepExporter::GetNumberOfEdgesFromVertex(Id vertex, int& count) {
  return answer<Qe_VertexTag>(vertex, KVOR_RESULT_SUCCESS,
                              [&](auto& tag) { count = tag.getNumberOfEdges(); });
}

KVORResult KVORQelmBRepExporter::GetEdgeFromVertexAt(Id vertex, int index, KVORIdentifier& edge) {
  return related<Qe_VertexTag>(this, vertex, kEdge, edge,
                               [&](auto& tag) { return tag.getEdgeAt(index); });
}
