/*
 * Clears a body of slivers and tiny edges in separate passes, each of which picks its candidates
 * by a size test and hands them to the kernel or to Qe_EdgeProcessor. Faces and edges can vanish
 * as a side effect of an earlier removal, so the loops test is_lost before they work on an entity.
 * Three of the passes hold a RemovedFacesReport until they return, so that it counts the faces
 * lost in all their steps.
 */
#include <algorithm>

#include "kernel/edits/slivers.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/measure.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_edgeutl.h"
#include "qe_postprocessutil.h"
#include "removed_faces_report.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/events/events.h"

namespace {

/// Vertex tolerances above the first count only when both are above the second.
constexpr double kLargestUsualTolerance = 0.1, kHugeTolerance = 1.0;

void removeInOwnBlock(EDGE* edge) {
  if (!edge->is_lost()) apiBlock([&] { Qe_EdgeProcessor::removeEdge(tagOf(edge), false); });
}

/// An edge that lacks a vertex, as in a faulty body, has no ends to bring together.
bool isCollapsible(EDGE& edge, double tolerance) {
  if (edge.is_lost() || !edge.geometry() || !edge.start() || !edge.end()) return false;
  if (Qe_EdgeProcessor::isEdgeCurveDegenerate(tagOf(&edge), tolerance)) return true;
  if (edge.closed()) return false;
  const ZEQposition middle = edge.mid_pos();
  // The way through the middle tells a short edge from one that bows out and comes back: with ends
  // 0.001 apart and the middle 0.5 away, the path is about 1, far over a tolerance of 0.01.
  const double path =
      distance(edge.start()->position(), middle) + distance(middle, edge.end()->position());
  return Gk_Func::equal(path, 0, tolerance);
}

/// Short edges as a graph over their vertices.
class Qe_ShortEdgeGraph {
 public:
  explicit Qe_ShortEdgeGraph(const ENTITY_LIST& edges) : edges_(edges) {
    for (const EDGE* edge : edges.to_vector<EDGE>()) {
      nodes_.add(edge->start());
      nodes_.add(edge->end());
    }
  }

  /// The edges of the components that have just two, and whose first vertex has three edges in all.
  ENTITY_LIST isolatedPairs() const {
    ENTITY_LIST pairs, visited;
    for (ENTITY* node : nodes_) {
      if (visited.contains(node)) continue;
      const ENTITY_LIST component = componentOf(node, visited);
      if (component.count() == 2 && edgesOf(node).size() == 3) pairs.add(component);
    }
    return pairs;
  }

 private:
  ENTITY_LIST componentOf(ENTITY* first, ENTITY_LIST& visited) const {
    ENTITY_LIST component, reached{first};
    // `reached` grows while this loop runs over it, so the walk spreads from vertex to vertex
    // until no short edge leads on; add_new keeps an edge from being followed twice.
    for (const ENTITY* vertex : reached) {
      for (const EDGE* edge : edgesOf(vertex)) {
        if (edges_.contains(edge) && component.add_new(edge)) reached.add_all(verticesOf(edge));
      }
    }
    visited.add(reached);
    return component;
  }

