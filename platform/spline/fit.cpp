/*
 * Approximates a caller's function by cubics, halving pieces until the sampled deviation is within
 * a margin of the tolerance. The curve path walks the seeds from left to right, adds a node for
 * each accepted piece and hands the nodes to `hermiteCurve`. The surface path keeps a grid of
 * lines in u and v, refits the whole grid each round and halves the marked strips between rounds.
 * Both reject unsuitable seeds first, and both give up with nothing once a limit on depth, rounds
 * or size is reached.
 */
#include "spline/fit.h"

#include <algorithm>

namespace bspline {
namespace {

// Bounds the recursion depth between two seeds for a curve, and the number of rounds for a
// surface.
constexpr int kMaxHalvings = 30;
constexpr std::size_t kMaxCurveNodes = 100'000;
constexpr std::size_t kMaxPatches = 250'000;
/// Where a piece is compared with the function. The true maximum may lie between them, so they
/// must meet a part of the tolerance only.
constexpr double kProbes[] = {0.25, 0.5, 0.75};
constexpr double kMargin = 0.8;

Vec bezierAt(const Vec& a, const Vec& b, const Vec& c, const Vec& d, double f) {
  const double g = 1 - f;
  return g * g * g * a + 3 * g * g * f * b + 3 * g * f * f * c + f * f * f * d;
}

// The size is tested first because `back` and `front` need an element. Writing the order test as
// !(a < b) rejects duplicates and NaN alike, and the finite difference rules out infinite ends and
// a range whose length overflows.
bool validSeeds(std::span<const double> seeds) {
  const auto notAscending = [](double a, double b) { return !(a < b); };
  return seeds.size() >= 2 && std::isfinite(seeds.back() - seeds.front()) &&
         std::ranges::adjacent_find(seeds, notAscending) == seeds.end();
}

/// The larger of two errors; one that is not a number counts as infinite.
double worse(double error, double other) {
  // `std::max` alone would drop a NaN in `other`, since comparisons with it are false, and a
  // failed sample would then pass as a good fit.
  return std::isnan(other) ? Box::kInfinity : std::max(error, other);
}

// Serves one fit only: `nodes_` grows and is never cleared. The function is held by reference and
// must outlive the fitter.
class CurveFitter {
 public:
  CurveFitter(const CurveFunction& function, double tolerance)
      : function_(function), tolerance_(tolerance) {}

  std::optional<Curve> fit(std::span<const double> seeds) {
    // Nothing lies before the first seed, so it needs no derivative from below.
    nodes_.push_back(nodeAt(seeds.front(), false));
    for (const double seed : seeds.subspan(1)) {
      if (!extendTo(nodeAt(seed, true), 0)) return {};
    }
    return hermiteCurve(nodes_);
  }
  double achieved() const { return achieved_; }

 private:
  // Away from the seeds the function is taken to be smooth, so one call serves both sides. At a
  // seed the second call fetches the other derivative, and its point replaces the first one.
  Node nodeAt(double t, bool mayBreak) const {
    Node node;
    node.t = t;
    function_(t, Side::Above, node.point, node.above);
    node.below = node.above;
    if (mayBreak) function_(t, Side::Below, node.point, node.below);
    return node;
  }

  // Compares at equal parameters, not at the nearest point. The piece leaves with `above` and
  // arrives with `below`, so a jump at either node stays out of it.
  double deviation(const Node& from, const Node& to) const {
    const double step = to.t - from.t;
    double error = 0;
    for (const double f : kProbes) {
      const Vec fitted = bezierAt(from.point, from.point + step / 3 * from.above,
                                  to.point - step / 3 * to.below, to.point, f);
      error = worse(error, distance(fitted, nodeAt(from.t + f * step, false).point));
    }
    return error;
  }

  // `nodes_.back()` is the start of the piece, and on success `target` has become the last node.
  // If 0 to 1 fails, the piece to 0.5 is completed first, and the second call then goes on from
  // 0.5 to 1. The order of the two calls is therefore essential.
  bool extendTo(const Node& target, int depth) {
    const double error = deviation(nodes_.back(), target);
    if (error <= kMargin * tolerance_) {
      achieved_ = std::max(achieved_, error);
      nodes_.push_back(target);
      return true;
    }
    const double middle = (nodes_.back().t + target.t) / 2;
    // An infinite error ends the search at once, as halving would not cure it. The comparisons
    // with `middle` stop it when no double is left between the two parameters.
    return depth < kMaxHalvings && nodes_.size() < kMaxCurveNodes && std::isfinite(error) &&
           nodes_.back().t < middle && middle < target.t &&
           extendTo(nodeAt(middle, false), depth + 1) && extendTo(target, depth + 1);
  }

