#pragma once

#include "toolkit/base/param_map.h"

/// A range of one parameter, with the tolerance within which two of its values are the same.
class Gk_Domain {
 public:
  /// Which ends are bounded.
  enum EndCondition { kUnbounded = 0, kLowBounded = 1, kHighBounded = 2, kFinite = 3 };
  /// As a tolerance argument: the domain's own.
  static constexpr double kOwnTolerance = -1.0;

  /// No range: end condition 0 and both ends 0. The tolerance is `Gk_Def::FuzzKnot` unless given.
  Gk_Domain();
  Gk_Domain(double low, double high);
  Gk_Domain(double low, double high, double tolerance) : Gk_Domain(kFinite, low, high, tolerance) {}
  Gk_Domain(EndCondition ends, double low, double high, double tolerance)
      : ends_(ends), low_(low), high_(high), tolerance_(tolerance) {}

  EndCondition endCondition() const { return ends_; }
  bool isFinite() const { return ends_ == kFinite; }
  double low() const { return low_; }
  double high() const { return high_; }
  double length() const { return high_ - low_; }
  double tolerance() const { return tolerance_; }
  void GetDoubles(double (&ends)[2]) const {
    ends[0] = low_;
    ends[1] = high_;
  }

  /// The value `fraction` of the way along; exact at 0 and 1.
  double locate(double fraction) const { return (1 - fraction) * low_ + fraction * high_; }
  /// `t` moved by whole lengths of this domain to lie in it; a value already in it stays.
  double principalParam(double t) const;

  /// Whether the argument lies in this domain, clear of its ends.
  bool isInside(double t, double tolerance = kOwnTolerance) const;
  bool isInside(const Gk_Domain& other, double tolerance = kOwnTolerance) const;
  /// Whether the argument lies in this domain, ends included.
  bool isContained(double t, double tolerance = kOwnTolerance) const;
  bool isContained(const Gk_Domain& other, double tolerance = kOwnTolerance) const;
  bool isSame(const Gk_Domain& other, double tolerance = kOwnTolerance) const;

  /// Maps both ends in place; they stay in ascending order.
  Gk_Domain& apply(const Gk_LinMap& map);
  /// -[2, 5] is [-5, -2].
  Gk_Domain operator-() const { return Gk_Domain(*this).apply({-1, 0}); }

 private:
  double orOwn(double tolerance) const { return tolerance < 0 ? tolerance_ : tolerance; }
  /// The ends, infinite where they are not bounded.
  double lowerBound() const;
  double upperBound() const;

  EndCondition ends_;
  double low_, high_, tolerance_;
};

/// A box of surface parameters; empty by default.
class Gk_Span {
 public:
  Gk_Span() = default;
  Gk_Span(const Gk_Domain& u, const Gk_Domain& v) : u_(u), v_(v) {}
  Gk_Span(const double (&u)[2], const double (&v)[2]) : u_(u[0], u[1]), v_(v[0], v[1]) {}

  const Gk_Domain& uDomain() const { return u_; }
  const Gk_Domain& vDomain() const { return v_; }
  bool isFinite() const { return u_.isFinite() && v_.isFinite(); }
  void GetDoubles(double (&u)[2], double (&v)[2]) const {
    u_.GetDoubles(u);
    v_.GetDoubles(v);
  }
  KVORPoint2D locate(double uFraction, double vFraction) const {
    return {u_.locate(uFraction), v_.locate(vFraction)};
  }

  /// Maps the box in place.
  Gk_Span& apply(const Gk_BiLinMap& map);

 private:
  Gk_Domain u_, v_;
};
