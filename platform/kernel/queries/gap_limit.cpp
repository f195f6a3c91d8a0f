#include "kernel/queries/gap_limit.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "kernel/queries/boxes.h"
#include "kernel/topology/edge.h"
#include "kernel/topology/walk.h"

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();
/// The tolerizer's margin over a gap, times the slack between two measures of it.
constexpr double kClaimedMargin = 1.05 * 1.05;

double lengthOf(const EDGE* edge) { return edge->length(); }

/// No more than the edge's length, and much cheaper to find.
double chordOf(const EDGE* edge) {
  const VERTEX *start = edge->start(), *end = edge->end();
  if (!start || !end || !start->geometry() || !end->geometry()) return 0;
  return distance(start->position(), end->position());
}

using edge_measure = double (*)(const EDGE*);

double sizeOf(const ENTITY* entity) { return get_geometry_box(entity).diagonal().len(); }

/// The sizes of bodies, each kept while the body itself keeps its version: the repairs that change
/// a body's geometry without changing the body move it by no more than the gaps that they close.
class body_sizes {
 public:
  double of(const BODY* body) {
    {
      const std::lock_guard lock(mutex_);
      const auto known = sizes_.find(body);
      if (known != sizes_.end() && known->second.version == body->version())
        return known->second.size;
    }
    const double size = sizeOf(body);
    const std::lock_guard lock(mutex_);
    if (sizes_.size() >= kKept) sizes_.clear();
    sizes_[body] = {body->version(), size};
    return size;
  }

 private:
  static constexpr std::size_t kKept = 4096;
  struct known_size {
    std::uint64_t version;
    double size;
  };
  std::mutex mutex_;
  std::unordered_map<const BODY*, known_size> sizes_;
};

/// `kTolerableBodyShare` of the size of the entity's body; unbounded outside a body.
double bodyLimitOf(const ENTITY* entity) {
  static body_sizes sizes;
  const BODY* body = bodyOf(entity);
  const double size = body ? sizes.of(body) : 0;
  return size > 0 ? kTolerableBodyShare * size : kUnbounded;
}

/// The size of the faces round a vertex whose edges have no length.
double faceSizeAt(const VERTEX* vertex) {
  ZEQbox box;
  for (const EDGE* edge : edgesOf(vertex)) {
    for (const COEDGE* coedge : coedgesOf(*edge)) {
      if (coedge->loop() && coedge->loop()->face()) box |= get_geometry_box(coedge->loop()->face());
    }
  }
  return box.diagonal().len();
}

double longestEdgeAt(const VERTEX* vertex, edge_measure measure) {
  double longest = 0;
  if (vertex) {
    for (const EDGE* edge : edgesOf(vertex)) longest = std::max(longest, measure(edge));
  }
  return longest;
}

/// What the share of edges is taken of, by lengths or by chords; 0 when nothing there has a size.
double reachOf(const ENTITY* entity, edge_measure measure) {
  if (const auto* vertex = as<VERTEX>(entity)) {
    const double longest = longestEdgeAt(vertex, measure);
    return longest > 0 || measure == chordOf ? longest : faceSizeAt(vertex);
  }
  const auto* edge = as<EDGE>(entity);
  if (!edge) return 0;
  const double own = measure(edge);
  const auto reachAt = [&](const VERTEX* end) { return end ? longestEdgeAt(end, measure) : own; };
  return std::max(own, std::min(reachAt(edge->start()), reachAt(edge->end())));
}

double shareOf(double reach) { return reach > 0 ? kTolerableShare * reach : kUnbounded; }

double limitOf(const ENTITY* entity) {
  if (!is_VERTEX(entity) && !is_EDGE(entity)) return kUnbounded;
  return std::min(shareOf(reachOf(entity, lengthOf)), bodyLimitOf(entity));
}

/// Whether `value` is within the limit, judged by the chords first.
bool withinLimit(const ENTITY* entity, double value) {
  if (!is_VERTEX(entity) && !is_EDGE(entity)) return true;
  if (value > bodyLimitOf(entity)) return false;
  if (value <= kTolerableShare * reachOf(entity, chordOf)) return true;
  return value <= shareOf(reachOf(entity, lengthOf));
}

}  // namespace

double tolerable_gap(const VERTEX* vertex) { return limitOf(vertex); }
double tolerable_gap(const EDGE* edge) { return limitOf(edge); }
double tolerable_gap(const ENTITY* entity) { return limitOf(entity); }

bool within_tolerable_gap(const ENTITY* entity, double gap) { return withinLimit(entity, gap); }

bool swallows(const ENTITY* entity, double tolerance) {
  return !withinLimit(entity, tolerance / kClaimedMargin);
}

bool may_merge(const VERTEX& a, const VERTEX& b) {
  if (!a.geometry() || !b.geometry()) return true;
  const double apart = distance(a.position(), b.position());
  return within_tolerable_gap(&a, apart) && within_tolerable_gap(&b, apart);
}
