#include "toolkit/base/morph.h"

#include <cmath>

std::optional<KVORAffine3D> KVORAffine3D::inverse() const {
  const double det = determinant();
  if (det == 0 || !std::isfinite(det)) return {};
  // The rows of the inverse are the cross products of the columns' partners, over the determinant.
  const KVORPoint3D c0 = column(0), c1 = column(1), c2 = column(2);
  const KVORAffine3D inverted(cross(c1, c2) / det, cross(c2, c0) / det, cross(c0, c1) / det);
  for (int i = 0; i < 3; ++i) {
    const KVORPoint3D& row = inverted.GetRow(i);
    if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z)) return {};
  }
  return inverted;
}

bool KVORAffine3D::isEqual(const KVORAffine3D& other, double tolerance) const {
  for (int i = 0; i < 3; ++i) {
    if ((rows_[i] - other.rows_[i]).Length() > tolerance) return false;
  }
  return true;
}

bool KVORMorph3D::Inverse() {
  const std::optional<KVORAffine3D> inverted = affine_.inverse();
  if (!inverted || scale_ == 0) return false;
  affine_ = *inverted;
  scale_ = 1 / scale_;
  translation_ = -mapDirection(translation_);
  return true;
}

KVORMorph3D& KVORMorph3D::Multiply(const KVORMorph3D& next) {
  translation_ = next.mapPosition(translation_);
  affine_ = next.affine_ * affine_;
  scale_ *= next.scale_;
  return *this;
}

bool KVORMorph3D::isEqual(const KVORMorph3D& other, double tolerance) const {
  const auto scaled = [](const KVORMorph3D& morph) {
    const KVORAffine3D& a = morph.affine_;
    const double s = morph.scale_;
    return KVORAffine3D(a.GetRow(0) * s, a.GetRow(1) * s, a.GetRow(2) * s);
  };
  return scaled(*this).isEqual(scaled(other), tolerance) &&
         (translation_ - other.translation_).Length() <= tolerance;
}
