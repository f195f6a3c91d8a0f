#include "kernel/queries/gap_limit.h"

#include <algorithm>
#include <limits>
#include <vector>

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

/// The size of the body of a vertex or an edge, as the body stands: the diagonal of the box of the
/// body's curves and surfaces, and of the curves of the entity's own edges, which the walk down
/// from a damaged body may miss.
double sizeOf(const BODY& body, const std::vector<EDGE*>& own) {
  ZEQbox box = get_geometry_box(&body);
  for (const EDGE* edge : own) box |= get_curve_box(edge);
  return box.diagonal().len();
}

/// Points of a curve lie in the box of the curve but for rounding, or, where the box is worked out
/// from samples, for what it misses between them: the share of a body's size taken of half the
/// extent of such points is surely within the share taken of the size itself.
constexpr double kSurelyWithin = 0.5 * kTolerableBodyShare;

/// Adds the points of the edge's curve at the ends of its range, and in its middle where both ends
/// are at one vertex.
void addCurvePoints(const EDGE& edge, ZEQbox& box) {
  if (!edge.geometry()) return;
  const ZEQinterval range = edge.param_range();
  if (range.empty() || !range.finite()) return;
  box |= edge.start_pos();
  box |= edge.end_pos();
  if (edge.closed()) box |= edge.mid_pos();
}

/// A vertex or an edge, with the edges at its vertices, each walk made once.
class limit_site {
 public:
  explicit limit_site(const ENTITY* entity) : vertex_(as<VERTEX>(entity)), edge_(as<EDGE>(entity)) {
    if (vertex_) {
      atStart_ = edgesOf(vertex_);
    } else if (edge_) {
      if (edge_->start()) atStart_ = edgesOf(edge_->start());
      if (edge_->end()) atEnd_ = edgesOf(edge_->end());
    }
  }

  /// Whether it is a vertex or an edge: only those have a limit.
  bool limited() const { return vertex_ || edge_; }
  const ENTITY* entity() const { return vertex_ ? static_cast<const ENTITY*>(vertex_) : edge_; }
  /// The edges whose curves count towards the size of its body.
  std::vector<EDGE*> own() const {
    return vertex_ ? atStart_
           : edge_ ? std::vector{const_cast<EDGE*>(edge_)}
                   : std::vector<EDGE*>{};
  }

  /// What the share of edges is taken of, by lengths or by chords; 0 when nothing there has a
  /// size.
  double reach(edge_measure measure) const {
    if (vertex_) {
      const double longest = longestOf(atStart_, measure);
      return longest > 0 || measure == chordOf ? longest : faceSizeAt();
    }
    if (!edge_) return 0;
    const double own = measure(edge_);
    const double atStart = edge_->start() ? longestOf(atStart_, measure) : own;
    const double atEnd = edge_->end() ? longestOf(atEnd_, measure) : own;
    return std::max(own, std::min(atStart, atEnd));
  }

 private:
  static double longestOf(const std::vector<EDGE*>& edges, edge_measure measure) {
    double longest = 0;
    for (const EDGE* edge : edges) longest = std::max(longest, measure(edge));
    return longest;
  }

  /// The size of the faces round a vertex whose edges have no length.
  double faceSizeAt() const {
    ZEQbox box;
    for (const EDGE* edge : atStart_) {
      for (const COEDGE* coedge : coedgesOf(*edge)) {
        if (coedge->loop() && coedge->loop()->face())
          box |= get_geometry_box(coedge->loop()->face());
      }
    }
    return box.diagonal().len();
  }

  const VERTEX* vertex_;
  const EDGE* edge_;
  /// The edges at a vertex, or at an edge's start; those at an edge's end.
  std::vector<EDGE*> atStart_, atEnd_;
};

/// Whether `value` is within `kTolerableBodyShare` of the size of the site's body; always outside
/// a body. The size takes a walk over all the body's faces, and is found only for a value that
/// points of curves leave in doubt: first those of the site's own edges, then the ends of every
/// edge of the body.
bool withinBodyShare(const limit_site& site, double value) {
  const BODY* body = bodyOf(site.entity());
  if (!body) return true;
  ZEQbox points;
  const auto surelyWithin = [&] { return value <= kSurelyWithin * points.diagonal().len(); };
  const std::vector<EDGE*> own = site.own();
  for (const EDGE* edge : own) {
    addCurvePoints(*edge, points);
    if (surelyWithin()) return true;
  }
  for (const EDGE* edge : edgesOf(body)) addCurvePoints(*edge, points);
  if (surelyWithin()) return true;
  const double size = sizeOf(*body, own);
  return !(size > 0) || value <= kTolerableBodyShare * size;
}

/// `kTolerableBodyShare` of the size of the site's body; unbounded outside a body.
double bodyLimitOf(const limit_site& site) {
  const BODY* body = bodyOf(site.entity());
  const double size = body ? sizeOf(*body, site.own()) : 0;
  return size > 0 ? kTolerableBodyShare * size : kUnbounded;
}

double shareOf(double reach) { return reach > 0 ? kTolerableShare * reach : kUnbounded; }

double limitOf(const ENTITY* entity) {
  const limit_site site(entity);
  if (!site.limited()) return kUnbounded;
  return std::min(shareOf(site.reach(lengthOf)), bodyLimitOf(site));
}

/// Whether `value` is within the limit, judged by the chords first, and by the body's size only
/// where the site's own edges leave that in doubt.
bool withinLimit(const ENTITY* entity, double value) {
  const limit_site site(entity);
  if (!site.limited()) return true;
  const bool withinShare =
      value <= kTolerableShare * site.reach(chordOf) || value <= shareOf(site.reach(lengthOf));
  return withinShare && withinBodyShare(site, value);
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
