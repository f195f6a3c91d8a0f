/*
 * Replaces edges and vertices by tolerant ones where they lie too far from their geometry. For an
 * edge, the kernel is asked first whether it needs this, and sampled points and the edge's box are
 * tried if it finds no need. Replacements are reported through events that pair the old entity
 * with the new one, so the old pointers are noted before the edit. The entity behind a tag may be
 * another one afterwards, which the `replacement` argument tells the caller.
 */
#include <algorithm>

#include "kernel/edits/tolerant.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytagUtils.h"
#include "qe_edgetag.h"
#include "qe_replacement_events.h"
#include "qe_vertextag.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/qelm/option_doc.h"

namespace {

// The tolerance that tolerizeInKernel asks of the pcurves.
constexpr double kPCurveFit = 0.15 * ZEQresfit;

bool ensureCurve(EDGE* edge) { return edge->geometry() || RecomputeEdgeCurveFromFaces(edge); }

bool boundsAFace(const EDGE& edge) { return edge.coedge() && !edge.coedge()->wire(); }

// Only a vertex with a point that is not yet tolerant can be made so.
bool isPlain(const VERTEX* vertex) { return vertex && vertex->geometry() && !is_TVERTEX(vertex); }

/// 0 when the face has no surface or the kernel fails.
double distanceToSurface(const FACE* face, const ZEQposition& p,
                         std::optional<ZEQpar_pos> guess = {}) {
  double gap = 0;
  if (face && face->geometry()) {
    errorTrap(
        [&] { gap = distance(p, face->geometry()->equation().point_perp(p, guess).position); });
  }
  return gap;
}

bool makeTolerant(VERTEX* vertex) {
  TVERTEX* made = nullptr;
  const bool ok = api_replace_vertex_with_tvertex(vertex, made).ok();
  FireVertexReplacedEvent(vertex, made);
  return ok;
}

/// A vertex must lie at its end of the edge's range, and so on the curve.
void tolerizeVerticesOffCurve(EDGE& edge) {
  const ZEQinterval range = edge.param_range();
  // Takes the vertex at the low end of the curve first: the start of a forward edge, the end of a
  // reversed one. The vertices are read on each turn, after any replacement by the turn before.
  for (const bool atStart : {edge.sense() == FORWARD, edge.sense() != FORWARD}) {
    VERTEX* vertex = atStart ? edge.start() : edge.end();
    if (isPlain(vertex) &&
        !same_point(vertex->position(),
                    edge.position_at(atStart ? range.start_pt() : range.end_pt()))) {
      makeTolerant(vertex);
    }
  }
}

bool kernelFindsNeed(EDGE* edge) {
  ENTITY_LIST needing;
  api_get_edges_needing_tolerization({edge}, needing, ZEQresabs);
  return !needing.empty();
}

// Takes the ends and two points between them, so 0, 3, 6 and 9 for a range of [0, 9], and measures
// each against the faces of all the edge's coedges. A face that cannot be measured gives a
// distance of 0 and so never asks for tolerance.
bool samplesLeaveFaces(const EDGE& edge) {
  for (double fraction : {0.0, 1.0 / 3, 2.0 / 3, 1.0}) {
    const double t = edge.param_range().interpolate(fraction);
    for (const COEDGE* coedge : coedgesOf(edge)) {
      std::optional<ZEQpar_pos> guess;
      if (coedge->geometry() && !coedge->geometry()->equation().undefined()) {
        // The pcurve runs with the coedge: t = 3 is -3 on a reversed one. Its point is where the
        // search on the surface begins.
        guess = coedge->geometry()->equation().eval_position(sign_of(coedge->sense()) * t);
      }
      if (!Gk_Func::lesseq(distanceToSurface(coedge->face(), edge.position_at(t), guess), ZEQresabs,
                           Gk_Def::FuzzReal))
        return true;
    }
  }
  return false;
}

// A coarse test: it finds vertices outside the edge's box, not those inside it but off the curve.
// An edge that lacks a vertex or a point passes.
bool verticesLeaveBox(const EDGE& edge) {
  const auto hasPoint = [](const VERTEX* vertex) { return vertex && vertex->geometry(); };
  return hasPoint(edge.start()) && hasPoint(edge.end()) &&
         !get_edge_box(&edge).contains(ZEQbox(edge.start()->position(), edge.end()->position()),
                                       ZEQresabs);
}

/// Null when the kernel fails.
TEDGE* makeTolerant(EDGE* edge) {
  TEDGE* made = nullptr;
  const outcome replaced = apiBlock([&] {
    const intcurve* old = IntcurveOf(edge);
    // An approximate curve is made exact first, but an intersection curve is kept as it is.
    if (old && !old->exact() && old->kind() != int_int_cur_id) MakeEdgeCurveExact(*edge, 0);
    // The block ends with this outcome, so a refused replacement also undoes the change of curve.
    return api_replace_edge_with_tedge(edge, made);
  });
  return replaced.ok() ? made : nullptr;
}

/// An edge with its vertices, as they were before a replacement.
struct EdgeEnds {
  const EDGE* edge;
  const VERTEX *start, *end;

