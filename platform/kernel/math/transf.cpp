/*
 * Builds, combines and inverts transforms that act on row vectors, and carries boxes through them.
 * New transforms go through the ZEQtransf constructor, which keeps uniform scale in `scaling_` and
 * leaves turning, mirroring and shear in the matrix. shear() counts on that split when it tests
 * the matrix for being orthonormal.
 */
#include "kernel/math/transf.h"

namespace {

/// Source systems write their matrices with as few as six digits.
constexpr double kOrthonormalTolerance = 1e-5;

ZEQmatrix scaled(const ZEQmatrix& m, double factor) {
  return {m.row(0) * factor, m.row(1) * factor, m.row(2) * factor};
}

bool isOrthonormal(const ZEQmatrix& m) {
  const ZEQmatrix product = m * m.transpose();
  for (int i = 0; i < 3; ++i) {
    if (!same_vector(product.row(i), ZEQmatrix().row(i), kOrthonormalTolerance)) return false;
  }
  return true;
}

/// The matrix of a linear map, from what it does to each axis.
template <class Map>
ZEQtransf linearTransf(Map image) {
  return {{image({1, 0, 0}), image({0, 1, 0}), image({0, 0, 1})}, {}};
}

}  // namespace

ZEQmatrix ZEQmatrix::inverse() const {
  const ZEQmatrix cofactors(cross(rows[1], rows[2]), cross(rows[2], rows[0]),
                            cross(rows[0], rows[1]));
  return scaled(cofactors.transpose(), 1 / determinant());
}

ZEQtransf::ZEQtransf(const ZEQmatrix& affine, const ZEQvector& translation, double scaling)
    : affine_(scaling < 0 ? scaled(affine, -1) : affine),
      translation_(translation),
      scaling_(std::abs(scaling)) {
  // A uniform scale k multiplies the determinant by k cubed, hence the cube root: twice the
  // identity with scaling 3 has determinant 8 and becomes the identity with scaling 6. A flat
  // matrix is left alone, as 1 / hidden would be infinite.
  const double hidden = std::cbrt(std::abs(affine_.determinant()));
  if (hidden > 0 && std::abs(hidden - 1) > ZEQresnor) {
    affine_ = scaled(affine_, 1 / hidden);
    scaling_ *= hidden;
  }
}

bool ZEQtransf::shear() const { return !isOrthonormal(affine_); }

bool ZEQtransf::singular() const {
  const double volume = std::abs(affine_.determinant()) * scaling_;
  // Written as a negated test so that a NaN, which fails the comparison, counts as singular.
  return !(volume > 0 && std::isfinite(volume) && translation_.is_finite());
}

ZEQtransf ZEQtransf::inverse() const {
  const ZEQmatrix back = affine_.inverse();
  // Solving q = p * A * s + t for p shows that the translation must itself go back through matrix
  // and scale.
  return {back, -(translation_ * back) / scaling_, 1 / scaling_};
}

ZEQtransf operator*(const ZEQtransf& first, const ZEQtransf& second) {
  return {first.affine() * second.affine(), first.translation() * second + second.translation(),
          first.scaling() * second.scaling()};
}

ZEQbox operator*(const ZEQbox& box, const ZEQtransf& t) {
  if (box.empty()) return box;
  // An infinite coordinate times a zero matrix element is NaN, so the corners cannot be used.
  if (!box.finite()) return ZEQbox::unbounded();
  ZEQbox result;
  for (int corner = 0; corner < 8; ++corner) result |= box.corner(corner) * t;
  return result;
}

ZEQtransf translate_transf(const ZEQvector& by) { return {{}, by}; }

ZEQtransf rotate_transf(double angle, const ZEQvector& axis) {
  const ZEQunit_vector a = normalise(axis);
  const double c = std::cos(angle), s = std::sin(angle);
  return linearTransf(
      [&](const ZEQvector& v) { return c * v + s * cross(a, v) + (1 - c) * dot(a, v) * a; });
}

ZEQtransf reflect_transf(const ZEQvector& normal) {
  const ZEQunit_vector n = normalise(normal);
  // Takes away twice the part along the normal: for n = (0, 0, 1), (0, 0, 1) becomes (0, 0, -1).
  return linearTransf([&](const ZEQvector& v) { return v - 2 * dot(n, v) * n; });
}

ZEQtransf scale_transf(double factor) { return {{}, {}, factor}; }

ZEQtransf restore_transf(const ZEQmatrix& affine, const ZEQvector& translation, double scaling) {
  return {affine, translation, scaling};
}
