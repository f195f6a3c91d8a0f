/*
 * Links vertices, edges and coedges, and evaluates edges through their curves. An edge's
 * parameters run in its own direction, so a reversed edge negates the curve's; a coedge applies
 * its sense to the edge's in the same way. An edge without an explicit range derives one from its
 * vertices and keeps it in a small cache that threads can read side by side. The coedges of an
 * edge form a partner ring, which is rebuilt whole whenever one joins or leaves.
 */
#include "kernel/topology/edge.h"

#include <algorithm>

#include "kernel/geometry/entities.h"
#include "kernel/topology/walk.h"

void VERTEX::set_geometry(APOINT* geometry) { set_counted(geometry_, geometry); }

const ZEQposition& VERTEX::position() const {
  return required(geometry_, API_BAD_GEOMETRY).coords();
}

bool VERTEX::edge_linked(const EDGE* edge) const { return std::ranges::count(edges_, edge) > 0; }

// Null leaves the vertex with no edges, since add_edge ignores it.
void VERTEX::set_edge(EDGE* edge) {
  backup();
  edges_.clear();
  add_edge(edge);
}

void VERTEX::add_edge(EDGE* edge) {
  if (!edge || edge_linked(edge)) return;
  backup();
  edges_.push_back(edge);
}

void VERTEX::delete_edge(const EDGE* edge) {
  if (!edge_linked(edge)) return;
  backup();
  std::erase(edges_, edge);
}

ENTITY* VERTEX::owner() const { return edge(); }

void VERTEX::copy_scan(ENTITY_LIST& list) const {
  // The edges aren't listed, though visit_links offers them: a vertex copied by itself comes out
  // without edges.
  ENTITY::copy_scan(list);
  list.add(geometry_);
}

void VERTEX::visit_links(link_visitor& visit) {
  visit(geometry_, true);
  visit(edges_);
}

EDGE::EDGE(VERTEX* start, VERTEX* end, CURVE* geometry, REVBIT sense,
           std::optional<ZEQinterval> range)
    : start_(start), end_(end), sense_(sense) {
  set_geometry(geometry);
  // Must follow set_geometry, which clears the range.
  range_ = range;
  for (VERTEX* vertex : {start, end}) {
    // A vertex that has an edge already isn't told of this one. Where start and end are one
    // vertex, the second pass finds the edge listed.
    if (vertex && !vertex->edge()) vertex->add_edge(this);
  }
}

ENTITY* EDGE::owner() const { return coedge_; }

void EDGE::set_start(VERTEX* start) { set(start_, start); }

void EDGE::set_end(VERTEX* end) { set(end_, end); }

void EDGE::set_geometry(CURVE* geometry) {
  set_counted(geometry_, geometry);
  // An explicit range is in the old curve's parameters and means nothing on the new one.
  set_param_range({});
}

void EDGE::set_sense(REVBIT sense) {
  // Setting the same sense again must not drop an explicit range.
  if (sense == sense_) return;
  set(sense_, sense);
  set_param_range({});
}

void EDGE::set_param_range(const std::optional<ZEQinterval>& range) { set(range_, range); }

ZEQinterval EDGE::param_range() const {
  // An explicit range comes before anything derived or kept.
  if (range_) return *range_;
  if (!geometry_) return {0, 0};
  const RangeFootprint footprint = range_footprint();
  if (const std::optional<ZEQinterval> found = found_.find(footprint)) return *found;
  const ZEQinterval range = range_between_vertices();
  found_.keep(footprint, range);
  return range;
}

EDGE::RangeFootprint EDGE::range_footprint() const {
  const auto pointOf = [](const VERTEX* vertex) { return vertex ? vertex->geometry() : nullptr; };
  return {this, geometry_, start_, end_, pointOf(start_), pointOf(end_)};
}

