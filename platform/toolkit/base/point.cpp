#include "toolkit/base/point.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "toolkit/base/morph.h"

KVORPoint3D& KVORPoint3D::Normalize() {
  double length = Length();
  // The square of a long vector overflows: scaled down first, it keeps its direction.
  if (const double largest = std::max({std::abs(x), std::abs(y), std::abs(z)});
      std::isinf(length) && std::isfinite(largest)) {
    *this = *this / largest;
    length = Length();
  }
  return length > 0 ? *this = *this / length : *this;
}

KVORPoint3D KVORPoint3D::Orthogonalize() const {
  const bool alongX = std::abs(x) > std::abs(y) && std::abs(x) > std::abs(z);
  const KVORPoint3D other = alongX ? KVORPoint3D(0, 1, 0) : KVORPoint3D(1, 0, 0);
  return cross(cross(*this, other), *this).Normalize();
}

KVORPoint3D& KVORPoint3D::Transform(const KVORMorph3D& morph, bool isDirection) {
  return *this = isDirection ? morph.mapDirection(*this) : morph.mapPosition(*this);
}

KVORPoint3D& KVORPoint3D::Transform(const KVORAffine3D& affine) { return *this = affine * *this; }

void KVORPoint3D::Dump(std::ostream& out) const {
  out << '(' << x << ", " << y << ", " << z << ')';
}

KVORPoint2D& KVORPoint2D::Transform(const KVORMorph2D& morph, bool isDirection) {
  return *this = isDirection ? morph.mapDirection(*this) : morph.mapPosition(*this);
}

KVORPoint2D& KVORPoint2D::Transform(const KVORAffine2D& affine) { return *this = affine * *this; }

void KVORPoint2D::Dump(std::ostream& out) const { out << '(' << u << ", " << v << ')'; }
