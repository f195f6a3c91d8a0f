#pragma once

#include <array>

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

 private:
  KVORAffine3D affine_;
  KVORPoint3D translation_;
  double scale_ = 1;
};

/// Takes a point p of a parameter plane to origin + p.u * uAxis + p.v * vAxis.
struct KVORMorph2D {
  KVORPoint2D origin, uAxis{1, 0}, vAxis{0, 1};
};