// A sequence lock: a reader takes what it read only when the sequence was even and the same before
// and after, so that the footprint and the range that it read were kept together.
std::optional<ZEQinterval> EDGE::RangeCache::find(const RangeFootprint& footprint) const {
  const std::uint32_t before = sequence_.load(std::memory_order_acquire);
  // Odd means that a writer is at work. A miss costs only a new computation, so the reader doesn't
  // wait.
  if (before % 2 != 0) return {};
  bool same = true;
  for (std::size_t i = 0; i < footprint.size(); ++i)
    same &= footprint_[i].load(std::memory_order_relaxed) == footprint[i];
  const double low = low_.load(std::memory_order_relaxed);
  const double high = high_.load(std::memory_order_relaxed);
  // Keeps the reads above from sliding past the second look at the sequence.
  std::atomic_thread_fence(std::memory_order_acquire);
  if (!same || sequence_.load(std::memory_order_relaxed) != before) return {};
  return ZEQinterval(low, high);
}

void EDGE::RangeCache::keep(const RangeFootprint& footprint, const ZEQinterval& range) {
  std::uint32_t before = sequence_.load(std::memory_order_relaxed);
  // The writer claims the cache by making the sequence odd, say 4 to 5, and leaves it at 6. One
  // that finds it taken gives up, as its caller has the range anyway.
  if (before % 2 != 0 ||
      !sequence_.compare_exchange_strong(before, before + 1, std::memory_order_relaxed))
    return;
  // A reader that sees any value stored below will also see that the sequence has moved on, and
  // discard what it read.
  std::atomic_thread_fence(std::memory_order_release);
  for (std::size_t i = 0; i < footprint.size(); ++i)
    footprint_[i].store(footprint[i], std::memory_order_relaxed);
  low_.store(range.start_pt(), std::memory_order_relaxed);
  high_.store(range.end_pt(), std::memory_order_relaxed);
  sequence_.store(before + 2, std::memory_order_release);
}

ZEQinterval EDGE::range_between_vertices() const {
  if (!geometry_) return {0, 0};
  const curve& c = geometry_->equation();
  // A curve range of 2 to 5 is -5 to -2 on a reversed edge.
  const auto inEdgeDirection = [&](const ZEQinterval& r) { return sense_ == FORWARD ? r : -r; };
  const ZEQinterval whole = c.param_range();
  if (!start_ || !end_ || !start_->geometry() || !end_->geometry()) return inEdgeDirection(whole);

  // In the curve's order, not the edge's: a reversed edge ends where its stretch of the curve
  // begins.
  const VERTEX& first = *(sense_ == FORWARD ? start_ : end_);
  const VERTEX& last = *(sense_ == FORWARD ? end_ : start_);
  const auto paramOf = [&](const VERTEX& v, double guess) {
    // The guess helps where one point has two parameters, as at the seam of a closed curve; an
    // unbounded curve has no ends to offer.
    return c.param(v.position(), whole.finite() ? std::optional(guess) : std::nullopt);
  };
  const double low = paramOf(first, whole.start_pt());
  double high = paramOf(last, whole.end_pt());
  if (const double period = c.param_period(); period > 0) {
    // Both ends at parameter 1 with a period of 6.28 give 1 to 7.28 rather than an empty range.
    // Two vertices at one point count as a full turn too.
    const bool goesRound = closed() || same_point(first.position(), last.position());
    high = goesRound ? low + period : wrap_period(high, low, period);
  } else if (closed() && c.closed()) {
    // With no period to add, one vertex can't tell the two ends apart, so the whole curve is
    // taken.
    return inEdgeDirection(whole);
  }
  return inEdgeDirection({low, high});
}

ZEQposition EDGE::position_at(double t) const {
  // An edge without a curve stays at its start vertex for every t.
  if (!geometry_) return required(start_, API_BAD_GEOMETRY).position();
  return geometry_->equation().eval_position(sign_of(sense_) * t);
}

ZEQunit_vector EDGE::direction_at(double t) const {
  if (!geometry_) return {};
  // Looks from the side nearer the middle, so that the ends are evaluated within the edge: on a
  // forward edge from 0 to 4, above at 0 and below at 4.
  const bool fromAbove = (t < param_range().mid_pt()) == (sense_ == FORWARD);
  const ZEQunit_vector along = geometry_->equation().eval_direction(
      sign_of(sense_) * t, fromAbove ? evaluate_curve_above : evaluate_curve_below);
  return sense_ == FORWARD ? along : -along;
}

