/*
 * Measures curves, and finds or moves apart control points that coincide. Length and the nearest
 * parameter are worked out from the knot spans: quadrature is refined by halving, and the best of
 * a set of samples are polished by Newton steps. The plane test and the coincidence routines read
 * control points alone. hasCoincidentPoints applies the criterion of spreadCoincidentPoints to the
 * stored points, so a change to what counts as a run belongs in both.
 */
#include "spline/analysis.h"

#include <algorithm>
#include <cmath>

namespace bspline {
namespace {

// Five-point Gauss-Legendre quadrature of the speed. The nodes span -1 to 1 and the weights add up
// to 2, hence the final factor `half`: a constant speed 3 from 0 to 4 sums to 6 and gives 6 * 2 =
// 12.
double gaussLength(const Curve& curve, double from, double to) {
  constexpr double kNodes[] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831,
                               0.9061798459386640};
  constexpr double kWeights[] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                 0.4786286704993665, 0.2369268850561891};
  const double middle = (from + to) / 2, half = (to - from) / 2;
  double sum = 0;
  for (int i = 0; i < 5; ++i)
    sum += kWeights[i] * curve.derivative(middle + half * kNodes[i]).length();
  return sum * half;
}

// Splits the interval while its estimate and the sum over its halves differ by more than a
// relative 1e-10. Each half's sum is handed down as its estimate, so no interval is integrated
// twice. The negated comparison also ends the recursion on a NaN.
double refinedLength(const Curve& curve, double from, double to, double estimate, int halvings) {
  constexpr double kAccuracy = 1e-10;
  const double middle = (from + to) / 2;
  const double first = gaussLength(curve, from, middle), second = gaussLength(curve, middle, to);
  if (halvings == 0 || !(std::abs(first + second - estimate) > kAccuracy * estimate)) {
    return first + second;
  }
  return refinedLength(curve, from, middle, first, halvings - 1) +
         refinedLength(curve, middle, to, second, halvings - 1);
}

/// The nearest parameter between `low` and `high`, by Newton steps kept within a shrinking bracket.
double descend(const Curve& curve, const Vec& point, double t, double low, double high) {
  constexpr int kMaxSteps = 60;
  for (int step = 0; step < kMaxSteps; ++step) {
    Vec d[3];
    curve.evaluate(t, d);
    // `slope` and `bend` are the first and second derivatives of half the squared distance, so a
    // zero slope with positive bend is a local minimum.
    const double slope = dot(d[0] - point, d[1]);
    const double bend = dot(d[1], d[1]) + dot(d[0] - point, d[2]);
    // A zero slope without positive bend may be a maximum, so the search goes on. At `t == high`
    // it is `high` that takes `t`, since raising `low` there would collapse the bracket onto that
    // point.
    if (slope == 0 && bend > 0) break;
    (slope > 0 || (slope == 0 && t == high) ? high : low) = t;
    // A zero `bend` makes this infinite or NaN; the next line then ignores it and bisects, as it
    // does for a step out of the bracket.
    const double newton = t - slope / bend;
    const double next = bend > 0 && newton >= low && newton <= high ? newton : (low + high) / 2;
    if (next == t) break;
    t = next;
  }
  return t;
}

const Vec& farthest(const std::vector<Vec>& points, const auto& measure) {
  return *std::ranges::max_element(points, {}, measure);
}

/// Spreads the run of coincident points from `first` to `last` towards the next point, or, at the
/// end of the polygon, towards the one before.
void spreadRun(std::span<Vec> polygon, int first, int last, double spacing) {
  const int end = static_cast<int>(polygon.size()) - 1;
  const int anchor = last == end ? last : first, step = last == end ? -1 : 1;
  const Vec origin = polygon[anchor];
  const Vec towards = polygon[last == end ? first - 1 : last + 1] - origin;
  const int moved = last - first;
  // The cap keeps moved points short of the neighbour: two points spread by 2 towards one 3 away
  // take the share 1/3, not 2/3, and land at 1 and 2.
  const double share = std::min(spacing / towards.length(), 1.0 / (moved + 1));
  for (int k = 1; k <= moved; ++k) polygon[anchor + k * step] = origin + k * share * towards;
}

}  // namespace

