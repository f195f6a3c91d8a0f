#pragma once

#include <array>
#include <optional>

#include "toolkit/base/point.h"

/// A 3 by 3 matrix that acts on column vectors. The identity by default.
class KVORAffine3D {
 public:
  constexpr KVORAffine3D() = default;
  constexpr KVORAffine3D(const KVORPoint3D& row0, const KVORPoint3D& row1, const KVORPoint3D& row2)
      : rows_{row0, row1, row2} {}

  constexpr const KVORPoint3D& GetRow(int i) const { return rows_[i]; }
  constexpr void SetRow(int i, const KVORPoint3D& row) { rows_[i] = row; }
  constexpr double GetElement(int i, int j) const { return rows_[i][j]; }
  constexpr bool IsIdentity() const { return rows_ == KVORAffine3D().rows_; }

  constexpr KVORPoint3D operator*(const KVORPoint3D& p) const {
    return {dot(rows_[0], p), dot(rows_[1], p), dot(rows_[2], p)};
  }
  /// The matrix that applies `first`, then this one.
  constexpr KVORAffine3D operator*(const KVORAffine3D& first) const {
    const KVORPoint3D column0 = *this * first.column(0), column1 = *this * first.column(1),
                      column2 = *this * first.column(2);
    return {{column0.x, column1.x, column2.x},
            {column0.y, column1.y, column2.y},
            {column0.z, column1.z, column2.z}};
  }
  constexpr KVORPoint3D column(int j) const { return {rows_[0][j], rows_[1][j], rows_[2][j]}; }
  constexpr double determinant() const { return dot(rows_[0], cross(rows_[1], rows_[2])); }
  /// Nothing for a singular matrix, or one that cannot be inverted in doubles.
  std::optional<KVORAffine3D> inverse() const;
  /// Whether every element is within `tolerance` of the other's.
  bool isEqual(const KVORAffine3D& other, double tolerance) const;

 private:
  std::array<KVORPoint3D, 3> rows_{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};

/// Takes p to scale * (affine * p) + translation. The identity by default.
class KVORMorph3D {
 public:
  constexpr KVORMorph3D() = default;
  /// A uniform scaling about the origin.
  constexpr explicit KVORMorph3D(double scale) : scale_(scale) {}
  constexpr KVORMorph3D(const KVORAffine3D& affine, const KVORPoint3D& translation,
                        double scale = 1)
      : affine_(affine), translation_(translation), scale_(scale) {}

  constexpr const KVORAffine3D& GetAffine() const { return affine_; }
  constexpr const KVORPoint3D& GetTranslation() const { return translation_; }
  constexpr double scaleFactor() const { return scale_; }
  constexpr void setScale(double scale) { scale_ = scale; }

  constexpr KVORPoint3D mapDirection(const KVORPoint3D& d) const { return affine_ * d * scale_; }
  constexpr KVORPoint3D mapPosition(const KVORPoint3D& p) const {
    return mapDirection(p) + translation_;
  }

  /// Becomes the morph that undoes it. False, and the morph unchanged, when it cannot be undone: a
  /// scale of 0 or a singular affine part.
  bool Inverse();
  /// Becomes the morph that applies this one, then `next`.
  KVORMorph3D& Multiply(const KVORMorph3D& next);
  /// Whether both map every point of a unit box to within `tolerance` of one another: the affine
  /// parts times the scales, and the translations, agree.
  bool isEqual(const KVORMorph3D& other, double tolerance) const;

 private:
  KVORAffine3D affine_;
  KVORPoint3D translation_;
  double scale_ = 1;
};

/// A 2 by 2 matrix that acts on column vectors. The identity by default.
class KVORAffine2D {
 public:
  constexpr KVORAffine2D() = default;
  constexpr KVORAffine2D(const KVORPoint2D& row0, const KVORPoint2D& row1) : rows_{row0, row1} {}

  constexpr const KVORPoint2D& GetRow(int i) const { return rows_[i]; }
  constexpr double GetElement(int i, int j) const { return rows_[i][j]; }
  constexpr KVORPoint2D operator*(const KVORPoint2D& p) const {
    return {rows_[0].u * p.u + rows_[0].v * p.v, rows_[1].u * p.u + rows_[1].v * p.v};
  }

 private:
  std::array<KVORPoint2D, 2> rows_{{{1, 0}, {0, 1}}};
};

/// Takes a point p of a parameter plane to origin + p.u * uAxis + p.v * vAxis.
struct KVORMorph2D {
  KVORPoint2D origin, uAxis{1, 0}, vAxis{0, 1};

  constexpr KVORPoint2D mapDirection(const KVORPoint2D& d) const {
    return uAxis * d.u + vAxis * d.v;
  }
  constexpr KVORPoint2D mapPosition(const KVORPoint2D& p) const { return origin + mapDirection(p); }
};
