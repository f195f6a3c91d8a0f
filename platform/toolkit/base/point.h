#pragma once

#include <cmath>
#include <memory>

class KVORMorph3D;

/// A point or a displacement of a parameter plane.
struct KVORPoint2D {
  double u = 0, v = 0;

  constexpr KVORPoint2D() = default;
  constexpr KVORPoint2D(double u, double v) : u(u), v(v) {}

  constexpr double operator[](int axis) const { return axis == 0 ? u : v; }
  constexpr double& operator[](int axis) { return axis == 0 ? u : v; }
  double Length() const { return std::sqrt(u * u + v * v); }
  constexpr bool operator==(const KVORPoint2D&) const = default;
};

constexpr KVORPoint2D operator+(const KVORPoint2D& a, const KVORPoint2D& b) {
  return {a.u + b.u, a.v + b.v};
}
constexpr KVORPoint2D operator-(const KVORPoint2D& a, const KVORPoint2D& b) {
  return {a.u - b.u, a.v - b.v};
}
constexpr KVORPoint2D operator*(const KVORPoint2D& p, double s) { return {p.u * s, p.v * s}; }
constexpr KVORPoint2D operator*(double s, const KVORPoint2D& p) { return p * s; }

/// A point or a displacement of model space.
struct KVORPoint3D {
  double x = 0, y = 0, z = 0;

  constexpr KVORPoint3D() = default;
  constexpr KVORPoint3D(double x, double y, double z) : x(x), y(y), z(z) {}

  constexpr double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr double& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
  double Length() const { return std::sqrt(x * x + y * y + z * z); }

  /// Scales to length 1; the zero vector stays zero.
  KVORPoint3D& Normalize();
  KVORPoint3D Normalized() const { return KVORPoint3D(*this).Normalize(); }
  /// Some unit vector at right angles to this one.
  KVORPoint3D Orthogonalize() const;
  /// Maps it in place. A direction is turned and scaled, but not translated.
  KVORPoint3D& Transform(const KVORMorph3D& morph, bool isDirection = false);

  constexpr bool operator==(const KVORPoint3D&) const = default;
};

constexpr KVORPoint3D operator-(const KVORPoint3D& p) { return {-p.x, -p.y, -p.z}; }
constexpr KVORPoint3D operator+(const KVORPoint3D& a, const KVORPoint3D& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr KVORPoint3D operator-(const KVORPoint3D& a, const KVORPoint3D& b) { return a + -b; }
constexpr KVORPoint3D operator*(const KVORPoint3D& p, double s) {
  return {p.x * s, p.y * s, p.z * s};
}
constexpr KVORPoint3D operator*(double s, const KVORPoint3D& p) { return p * s; }
constexpr KVORPoint3D operator/(const KVORPoint3D& p, double s) {
  return {p.x / s, p.y / s, p.z / s};
}
constexpr double dot(const KVORPoint3D& a, const KVORPoint3D& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr KVORPoint3D cross(const KVORPoint3D& a, const KVORPoint3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// Keeps a point alive while an identifier refers to it.
using KVORPoint3DHandle = std::shared_ptr<KVORPoint3D>;

/// A control point; its coordinates are not multiplied by its weight.
template <class Point>
struct KVORWeightPoint {
  Point coords;
  double weight = 1;

  constexpr const Point& GetCoords() const { return coords; }
  constexpr bool operator==(const KVORWeightPoint&) const = default;
};
using KVORWeightPoint2D = KVORWeightPoint<KVORPoint2D>;
using KVORWeightPoint3D = KVORWeightPoint<KVORPoint3D>;
