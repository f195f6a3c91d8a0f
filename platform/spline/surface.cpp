/*
 * Keeps a surface as two knot vectors and a net of weighted points, row after row with v running
 * fastest. The factories refuse bad input and clamp the knots. Changes to the knots of one
 * direction go through a `Strip`: `along` copies the net as seen in that direction, the strip is
 * edited, and `assign` stores it and finds anew whether the weights differ. Evaluation first
 * brings periodic parameters into the range, then picks a summation by derivative order and
 * degrees.
 */
#include "spline/surface.h"

#include <algorithm>

#include "spline/surface_sum.h"

namespace bspline {
namespace {

/// Tangents at a smaller angle than this continue one another.
constexpr double kSmoothSeam = 1e-6;

// Turns a net of `rows` by `columns` into one of `columns` by `rows`. With 2 rows of 3, the last
// point of the first row moves from index 2 to 2 * 2 + 0 = 4.
std::vector<Weighted> transposed(const std::vector<Weighted>& points, int rows, int columns) {
  std::vector<Weighted> result(points.size());
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) result[j * rows + i] = points[i * columns + j];
  }
  return result;
}

using Summation = void (*)(const std::array<Knots, 2>& knots, const Weighted* points, bool rational,
                           double u, double v, Side uSide, Side vSide, SurfaceDerivatives& result);

// The fallback for any degrees, read at run time. It has the signature of `Summation`, so that it
// is interchangeable with the fixed ones.
template <int Order>
void sumAnyDegrees(const std::array<Knots, 2>& knots, const Weighted* points, bool rational,
                   double u, double v, Side uSide, Side vSide, SurfaceDerivatives& result) {
  sumNet<Order>(knots[0].degree(), knots[1].degree(), knots, points, rational, u, v, uSide, vSide,
                result);
}

// Passes the degrees as types, so that they are constants within `sumNet`.
template <int Order, int UDegree, int VDegree>
void sumFixedDegrees(const std::array<Knots, 2>& knots, const Weighted* points, bool rational,
                     double u, double v, Side uSide, Side vSide, SurfaceDerivatives& result) {
  sumNet<Order>(Fixed<UDegree>(), Fixed<VDegree>(), knots, points, rational, u, v, uSide, vSide,
                result);
}

/// The degrees up to this are unrolled: the nets of fitted and blended surfaces often reach 5.
constexpr int kFixedDegrees = 5;

template <int Order, int... Degrees>
constexpr auto fixedSummations(std::integer_sequence<int, Degrees...>) {
  // Entry [u - 1][v - 1] sums degrees u by v.
  constexpr int kCount = sizeof...(Degrees);
  std::array<std::array<Summation, kCount>, kCount> table{};
  // `U` and `Degrees` count from 0, and the degrees from 1, hence the + 1 on both. The inner fold
  // fills one row, the outer one calls it for each row.
  const auto row = [&]<int U>(Fixed<U>) {
    ((table[U][Degrees] = sumFixedDegrees<Order, U + 1, Degrees + 1>), ...);
  };
  (row(Fixed<Degrees>()), ...);
  return table;
}

template <int Order>
Summation summation(int uDegree, int vDegree) {
  // One table for each order, built at compile time. Degrees 3 by 2 take entry [2][1]; 6 by 2 has
  // no entry and takes the general sum.
  static constexpr auto kFixed =
      fixedSummations<Order>(std::make_integer_sequence<int, kFixedDegrees>());
  const bool fixed =
      uDegree >= 1 && uDegree <= kFixedDegrees && vDegree >= 1 && vDegree <= kFixedDegrees;
  return fixed ? kFixed[uDegree - 1][vDegree - 1] : sumAnyDegrees<Order>;
}

}  // namespace

// `rational_` is computed from `points_` after the move, and may rewrite them, so the class must
// declare `points_` first. The net must not be empty, as its first weight is read.
Surface::Surface(Knots u, Knots v, std::vector<Weighted> points)
    : knots_{std::move(u), std::move(v)},
      points_(std::move(points)),
      rational_(normaliseWeights(points_)) {}

