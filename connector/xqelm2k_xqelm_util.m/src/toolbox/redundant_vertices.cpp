/*
 * Removes vertices at which two edges run on as one line or arc, by stretching the first edge to
 * the end of the second. removeRedundantVertices walks the vertices shell by shell; edgesToJoinAt
 * decides whether the pair at a vertex qualifies and puts it in order, getPole spares vertices on
 * surface singularities, and joinEdges changes the topology. The first edge survives a join, so a
 * chain of three edges can shrink to one as the walk reaches its two inner vertices in turn.
 */
#include <algorithm>

#include "edge_surgery.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_curvetag.h"
#include "qe_replacement_events.h"
#include "qe_vertexutil.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/qelm/attrib_transfer.h"

namespace {

/// How far from 1 the cosine between two tangents may be, and that between two curvature vectors.
constexpr double kTangentTolerance = 0.0005, kCurvatureTolerance = 0.001;
/// Lines that differ by more than this join on the second, when that is so many times longer.
constexpr double kSameLineTolerance = 1e-6, kMuchLonger = 30;

/// The derivatives at a vertex, in the edge's direction.
curve_point derivativesAt(const EDGE& edge, const VERTEX& vertex) {
  const curve& along = edge.geometry()->equation();
  curve_point point = along.eval(along.param(vertex.position()));
  // Reversing an edge flips its first derivative; the second keeps its sign, because the factor of
  // -1 enters it twice.
  point.d1 *= sign_of(edge.sense());
  return point;
}

double cosineBetween(const ZEQvector& a, const ZEQvector& b) {
  return dot(normalise(a), normalise(b));
}

bool areLinesOrArcsAlike(const EDGE& a, const EDGE& b) {
  if (!is_STRAIGHT(a.geometry()) && !is_ELLIPSE(a.geometry())) return false;
  return b.geometry() && tagOf(a.geometry())->typeId() == tagOf(b.geometry())->typeId();
}

bool continueSmoothly(const EDGE& a, const EDGE& b, const VERTEX& vertex) {
  const curve_point first = derivativesAt(a, vertex), second = derivativesAt(b, vertex);
  // A cosine of 0.9995 lets the tangents differ by about 1.8 degrees. A straight pair needs
  // nothing more, while arcs must also agree in the length and direction of their second
  // derivatives.
  if (!Gk_Func::equal(cosineBetween(first.d1, second.d1), 1, kTangentTolerance)) return false;
  if (is_STRAIGHT(a.geometry())) return true;
  return Gk_Func::equal(first.d2.len(), second.d2.len(), Gk_Def::FuzzReal * first.d2.len()) &&
         Gk_Func::equal(cosineBetween(first.d2, second.d2), 1, kCurvatureTolerance);
}

bool isNeededByDocument(const EDGE& edge) {
  return Qe_AttribTransfer::IsAttribPresent(&edge, "ATTRIB_XQELM_ALIAS") ||
         Qe_AttribTransfer::IsAttribPresent(&edge, "ATTRIB_XQELM_LAYER");
}

/// The edge that ends at a redundant vertex and the one that starts there; nulls at any other.
std::pair<EDGE*, EDGE*> edgesToJoinAt(const VERTEX& vertex) {
  const std::vector<EDGE*> edges = edgesOf(&vertex);
  if (edges.size() != 2) return {};
  EDGE *a = edges[0], *b = edges[1];
  if (!areLinesOrArcsAlike(*a, *b) || !continueSmoothly(*a, *b, vertex)) return {};
  if (isNeededByDocument(*a) || isNeededByDocument(*b)) return {};
  if (a->start() == b->start() || a->end() == b->end()) return {};
  if (a->end() != &vertex) std::swap(a, b);
  // The two form a ring, and joining them would leave a closed edge from one vertex to itself.
  if (b->end() == a->start()) return {};
  return {a, b};
}

// The second line carries the join when the bend exceeds about 0.08 degrees and it is over 30
// times longer: after a first edge of 1, a second of 31 does and one of 30 does not.
bool joinsOnSecondLine(const EDGE& first, const EDGE& second) {
  if (!is_STRAIGHT(first.geometry())) return false;
  const double cosine =
      dot(first.direction_at(first.end_param()), second.direction_at(second.start_param()));
  return !Gk_Func::equal(cosine, 1, kSameLineTolerance) &&
         second.length() > kMuchLonger * first.length();
}

/// Stretches `first` to the end of `second`.
void extendOver(EDGE& first, const EDGE& second) {
  const EDGE& carrier = joinsOnSecondLine(first, second) ? second : first;
  const REVBIT sense = carrier.sense();
  const std::unique_ptr<curve> along = carrier.geometry()->equation().make_copy();
  along->unlimit();
  const auto paramOf = [&](const VERTEX* vertex) {
    return sign_of(sense) * along->param(vertex->position());
  };
  const double start = &carrier == &first ? first.start_param() : paramOf(first.start());
  // An arc that crosses the seam would otherwise end below its start.
  const double end = wrap_period(paramOf(second.end()), start, along->param_period());

  first.set_geometry(make_curve(*along));
  first.set_sense(sense);
  first.set_end(second.end());
  first.set_param_range(ZEQinterval(start, end));
}

void joinEdges(EDGE& first, EDGE& second) {
  VERTEX &joint = *first.end(), &far = *second.end();
  // Read before the links change; `first` comes in because it will end at `far`, and `second`
  // leaves once its coedges are gone.
  std::vector<EDGE*> around = edgesOf(&far);
  around.push_back(&first);

  sg_rm_pcurves_from_entity(&first);
  extendOver(first, second);
  for (COEDGE* coedge : coedgesOf(second).to_vector()) dropCoedge(*coedge);
  std::erase(around, &second);
  set_fans(far, around);
  sg_add_pcurves_to_entity(&first);
  update_tolerance(&first);

  // Each event goes out before the replaced entity is lost, so listeners can still read it.
  FireVertexReplacedEvent(&joint, &far);
  joint.lose();
  FireEdgeReplacedEvent(&second, &first);
  second.lose();
}

}  // namespace

void Qe_VertexUtil::removeRedundantVertices() {
  for (const SHELL* shell : shellsOf(body_)) {
    for (const VERTEX* vertex : verticesOf(shell)) {
      apiBlock([&] {
        const auto [first, second] = edgesToJoinAt(*vertex);
        if (first && !getPole(first, vertex)) joinEdges(*first, *second);
      });
    }
  }
}

bool Qe_VertexUtil::getPole(const EDGE* edge, const VERTEX* vertex) {
  if (!edge || !vertex) return false;
  for (const COEDGE* coedge : coedgesOf(*edge)) {
    // A coedge outside a loop counts as a pole as well, which keeps the vertices of wire edges.
    if (!coedge->loop()) return true;
    if (!coedge->face() || !coedge->face()->geometry()) continue;
    for (const surface_singularity& pole : coedge->face()->geometry()->equation().singularities()) {
      if (same_point(pole.position, vertex->position())) return true;
    }
  }
  return false;
}
