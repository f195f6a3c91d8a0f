#include "spline/strip.h"

#include <algorithm>

namespace bspline {
namespace {

/// Weights that differ by less than this part are equal.
constexpr double kWeightNoise = 1e-13;
/// Beyond this ratio of the largest weight to the smallest, the points of small weight are lost
/// in the rounding of the sums that evaluate a spline, and its shape is noise.
constexpr double kWidestWeightRatio = 1e15;
/// The span of `t`, passing over empty ones at the ends of knots that are not yet clamped.
int solidSpan(const Knots& knots, double t) {
  int span = knots.span(t);
  while (span > knots.degree() && knots[span] == knots[span + 1]) --span;
  return span;
}

/// Adds `factor` times the shares that the control points of `span` have in the polar form at
/// `arguments`, leaving out the one at index `omitted`.
void addPolarShares(const Knots& knots, int span, const double* arguments, int omitted,
                    double factor, double* shares) {
  const double* const knot = knots.values().data() + span + 1;
  BasisRow values;
  values[0] = factor;
  for (int q = 1; q <= knots.degree(); ++q) {
    const double t = arguments[q - 1 < omitted ? q - 1 : q];
    double carry = 0;
    for (int j = 0; j < q; ++j) {
      // Dividing the distances keeps a share of 0 or 1 exact.
      const double width = knot[j] - knot[j - q], value = values[j];
      values[j] = carry + value * ((knot[j] - t) / width);
      carry = value * ((t - knot[j - q]) / width);
    }
    values[q] = carry;
  }
  for (int j = 0; j <= knots.degree(); ++j) shares[j] += values[j];
}

/// Whether `lower(row, spanBefore, spanAfter)` holds for any inner break of that multiplicity,
/// which is then lowered by one. `row` is the last one before the break.
template <class Lower>
bool lowerBreaks(Strip& strip, int multiplicity, const Lower& lower) {
  if (!strip.knots.hasInnerBreakOf(multiplicity)) return false;
  std::vector<Break> breaks = strip.knots.breaks();
  bool any = false;
  int row = strip.knots.degree();
  for (std::size_t i = 1; i + 1 < breaks.size(); ++i) {
    Break& joint = breaks[i];
    const int rows = joint.multiplicity;
    if (rows == multiplicity &&
        lower(row, joint.value - breaks[i - 1].value, breaks[i + 1].value - joint.value)) {
      --joint.multiplicity;
      any = true;
    }
    row += rows;
  }
  if (any) strip = strip.on(Knots::fromBreaks(strip.knots.degree(), breaks));
  return any;
}

bool sameWithin(const Weighted& a, const Weighted& b, double tolerance) {
  constexpr double kSameWeight = 1e-10;
  return distance(a.point(), b.point()) <= tolerance && std::abs(a.w - b.w) <= kSameWeight * a.w;
}

}  // namespace

Strip Strip::on(Knots target) const {
  const int degree = knots.degree();
  const bool raising = target.degree() > degree;
  Strip result{std::move(target), width, {}};
  result.points.resize(static_cast<std::size_t>(result.knots.count()) * width);
  for (int i = 0; i < result.knots.count(); ++i) {
    const int span = solidSpan(knots, result.knots[i]);
    const double* const arguments = result.knots.values().data() + i + 1;
    BasisRow shares;
    std::fill_n(shares, degree + 1, 0.0);
    if (raising) {
      for (int omitted = 0; omitted <= degree; ++omitted) {
        addPolarShares(knots, span, arguments, omitted, 1.0 / (degree + 1), shares);
      }
    } else {
      addPolarShares(knots, span, arguments, degree, 1, shares);
    }
    for (int j = 0; j <= degree; ++j) {
      if (shares[j] == 0) continue;
      const auto source = row(span - degree + j);
      for (int k = 0; k < width; ++k) result.points[i * width + k].add(shares[j], source[k]);
    }
  }
  return result;
}

namespace {

Knots clampedKnots(const Knots& knots) {
  std::vector<Break> breaks = knots.breaks();
  for (Break& knot : breaks) knot.multiplicity = std::min(knot.multiplicity, knots.degree() + 1);
  return Knots::fromBreaks(knots.degree(), breaks);
}

}  // namespace

Strip Strip::clamped() const& {
  if (!needsClamping(knots)) return *this;
  return on(clampedKnots(knots));
}

Strip Strip::clamped() && {
  if (!needsClamping(knots)) return std::move(*this);
  return on(clampedKnots(knots));
}

bool needsClamping(const Knots& knots) {
  // Compares the knots with those that `clampedKnots` would make, break by break, without making
  // them: every spline that is read passes here, and nearly all are clamped already.
  const std::vector<double>& values = knots.values();
  const int degree = knots.degree();
  const double start = knots.start(), end = knots.end();
  std::size_t next = 0;
  const auto follows = [&](double value, int count) {
    for (int i = 0; i < count; ++i, ++next) {
      if (next == values.size() || !(values[next] == value)) return false;
    }
    return true;
  };
  // The breaks as `Knots::breaks` finds them: runs of equal values within the range.
  int runs = 0;
  Break run;
  for (const double value : values) {
    if (value < start || value > end) continue;
    if (runs > 0 && run.value == value) {
      ++run.multiplicity;
      continue;
    }
    if (runs > 0 &&
        !follows(run.value, runs == 1 ? degree + 1 : std::min(run.multiplicity, degree + 1)))
      return true;
    run = {value, 1};
    ++runs;
  }
  if (runs < 2) return clampedKnots(knots) != knots;
  return !follows(run.value, degree + 1) || next != values.size();
}

std::optional<Strip> Strip::part(double from, double to) const {
  const double low = knots.snapped(from), high = knots.snapped(to);
  if (!(low < high)) return {};
  const auto& values = knots.values();
  std::vector<double> kept(knots.degree() + 1, low);
  kept.insert(kept.end(), std::ranges::upper_bound(values, low),
              std::ranges::lower_bound(values, high));
  kept.insert(kept.end(), knots.degree() + 1, high);
  Strip result = on({knots.degree(), std::move(kept)});
  result.knots.reparametrise(from, to);
  return result;
}

std::optional<Strip> Strip::periodicPart(double from, double to, const Vec& drift) const {
  const double period = knots.length();
  if (!std::isfinite(from) || !(from < to)) return {};
  to = std::min(to, from + period);
  double periods = std::floor((from - knots.start()) / period);
  if (knots.snapped(from - periods * period) >= knots.end()) ++periods;
  const double low = std::max(from - periods * period, knots.start()), high = to - periods * period;

  std::optional<Strip> result = part(low, std::min(high, knots.end()));
  if (!result) return {};
  if (knots.snapped(high) > knots.end()) {
    if (std::optional<Strip> rest = part(knots.start(), std::min(high - period, knots.end()))) {
      rest->translate(drift);
      result->append(*rest);
    }
  }
  if (periods != 0) result->translate(periods * drift);
  result->knots.reparametrise(from, to);
  return result;
}

Strip Strip::withDegree(int degree) const {
  Strip result = *this;
  while (result.knots.degree() < degree && degree <= kMaxDegree) {
    std::vector<Break> breaks = result.knots.breaks();
    for (Break& knot : breaks) ++knot.multiplicity;
    result = result.on(Knots::fromBreaks(result.knots.degree() + 1, breaks));
  }
  return result;
}

Strip Strip::withBreaks(std::span<const Break> extra) const {
  std::vector<Break> all = knots.breaks();
  for (const auto& [value, multiplicity] : extra) {
    const double at = knots.snapped(value);
    if (at > knots.start() && at < knots.end()) {
      all.push_back({at, std::min(multiplicity, knots.degree() + 1)});
    }
  }
  std::ranges::sort(all, [](const Break& a, const Break& b) {
    return a.value != b.value ? a.value < b.value : a.multiplicity > b.multiplicity;
  });
  all.erase(std::ranges::unique(all, {}, &Break::value).begin(), all.end());
  return on(Knots::fromBreaks(knots.degree(), all));
}

bool Strip::closeGaps(double tolerance) {
  return lowerBreaks(*this, knots.degree() + 1, [&](int last, double, double) {
    return std::ranges::equal(row(last), row(last + 1), [&](const Weighted& a, const Weighted& b) {
      return sameWithin(a, b, tolerance);
    });
  });
}

bool Strip::dropSmoothJoints(double tolerance) {
  // A polyline has no joint to drop without losing the knot, and with it a span's length.
  if (knots.degree() < 2) return false;
  return lowerBreaks(*this, knots.degree(), [&](int joint, double before, double after) {
    for (int k = 0; k < width; ++k) {
      Weighted smooth{};
      smooth.add(after / (before + after), row(joint - 1)[k]);
      smooth.add(before / (before + after), row(joint + 1)[k]);
      if (!sameWithin(smooth, row(joint)[k], tolerance)) return false;
    }
    return true;
  });
}

void Strip::negate() {
  knots.negate();
  for (int low = 0, high = knots.count() - 1; low < high; ++low, --high) {
    std::swap_ranges(points.begin() + low * width, points.begin() + (low + 1) * width,
                     points.begin() + high * width);
  }
}

void Strip::translate(const Vec& by) {
  const Weighted shift{by.x, by.y, by.z, 0};
  for (Weighted& point : points) point.add(point.w, shift);
}

void Strip::append(const Strip& next) {
  const std::size_t joint = points.size() - width;
  const double weightRatio = points[joint].w / next.points[0].w;
  for (int k = 0; k < width; ++k) {
    Weighted& point = points[joint + k];
    point = Weighted::of(0.5 * (point.point() + next.points[k].point()), point.w);
  }
  for (const Weighted& point : std::span(next.points).subspan(width)) {
    points.emplace_back().add(weightRatio, point);
  }

  const int degree = knots.degree();
  const double shift = knots.end() - next.knots.start();
  std::vector<double> values = knots.values();
  values.pop_back();
  for (const double value : std::span(next.knots.values()).subspan(degree + 1)) {
    values.push_back(std::max(value + shift, values.back()));
  }
  knots = {degree, std::move(values)};
}

std::optional<std::vector<Weighted>> weigh(std::span<const Vec> points,
                                           std::span<const double> weights) {
  if (!weights.empty() && weights.size() != points.size()) return {};
  if (weights.empty()) {
    // Points within reach are finite, and so are they weighted by 1.
    std::vector<Weighted> result;
    result.reserve(points.size());
    for (const Vec& point : points) {
      if (!withinReach(point)) return {};
      result.push_back({point.x, point.y, point.z, 1});
    }
    return result;
  }
  std::vector<Weighted> result(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double weight = weights.empty() ? 1 : weights[i];
    result[i] = Weighted::of(points[i], weight);
    if (!(weight > 0) || !withinReach(points[i]) || !result[i].scaled().isFinite()) return {};
  }
  if (!weights.empty() &&
      std::ranges::max(weights) > kWidestWeightRatio * std::ranges::min(weights)) {
    return {};
  }
  return result;
}

bool normaliseWeights(std::vector<Weighted>& points) {
  const double first = points.front().w;
  const auto differs = [&](const Weighted& p) {
    return std::abs(p.w - first) > kWeightNoise * first;
  };
  // Mostly they are all 1 already, which the same pass finds.
  bool allOne = true;
  for (const Weighted& point : points) {
    if (differs(point)) return true;
    allOne = allOne && point.w == 1;
  }
  if (allOne) return false;
  for (Weighted& point : points) {
    if (point.w != 1) point = Weighted::of(point.point());
  }
  return false;
}

}  // namespace bspline
