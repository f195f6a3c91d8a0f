#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "kernel/math/param.h"
#include "kernel/math/tolerances.h"
#include "kernel/state/api_block.h"

// The search for the largest gap along a curve, whatever the gap is taken to: a surface, or another
// curve. A footing takes the readings; these are what the search asks of one:
//   const ZEQpar_box& bounds() const;   where the foot may lie, held as u and v
//   Reading read(double t, const Reading* near) const;   `near` is a reading close by, if any
//   bool staysBelow(const Reading& a, const Reading& b, double level) const;
//       whether every gap that a reading between `a` and `b` can give is surely below `level`
//   static constexpr bool kSignedCrossing;   whether a crossing has a sign, as off a surface

namespace gap_search {

/// Gaps below this are not worth a closer look.
inline constexpr double kNegligible = 0.1 * ZEQresabs;

/// The cubic on [0, 1] with these values and slopes at its ends.
struct Hermite {
  double c0, c1, c2, c3;
  Hermite(double f0, double d0, double f1, double d1)
      : c0(f0), c1(d0), c2(3 * (f1 - f0) - 2 * d0 - d1), c3(2 * (f0 - f1) + d0 + d1) {}
  double operator()(double x) const { return c0 + x * (c1 + x * (c2 + x * c3)); }
  /// Whether the cubic with these values and slopes stays below `level` everywhere on [0, 1], by
  /// its Bezier ordinates and with room for what rounding does to its values: a quick answer for
  /// where no peak of it can matter.
  static bool staysBelow(double f0, double d0, double f1, double d1, double level) {
    const double top = std::max({f0, f0 + d0 / 3, f1 - d1 / 3, f1});
    return top + 1e-12 * (std::abs(f0) + std::abs(d0) + std::abs(f1) + std::abs(d1)) < level;
  }
  /// Where it has a local maximum strictly inside, if it has one.
  std::optional<double> interior_max() const {
    // Roots of c1 + 2 c2 x + 3 c3 x^2 at which the second derivative 2 c2 + 6 c3 x is negative.
    const double a = 3 * c3, b = 2 * c2, c = c1;
    std::optional<double> found;
    const auto consider = [&](double x) {
      if (x > 0 && x < 1 && b + 2 * a * x < 0 && (!found || (*this)(x) > (*this)(*found)))
        found = x;
    };
    if (std::abs(a) <= 1e-14 * (std::abs(b) + std::abs(c))) {
      if (b != 0) consider(-c / b);
      return found;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return found;
    const double root = std::sqrt(discriminant);
    consider((-b - root) / (2 * a));
    consider((-b + root) / (2 * a));
    return found;
  }
};

/// The edge's curve at `t`, with its foot on the face and how both move on.
struct Reading {
  double t = 0;
  double gap = 0;
  /// The rates of change of the gap just after `t` and just before it: they differ where the curve
  /// passes through the surface, and the gap has a corner at 0.
  double rising = 0, falling = 0;
  ZEQpar_pos uv;
  /// The rate at which the foot moves, in directions where it is not held at the border.
  ZEQpar_vec duv;
  /// Whether the foot is held at the low or the high border of a direction.
  std::array<bool, 2> held{};
  /// Whether the curve meets the surface here, where its slopes tell little of the gap around.
  bool touching = false;
  /// Where it does, the rate at which it crosses the surface along the normal.
  double crossing = 0;
};

/// The largest gap between the edge's curve and the face, found by bracketing every local peak
/// that the readings and their slopes show, or that the paths of the gap and of the foot between
/// two readings imply, and climbing to it. The work is bounded: an interval is split at most
/// `kMostSplits` deep and a climb takes at most `kMostClimbSteps` readings, so that a curve that
/// weaves faster than its spans tell may keep a peak hidden; beyond `kMostReadings` points the
/// measure is refused. The footing takes the readings: the gap at a parameter, its slopes, and
/// where its foot lies within the bounds and how it moves. Where it can tell that the gaps between
/// two readings stay below what was found, it spares the readings of a refinement.
template <class Footing>
class PeakSearch {
 public:
  /// Once a reading reaches `enough`, the search may stop and give what it has found.
  explicit PeakSearch(const Footing& footing,
                      double enough = std::numeric_limits<double>::infinity())
      : footing_(footing), bounds_(footing.bounds()), enough_(enough) {}

  /// The largest gap at and between `params`.
  double largest(const std::vector<double>& params) {
    if (params.size() > kMostReadings)
      sys_error(API_FAILED, "the edge is too intricate to measure");
    readings_.clear();
    settled_.clear();
    readings_.reserve(params.size());
    for (const double t : params) {
      readings_.push_back(take(t, readings_.empty() ? nullptr : &readings_.back()));
      if (best_ >= enough_) return best_;
    }
    return climbAll();
  }

