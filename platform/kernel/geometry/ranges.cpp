/*
 * Does interval and box arithmetic for curves and surfaces that may be periodic. breaks_within
 * gathers knots, repeated over the periods, and strictly_within drops its two ends. quarter_turns
 * relies on subdivided for even steps, while ray_box and box_sum combine to bound sums of scaled
 * vectors.
 */
#include "kernel/geometry/ranges.h"

#include <algorithm>

namespace {

/// More repeats than any edge or face makes; it keeps a wild range from exhausting memory.
constexpr double kMostPeriods = 1000;

ZEQinterval sum(const ZEQinterval& a, const ZEQinterval& b) {
  return {a.start_pt() + b.start_pt(), a.end_pt() + b.end_pt()};
}

}  // namespace

ZEQinterval restricted(const ZEQinterval& current, double period, const ZEQinterval& wanted) {
  if (period <= 0 || wanted.empty() || !wanted.finite()) return current & wanted;
  // A full period can start anywhere, so the result follows the wanted start but is at most one
  // period long: with a period of 6, 5 to 15 becomes 5 to 11.
  if (period_within(current, period) > 0) {
    return {wanted.start_pt(), std::min(wanted.end_pt(), wanted.start_pt() + period)};
  }
  if (current.overlaps(wanted)) return current & wanted;
  // Moves the current range by whole periods towards the wanted one. With a period of 6, a current
  // range of 0 to 1 and a wanted one of 6.2 to 6.8, the shift is 6 and all of the wanted range is
  // kept.
  const double shift = nearest_period(current.mid_pt(), wanted.mid_pt(), period) - current.mid_pt();
  return (current + shift) & wanted;
}

std::vector<double> quarter_turns(const ZEQinterval& range) {
  const double quarters = std::min(range.length() / (kFullTurn / 4), 4 * kMostPeriods);
  const double ends[] = {range.start_pt(), range.end_pt()};
  // Taking off the noise keeps a half turn that is slightly long by rounding at two parts rather
  // than three.
  return subdivided(ends, std::max(1, static_cast<int>(std::ceil(quarters - kParamNoise))));
}

std::vector<double> breaks_within(std::span<const double> knots, double period,
                                  const ZEQinterval& range) {
  std::vector<double> breaks{range.start_pt()};
  const double noise = kParamNoise * std::min(range.length(), 1e3);
  const auto addRepeat = [&](double shift) {
    auto knot = std::lower_bound(knots.begin(), knots.end(), range.start_pt() - shift);
    for (; knot != knots.end() && *knot + shift < range.end_pt() - noise; ++knot) {
      if (*knot + shift > breaks.back() + noise) breaks.push_back(*knot + shift);
    }
  };
  if (period > 0 && !knots.empty() && range.length() < kMostPeriods * period) {
    const double first = std::floor((range.start_pt() - knots.front()) / period);
    // Two extra repeats cover the partial periods at both ends. Knots 0 and 1 with a period of 2
    // over 3 to 5 start at shift 2 and yield 3, 4, 5.
    const int repeats = static_cast<int>(range.length() / period) + 2;
    for (int i = 0; i < repeats; ++i) addRepeat((first + i) * period);
  } else {
    addRepeat(0);
  }
  breaks.push_back(range.end_pt());
  return breaks;
}

std::vector<double> strictly_within(std::span<const double> knots, double period,
                                    const ZEQinterval& range) {
  const std::vector<double> breaks = breaks_within(knots, period, range);
  return {breaks.begin() + 1, breaks.end() - 1};
}

std::vector<double> subdivided(std::span<const double> breaks, int parts) {
  std::vector<double> values;
  if (breaks.empty()) return values;
  values.reserve((breaks.size() - 1) * parts + 1);
  for (size_t i = 0; i + 1 < breaks.size(); ++i) {
    for (int part = 0; part < parts; ++part) {
      values.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * part / parts);
    }
  }
  values.push_back(breaks.back());
  return values;
}

std::vector<double> negated(std::vector<double> values) {
  std::ranges::reverse(values);
  for (double& value : values) value = -value;
  return values;
}

ZEQinterval sinusoid_range(double a, double b, const ZEQinterval& range) {
  const double amplitude = std::sqrt(a * a + b * b);
  if (range.length() >= kFullTurn) return {-amplitude, amplitude};
  const auto at = [&](double t) { return a * std::cos(t) + b * std::sin(t); };
  const auto passes = [&](double t) {
    return wrap_period(t, range.start_pt(), kFullTurn) <= range.end_pt();
  };
  ZEQinterval values = ZEQinterval::between(at(range.start_pt()), at(range.end_pt()));
  // The sum equals amplitude * cos(t - crest), so besides the ends only the crest and the trough
  // half a turn later can be extremes. For a = 3 and b = 4 over 0 to 1, the crest at 0.93 lies
  // inside, giving 3 to 5.
  const double crest = std::atan2(b, a);
  if (passes(crest)) values |= amplitude;
  if (passes(crest + kFullTurn / 2)) values |= -amplitude;
  return values;
}

ZEQbox ray_box(const ZEQvector& step, const ZEQinterval& range) {
  if (range.empty()) return {};
  // A zero rate is handled apart because zero times an infinite end is not a number.
  const auto along = [&](double rate) { return rate == 0 ? ZEQinterval(0, 0) : range * rate; };
  return {along(step.x), along(step.y), along(step.z)};
}

ZEQbox box_sum(const ZEQbox& a, const ZEQbox& b) {
  if (a.empty() || b.empty()) return {};
  return {sum(a.x_range(), b.x_range()), sum(a.y_range(), b.y_range()),
          sum(a.z_range(), b.z_range())};
}