// Skips the pass over the weights: the caller vouches that all are exactly 1.
Surface::Surface(Knots u, Knots v, std::vector<Weighted> points, UnitWeights)
    : knots_{std::move(u), std::move(v)}, points_(std::move(points)), rational_(false) {}

std::optional<Surface> Surface::make(int uDegree, int vDegree, int uCount, int vCount,
                                     std::span<const Vec> points, std::span<const double> weights,
                                     std::span<const double> uKnots, std::span<const double> vKnots,
                                     double knotTolerance) {
  auto u = Knots::checked(uDegree, uKnots, uCount, knotTolerance);
  auto v = Knots::checked(vDegree, vKnots, vCount, knotTolerance);
  auto weighted = weigh(points, weights);
  // The product is taken in 64 bits, so that large counts cannot overflow an int and match by
  // accident.
  if (!u || !v || !weighted || std::ssize(points) != 1LL * uCount * vCount) return {};
  // Without given weights, `weigh` has set each to 1, which is what `kUnitWeights` promises.
  return clamped(weights.empty()
                     ? Surface(std::move(*u), std::move(*v), std::move(*weighted), kUnitWeights)
                     : Surface(std::move(*u), std::move(*v), std::move(*weighted)));
}

// Takes over a net that is already weighted, and gives nothing unless each weight is exactly 1.
std::optional<Surface> Surface::makePolynomial(int uDegree, int vDegree, int uCount, int vCount,
                                               std::vector<Weighted> net,
                                               std::span<const double> uKnots,
                                               std::span<const double> vKnots,
                                               double knotTolerance) {
  auto u = Knots::checked(uDegree, uKnots, uCount, knotTolerance);
  auto v = Knots::checked(vDegree, vKnots, vCount, knotTolerance);
  // Points within reach are finite; one pass without a branch tells whether all are.
  bool sound = true;
  for (const Weighted& p : net) sound &= withinReach(p.scaled()) & (p.w == 1);
  if (!u || !v || !sound || std::ssize(net) != 1LL * uCount * vCount) return {};
  return clamped(Surface(std::move(*u), std::move(*v), std::move(net), kUnitWeights));
}

Surface Surface::clamped(Surface surface) {
  for (const int direction : {0, 1}) {
    // Seen along v, the net is copied twice over: only where there is something to clamp.
    if (needsClamping(surface.knots_[direction]))
      surface.assign(direction, surface.along(direction).clamped());
  }
  return surface;
}

// The strip is a copy, so editing it leaves the surface alone until `assign`. Along u its rows are
// those of the net; along v the net is transposed, and a row holds one point for each u index.
Strip Surface::along(int direction) const {
  return {knots_[direction], count(1 - direction),
          direction == 0 ? points_ : transposed(points_, count(0), count(1))};
}

// The inverse of `along` for the same direction. The number of points may have changed, but only
// in that direction: `width` must still match the other. The form is left as it was, for the
// caller to correct.
void Surface::assign(int direction, Strip strip) {
  // Reads the count of the strip's knots, so it has to come before they are moved away.
  points_ = direction == 0 ? std::move(strip.points)
                           : transposed(strip.points, strip.knots.count(), strip.width);
  knots_[direction] = std::move(strip.knots);
  // An edit can leave equal weights where they differed before, as when a part is cut out.
  rational_ = normaliseWeights(points_);
}

// Can only turn `rational_` on. Setting a weight back to 1 leaves it on until the next `assign`,
// which looks at the whole net.
void Surface::setPoint(int i, int j, const Vec& point, double weight) {
  points_[i * count(1) + j] = Weighted::of(point, weight);
  rational_ = rational_ || weight != 1;
}

