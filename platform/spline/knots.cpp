/*
 * Builds, checks, searches and remaps full knot vectors. `searchSpan` answers when the inline
 * `span` finds its hint unfit, and `basis` draws on a table of reciprocals made on first use.
 * Whatever changes the values must drop that table, or the basis would divide by the old
 * differences; the hint may go stale, as it is tested before use.
 */
#include "spline/knots.h"

#include <algorithm>
#include <cmath>

#include "spline/basis.h"

namespace bspline {
namespace {

/// Parameters that differ by less than this part of their size differ by rounding alone.
constexpr double kRounding = 1e-12;

}  // namespace

// For degree 3, breaks 0, 1 (twice) and 2 give 0 0 0 0 1 1 2 2 2 2, which suits 6 points.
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
  // The sum is formed in `long long`, so a huge point count cannot overflow it.
  if (degree < 1 || degree > kMaxDegree || pointCount <= degree ||
      std::ssize(values) != 1LL + pointCount + degree) {
    return {};
  }
  std::vector<double> merged(values.begin(), values.end());
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (!std::isfinite(merged[i]) || (i > 0 && merged[i] < merged[i - 1] - tolerance)) return {};
    // The comparison is with the value already merged, so a run cannot creep: with a tolerance of
    // 0.1, the knots 0, 0.08, 0.16 become 0, 0, 0.16.
    if (i > 0 && merged[i] <= merged[i - 1] + tolerance) merged[i] = merged[i - 1];
  }
  Knots knots(degree, std::move(merged));
  if (!(knots.length() > 0) || !std::isfinite(knots.length())) return {};
  return knots;
}

std::vector<Break> Knots::breaks() const {
  std::vector<Break> result;
  result.reserve(values_.size());
  for (const double value : values_) {
    // Without clamping, some knots lie outside the range: degree 2 with 0 1 2 3 4 5 has only the
    // breaks 2 and 3.
    if (value < start() || value > end()) continue;
    if (result.empty() || result.back().value != value) result.push_back({value, 0});
    ++result.back().multiplicity;
  }
  return result;
}

bool Knots::hasInnerBreakOf(int multiplicity) const {
  // The runs that `breaks` finds; a run counts once the next one starts, so the last never does.
  bool inner = false;
  int runs = 0, run = 0;
  double value = 0;
  for (const double next : values_) {
    if (next < start() || next > end()) continue;
    if (runs > 0 && value == next) {
      ++run;
      continue;
    }
    if (inner && run == multiplicity) return true;
    // Describes the run that starts here; for the first one `runs` is still 0.
    inner = runs > 0;
    value = next;
    run = 1;
    ++runs;
  }
  return false;
}

int Knots::searchSpan(double t, Side side) const {
  // Only inner knots are searched, so a `t` beyond the range gets the first or last span. With
  // degree 1 and knots 0 0 1 2 2, t = 1 gives span 2 from above and 1 from below.
  const double* const first = values_.data() + degree_ + 1;
  const double* const last = values_.data() + count();
  const double* const next =
      side == Side::Above ? std::upper_bound(first, last, t) : std::lower_bound(first, last, t);
  const int found = static_cast<int>(next - values_.data()) - 1;
  hint_.set(found);
  return found;
}

const double* Knots::makeReciprocals() const {
  const int perSpan = degree_ * (degree_ + 1) / 2;
  auto made = std::make_unique<double[]>(static_cast<std::size_t>(count() - degree_) * perSpan);
  for (int s = degree_; s < count(); ++s) {
    const double* const knot = values_.data() + s + 1;
    double* const into = made.get() + (s - degree_) * perSpan;
    for (int q = 1; q <= degree_; ++q) {
      // In a span of some length, knot[j] is at least its end and knot[j - q] at most its start,
      // so the difference is positive. Empty spans get a row too, which keeps the offset a plain
      // multiple.
      for (int j = 0; j < q; ++j) into[q * (q - 1) / 2 + j] = 1 / (knot[j] - knot[j - q]);
    }
  }
  // Several threads may get here together, so the table returned may be another thread's, with
  // equal values.
  return reciprocals_.offer(std::move(made));
}

void Knots::basis(int span, double t, int order, BasisRow* rows) const {
  const double* const knot = values_.data() + span + 1;
  const double* const cached = reciprocals(span);
  // The common degrees are fixed when compiling.
  switch (degree_) {
    case 1:
      return buildBasis(Fixed<1>(), order, knot, cached, t, rows);
    case 2:
      return buildBasis(Fixed<2>(), order, knot, cached, t, rows);
    case 3:
      return buildBasis(Fixed<3>(), order, knot, cached, t, rows);
    default:
      return buildBasis(degree_, order, knot, cached, t, rows);
  }
}

double Knots::snapped(double t) const {
  // For a range from 0 to 1000 the noise is 1e-9. The search returns the lowest knot within it,
  // not the nearest.
  const double noise = kRounding * std::max({std::abs(start()), std::abs(end()), std::abs(t)});
  const auto near = std::ranges::lower_bound(values_, t - noise);
  return near != values_.end() && *near <= t + noise ? *near : t;
}

void Knots::negate() {
  reciprocals_.drop();
  // Changing the signs alone would leave the values descending: 0 0 1 3 3 must become -3 -3 -1 0
  // 0.
  std::ranges::reverse(values_);
  for (double& value : values_) value = -value;
}

void Knots::reparametrise(double newStart, double newEnd) {
  // Both ends are read first, because the loop overwrites the values behind them.
  const double oldStart = start(), oldEnd = end();
  if (newStart == oldStart && newEnd == oldEnd) return;
  reciprocals_.drop();
  const double scale = (newEnd - newStart) / (oldEnd - oldStart);
  // Inner knots stay strictly inside, so that the end spans never vanish by rounding.
  const double lowest = std::nextafter(newStart, newEnd),
               highest = std::nextafter(newEnd, newStart);
  for (double& value : values_) {
    const double inner = std::min(std::max(newStart + (value - oldStart) * scale, lowest), highest);
    // Exact comparison keeps the multiplicity of the ends: 0 0 1 4 4 mapped onto 0 to 2 gives 0 0
    // 0.5 2 2.
    value = value == oldStart ? newStart : value == oldEnd ? newEnd : inner;
  }
}

}  // namespace bspline
