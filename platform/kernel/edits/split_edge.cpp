#include "kernel/edits/split_edge.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/surgery.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/state/api_block.h"

namespace {

/// Puts `piece` beside `coedge`, at its end or its start.
void insertInRing(COEDGE& coedge, COEDGE& piece, bool atEnd) {
  piece.set_owner(coedge.owner());
  if (COEDGE* beyond = atEnd ? coedge.next() : coedge.previous()) {
    atEnd ? link_coedges(piece, *beyond) : link_coedges(*beyond, piece);
  }
  atEnd ? link_coedges(coedge, piece) : link_coedges(piece, coedge);
}

/// The same in a wire, where the coedges `around` the far vertex may run either way.
void insertInWire(COEDGE& coedge, COEDGE& piece, bool atEnd, const std::vector<COEDGE*>& around) {
  piece.set_owner(coedge.owner());
  const VERTEX* vertex = atEnd ? piece.end() : piece.start();
  COEDGE* beyond = atEnd ? coedge.next() : coedge.previous();
  if (beyond == &coedge) beyond = &piece;
  atEnd ? piece.set_next(beyond) : piece.set_previous(beyond);
  for (COEDGE* other : around) {
    if (other->end() == vertex && other->next() == &coedge) other->set_next(&piece);
    if (other->start() == vertex && other->previous() == &coedge) other->set_previous(&piece);
  }
  atEnd ? link_coedges(coedge, piece) : link_coedges(piece, coedge);
}

/// Shares the pcurve of `coedge` between it and `piece`, which meet at their parameter `t`.
void sharePcurve(COEDGE& coedge, COEDGE& piece, double t) {
  if (!coedge.geometry() || coedge.geometry()->equation().undefined()) return;
  pcurve kept = coedge.geometry()->equation(), cut = kept;
  const double slack = reach_of(*coedge.edge()) + std::max(ZEQresfit, kept.fitol());
  const bool inStep =
      same_point(kept.surf().eval_position(kept.eval_position(t)), coedge.position_at(t), slack);
  if (inStep && kept.trim(coedge.param_range()) && cut.trim(piece.param_range())) {
    coedge.set_geometry(new PCURVE(kept));
    piece.set_geometry(new PCURVE(cut));
  } else {
    renew_pcurve(coedge);
    renew_pcurve(piece);
  }
}

double nearestParameter(const EDGE& edge, const ZEQposition& point) {
  const curve& along = required(edge.geometry(), API_BAD_GEOMETRY).equation();
  return sign_of(edge.sense()) * along.closest_point(point, edge.curve_range()).param;
}

/// Whether the piece between two parameters would lie within `reach` of its end at `from`.
bool vanishes(const EDGE& edge, double from, double to, double reach) {
  const ZEQposition end = edge.position_at(from);
  return same_point(end, edge.position_at(to), reach) &&
         same_point(end, edge.position_at((from + to) / 2), reach);
}

/// `t`, brought into the edge's range across a period, once it is checked to lie inside the
/// range and at the vertex.
double cutParameter(EDGE* edge, VERTEX* vertex, double t) {
  if (!has_curve(&required(edge))) sys_error(API_BAD_GEOMETRY, "the edge has no curve");
  const ZEQinterval range = edge->param_range();
  const double period = edge->geometry()->equation().param_period();
  if (!range.contains(t)) t = wrap_period(t, range.start_pt(), period);
  const double allowed = ZEQresfit + edge->get_tolerance() + required(vertex).get_tolerance();
  if (!range.widened(-ZEQresmch).contains(t) ||
      !same_point(edge->position_at(t), vertex->position(), allowed)) {
    sys_error(API_BAD_ARGUMENT, "the vertex is not inside the edge");
  }
  return t;
}

/// The coedges of other wire edges at `end`, when `edge` is in a wire.
std::vector<COEDGE*> otherWireCoedgesAt(VERTEX& end, const EDGE& edge) {
  std::vector<COEDGE*> found;
  if (!edge.coedge() || edge.coedge()->loop()) return found;
  for (COEDGE* other : coedgesOf(&end)) {
    if (other->edge() != &edge && !other->loop()) found.push_back(other);
  }
  return found;
}

/// Ends the edge at `vertex`, its parameter `t`, and returns the piece from there to its old end.
EDGE* cutAt(EDGE& edge, VERTEX& vertex, double t) {
  const ZEQinterval range = edge.param_range();
  EDGE* piece = edge_like(edge, &vertex, edge.end(), {t, range.end_pt()});
  edge.set_end(&vertex);
  edge.set_param_range(ZEQinterval(range.start_pt(), t));
  return piece;
}

using CoedgeHalves = std::vector<std::pair<COEDGE*, COEDGE*>>;

/// Gives `piece` a coedge beside each of `edge`'s: in its loop, or in its wire, which is taken
/// for a ring when `wireIsRing`.
CoedgeHalves addPieceCoedges(EDGE& edge, EDGE& piece, bool wireIsRing,
                             const std::vector<COEDGE*>& wiresAtEnd) {
  CoedgeHalves halves;
  for (COEDGE* coedge : coedgesOf(edge).to_vector()) {
    COEDGE* made = new_coedge(piece, coedge->sense());
    const bool atEnd = coedge->sense() == FORWARD;
    if (coedge->loop() || wireIsRing) {
      insertInRing(*coedge, *made, atEnd);
    } else {
      insertInWire(*coedge, *made, atEnd, wiresAtEnd);
    }
    halves.emplace_back(coedge, made);
  }
  return halves;
}

/// Orders the edges at `vertex` again, `added` among them; those that no longer end there drop
/// out. A closed edge's pieces share a fan at its vertex only where their coedges follow one
/// another there: a loop that runs round it both ways leaves them in two.
void refanWith(VERTEX& vertex, std::initializer_list<EDGE*> added) {
  std::vector<EDGE*> edges = vertex.edges();
  edges.insert(edges.end(), added);
  set_fans(vertex, edges);
}

/// Each coedge's pcurve and attributes, shared with its half on the piece, which starts at `t`.
void shareHalves(const CoedgeHalves& halves, double t, ENTITY_LIST* newCoedges) {
  for (const auto& [coedge, made] : halves) {
    sharePcurve(*coedge, *made, sign_of(coedge->sense()) * t);
    split_attrib(coedge, made);
    if (newCoedges) newCoedges->add(made);
  }
}

}  // namespace

