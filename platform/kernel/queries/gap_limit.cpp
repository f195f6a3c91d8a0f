#include "kernel/queries/gap_limit.h"

#include <algorithm>
#include <limits>

#include "kernel/topology/edge.h"
#include "kernel/topology/walk.h"

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

double lengthOf(const EDGE* edge) { return edge->length(); }

/// No more than the edge's length, and much cheaper to find.
double chordOf(const EDGE* edge) {
  const VERTEX *start = edge->start(), *end = edge->end();
  if (!start || !end || !start->geometry() || !end->geometry()) return 0;
  return distance(start->position(), end->position());
}

using edge_measure = double (*)(const EDGE*);

double longestEdgeAt(const VERTEX* vertex, edge_measure measure) {
  double longest = 0;
  if (vertex) {
    for (const EDGE* edge : edgesOf(vertex)) longest = std::max(longest, measure(edge));
  }
  return longest;
}

/// What the limit is a share of, by lengths or by chords; 0 when nothing there has a length.
double reachOf(const ENTITY* entity, edge_measure measure) {
  if (const auto* vertex = as<VERTEX>(entity)) return longestEdgeAt(vertex, measure);
  const auto* edge = as<EDGE>(entity);
  if (!edge) return 0;
  const double own = measure(edge);
  const auto reachAt = [&](const VERTEX* end) { return end ? longestEdgeAt(end, measure) : own; };
  return std::max(own, std::min(reachAt(edge->start()), reachAt(edge->end())));
}

double shareOf(double reach) { return reach > 0 ? kTolerableShare * reach : kUnbounded; }

/// Whether `value` is within `share` of the reach, judged by the chords first.
bool withinShare(const ENTITY* entity, double value, double share) {
  if (!is_VERTEX(entity) && !is_EDGE(entity)) return true;
  if (value <= share * reachOf(entity, chordOf)) return true;
  const double reach = reachOf(entity, lengthOf);
  return reach <= 0 || value <= share * reach;
}

}  // namespace

double tolerable_gap(const VERTEX* vertex) { return shareOf(reachOf(vertex, lengthOf)); }
double tolerable_gap(const EDGE* edge) { return shareOf(reachOf(edge, lengthOf)); }
double tolerable_gap(const ENTITY* entity) { return shareOf(reachOf(entity, lengthOf)); }

bool within_tolerable_gap(const ENTITY* entity, double gap) {
  return withinShare(entity, gap, kTolerableShare);
}

bool swallows(const ENTITY* entity, double tolerance) {
  return !withinShare(entity, tolerance, kSwallowingShare);
}

bool may_merge(const VERTEX& a, const VERTEX& b) {
  if (!a.geometry() || !b.geometry()) return true;
  const double apart = distance(a.position(), b.position());
  return within_tolerable_gap(&a, apart) && within_tolerable_gap(&b, apart);
}