  /// The same again with every interval of the last cut into `each`, and what was read kept. An
  /// interval in which the gap is bound to stay below what was found is left as it is.
  double refined(int each) {
    if (readings_.size() * each > kMostReadings)
      sys_error(API_FAILED, "the edge is too intricate to measure");
    const double found = best_;
    std::vector<Reading> coarse = std::move(readings_);
    readings_.clear();
    readings_.reserve(coarse.size() * each);
    for (size_t i = 0; i + 1 < coarse.size(); ++i) {
      readings_.push_back(coarse[i]);
      if (footing_.staysBelow(coarse[i], coarse[i + 1], found)) {
        settled_.push_back(readings_.size() - 1);
        continue;
      }
      for (int k = 1; k < each; ++k)
        readings_.push_back(
            take(std::lerp(coarse[i].t, coarse[i + 1].t, double(k) / each), &readings_.back()));
    }
    if (!coarse.empty()) readings_.push_back(coarse.back());
    return climbAll();
  }

 private:
  static constexpr size_t kMostReadings = 100000;
  static constexpr int kMostSplits = 4;
  static constexpr int kMostClimbSteps = 40;
  /// How closely a peak is climbed, for its own height.
  static constexpr double kResolution = 1e-4;
  static constexpr double kUnresolved = ZEQresabs / 2;

  struct Bracket {
    Reading a, b;
    double likelyPeak;
  };

  double climbAll() {
    auto settled = settled_.begin();
    for (size_t i = 0; i + 1 < readings_.size(); ++i) {
      if (settled != settled_.end() && *settled == i) {
        ++settled;
        continue;
      }
      examine(readings_[i], readings_[i + 1], 0);
    }
    // The highest first, so that the others are seen to lie lower and need no climb; of two as
    // high, the earlier, so that the order stays where an interval is left out.
    std::ranges::sort(brackets_, [](const Bracket& x, const Bracket& y) {
      return x.likelyPeak > y.likelyPeak || (x.likelyPeak == y.likelyPeak && x.a.t < y.a.t);
    });
    for (const Bracket& bracket : brackets_) {
      if (bracket.likelyPeak > worth() * (1 + kResolution)) climb(bracket.a, bracket.b);
    }
    brackets_.clear();
    return best_;
  }

  Reading take(double t, const Reading* near) {
    Reading reading = footing_.read(t, near);
    best_ = std::max(best_, reading.gap);
    return reading;
  }

  Reading between(const Reading& a, const Reading& b, double fraction) {
    const double t = std::lerp(a.t, b.t, fraction);
    return take(t, fraction < 0.5 ? &a : &b);
  }

  /// A peak must reach above this to be worth the readings. Below half the least tolerance no one
  /// tells gaps apart, and a curve fitted that closely may weave faster than any sampling follows.
  double worth() const { return std::max(kUnresolved, best_); }

  void examine(const Reading& a, const Reading& b, int depth) {
    const double h = b.t - a.t;
    if (!(h > 0)) return;
    // A curve that runs along the surface so closely that, crossing it at these rates, it could not
    // stray far enough between to matter. A cubic from 0 to 0 stays within a quarter of its
    // slopes.
    const bool alongSurface =
        a.touching && b.touching && !a.held[0] && !a.held[1] && !b.held[0] && !b.held[1] &&
        1.5 * 0.25 * h * std::max(std::abs(a.crossing), std::abs(b.crossing)) < kUnresolved;
    if (!alongSurface && bracketsPeak(a, b)) {
      brackets_.push_back({a, b, likelyPeak(a, b)});
      return;
    }
    if (depth >= kMostSplits) return;
    std::optional<double> split;
    if (!alongSurface && !Hermite::staysBelow(a.gap, a.rising * h, b.gap, b.falling * h, worth())) {
      const Hermite gap(a.gap, a.rising * h, b.gap, b.falling * h);
      split = gap.interior_max();
      if (split && gap(*split) <= worth()) split.reset();
    }
    if (!split) split = leavesBounds(a, b);
    if (!split) return;
    const Reading middle = between(a, b, std::clamp(*split, 0.05, 0.95));
    examine(a, middle, depth + 1);
    examine(middle, b, depth + 1);
  }

  /// Whether the gap is surely higher somewhere inside than at both ends.
  static bool bracketsPeak(const Reading& a, const Reading& b) {
    const bool up = a.rising > 0, down = b.falling < 0;
    return (up && down) || (down && b.gap >= a.gap && b.gap > 0) ||
           (up && a.gap >= b.gap && a.gap > 0);
  }

