#pragma once

#include <algorithm>
#include <cmath>

#include "kernel/math/tolerances.h"

/// A displacement in model space.
struct ZEQvector {
  double x = 0, y = 0, z = 0;

  constexpr ZEQvector() = default;
  constexpr ZEQvector(double x, double y, double z) : x(x), y(y), z(z) {}

  constexpr double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr double len_sq() const { return x * x + y * y + z * z; }
  double len() const { return std::sqrt(len_sq()); }
  constexpr bool is_zero(double tol = ZEQresabs) const { return len_sq() <= tol * tol; }
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  constexpr ZEQvector operator-() const { return {-x, -y, -z}; }
  constexpr ZEQvector& operator+=(const ZEQvector& v) {
    return *this = {x + v.x, y + v.y, z + v.z};
  }
  constexpr ZEQvector& operator-=(const ZEQvector& v) { return *this += -v; }
  constexpr ZEQvector& operator*=(double s) { return *this = {x * s, y * s, z * s}; }
  constexpr ZEQvector& operator/=(double s) { return *this = {x / s, y / s, z / s}; }
  constexpr bool operator==(const ZEQvector&) const = default;
};

constexpr ZEQvector operator+(ZEQvector a, const ZEQvector& b) { return a += b; }
constexpr ZEQvector operator-(ZEQvector a, const ZEQvector& b) { return a -= b; }
constexpr ZEQvector operator*(ZEQvector v, double s) { return v *= s; }
constexpr ZEQvector operator*(double s, ZEQvector v) { return v *= s; }
constexpr ZEQvector operator/(ZEQvector v, double s) { return v /= s; }

constexpr double dot(const ZEQvector& a, const ZEQvector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr ZEQvector cross(const ZEQvector& a, const ZEQvector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// A direction. Its constructors normalise; the zero vector stays zero.
struct ZEQunit_vector : ZEQvector {
  constexpr ZEQunit_vector() = default;
  ZEQunit_vector(double x, double y, double z) : ZEQunit_vector(ZEQvector(x, y, z)) {}
  explicit ZEQunit_vector(const ZEQvector& v) : ZEQvector(v) {
    double length = len();
    // The square of a long vector overflows: scaled down first, it keeps its direction.
    if (const double largest = std::max({std::abs(x), std::abs(y), std::abs(z)});
        std::isinf(length) && std::isfinite(largest)) {
      *this /= largest;
      length = len();
    }
    if (length > 0) *this /= length;
  }

  /// Takes a vector of length 1 as it is, bit for bit.
  static constexpr ZEQunit_vector exactly(const ZEQvector& unit) {
    ZEQunit_vector result;
    static_cast<ZEQvector&>(result) = unit;
    return result;
  }

  constexpr ZEQunit_vector operator-() const { return exactly({-x, -y, -z}); }
};

inline ZEQunit_vector normalise(const ZEQvector& v) { return ZEQunit_vector(v); }

/// Some direction at right angles to `v`.
inline ZEQunit_vector any_perpendicular(const ZEQvector& v) {
  const bool alongX = std::abs(v.x) > std::abs(v.y) && std::abs(v.x) > std::abs(v.z);
  const ZEQvector other = alongX ? ZEQvector(0, 1, 0) : ZEQvector(1, 0, 0);
  return normalise(cross(cross(v, other), v));
}

/// The angle between two vectors, from 0 to pi; accurate at both ends.
inline double angle_between(const ZEQvector& a, const ZEQvector& b) {
  return std::atan2(cross(a, b).len(), dot(a, b));
}

constexpr bool same_vector(const ZEQvector& a, const ZEQvector& b, double tol = ZEQresabs) {
  return (a - b).is_zero(tol);
}

/// Whether two vectors lie along one line, either way round. A zero vector lies along none.
inline bool biparallel(const ZEQvector& a, const ZEQvector& b, double tol = ZEQresnor) {
  const double lengths = a.len() * b.len();
  return lengths > 0 && cross(a, b).len() <= tol * lengths;
}

/// Whether two vectors point the same way.
inline bool parallel(const ZEQvector& a, const ZEQvector& b, double tol = ZEQresnor) {
  return dot(a, b) > 0 && biparallel(a, b, tol);
}

inline bool antiparallel(const ZEQvector& a, const ZEQvector& b, double tol = ZEQresnor) {
  return parallel(a, -b, tol);
}

inline bool perpendicular(const ZEQvector& a, const ZEQvector& b, double tol = ZEQresnor) {
  return std::abs(dot(a, b)) <= tol * a.len() * b.len();
}

/// A point of model space.
struct ZEQposition {
  double x = 0, y = 0, z = 0;

  constexpr ZEQposition() = default;
  constexpr ZEQposition(double x, double y, double z) : x(x), y(y), z(z) {}
  constexpr explicit ZEQposition(const ZEQvector& v) : x(v.x), y(v.y), z(v.z) {}

  /// The displacement from the origin.
  constexpr ZEQvector vector() const { return {x, y, z}; }
  constexpr double operator[](int axis) const { return vector()[axis]; }
  bool is_finite() const { return vector().is_finite(); }
  /// Whether distances from here can be measured: no coordinate beyond `ZEQlargest_coordinate`.
  bool within_reach() const {
    return std::abs(x) <= ZEQlargest_coordinate && std::abs(y) <= ZEQlargest_coordinate &&
           std::abs(z) <= ZEQlargest_coordinate;
  }

  constexpr ZEQposition& operator+=(const ZEQvector& v) {
    return *this = ZEQposition(vector() + v);
  }
  constexpr ZEQposition& operator-=(const ZEQvector& v) { return *this += -v; }
  constexpr bool operator==(const ZEQposition&) const = default;
};

constexpr ZEQposition operator+(ZEQposition p, const ZEQvector& v) { return p += v; }
constexpr ZEQposition operator-(ZEQposition p, const ZEQvector& v) { return p -= v; }
constexpr ZEQvector operator-(const ZEQposition& a, const ZEQposition& b) {
  return a.vector() - b.vector();
}

inline double distance(const ZEQposition& a, const ZEQposition& b) { return (a - b).len(); }

constexpr bool same_point(const ZEQposition& a, const ZEQposition& b, double tol = ZEQresabs) {
  return (a - b).is_zero(tol);
}

/// The point `fraction` of the way from `a` to `b`.
constexpr ZEQposition interpolate(double fraction, const ZEQposition& a, const ZEQposition& b) {
  return a + fraction * (b - a);
}
