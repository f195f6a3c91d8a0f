#include "spline/knots.h"

#include <algorithm>
#include <cmath>

#include "spline/basis.h"

namespace bspline {
namespace {

/// Parameters that differ by less than this part of their size differ by rounding alone.
constexpr double kRounding = 1e-12;

}  // namespace

Knots Knots::fromBreaks(int degree, std::span<const Break> breaks) {
  std::vector<double> values(degree + 1, breaks.front().value);
  for (const Break& inner : breaks.subspan(1, breaks.size() - 2)) {
    values.insert(values.end(), inner.multiplicity, inner.value);
  }
  values.insert(values.end(), degree + 1, breaks.back().value);
  return {degree, std::move(values)};
}

std::optional<Knots> Knots::checked(int degree, std::span<const double> values, int pointCount,
                                    double tolerance) {
  if (degree < 1 || degree > kMaxDegree || pointCount <= degree ||
      std::ssize(values) != 1LL + pointCount + degree) {
    return {};
  }
  std::vector<double> merged(values.begin(), values.end());
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (!std::isfinite(merged[i]) || (i > 0 && merged[i] < merged[i - 1] - tolerance)) return {};
    if (i > 0 && merged[i] <= merged[i - 1] + tolerance) merged[i] = merged[i - 1];
  }
  Knots knots(degree, std::move(merged));
  if (!(knots.length() > 0) || !std::isfinite(knots.length())) return {};
  return knots;
}

std::vector<Break> Knots::breaks() const {
  std::vector<Break> result;
  for (const double value : values_) {
    if (value < start() || value > end()) continue;
    if (result.empty() || result.back().value != value) result.push_back({value, 0});
    ++result.back().multiplicity;
  }
  return result;
}

int Knots::span(double t, Side side) const {
  const double* const first = values_.data() + degree_ + 1;
  const double* const last = values_.data() + count();
  const double* const next =
      side == Side::Above ? std::upper_bound(first, last, t) : std::lower_bound(first, last, t);
  return static_cast<int>(next - values_.data()) - 1;
}

void Knots::basis(int span, double t, int order, BasisRow* rows) const {
  const double* const knot = values_.data() + span + 1;
  // The common degrees are unrolled.
  switch (degree_) {
    case 1:
      return buildBasis(Fixed<1>(), order, knot, t, rows);
    case 2:
      return buildBasis(Fixed<2>(), order, knot, t, rows);
    case 3:
      return buildBasis(Fixed<3>(), order, knot, t, rows);
    default:
      return buildBasis(degree_, order, knot, t, rows);
  }
}

double Knots::periodsBeyond(double t, Side side) const {
  if (t >= start() && t <= end()) return 0;
  const double periods = (t - start()) / length();
  return side == Side::Above ? std::floor(periods) : std::ceil(periods) - 1;
}

double Knots::snapped(double t) const {
  const double noise = kRounding * std::max({std::abs(start()), std::abs(end()), std::abs(t)});
  const auto near = std::ranges::lower_bound(values_, t - noise);
  return near != values_.end() && *near <= t + noise ? *near : t;
}

void Knots::negate() {
  std::ranges::reverse(values_);
  for (double& value : values_) value = -value;
}

void Knots::reparametrise(double newStart, double newEnd) {
  const double oldStart = start(), oldEnd = end();
  if (newStart == oldStart && newEnd == oldEnd) return;
  const double scale = (newEnd - newStart) / (oldEnd - oldStart);
  // Inner knots stay strictly inside, so that the end spans never vanish by rounding.
  const double lowest = std::nextafter(newStart, newEnd),
               highest = std::nextafter(newEnd, newStart);
  for (double& value : values_) {
    const double inner = std::min(std::max(newStart + (value - oldStart) * scale, lowest), highest);
    value = value == oldStart ? newStart : value == oldEnd ? newEnd : inner;
  }
}

}  // namespace bspline