// Open as soon as one line of control points does not return to its start. Otherwise the first and
// last legs of the lines decide between periodic and closed, and the result is stored as well as
// returned.
Form Surface::determineForm(int direction, double tolerance) {
  const int last = count(direction) - 1;
  bool extended = false, smooth = true;
  for (int line = 0; line < count(1 - direction); ++line) {
    const auto point = [&](int index) { return pointAlong(direction, index, line); };
    if (distance(point(0), point(last)) > tolerance) return forms_[direction] = Form::Open;
    // One point away from the start, on any line, is enough. If there is none, the net has no
    // extent in this direction, and its ends meet only because everything does.
    for (int i = 1; i < last && !extended; ++i) extended = distance(point(0), point(i)) > tolerance;
    const Vec leaving = point(1) - point(0), arriving = point(last) - point(last - 1);
    // Legs within the tolerance have no reliable direction, as on a line that has shrunk to a
    // pole, and do not count against smoothness.
    if (leaving.length() > tolerance && arriving.length() > tolerance) {
      smooth = smooth && angleBetween(leaving, arriving) <= kSmoothSeam;
    }
  }
  if (!extended) return forms_[direction] = Form::Open;
  // A direction already marked periodic stays so even if the net shows a kink at the seam.
  smooth = smooth || forms_[direction] == Form::Periodic;
  return forms_[direction] = smooth ? Form::Periodic : Form::Closed;
}

// A pole is an end of `direction` where the whole edge shrinks to a point: its control points all
// lie within the tolerance of the first. As the ends are clamped, these points alone shape the
// edge.
Poles Surface::findPoles(int direction, double tolerance) const {
  const auto collapses = [&](int index) {
    for (int line = 1; line < count(1 - direction); ++line) {
      const Vec point = pointAlong(direction, index, line);
      if (distance(point, pointAlong(direction, index, 0)) > tolerance) return false;
    }
    return true;
  };
  return static_cast<Poles>((collapses(0) ? kLowPole : kNoPole) |
                            (collapses(count(direction) - 1) ? kHighPole : kNoPole));
}

// Only a periodic direction wraps; a closed one leaves `t` alone. On a range from 0 to 10, 23 with
// two periods beyond becomes 3. `side` matters at the seam, and snapping takes up the rounding of
// the subtraction.
double Surface::wrapped(int direction, double t, Side side) const {
  if (forms_[direction] != Form::Periodic) return t;
  const Knots& knots = knots_[direction];
  const double periods = knots.periodsBeyond(t, side);
  return periods == 0 ? t : knots.snapped(t - periods * knots.length());
}

void Surface::evaluate(double u, double v, int order, SurfaceDerivatives& result, Side uSide,
                       Side vSide) const {
  // Choosing takes two steps: the order picks an entry, which turns the degrees into the function
  // to call. There must be an entry for each order up to `kMaxSurfaceOrder`.
  constexpr decltype(&summation<0>) kByOrder[] = {summation<0>, summation<1>, summation<2>,
                                                  summation<3>};
  const Summation sum = kByOrder[std::clamp(order, 0, kMaxSurfaceOrder)](degree(0), degree(1));
  sum(knots_, points_.data(), rational_, wrapped(0, u, uSide), wrapped(1, v, vSide), uSide, vSide,
      result);
}

Vec Surface::position(double u, double v) const {
  SurfaceDerivatives result;
  evaluate(u, v, 0, result);
  return result.d[0][0];
}

// The points come with v running fastest: that of `us[i]` and `vs[j]` is at i * vs.size() + j.
std::vector<Vec> Surface::positions(std::span<const double> us, std::span<const double> vs) const {
  // The basis of each line is found once.
  struct Line {
    int first;
    BasisRow rows[1];
  };
  const auto linesAt = [&](int direction, std::span<const double> values) {
    std::vector<Line> lines(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Knots& knots = knots_[direction];
      lines[i].first =
          basisAt(knots, knots.degree(), Fixed<0>(), wrapped(direction, values[i], Side::Above),
                  Side::Above, lines[i].rows);
    }
    return lines;
  };
  const std::vector<Line> uLines = linesAt(0, us), vLines = linesAt(1, vs);
  std::vector<Vec> result;
  result.reserve(us.size() * vs.size());
  SurfaceDerivatives values;
  for (const Line& u : uLines) {
    for (const Line& v : vLines) {
      // Starts at the first control point that acts on this pair of spans; the step from one row
      // of the net to the next is count(1).
      sumSpan<0>(degree(0), degree(1), points_.data() + u.first * count(1) + v.first, count(1),
                 rational_, u.rows, v.rows, values);
      result.push_back(values.d[0][0]);
    }
  }
  return result;
}

