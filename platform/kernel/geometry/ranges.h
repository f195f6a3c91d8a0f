#pragma once

// Helpers on parameter ranges, shared by the curves and the surfaces.

#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "kernel/math/box.h"
#include "kernel/math/param.h"

inline constexpr double kFullTurn = 2 * std::numbers::pi;
inline constexpr ZEQinterval kAboutZero(-std::numbers::pi, std::numbers::pi);
/// Parameters closer than this are the same parameter.
inline constexpr double kParamNoise = 1e-10;

/// The part of `current` that `wanted` covers. With a `period`, `wanted` may lie in any period.
ZEQinterval restricted(const ZEQinterval& current, double period, const ZEQinterval& wanted);

/// `period` when `range` is long enough for it, or else 0.
inline double period_within(const ZEQinterval& range, double period) {
  return range.length() >= period * (1 - kParamNoise) ? period : 0;
}

/// `t` moved by whole periods to lie nearest to `guess`, or else to `range`.
inline double placed_in_period(double t, std::optional<double> guess, const ZEQinterval& range,
                               double period) {
  if (guess) return nearest_period(t, *guess, period);
  return range.contains(t) ? t : nearest_period(t, range.mid_pt(), period);
}

/// The ends of a range of angles, with evenly spaced ones at most a quarter turn apart between.
std::vector<double> quarter_turns(const ZEQinterval& range);

/// The ends of `range` and, between them, the ascending `knots` (each once) and their periodic
/// repeats.
std::vector<double> breaks_within(std::span<const double> knots, double period,
                                  const ZEQinterval& range);

/// The same without the ends.
std::vector<double> strictly_within(std::span<const double> knots, double period,
                                    const ZEQinterval& range);

/// `breaks` with each gap divided into `parts`.
std::vector<double> subdivided(std::span<const double> breaks, int parts);

/// The values, ascending again, as seen in a negated parameter.
std::vector<double> negated(std::vector<double> values);

/// The values that a cos t + b sin t takes for t in `range`.
ZEQinterval sinusoid_range(double a, double b, const ZEQinterval& range);

/// The box of `step` * t for t in `range`, which may be unbounded.
ZEQbox ray_box(const ZEQvector& step, const ZEQinterval& range);

/// The box of all sums of a point of `a` and a point of `b`.
ZEQbox box_sum(const ZEQbox& a, const ZEQbox& b);