  // Held by reference: the list must outlive the graph.
  const ENTITY_LIST& edges_;
  ENTITY_LIST nodes_;
};

void removeShortEdgesByKernel(BODY* body, double tolerance) {
  ENTITY_LIST first, left;
  const outcome detected = apiBlock([&] {
    // The first call removes what the kernel can; the second lists the short edges that remain,
    // and of these just the isolated pairs are removed one by one.
    api_detect_short_edges(body, first, tolerance, detect_and_remove);
    api_detect_short_edges(body, left, tolerance, detect_only);
  });
  if (!detected.ok()) return;
  for (EDGE* edge : Qe_ShortEdgeGraph(left).isolatedPairs().to_vector<EDGE>())
    removeInOwnBlock(edge);
}

bool isSmallTolerantEdge(const EDGE& edge) {
  if (!edge.geometry() || !edge.start() || !edge.end() || edge.closed()) return false;
  const double atStart = edge.start()->get_tolerance(), atEnd = edge.end()->get_tolerance();
  if (atStart == 0 && atEnd == 0) return false;

  const double reach = std::max({atStart, atEnd, ZEQresabs});
  const double chord = distance(edge.start()->position(), edge.end()->position());
  const auto length = [&] { return is_STRAIGHT(edge.geometry()) ? chord : edge.length(); };
  // With tolerances of 1.5 at both ends, a length of 1.2 passes here. The last test takes 0.05 and
  // 0 with a chord of 0.03 and a length of 0.04, but refuses 0.5 at both ends, which is neither
  // usual nor huge.
  if (std::min(atStart, atEnd) > kHugeTolerance && reach > length()) return true;
  return reach <= kLargestUsualTolerance && reach > chord && reach > length();
}

/// After a removal, the walk takes up the loop again one coedge beyond the number that it kept.
void removeSmallTolerantEdgesOf(const LOOP& loop, ENTITY_LIST& judged) {
  std::vector<COEDGE*> coedges = coedgesOf(loop).to_vector();
  if (coedges.size() < 2) return;
  for (size_t at = 0, kept = 0; at < coedges.size(); ++at) {
    EDGE* edge = coedges[at]->edge();
    // `judged` is shared by all loops of the body, so an edge met again from its other face counts
    // as kept without a second test.
    if (!judged.add_new(edge) || !isSmallTolerantEdge(*edge)) {
      ++kept;
      continue;
    }
    Qe_EdgeProcessor::removeEdge(tagOf(edge), true);
    if (loop.is_lost()) return;
    // The removal has changed the loop, so its coedges are read afresh; the old list may hold lost
    // ones.
    coedges = coedgesOf(loop).to_vector();
    at = kept;
  }
}

}  // namespace

bool Qe_PostProcessUtil::hasBody() const {
  return Gk_ErrMgr::verify(body_ != nullptr, "qe_edgeutl", 1090);
}

void Qe_PostProcessUtil::removeSliverFaces(double tolerance, bool useKernelTolerance) {
  if (!hasBody()) return;
  const KVORTaskScope task("RemoveSliverFaces");
  const RemovedFacesReport report(body_, "they were slivers");
  apiBlock([&] {
    // Overwrites the argument, so the strip pass below works with the same tolerance as the
    // kernel.
    tolerance = useKernelTolerance ? determine_sliver_tolerance(entityOf(body_))
                                   : sliver_tolerance_within(entityOf(body_), tolerance);
    ENTITY_LIST left;
    return api_detect_sliver_faces(entityOf(body_), left, tolerance, detect_and_remove);
  });
  for (FACE* face : facesOf(entityOf(body_))) {
    // An error in one strip is trapped here and leaves the others to be tried.
    errorTrap([&] {
      if (!face->is_lost() && IsThinStripFace(face, tolerance))
        CollapseThinStripFace(face, tolerance);
    });
  }
}

void Qe_PostProcessUtil::removeSmallEdges(double tolerance, bool ownCollapse) {
  const KVORTaskScope task("RemoveSmallEdges");
  const RemovedFacesReport report(body_, "their edges were too short");
  apiBlock([&] { tolerance = sliver_tolerance_within(entityOf(body_), tolerance); });
  if (!ownCollapse) return removeShortEdgesByKernel(entityOf(body_), tolerance);
  if (!hasBody()) return;
  for (Qe_EdgeTag* edge : body_->getEdges()) {
    if (isCollapsible(*entityOf(edge), tolerance)) removeInOwnBlock(entityOf(edge));
  }
}

void Qe_PostProcessUtil::removeSmallTolerantEdges(bool) {
  if (!hasBody()) return;
  const RemovedFacesReport report(body_, "their edges lay within their vertices' tolerances");
  apiBlock([&] {
    ENTITY_LIST judged;
    for (const LOOP* loop : loopsOf(entityOf(body_))) {
      if (!loop->is_lost()) removeSmallTolerantEdgesOf(*loop, judged);
    }
  });
}

void Qe_PostProcessUtil::removeSingleVertexSmallLinearEdge(double tolerance) {
  if (!hasBody()) return;
  for (Qe_EdgeTag* tag : body_->getEdges()) {
    EDGE* edge = entityOf(tag);
    // Closed edges pass isCollapsible only when their curve is degenerate, so short straight ones
    // that start and end at one vertex are taken here.
    if (!edge->is_lost() && is_STRAIGHT(edge->geometry()) && edge->closed() &&
        edge->length() < tolerance) {
      removeInOwnBlock(edge);
    }
  }
}
