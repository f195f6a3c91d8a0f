/*
 * Removes edges, replaces vertices, and tells whether an edge is too short to count as one.
 * removeEdge chooses the end to keep; collapseEdge then replaces the other end, unlinks the
 * coedges, loses the edge and clears away what is left empty. Neighbouring edges, loops and faces
 * are gathered first, while the topology still links them. A vertex lists edges that stand for
 * groups, and fanAt gives the members of a group.
 */
#include "qe_edgeutl.h"

#include <algorithm>

#include "edge_surgery.h"
#include "kernel/attributes/attrib.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytagUtils.h"
#include "qe_edgetag.h"
#include "toolkit/base/gk_def.h"

namespace {

// The result keeps the order of `first`, which is passed by value so that it can be thinned in
// place.
template <class T>
std::vector<T*> common(std::vector<T*> first, const std::vector<T*>& second) {
  const ENTITY_LIST others(second);
  std::erase_if(first, [&](const T* entity) { return !others.contains(entity); });
  return first;
}

/// False for a spline that has no B-spline form.
bool controlPointsCoincide(const intcurve& curve) {
  const bs3_curve spline = curve.cur();
  if (!spline) return false;
  const std::vector<ZEQposition> points = bs3_curve_control_points(spline);
  const auto apart = [](const ZEQposition& a, const ZEQposition& b) {
    return !same_point(a, b, Gk_Def::FuzzPos);
  };
  // adjacent_find looks for two neighbouring points that are apart; reaching the end means that
  // there are none.
  return std::ranges::adjacent_find(points, apart) == points.end();
}

// True when the faces share exactly one vertex and no edge, or no edge but `edge` at `vertex`.
// replaceVertex asks after moving the ends, when an edge that joined the two vertices has the new
// one at both ends and so adds a single vertex.
bool meetAtOneVertex(const FACE* first, const FACE* second, const EDGE* edge,
                     const VERTEX* vertex) {
  const std::vector<EDGE*> edges = common(edgesOf(first), edgesOf(second));
  const std::vector<VERTEX*> vertices = common(verticesOf(first), verticesOf(second));
  if (vertices.size() != 1) return false;
  return edges.empty() ||
         (edges.size() == 1 && edges.front() == edge && vertices.front() == vertex);
}

/// The edges that start or end at `vertex`: those that its fans reach and, since a damaged body's
/// loops may not close around it, any other edge of the body.
std::vector<EDGE*> edgesEndingAt(const VERTEX& vertex, const EDGE* edge) {
  ENTITY_LIST found(edgesOf(&vertex));
  for (EDGE* other : edgesOf(bodyOf(edge ? static_cast<const ENTITY*>(edge) : &vertex))) {
    if (other->start() == &vertex || other->end() == &vertex) found.add(other);
  }
  return found.to_vector<EDGE>();
}

void removeEmptyLoop(LOOP& loop) {
  FACE* face = loop.face();
  // Has to be worked out before remove_loop, while the loop still knows its face and its
  // successor.
  const bool lastLoop = face && face->loop() == &loop && !loop.next();
  remove_loop(&loop);
  if (lastLoop) api_remove_face(face);
}

}  // namespace

void moveEdgeEnds(const std::vector<EDGE*>& edges, const VERTEX& from, VERTEX& to) {
  for (EDGE* edge : edges) {
    // Both ends are tested, as an edge that is closed at `from` must move with both.
    if (edge->start() == &from) edge->set_start(&to);
    if (edge->end() == &from) edge->set_end(&to);
  }
}

std::vector<EDGE*> edgesAtEither(const VERTEX* a, const VERTEX* b) {
  // An ENTITY_LIST holds an entity once, so an edge that joins `a` and `b` is not repeated.
  ENTITY_LIST edges(edgesOf(a));
  edges.add_all(edgesOf(b));
  return edges.to_vector<EDGE>();
}

std::vector<EDGE*> commonEdges(const VERTEX* a, const VERTEX* b) {
  return common(edgesOf(a), edgesOf(b));
}

void dropCoedge(COEDGE& coedge) {
  // A coedge that leads to itself has no neighbour on that side. In a ring A, B, C, dropping B
  // links A with C. In an open wire A, B whose B leads to itself, dropping B makes A lead to
  // itself, and so A becomes the new end.
  COEDGE* next = coedge.next() == &coedge ? nullptr : coedge.next();
  COEDGE* previous = coedge.previous() == &coedge ? nullptr : coedge.previous();
  // The last coedge of an open wire leads to itself, or nowhere.
  if (previous) previous->set_next(coedge.next() == &coedge ? previous : next);
  if (next) next->set_previous(coedge.previous() == &coedge ? next : previous);
  // With no next coedge the loop's start becomes null, which is how collapseEdge recognises an
  // emptied loop. A wire falls back on the previous coedge instead.
  if (LOOP* loop = coedge.loop(); loop && loop->start() == &coedge) loop->set_start(next);
  if (WIRE* wire = coedge.wire(); wire && wire->coedge() == &coedge)
    wire->set_coedge(next ? next : previous);
  coedge.lose();
}