  const CurveFunction& function_;
  double tolerance_, achieved_ = 0;
  std::vector<Node> nodes_;
};

/// The Bezier net of one bicubic patch.
struct Patch {
  // The first index runs along u, the second along v.
  Vec net[4][4];

  Patch(const SurfaceFunction& function, const double (&u)[2], const double (&v)[2]) {
    for (const int a : {0, 1}) {
      for (const int b : {0, 1}) {
        const Corner corner =
            function(u[a], v[b], a ? Side::Below : Side::Above, b ? Side::Below : Side::Above);
        // At the far corner these steps are negative, so the same formulas place the inner points
        // inward: a = 1 fills row 2 from row 3.
        const double du = (u[1 - a] - u[a]) / 3, dv = (v[1 - b] - v[b]) / 3;
        net[3 * a][3 * b] = corner.point;
        net[1 + a][3 * b] = corner.point + du * corner.du;
        net[3 * a][1 + b] = corner.point + dv * corner.dv;
        net[1 + a][1 + b] = net[1 + a][3 * b] + dv * corner.dv + du * dv * corner.duv;
      }
    }
  }

  Vec at(double f, double g) const {
    const auto row = [&](int i) { return bezierAt(net[i][0], net[i][1], net[i][2], net[i][3], g); };
    return bezierAt(row(0), row(1), row(2), row(3), f);
  }
};

// Serves one fit only, since `surface` moves the points out. Both functions are held by reference,
// while the seeds are copied and refined.
class SurfaceFitter {
 public:
  SurfaceFitter(const SurfaceFunction& function, const SurfacePointFunction& point,
                std::span<const double> uSeeds, std::span<const double> vSeeds, double tolerance)
      : function_(function),
        point_(point),
        lines_{{uSeeds.begin(), uSeeds.end()}, {vSeeds.begin(), vSeeds.end()}},
        limit_(kMargin * tolerance) {}

  std::optional<Surface> fit() {
    // The patches of all rounds count, or a fit that grows slowly would go on for long.
    std::size_t patches = 0;
    for (int round = 0; round < kMaxHalvings; ++round) {
      // For example, rounds of 1, 4 and 16 patches count as 21.
      patches += pieces(0) * pieces(1);
      if (patches > kMaxPatches) break;
      fitAllPatches();
      if (achieved_ <= limit_) return surface();
      // A patch over the limit marks at least one direction, so each further round has a finer
      // grid.
      if (!std::isfinite(achieved_) || !halveMarked(0) || !halveMarked(1)) break;
    }
    return {};
  }
  double achieved() const { return achieved_; }

 private:
  std::size_t pieces(int direction) const { return lines_[direction].size() - 1; }

  // Refits everything, because a new line crosses the whole grid. Neighbours share their border
  // points: 2 by 1 pieces need 7 by 4 points, and row 3 is written by both patches, the later one
  // prevailing.
  void fitAllPatches() {
    const std::size_t columns = 3 * pieces(1) + 1;
    points_.resize((3 * pieces(0) + 1) * columns);
    for (const int direction : {0, 1}) halve_[direction].assign(pieces(direction), false);
    achieved_ = 0;
    for (std::size_t i = 0; i < pieces(0); ++i) {
      for (std::size_t j = 0; j < pieces(1); ++j) {
        const Patch patch = fitPatch(i, j);
        for (int k = 0; k < 16; ++k) {
          points_[(3 * i + k / 4) * columns + 3 * j + k % 4] =
              Weighted::of(patch.net[k / 4][k % 4]);
        }
      }
    }
  }

