#pragma once

#include <cmath>
#include <iosfwd>
#include <memory>

class KVORAffine2D;
class KVORAffine3D;
class KVORMorph2D;
class KVORMorph3D;

/// A point or a displacement of a parameter plane.
struct KVORPoint2D {
  double u = 0, v = 0;

  constexpr KVORPoint2D() = default;
  constexpr KVORPoint2D(double u, double v) : u(u), v(v) {}

  constexpr double operator[](int axis) const { return axis == 0 ? u : v; }
  constexpr double& operator[](int axis) { return axis == 0 ? u : v; }
  static constexpr int GetDimension() { return 2; }
  double Length() const { return std::sqrt(u * u + v * v); }

  // In place, each answering the point itself; `Divide` answers false, and leaves the point as it
  // is, for a divisor of 0.
  constexpr KVORPoint2D& Negate() { return *this = {-u, -v}; }
  constexpr KVORPoint2D& Multiply(double factor) { return *this = {u * factor, v * factor}; }
  constexpr bool Divide(double divisor) {
    if (divisor == 0) return false;
    *this = {u / divisor, v / divisor};
    return true;
  }
  constexpr KVORPoint2D& Substract(const KVORPoint2D& p) { return *this = {u - p.u, v - p.v}; }
  constexpr KVORPoint2D& Add(const KVORPoint2D& p) { return *this = {u + p.u, v + p.v}; }
  constexpr KVORPoint2D& CopyIn(const KVORPoint2D& p) { return *this = p; }
  /// Writes "(u, v)".
  void Dump(std::ostream& out) const;
  /// Maps it in place. A direction is turned and scaled, but not translated.
  KVORPoint2D& Transform(const KVORMorph2D& morph, bool isDirection = false);
  KVORPoint2D& Transform(const KVORAffine2D& affine);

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
  static constexpr int GetDimension() { return 3; }
  double Length() const { return std::sqrt(x * x + y * y + z * z); }

  // In place, each answering the point itself; `Divide` answers false, and leaves the point as it
  // is, for a divisor of 0.
  constexpr KVORPoint3D& Negate() { return *this = {-x, -y, -z}; }
  constexpr KVORPoint3D& Multiply(double factor) {
    return *this = {x * factor, y * factor, z * factor};
  }
  constexpr bool Divide(double divisor) {
    if (divisor == 0) return false;
    *this = {x / divisor, y / divisor, z / divisor};
    return true;
  }
  constexpr KVORPoint3D& Substract(const KVORPoint3D& p) {
    return *this = {x - p.x, y - p.y, z - p.z};
  }
  constexpr KVORPoint3D& Add(const KVORPoint3D& p) { return *this = {x + p.x, y + p.y, z + p.z}; }
  constexpr KVORPoint3D& CopyIn(const KVORPoint3D& p) { return *this = p; }
  /// Writes "(x, y, z)".
  void Dump(std::ostream& out) const;

  /// Scales to length 1; the zero vector stays zero.
  KVORPoint3D& Normalize();
  KVORPoint3D Normalized() const { return KVORPoint3D(*this).Normalize(); }
  /// Some unit vector at right angles to this one.
  KVORPoint3D Orthogonalize() const;
  /// Maps it in place. A direction is turned and scaled, but not translated.
  KVORPoint3D& Transform(const KVORMorph3D& morph, bool isDirection = false);
  KVORPoint3D& Transform(const KVORAffine3D& affine);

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
