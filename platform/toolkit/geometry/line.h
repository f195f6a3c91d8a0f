#pragma once

#include "toolkit/geometry/curve.h"

/// An unbounded line, parametrised by length.
class KVORLine3D : public KVORBaseCurve3D {
 public:
  /// Normalises the direction.
  KVORLine3D(const KVORPoint3D& root, const KVORPoint3D& direction)
      : def_{root, direction.Normalized()} {}

  KVORBaseCurve3DHandle clone() const override { return new KVORLine3D(*this); }
  KVORCurveType GetKVORCurveType() const override { return KVORCurveType::Line; }
  bool GetParamScale(double& scale) const override;
  KVORPoint3D eval(double t, KVORCurveDerivatives3D* derivatives = nullptr) const override;
  double invert(const KVORPoint3D& point,
                KVORCurveDerivatives3D* derivatives = nullptr) const override;
  double length(const Gk_Domain& domain) const override { return domain.length(); }
  Gk_Domain principalRange() const override { return {}; }
  void apply(const KVORMorph3D& morph) override;
  KVORResult GetBoundingBox(const Gk_Domain& domain, KVORBox3D& box) const override;
  using KVORBaseCurve3D::bspline;
  KVORBSplineDef3D bspline(const Gk_Domain& domain) const override;
  Gk_Domain getDomain() const override { return {}; }
  void traverse(KVORCurveCallback3D* callback) const override;

 private:
  KVORLineDef3D def_;
};