  /// As high as the gap is likely to reach between two readings, for a gap that bends no more
  /// sharply than its slopes at the ends tell: where the tangents at the ends meet. No bound: it
  /// ranks the brackets and tells when a climb may stop.
  static double likelyPeak(const Reading& a, const Reading& b) {
    const double h = b.t - a.t, up = std::max(a.rising, 0.0), down = -std::min(b.falling, 0.0);
    if (a.touching && b.touching) {
      // The curve runs along the surface, or through it: as far as the offset along the normal
      // swings between, with a margin for a cubic's guess.
      double swing = 0;
      // Where crossings have no sign, the far end may cross either way.
      for (int turns = Footing::kSignedCrossing ? 1 : 2, k = 0; k < turns; ++k) {
        const double turn = k == 0 ? 1.0 : -1.0;
        const Hermite offset(0, a.crossing * h, 0, turn * b.crossing * h);
        const Hermite below(0, -a.crossing * h, 0, -turn * b.crossing * h);
        for (const Hermite* side : {&offset, &below}) {
          if (const std::optional<double> x = side->interior_max())
            swing = std::max(swing, (*side)(*x));
        }
      }
      return std::max(a.gap, b.gap) + 1.5 * swing;
    }
    const bool held = a.held[0] || a.held[1] || b.held[0] || b.held[1];
    if ((a.touching || b.touching) && !held) {
      // Off the border the gap is the offset along the normal, which passes smoothly through 0
      // where the curve crosses the surface. Its sign at the other end is not known: both serve.
      const Reading& meets = a.touching ? a : b;
      const double gap = a.touching ? b.gap : a.gap,
                   slope = (a.touching ? b.falling : a.rising) * h;
      double swing = 0;
      for (const double across : {meets.crossing * h, -meets.crossing * h}) {
        const Hermite offset =
            a.touching ? Hermite(0, across, gap, slope) : Hermite(gap, slope, 0, across);
        const Hermite below =
            a.touching ? Hermite(0, -across, -gap, -slope) : Hermite(-gap, -slope, 0, -across);
        for (const Hermite* side : {&offset, &below}) {
          if (const std::optional<double> x = side->interior_max())
            swing = std::max(swing, (*side)(*x));
        }
      }
      return std::max(gap, 1.5 * swing);
    }
    // Where the curve leaves the surface's range, the gap turns a corner that no slope foretells.
    if (a.touching || b.touching) {
      return std::max(a.touching ? b.gap + down * h : a.gap, b.touching ? a.gap + up * h : b.gap);
    }
    if (!(up + down > 0)) return std::max(a.gap, b.gap);
    const double x = std::clamp((b.gap - a.gap + down * h) / (up + down), 0.0, h);
    const double ends = std::max(a.gap, b.gap);
    const double tangents = std::max({a.gap + up * x, b.gap + down * (h - x), ends});
    // A gap that weaves bends faster than its slopes tell, and the tangents overshoot: the cubic
    // through the ends, with a margin, is the nearer guess.
    const Hermite cubic(a.gap, a.rising * h, b.gap, b.falling * h);
    const std::optional<double> top = cubic.interior_max();
    return top ? std::min(tangents, ends + 1.5 * std::max(cubic(*top) - ends, 0.0)) : tangents;
  }

  /// Cuts the bracket where its slopes say that the peak is, until the gap can rise no more than a
  /// small part of itself within it.
  void climb(Reading a, Reading b) {
    for (int step = 0; step < kMostClimbSteps && b.t > a.t; ++step) {
      const double top = likelyPeak(a, b);
      if (top - std::max(a.gap, b.gap) <= kResolution * top + 1e-3 * kNegligible ||
          top <= worth() * (1 + kResolution))
        return;
      const double fraction = a.rising > 0 && b.falling < 0
                                  ? std::clamp(a.rising / (a.rising - b.falling), 0.05, 0.95)
                                  : 0.5;
      const Reading middle = between(a, b, fraction);
      if (middle.rising > 0 && middle.falling > 0) {
        a = middle;
      } else if (middle.rising < 0 && middle.falling < 0) {
        b = middle;
      } else if (bracketsPeak(a, middle) && (!bracketsPeak(middle, b) || a.gap >= b.gap)) {
        b = middle;
      } else {
        a = middle;
      }
    }
  }

  /// Where between two readings the foot would run past a border of the surface's range by enough
  /// to matter, as a cubic through the feet and their rates of motion tells.
  std::optional<double> leavesBounds(const Reading& a, const Reading& b) const {
    const double h = b.t - a.t;
    for (const int d : {0, 1}) {
      const ZEQinterval& range = bounds_.range(d);
      if (!range.finite() || a.held[d] || b.held[d]) continue;
      const double enough = 1e-9 * range.length();
      const std::array<std::array<double, 4>, 2> sides{{
          {a.uv[d] - range.end_pt(), a.duv[d] * h, b.uv[d] - range.end_pt(), b.duv[d] * h},
          {range.start_pt() - a.uv[d], -a.duv[d] * h, range.start_pt() - b.uv[d], -b.duv[d] * h},
      }};
      for (const auto& [f0, d0, f1, d1] : sides) {
        if (Hermite::staysBelow(f0, d0, f1, d1, enough)) continue;
        const Hermite beyond(f0, d0, f1, d1);
        const std::optional<double> x = beyond.interior_max();
        if (x && beyond(*x) > enough) return x;
      }
    }
    return {};
  }

  const Footing& footing_;
  ZEQpar_box bounds_;
  double enough_;
  double best_ = 0;
  std::vector<Reading> readings_;
  /// The first readings of the intervals in which the gap is known to stay low, in order.
  std::vector<size_t> settled_;
  std::vector<Bracket> brackets_;
};

}  // namespace gap_search