  /// Marks the direction along which the patch's sides stray, or both when only its middle does.
  Patch fitPatch(std::size_t i, std::size_t j) {
    const double u[] = {lines_[0][i], lines_[0][i + 1]}, v[] = {lines_[1][j], lines_[1][j + 1]};
    const Patch patch(function_, u, v);
    // `f` and `g` are exactly 0, 1 or a probe, so comparing with 1 is sound. The far sides are
    // sampled from below, to stay with this patch where the function jumps in derivative.
    const auto errorAt = [&](double f, double g) {
      const Vec truth =
          point_((1 - f) * u[0] + f * u[1], (1 - g) * v[0] + g * v[1],
                 f == 1 ? Side::Below : Side::Above, g == 1 ? Side::Below : Side::Above);
      return distance(patch.at(f, g), truth);
    };
    double alongU = 0, alongV = 0, inside = 0;
    for (const double f : kProbes) {
      alongU = worse(worse(alongU, errorAt(f, 0)), errorAt(f, 1));
      alongV = worse(worse(alongV, errorAt(0, f)), errorAt(1, f));
      inside = worse(inside, errorAt(f, f));
    }
    const double error = std::max({alongU, alongV, inside});
    achieved_ = std::max(achieved_, error);
    if (error > limit_) {
      // With a limit of 0.8, side errors of 0.5 along u and 0.3 along v and 1 inside, only u is
      // halved. Were both side errors below 0.2, they would say nothing about the direction, and
      // both would be halved.
      const bool sidesFit = std::max(alongU, alongV) < limit_ / 4;
      if (sidesFit || alongU > limit_ || alongU >= alongV) halve_[0][i] = true;
      if (sidesFit || alongV > limit_ || alongV > alongU) halve_[1][j] = true;
    }
    return patch;
  }

  bool halveMarked(int direction) {
    const std::vector<double>& old = lines_[direction];
    std::vector<double> lines{old.front()};
    for (std::size_t i = 0; i < pieces(direction); ++i) {
      if (halve_[direction][i]) lines.push_back((old[i] + old[i + 1]) / 2);
      lines.push_back(old[i + 1]);
    }
    lines_[direction] = std::move(lines);
    return validSeeds(lines_[direction]);
  }

  Knots knots(int direction) const {
    std::vector<Break> breaks;
    // Triple knots let each patch keep its own Bezier net: n pieces give 3n + 5 knots and so 3n +
    // 1 points, as laid out by `fitAllPatches`.
    for (const double line : lines_[direction]) breaks.push_back({line, 3});
    return Knots::fromBreaks(3, breaks);
  }

  Surface surface() {
    constexpr double kSmoothPart = 1e-3;
    Surface result(knots(0), knots(1), std::move(points_));
    // `achieved_` was measured before this step, so only a small part of the limit is offered for
    // it.
    result.dropSmoothJoints(kSmoothPart * limit_);
    return result;
  }

  const SurfaceFunction& function_;
  const SurfacePointFunction& point_;
  std::vector<double> lines_[2];
  double limit_, achieved_ = 0;
  std::vector<bool> halve_[2];
  // Row by row, with u choosing the row and v the column.
  std::vector<Weighted> points_;
};

}  // namespace

std::optional<Curve> fitCurve(const CurveFunction& function, std::span<const double> seeds,
                              double tolerance, double* achieved) {
  if (!validSeeds(seeds)) return {};
  CurveFitter fitter(function, tolerance);
  std::optional<Curve> curve = fitter.fit(seeds);
  // Written on success only; otherwise the caller's value stays as it was.
  if (curve && achieved) *achieved = fitter.achieved();
  return curve;
}

std::optional<Surface> fitSurface(const SurfaceFunction& function, std::span<const double> uSeeds,
                                  std::span<const double> vSeeds, double tolerance,
                                  double* achieved) {
  // Computes the full corner and keeps its point, so each probe costs as much as a corner.
  const SurfacePointFunction point = [&](double u, double v, Side uSide, Side vSide) {
    return function(u, v, uSide, vSide).point;
  };
  return fitSurface(function, point, uSeeds, vSeeds, tolerance, achieved);
}

std::optional<Surface> fitSurface(const SurfaceFunction& function,
                                  const SurfacePointFunction& point, std::span<const double> uSeeds,
                                  std::span<const double> vSeeds, double tolerance,
                                  double* achieved) {
  if (!validSeeds(uSeeds) || !validSeeds(vSeeds)) return {};
  SurfaceFitter fitter(function, point, uSeeds, vSeeds, tolerance);
  std::optional<Surface> surface = fitter.fit();
  if (surface && achieved) *achieved = fitter.achieved();
  return surface;
}

}  // namespace bspline