EDGE* sg_split_edge_at_vertex(EDGE* edge, VERTEX* vertex, double t, ENTITY_LIST* newCoedges) {
  t = cutParameter(edge, vertex, t);
  VERTEX& oldEnd = required(edge->end());
  const std::vector<COEDGE*> wiresAtEnd = otherWireCoedgesAt(oldEnd, *edge);
  const bool wasListed = oldEnd.edge_linked(edge);
  const bool wasClosed = edge->closed();
  EDGE* piece = cutAt(*edge, *vertex, t);

  const CoedgeHalves halves =
      addPieceCoedges(*edge, *piece, wasClosed && wiresAtEnd.empty(), wiresAtEnd);
  if (wasListed) refanWith(oldEnd, {piece});
  refanWith(*vertex, {edge, piece});
  shareHalves(halves, t, newCoedges);
  split_attrib(edge, piece);
  return piece;
}

EDGE* sg_split_edge_at_vertex(EDGE* edge, VERTEX* vertex) {
  return sg_split_edge_at_vertex(edge, vertex,
                                 nearestParameter(required(edge), required(vertex).position()));
}

std::vector<EDGE*> split_edge_at(EDGE& edge, std::vector<double> parameters) {
  // From the far end, so that what is left to cut is always `edge`.
  std::ranges::sort(parameters, std::greater());
  std::vector<EDGE*> pieces;
  for (const double t : parameters) {
    const ZEQinterval range = edge.param_range();
    if (!range.contains(t) || vanishes(edge, range.start_pt(), t, reach_of(*edge.start())) ||
        vanishes(edge, range.end_pt(), t, reach_of(*edge.end()))) {
      continue;
    }
    VERTEX* vertex = new_vertex(edge.position_at(t), edge.get_tolerance());
    pieces.push_back(sg_split_edge_at_vertex(&edge, vertex, t));
  }
  std::ranges::reverse(pieces);
  return pieces;
}

outcome api_split_edge_at_disc(EDGE* edge, ENTITY_LIST& newEdges, int order) {
  return apiBlock([&] {
    if (!has_curve(&required(edge))) return;
    const curve& along = edge->geometry()->equation();
    std::vector<double> breaks = along.all_discontinuities(order);
    for (double& t : breaks) {
      t = wrap_period(sign_of(edge->sense()) * t, edge->start_param(), along.param_period());
    }
    newEdges.add_all(split_edge_at(*edge, breaks));
  });
}

void sg_split_edges_at_poles(ENTITY* entity) {
  for (const FACE* face : facesOf(&required(entity))) {
    if (!face->geometry()) continue;
    for (const surface_singularity& pole : face->geometry()->equation().singularities()) {
      for (EDGE* edge : edgesOf(face)) {
        if (!has_curve(edge)) continue;
        const double t = nearestParameter(*edge, pole.position);
        if (same_point(edge->position_at(t), pole.position, reach_of(*edge))) {
          split_edge_at(*edge, {t});
        }
      }
    }
  }
}

outcome api_split_edges_at_poles(ENTITY* entity) {
  return apiBlock([&] { sg_split_edges_at_poles(entity); });
}
