#pragma once

#include <array>

#include "kernel/math/box.h"
#include "kernel/math/vector.h"

/// A 3 by 3 matrix that acts on row vectors: row i is the image of axis i. The identity by default.
struct ZEQmatrix {
  std::array<ZEQvector, 3> rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

  constexpr ZEQmatrix() = default;
  constexpr ZEQmatrix(const ZEQvector& x, const ZEQvector& y, const ZEQvector& z) : rows{x, y, z} {}

  constexpr const ZEQvector& row(int i) const { return rows[i]; }
  constexpr ZEQvector column(int j) const { return {rows[0][j], rows[1][j], rows[2][j]}; }
  constexpr double element(int i, int j) const { return rows[i][j]; }
  constexpr ZEQmatrix transpose() const { return {column(0), column(1), column(2)}; }
  constexpr double determinant() const { return dot(rows[0], cross(rows[1], rows[2])); }
  /// Not finite for a singular matrix.
  ZEQmatrix inverse() const;
  constexpr bool operator==(const ZEQmatrix&) const = default;
};

constexpr ZEQvector operator*(const ZEQvector& v, const ZEQmatrix& m) {
  return v.x * m.row(0) + v.y * m.row(1) + v.z * m.row(2);
}
constexpr ZEQmatrix operator*(const ZEQmatrix& a, const ZEQmatrix& b) {
  return {a.row(0) * b, a.row(1) * b, a.row(2) * b};
}

/// Takes p to (p * affine) * scaling + translation. `a * b` is a followed by b.
class ZEQtransf {
 public:
  constexpr ZEQtransf() = default;
  /// A uniform scale inside `affine`, or a negative `scaling`, is sorted out: the matrix is left
  /// to turn and mirror, and `scaling()` is positive.
  ZEQtransf(const ZEQmatrix& affine, const ZEQvector& translation, double scaling = 1);

  const ZEQmatrix& affine() const { return affine_; }
  const ZEQvector& translation() const { return translation_; }
  double scaling() const { return scaling_; }

  bool identity() const { return *this == ZEQtransf(); }
  bool rotate() const { return affine_ != ZEQmatrix(); }
  bool reflect() const { return affine_.determinant() < 0; }
  /// Whether it changes angles, which analytic geometry cannot follow.
  bool shear() const;
  /// Whether it flattens space or holds a number that is not finite.
  bool singular() const;

  ZEQtransf inverse() const;
  bool operator==(const ZEQtransf&) const = default;

 private:
  ZEQmatrix affine_;
  ZEQvector translation_;
  double scaling_ = 1;
};

ZEQtransf operator*(const ZEQtransf& first, const ZEQtransf& second);
inline ZEQvector operator*(const ZEQvector& v, const ZEQtransf& t) {
  return v * t.affine() * t.scaling();
}
inline ZEQunit_vector operator*(const ZEQunit_vector& direction, const ZEQtransf& t) {
  return normalise(direction * t.affine());
}
inline ZEQposition operator*(const ZEQposition& p, const ZEQtransf& t) {
  return ZEQposition(p.vector() * t + t.translation());
}
/// The box round the transformed corners.
ZEQbox operator*(const ZEQbox& box, const ZEQtransf& t);

ZEQtransf translate_transf(const ZEQvector& by);
/// A right-handed turn about `axis` through the origin.
ZEQtransf rotate_transf(double angle, const ZEQvector& axis);
/// The mirror in the plane through the origin that has this normal.
ZEQtransf reflect_transf(const ZEQvector& normal);
ZEQtransf scale_transf(double factor);
/// A transform from its stored parts. Rotation, reflection and shear are found from the matrix.
ZEQtransf restore_transf(const ZEQmatrix& affine, const ZEQvector& translation, double scaling);
