#include "kernel/queries/gap_limit.h"

#include <algorithm>
#include <limits>

#include "kernel/topology/edge.h"
#include "kernel/topology/walk.h"

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

double longestEdgeAt(const VERTEX* vertex) {
  double longest = 0;
  if (vertex) {
    for (const EDGE* edge : edgesOf(vertex)) longest = std::max(longest, edge->length());
  }
  return longest;
}

double shareOf(double reach) { return reach > 0 ? kTolerableShare * reach : kUnbounded; }

}  // namespace

double tolerable_gap(const VERTEX* vertex) { return shareOf(longestEdgeAt(vertex)); }

double tolerable_gap(const EDGE* edge) {
  if (!edge) return kUnbounded;
  const double own = edge->length();
  const auto reachAt = [&](const VERTEX* end) { return end ? longestEdgeAt(end) : own; };
  return shareOf(std::max(own, std::min(reachAt(edge->start()), reachAt(edge->end()))));
}

bool may_merge(const VERTEX& a, const VERTEX& b) {
  if (!a.geometry() || !b.geometry()) return true;
  const double apart = distance(a.position(), b.position());
  return apart <= tolerable_gap(&a) && apart <= tolerable_gap(&b);
}

double tolerable_gap(const ENTITY* entity) {
  if (const auto* vertex = as<VERTEX>(entity)) return tolerable_gap(vertex);
  if (const auto* edge = as<EDGE>(entity)) return tolerable_gap(edge);
  return kUnbounded;
}
