#pragma once

// Nearest points by iteration, for geometry that has no closed form.

#include <limits>
#include <optional>
#include <span>

#include "kernel/geometry/curve.h"
#include "kernel/geometry/surface.h"

/// The local minimum of the distance to `p` that is reached from `start`, within `bounds`.
curve_foot descend(const curve& cu, const ZEQposition& p, double start, const ZEQinterval& bounds);
/// `at`, when given, gains the derivatives up to the second at the last point evaluated: at the
/// foot, or within the last step, too short to matter, of it.
surface_foot descend(const surface& s, const ZEQposition& p, const ZEQpar_pos& start,
                     const ZEQpar_box& bounds, surface_point* at = nullptr);

/// The nearest point of the stretch that the ascending `samples` cover; there must be one or more,
/// dense enough for the curve to bend little between two of them. Pieces between samples that keep
/// further than `within` from `p` are not searched: the foot is the nearest point when that lies
/// within `within`, and otherwise further off. The pieces are searched nearest first, 64 at most:
/// for a point that many pieces may come as near as the nearest, as the centre of a huge arc,
/// the foot is the nearest in those.
curve_foot nearest_from_samples(const curve& cu, const ZEQposition& p,
                                std::span<const curve_foot> samples,
                                double within = std::numeric_limits<double>::infinity());

/// `foot`, or none when it lies further than `within` from `p`.
inline std::optional<curve_foot> foot_within(const ZEQposition& p, const curve_foot& foot,
                                             double within) {
  if (distance(p, foot.position) > within) return {};
  return foot;
}

/// Points of the stretch `range`, dense enough for `nearest_from_samples`.
std::vector<curve_foot> sample_curve(const curve& cu, const ZEQinterval& range);

/// The nearer of the foot that a guess led to and the best of a whole search; the first in a tie.
template <class Foot>
const Foot& nearer_foot(const ZEQposition& p, const Foot& guessed, const Foot& searched) {
  constexpr double kTie = ZEQresabs / 1000;
  return distance(p, searched.position) < distance(p, guessed.position) - kTie ? searched : guessed;
}