std::vector<double> sampleParameters(const Knots& knots, int perSpan) {
  const std::vector<Break> breaks = knots.breaks();
  std::vector<double> parameters;
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    for (int k = 0; k < perSpan; ++k) {
      // The upper break is left to the next span, so none appears twice: breaks 0, 1, 3 with two
      // steps give 0, 0.5, 1, 2, and the end 3 follows the loop.
      parameters.push_back(std::lerp(breaks[i].value, breaks[i + 1].value, 1.0 * k / perSpan));
    }
  }
  parameters.push_back(knots.end());
  return parameters;
}

double arcLength(const Curve& curve, double from, double to) {
  constexpr int kMaxHalvings = 10;
  const Knots& knots = curve.knots();
  double length = 0;
  for (int span = knots.span(from); span <= knots.span(to, Side::Below); ++span) {
    const double low = std::max(from, knots[span]), high = std::min(to, knots[span + 1]);
    // Skips the empty spans of repeated knots, and every span when `from` is not below `to`, which
    // makes the length 0.
    if (low < high) {
      length += refinedLength(curve, low, high, gaussLength(curve, low, high), kMaxHalvings);
    }
  }
  return length;
}

double nearestParameter(const Curve& curve, const Vec& point) {
  constexpr double kTie = 1e-12;
  const std::vector<double> t = sampleParameters(curve.knots(), 2 * curve.degree() + 2);
  std::vector<double> gaps(t.size());
  std::ranges::transform(t, gaps.begin(),
                         [&](double at) { return distance(curve.position(at), point); });

  double best = t.front(), bestGap = gaps.front();
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::size_t before = i == 0 ? i : i - 1, after = std::min(i + 1, t.size() - 1);
    // Equal gaps pass, so a minimum shared by two neighbouring samples is still refined.
    if (gaps[i] > gaps[before] || gaps[i] > gaps[after]) continue;
    for (const double found : {t[i], descend(curve, point, t[i], t[before], t[after])}) {
      const double gap = distance(curve.position(found), point);
      // A later find must win by more than `kTie`, so rounding cannot displace the lowest
      // parameter of a tie.
      if (gap < bestGap - kTie) {
        best = found;
        bestGap = gap;
      }
    }
  }
  return best;
}

std::optional<Vec> planeNormal(const Curve& curve, double tolerance) {
  const std::vector<Vec> points = curve.points();
  const Vec origin = points.front();
  const Vec axis = farthest(points, [&](const Vec& p) { return distance(p, origin); }) - origin;
  const auto offAxis = [&](const Vec& p) { return cross(axis, p - origin).length(); };
  const Vec area = cross(axis, farthest(points, offAxis) - origin);
  // The length of `area` is that of the axis times the greatest distance from it: an axis of 4 and
  // an offset of 0.5 give 2, tested against 4 * tolerance. Coincident points give 0 <= 0 and leave
  // before the division.
  if (area.length() <= tolerance * axis.length()) return {};
  const Vec normal = area / area.length();
  const auto height = [&](const Vec& p) { return std::abs(dot(p - origin, normal)); };
  if (height(farthest(points, height)) > tolerance) return {};
  return normal;
}

// Runs grow by comparing neighbours, so the ends of one may lie further apart than the tolerance.
// At tolerance 1, points at 0, 0.5, 1.2 and 9 on a line become 0, 2, 4 and 9.
bool spreadCoincidentPoints(std::span<Vec> polygon, double tolerance) {
  const int count = static_cast<int>(polygon.size());
  bool moved = false;
  for (int first = 0, last = 0; first < count; first = ++last) {
    while (last + 1 < count && distance(polygon[last], polygon[last + 1]) <= tolerance) ++last;
    if (last == first || last - first + 1 == count) continue;
    spreadRun(polygon, first, last, 2 * tolerance);
    moved = true;
  }
  return moved;
}