// Bounds the control points, not the surface itself. With positive weights the surface lies within
// their hull, so the box holds it but may be larger.
Box Surface::box() const {
  Box result;
  for (const Weighted& p : points_) result.add(p.point());
  return result;
}

// The curve runs along `direction`, at the fixed parameter `t` of the other one.
Curve Surface::isoCurve(int direction, double t) const {
  const int across = 1 - direction;
  BasisRow rows[1];
  const int first = basisAt(knots_[across], degree(across), Fixed<0>(),
                            wrapped(across, t, Side::Above), Side::Above, rows);
  Strip strip{knots_[direction], 1, std::vector<Weighted>(count(direction))};
  for (int i = 0; i < count(direction); ++i) {
    for (int j = 0; j <= degree(across); ++j) {
      // Sums weighted points, weights included, so that the curve of a rational surface is exact.
      // With degree 3 across, four points of the net make one of the curve.
      strip.points[i].add(rows[0][j], direction == 0 ? at(i, first + j) : at(first + j, i));
    }
  }
  return Curve(std::move(strip), forms_[direction]);
}

std::optional<Surface> Surface::subset(int direction, double from, double to) const {
  const Knots& knots = knots_[direction];
  const bool inRange = knots.snapped(from) >= knots.start() && knots.snapped(to) <= knots.end();
  // Closed directions wrap here too, unlike in `wrapped`. An infinite bound cannot be placed in a
  // period, so it falls to the other branch, which clips to the range.
  const bool wraps = forms_[direction] != Form::Open && !inRange && std::isfinite(to - from);
  std::optional<Strip> part =
      wraps ? along(direction).periodicPart(from, to, {})
            : along(direction).part(std::max(from, knots.start()), std::min(to, knots.end()));
  if (!part) return {};
  Surface result = *this;
  // Only a part as long as the whole range keeps its form. On a closed range from 0 to 10, the
  // part from 8 to 13 crosses the seam and is 5 long, so it becomes open; from 4 to 14 it still
  // closes.
  if (knots.snapped(knots.start() + part->knots.length()) < knots.end()) {
    result.setForm(direction, Form::Open);
  }
  result.assign(direction, std::move(*part));
  return result;
}

void Surface::negate(int direction) {
  Strip strip = along(direction);
  strip.negate();
  assign(direction, std::move(strip));
}

// Leaves the surface as it is when the degree is not above the present one, or is above
// `kMaxDegree`.
void Surface::raiseDegree(int direction, int degree) {
  assign(direction, along(direction).withDegree(degree));
}

// The multiplicity of a break is the total wanted there, not a number to add. Breaks at the ends
// or outside the range are passed over.
void Surface::insertKnots(int direction, std::span<const Break> breaks) {
  assign(direction, along(direction).withBreaks(breaks));
}

namespace {

/// `edit` lowers breaks of the degree plus `beyondDegree`; seen along v, the net is copied twice
/// over, so only where there is such a break.
bool editBothWays(Surface& surface, bool (Strip::*edit)(double), int beyondDegree,
                  double tolerance) {
  bool changed = false;
  for (const int direction : {0, 1}) {
    // The edits change only such breaks.
    if (!surface.knots(direction).hasInnerBreakOf(surface.degree(direction) + beyondDegree)) {
      continue;
    }
    // The strip is taken anew for each direction, so v works on what u has left. An edit that
    // lowers nothing is dropped without touching the surface.
    if (Strip strip = surface.along(direction); (strip.*edit)(tolerance)) {
      surface.assign(direction, std::move(strip));
      changed = true;
    }
  }
  return changed;
}

}  // namespace

bool Surface::closeGaps(double tolerance) {
  // A gap takes a multiplicity of degree + 1, such as 4 for a cubic. Closed, it is left with 3,
  // which `dropSmoothJoints` can then lower further.
  return editBothWays(*this, &Strip::closeGaps, 1, tolerance);
}

bool Surface::dropSmoothJoints(double tolerance) {
  return editBothWays(*this, &Strip::dropSmoothJoints, 0, tolerance);
}

}  // namespace bspline
