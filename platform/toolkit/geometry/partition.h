#pragma once

#include <span>
#include <vector>

#include "toolkit/base/domain.h"
#include "toolkit/base/gk_def.h"

/// A distinct knot.
struct Gk_BreakPt {
  double value = 0;
  int multiplicity = 0;

  bool operator==(const Gk_BreakPt&) const = default;
};

/// The knots of a B-spline in one direction.
class Gk_Partition {
 public:
  Gk_Partition() = default;
  /// From a full knot vector; knots within `tolerance` of one another make one break.
  Gk_Partition(int degree, std::span<const double> knots, double tolerance = Gk_Def::FuzzKnot);
  /// From distinct knots, taken as they are. Empty when the two lists differ in length.
  Gk_Partition(int degree, std::span<const double> knots, std::span<const int> multiplicities);

  int degree() const { return degree_; }
  int n_brk() const { return static_cast<int>(breaks_.size()); }
  const std::vector<Gk_BreakPt>& breaks() const { return breaks_; }
  /// Each knot as often as its multiplicity.
  std::vector<double> knotList() const;

  /// Whether the knots are finite, ascend, and are as many as `pointCount` control points need.
  bool fits(int pointCount) const;
  /// Whether both end knots have a multiplicity above the degree.
  bool isClampedEnds() const;
  /// The range on which the spline is defined; no range when there are too few knots.
  Gk_Domain getDomain() const;

  /// Reparametrises so that the new spline at t is the old at map(t). A negative scale reverses
  /// the breaks; the control points are then the caller's to reverse.
  void apply(const Gk_LinMap& map);

 private:
  int degree_ = 0;
  std::vector<Gk_BreakPt> breaks_;
};