bool spreadCoincidentPoints(Curve& curve, double tolerance) {
  std::vector<Vec> points = curve.points();
  if (!spreadCoincidentPoints(points, tolerance)) return false;
  for (int i = 0; i < curve.count(); ++i) curve.setPoint(i, points[i], curve.weight(i));
  return true;
}

bool spreadCoincidentPoints(Surface& surface, double tolerance) {
  bool moved = false;
  // The second direction reads the net as the first has left it.
  for (const int direction : {0, 1}) {
    std::vector<Vec> points(surface.count(direction));
    for (int line = 0; line < surface.count(1 - direction); ++line) {
      const auto place = [&](int k) {
        return direction == 0 ? std::pair(k, line) : std::pair(line, k);
      };
      for (int k = 0; k < std::ssize(points); ++k)
        points[k] = surface.point(place(k).first, place(k).second);
      if (!spreadCoincidentPoints(points, tolerance)) continue;
      moved = true;
      for (int k = 0; k < std::ssize(points); ++k) {
        const auto [i, j] = place(k);
        surface.setPoint(i, j, points[k], surface.weight(i, j));
      }
    }
  }
  return moved;
}

namespace {

/// Whether a line of the net, `count` points `stride` apart from `first`, holds a run of points
/// within `tolerance` of their neighbours that is not the whole line: a pole is no fault.
template <class PointOf>
bool hasCoincidentRun(const Weighted* first, std::ptrdiff_t stride, int count, double tolerance,
                      const PointOf& pointOf) {
  // Points further apart than twice the tolerance along an axis are not within it, however the
  // distance rounds; the others are measured as the spreading measures them.
  const double reach = 2 * tolerance;
  bool some = false, all = true;
  Vec previous = pointOf(*first);
  for (const Weighted* p = first + stride; count > 1; --count, p += stride) {
    const Vec next = pointOf(*p);
    const bool within =
        std::abs(previous.x - next.x) <= reach && std::abs(previous.y - next.y) <= reach &&
        std::abs(previous.z - next.z) <= reach && distance(previous, next) <= tolerance;
    some = some || within;
    all = all && within;
    previous = next;
  }
  // When `all` holds, the line is one single run, which spreading skips too. Of five points, three
  // close pairs count and four do not.
  return some && !all;
}

// Testing both directions on the unchanged net agrees with spreading: where the first direction
// finds no run it moves nothing, so the second meets the same points.
template <class PointOf>
bool hasCoincidentPoints(const Surface& surface, double tolerance, const PointOf& pointOf) {
  const Weighted* const net = surface.net().data();
  const int uCount = surface.count(0), vCount = surface.count(1);
  for (int v = 0; v < vCount; ++v) {
    if (hasCoincidentRun(net + v, vCount, uCount, tolerance, pointOf)) return true;
  }
  for (int u = 0; u < uCount; ++u) {
    if (hasCoincidentRun(net + std::ptrdiff_t{u} * vCount, 1, vCount, tolerance, pointOf))
      return true;
  }
  return false;
}

}  // namespace

bool hasCoincidentPoints(const Curve& curve, double tolerance) {
  const std::vector<Weighted>& points = curve.strip().points;
  if (points.size() < 2) return false;
  return hasCoincidentRun(points.data(), 1, static_cast<int>(points.size()), tolerance,
                          [](const Weighted& p) { return p.point(); });
}

bool hasCoincidentPoints(const Surface& surface, double tolerance) {
  // The weights of a polynomial net are all exactly 1, which a division would only repeat.
  if (surface.rational()) {
    return hasCoincidentPoints(surface, tolerance, [](const Weighted& p) { return p.point(); });
  }
  return hasCoincidentPoints(surface, tolerance, [](const Weighted& p) { return p.scaled(); });
}

}  // namespace bspline