void collapseEdge(EDGE& edge, VERTEX* gone, VERTEX& kept) {
  // Fans and loops are reached through the edge and its coedges, so both lists must be taken
  // before these are lost.
  const std::vector<EDGE*> around = edgesAtEither(gone, &kept);
  const std::vector<LOOP*> loops = loopsOf(&edge);
  Qe_EdgeProcessor::replaceVertex(gone, &kept, &edge);
  // Walks a copy of the list, because dropCoedge loses the coedges on the way.
  for (COEDGE* coedge : coedgesOf(edge).to_vector()) dropCoedge(*coedge);
  edge.lose();
  set_fans(kept, around);
  if (!kept.edge()) kept.lose();
  for (LOOP* loop : loops) {
    if (!loop->start()) removeEmptyLoop(*loop);
  }
}

namespace {

/// Whether the edge is plainly longer than `tolerance`, by the points at its ends and its middle: a
/// curve is never shorter than a polygon through its points. Twice the tolerance leaves room for
/// the error of a length that is summed from samples.
bool plainlyLonger(const EDGE& edge, double tolerance) {
  const ZEQinterval range = edge.param_range();
  if (!edge.geometry() || !range.finite()) return false;
  bool longer = false;
  errorTrap([&] {
    const ZEQposition middle = edge.position_at(range.mid_pt());
    longer = distance(edge.position_at(range.start_pt()), middle) +
                 distance(middle, edge.position_at(range.end_pt())) >
             2 * tolerance;
  });
  return longer;
}

}  // namespace

// Goes from cheap tests to the costly one: coincident control points settle it as true, a long
// polygon through three points as false, and only the rest need length(). With tolerance 0.01, a
// polygon of 0.03 exceeds 0.02 and ends the matter, while one of 0.015 goes on to length(). An
// error there gives false.
bool Qe_EdgeProcessor::isEdgeCurveDegenerate(Qe_EdgeTag* edge, double tolerance) {
  if (!edge) return false;
  const intcurve* spline = IntcurveOf(entityOf(edge));
  if (spline && controlPointsCoincide(*spline)) return true;
  if (plainlyLonger(*entityOf(edge), tolerance)) return false;
  bool degenerate = false;
  errorTrap([&] { degenerate = Gk_Func::equal(entityOf(edge)->length(), 0, tolerance); });
  return degenerate;
}

bool Qe_EdgeProcessor::sameEdgeGroup(VERTEX* vertex, EDGE* first, EDGE* second) {
  if (!vertex || !first || !second || !first->coedge() || !second->coedge()) return false;
  return first == second || std::ranges::count(fanAt(*vertex, *first), second) > 0;
}

bool Qe_EdgeProcessor::removeEdgeGroup(VERTEX* vertex, EDGE* edge) {
  if (!vertex || !edge || !edge->coedge()) return false;
  // Success is read from the count, so a group of which the vertex lists no edge gives false.
  const int before = vertex->count_edges();
  for (const EDGE* member : fanAt(*vertex, *edge)) vertex->delete_edge(member);
  return vertex->count_edges() < before;
}

void Qe_EdgeProcessor::replaceVertex(VERTEX* oldVertex, VERTEX* newVertex, EDGE* edge,
                                     bool* facesMeetAtVertex) {
  if (!oldVertex || !newVertex || oldVertex == newVertex) return;
  // Faces and edges are collected before the group is removed and the ends are moved, both of
  // which change what a walk would find.
  const std::vector<FACE*> faces = facesOf(edge);
  const std::vector<EDGE*> edges = edgesEndingAt(*oldVertex, edge);
  removeEdgeGroup(oldVertex, edge);
  merge_attrib(newVertex, oldVertex);
  moveEdgeEnds(edges, *oldVertex, *newVertex);
  for (EDGE* entry : oldVertex->edges()) {
    if (entry == edge) break;
    newVertex->add_edge(entry);
  }
  // Written only when the edge had exactly two faces; otherwise the caller's value stands, so it
  // should be set beforehand.
  if (facesMeetAtVertex && faces.size() == 2)
    *facesMeetAtVertex = meetAtOneVertex(faces[0], faces[1], edge, newVertex);
  oldVertex->lose();
}

Qe_VertexTag* Qe_EdgeProcessor::removeEdge(Qe_EdgeTag* tag, bool retolerize) {
  EDGE* edge = entityOf(tag);
  if (!edge) return nullptr;
  VERTEX *kept = edge->start(), *gone = edge->end();
  // The end with the larger tolerance is kept: with 0.001 at the start and 0.01 at the end, the
  // end stays. On a tie the start stays.
  if (required(gone).get_tolerance() > required(kept).get_tolerance()) std::swap(kept, gone);
  collapseEdge(*edge, gone, *kept);
  // collapseEdge loses `kept` as well when no other edge meets there, and then there is nothing to
  // retolerize.
  if (retolerize && !kept->is_lost()) {
    update_vertex_tolerance(kept);
    for (EDGE* other : edgesOf(kept)) tagOf(other)->setTolerance(nullptr, true);
  }
  return tagOf(kept);
}
