#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace bspline {

/// A point or a displacement. A plane curve has z = 0 throughout.
struct Vec {
  double x = 0, y = 0, z = 0;

  double length() const { return std::sqrt(x * x + y * y + z * z); }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  bool operator==(const Vec&) const = default;
};

/// Beyond this a coordinate's square, which every distance takes, overflows, and so do the
/// derivatives of a net with such a point: nothing about a position so far out can be measured.
inline constexpr double kLargestCoordinate = 1e154;

/// Whether distances from `p` can be measured: no coordinate beyond `kLargestCoordinate`.
inline bool withinReach(const Vec& p) {
  return std::abs(p.x) <= kLargestCoordinate && std::abs(p.y) <= kLargestCoordinate &&
         std::abs(p.z) <= kLargestCoordinate;
}

constexpr Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec operator*(double s, const Vec& v) { return {s * v.x, s * v.y, s * v.z}; }
constexpr Vec operator/(const Vec& v, double s) { return {v.x / s, v.y / s, v.z / s}; }
constexpr double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double distance(const Vec& a, const Vec& b) { return (a - b).length(); }
inline double angleBetween(const Vec& a, const Vec& b) {
  return std::atan2(cross(a, b).length(), dot(a, b));
}

/// A control point in homogeneous form: its coordinates are multiplied by its weight.
struct Weighted {
  double x, y, z, w;

  static constexpr Weighted of(const Vec& p, double weight = 1) {
    return {p.x * weight, p.y * weight, p.z * weight, weight};
  }
  constexpr Vec scaled() const { return {x, y, z}; }
  constexpr Vec point() const { return scaled() / w; }
  /// Adds `factor` times `p`.
  constexpr void add(double factor, const Weighted& p) {
    x += factor * p.x;
    y += factor * p.y;
    z += factor * p.z;
    w += factor * p.w;
  }
  bool operator==(const Weighted&) const = default;
};

/// An axis-aligned box; empty by default.
struct Box {
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  Vec low{kInfinity, kInfinity, kInfinity}, high{-kInfinity, -kInfinity, -kInfinity};

  void add(const Vec& p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  bool overlaps(const Box& b, double tol) const {
    return low.x <= b.high.x + tol && b.low.x <= high.x + tol && low.y <= b.high.y + tol &&
           b.low.y <= high.y + tol && low.z <= b.high.z + tol && b.low.z <= high.z + tol;
  }
};

}  // namespace bspline