double EDGE::length() const {
  const ZEQinterval range = curve_range();
  // Zero also stands for an unbounded edge, not just for one without a curve.
  if (!geometry_ || !range.finite()) return 0;
  return std::abs(geometry_->equation().length(range.start_pt(), range.end_pt()));
}

void EDGE::copy_scan(ENTITY_LIST& list) const {
  ENTITY::copy_scan(list);
  list.add(start_);
  list.add(end_);
  list.add(geometry_);
}

void EDGE::visit_links(link_visitor& visit) {
  visit(start_);
  visit(end_);
  visit(coedge_);
  visit(geometry_, true);
}

COEDGE::COEDGE(EDGE* edge, REVBIT sense, COEDGE* previous, COEDGE* next)
    : edge_(edge), sense_(sense) {
  if (previous) link_coedges(*previous, *this);
  if (next) link_coedges(*this, *next);
  if (!edge) return;
  // Gathered before this coedge joins; added last, it leaves the edge's first coedge in place.
  std::vector<COEDGE*> ring = coedgesOf(*edge).to_vector();
  ring.push_back(this);
  set_partner_ring(*edge, ring);
}

// Loop and wire share one owner field, so at most one of the two is non-null.
LOOP* COEDGE::loop() const { return as<LOOP>(owner_); }
WIRE* COEDGE::wire() const { return as<WIRE>(owner_); }
FACE* COEDGE::face() const { return loop() ? loop()->face() : nullptr; }
void COEDGE::set_geometry(PCURVE* geometry) { set_counted(geometry_, geometry); }
void COEDGE::set_loop(LOOP* loop) { set_owner(loop); }
void COEDGE::set_wire(WIRE* wire) { set_owner(wire); }

void COEDGE::reverse() {
  set_sense(opposite(sense_));
  // Only this coedge's links are swapped; its neighbours must be reversed as well for the chain to
  // agree.
  std::swap(next_, previous_);
  // A new PCURVE, because the counted one may have other users.
  if (geometry_) set_geometry(new PCURVE(pcurve(geometry_->equation()).negate()));
}

ZEQinterval COEDGE::param_range() const {
  const ZEQinterval range = required(edge_).param_range();
  // An edge range of 2 to 5 reads -5 to -2 here, and position_at(-5) leads back to the edge's 5.
  return sense_ == FORWARD ? range : -range;
}

ZEQposition COEDGE::position_at(double t) const {
  return required(edge_).position_at(sign_of(sense_) * t);
}

ZEQunit_vector COEDGE::direction_at(double t) const {
  const ZEQunit_vector along = required(edge_).direction_at(sign_of(sense_) * t);
  return sense_ == FORWARD ? along : -along;
}

void COEDGE::copy_scan(ENTITY_LIST& list) const {
  ENTITY::copy_scan(list);
  list.add(edge_);
  list.add(geometry_);
}

void COEDGE::visit_links(link_visitor& visit) {
  visit(next_);
  visit(previous_);
  visit(partner_);
  visit(edge_);
  visit(owner_);
  visit(geometry_, true);
}

void set_partner_ring(EDGE& edge, const std::vector<COEDGE*>& ring) {
  for (size_t i = 0; i < ring.size(); ++i) {
    ring[i]->set_edge(&edge);
    // Three coedges link a to b to c to a; a lone one gets null, not itself. Coedges left out of
    // the ring aren't touched.
    ring[i]->set_partner(ring.size() > 1 ? ring[(i + 1) % ring.size()] : nullptr);
  }
  edge.set_coedge(ring.empty() ? nullptr : ring.front());
}

void detach_from_edge(COEDGE& coedge) {
  if (EDGE* edge = coedge.edge(); edge && !edge->is_lost()) {
    std::vector<COEDGE*> ring = coedgesOf(*edge).to_vector();
    std::erase_if(ring, [&](const COEDGE* c) { return c == &coedge || c->is_lost(); });
    set_partner_ring(*edge, ring);
  }
  // The new ring leaves this coedge out, so its old partner link is cleared here. Its link to the
  // edge stays.
  coedge.set_partner(nullptr);
}
