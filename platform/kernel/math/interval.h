#pragma once

#include <algorithm>
#include <limits>

enum interval_type {
  interval_finite = 1,
  interval_finite_below = 2,
  interval_finite_above = 3,
  interval_infinite = 4,
};

/// A closed range of reals. An unbounded end is an infinity; low above high is the empty range.
class ZEQinterval {
 public:
  /// The empty interval.
  constexpr ZEQinterval() = default;
  /// The ends are taken as given: [1, 0] is empty. See `between`.
  constexpr ZEQinterval(double low, double high) : low_(low), high_(high) {}
  /// Keeps only the ends that `type` bounds.
  constexpr ZEQinterval(interval_type type, double low, double high)
      : low_(type == interval_finite || type == interval_finite_below ? low : -kInfinity),
        high_(type == interval_finite || type == interval_finite_above ? high : kInfinity) {}

  /// From the smaller of two numbers to the larger.
  static constexpr ZEQinterval between(double a, double b) {
    return {std::min(a, b), std::max(a, b)};
  }
  static constexpr ZEQinterval unbounded() { return {-kInfinity, kInfinity}; }

  constexpr double start_pt() const { return low_; }
  constexpr double end_pt() const { return high_; }
  constexpr double mid_pt() const { return interpolate(0.5); }
  constexpr double length() const { return empty() ? 0 : high_ - low_; }
  /// The value `fraction` of the way along; exact at 0 and 1.
  constexpr double interpolate(double fraction) const {
    return (1 - fraction) * low_ + fraction * high_;
  }
  constexpr double clamp(double t) const { return std::min(std::max(t, low_), high_); }

  constexpr bool empty() const { return !(low_ <= high_); }
  constexpr bool finite_below() const { return low_ > -kInfinity; }
  constexpr bool finite_above() const { return high_ < kInfinity; }
  constexpr bool finite() const { return finite_below() && finite_above(); }
  constexpr interval_type type() const {
    if (finite_below()) return finite_above() ? interval_finite : interval_finite_below;
    return finite_above() ? interval_finite_above : interval_infinite;
  }

  constexpr bool contains(double t, double tol = 0) const {
    return t >= low_ - tol && t <= high_ + tol;
  }
  constexpr bool contains(const ZEQinterval& other, double tol = 0) const {
    return other.empty() || (contains(other.low_, tol) && contains(other.high_, tol));
  }
  constexpr bool overlaps(const ZEQinterval& other, double tol = 0) const {
    return !empty() && !other.empty() && low_ <= other.high_ + tol && other.low_ <= high_ + tol;
  }
  /// "Contains".
  constexpr bool operator>>(double t) const { return contains(t); }
  constexpr bool operator>>(const ZEQinterval& other) const { return contains(other); }

  /// Longer by `margin` at each end.
  constexpr ZEQinterval widened(double margin) const {
    return empty() ? *this : ZEQinterval(low_ - margin, high_ + margin);
  }
  constexpr ZEQinterval operator-() const { return {-high_, -low_}; }
  constexpr ZEQinterval operator+(double shift) const { return {low_ + shift, high_ + shift}; }
  constexpr ZEQinterval operator-(double shift) const { return *this + -shift; }
  constexpr ZEQinterval operator*(double scale) const {
    return empty() ? *this : between(low_ * scale, high_ * scale);
  }

  /// Grows to hold the argument.
  constexpr ZEQinterval& operator|=(double t) { return *this |= ZEQinterval(t, t); }
  constexpr ZEQinterval& operator|=(const ZEQinterval& other) {
    if (other.empty()) return *this;
    if (empty()) return *this = other;
    return *this = {std::min(low_, other.low_), std::max(high_, other.high_)};
  }
  /// Shrinks to the common part.
  constexpr ZEQinterval& operator&=(const ZEQinterval& other) {
    return *this = {std::max(low_, other.low_), std::min(high_, other.high_)};
  }
  friend constexpr ZEQinterval operator|(ZEQinterval a, const ZEQinterval& b) { return a |= b; }
  friend constexpr ZEQinterval operator&(ZEQinterval a, const ZEQinterval& b) { return a &= b; }
  constexpr bool operator==(const ZEQinterval&) const = default;

 private:
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double low_ = 1, high_ = 0;
};