  // Must be built before the replacement, while the edge still gives its old vertices.
  explicit EdgeEnds(const EDGE* edge) : edge(edge), start(edge->start()), end(edge->end()) {}

  void reportReplacedBy(const EDGE& made) const {
    FireEdgeReplacedEvent(edge, &made);
    FireVertexReplacedEvent(start, made.start());
    FireVertexReplacedEvent(end, made.end());
  }
};

/// Gives what then stands for the edge.
EDGE* tolerizeInKernel(EDGE* edge) {
  if (is_TEDGE(edge)) return edge;
  const EdgeEnds before(edge);
  TEDGE* made = nullptr;
  tolerize_options options;
  options.set_pcurve_req_tol(kPCurveFit);
  // On failure the edge still stands for itself, and no event is fired.
  if (!replace_edge_with_tedge(edge, made, options).ok()) return edge;
  before.reportReplacedBy(*made);
  return made;
}

/// Tolerizes those of the vertices that lie off their edges, and tells whether there was one.
bool checkVertices(std::initializer_list<VERTEX*> vertices) {
  ENTITY_LIST plain;
  for (VERTEX* vertex : vertices) {
    if (isPlain(vertex)) plain.add(vertex);
  }
  gap_report report;
  if (plain.empty() || !api_check_vertex_errors(plain, report).ok()) return false;
  // The two lists run in step: replacements[i] stands for found[i].
  for (int i = 0; i < report.found.count(); ++i)
    FireVertexReplacedEvent(report.found[i], report.replacements[i]);
  return !report.replacements.empty();
}

}  // namespace

// Vertices off the curve are replaced even if the edge then needs nothing and the answer is false.
// `replacement` is written only once the edge is to be replaced, and is null if that fails.
bool Qe_EdgeTag::setTolerance_Old(EDGE** replacement) {
  EDGE* edge = getDef();
  if (!ensureCurve(edge)) return false;
  tolerizeVerticesOffCurve(*edge);
  if (!boundsAFace(*edge) ||
      !(kernelFindsNeed(edge) || samplesLeaveFaces(*edge) || verticesLeaveBox(*edge)))
    return false;

  // Read now, since the edge may be gone after makeTolerant.
  const bool intersection = IntcurveOf(edge) && IntcurveOf(edge)->kind() == int_int_cur_id;
  const EdgeEnds before(edge);
  TEDGE* made = makeTolerant(edge);
  if (replacement) *replacement = made;
  if (!made) return false;
  if (intersection && made != edge && Qe_OptionDoc::EnableDebugPrintfs.IsOn()) {
    qelm_printf("Tolerizing an intersection curve : healing\n");
  }
  before.reportReplacedBy(*made);
  return true;
}

bool Qe_EdgeTag::setTolerance_New(EDGE** replacement) {
  EDGE* current = getDef();
  if (!ensureCurve(current) || !boundsAFace(*current)) return false;

  bool needed = false;
  const outcome tolerized = apiBlock([&] {
    needed = kernelFindsNeed(current);
    if (needed) current = tolerizeInKernel(current);
  });
  // The samples and the box are tried only where the kernel found no need.
  if (!needed && !is_TEDGE(current) &&
      (samplesLeaveFaces(*current) || verticesLeaveBox(*current))) {
    const EdgeEnds before(current);
    if (TEDGE* made = makeTolerant(current)) {
      before.reportReplacedBy(*made);
      current = made;
    }
  }
  // Written only for a new edge, so the caller must set it beforehand.
  if (replacement && current != getDef()) *replacement = current;
  checkVertices({current->start(), current->end()});
  // True means that the kernel's block ended without an error, not that the edge became tolerant.
  return tolerized.ok();
}

bool Qe_VertexTag::setTolerance_Old() {
  VERTEX* vertex = getDef();
  // A vertex that is already tolerant counts as done.
  if (!isPlain(vertex)) return is_TVERTEX(vertex);
  const auto isOff = [&](Qe_FaceTag* face) {
    return distanceToSurface(entityOf(face), vertex->position()) > ZEQresabs;
  };
  return std::ranges::any_of(getFaces(), isOff) && makeTolerant(vertex);
}

// The faces are tried only if the kernel replaced nothing. If it did, the answer is false, and the
// event has already told of the new vertex.
bool Qe_VertexTag::setTolerance_New() { return !checkVertices({getDef()}) && setTolerance_Old(); }
