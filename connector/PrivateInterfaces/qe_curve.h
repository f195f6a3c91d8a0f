#pragma once

#include "qe_curvetag.h"
#include "qe_tag_use.h"

/// A kernel curve behind the toolkit's curve interface. It holds one use of the entity.
class Qe_BaseCurve : public KVORBaseCurve3D {
 public:
  Qe_BaseCurve(Qe_CurveTag* tag, const Gk_Domain& domain) : tag_(tag), domain_(domain) {}

  KVORBaseCurve3DHandle clone() const override;
  KVORCurveType GetKVORCurveType() const override;
  bool GetParamScale(double& scale) const override;
  KVORPoint3D eval(double t, KVORCurveDerivatives3D* derivatives = nullptr) const override;
  double invert(const KVORPoint3D& point,
                KVORCurveDerivatives3D* derivatives = nullptr) const override;
  double length(const Gk_Domain& domain) const override;
  Gk_Domain principalRange() const override;
  /// Not supported: asserts, and leaves the curve as it is.
  void apply(const KVORMorph3D& morph) override;
  KVORResult GetBoundingBox(const Gk_Domain& domain, KVORBox3D& box) const override;
  using KVORBaseCurve3D::bspline;
  KVORBSplineDef3D bspline(const Gk_Domain& domain) const override;
  Gk_Domain getDomain() const override { return domain_; }
  void traverse(KVORCurveCallback3D* callback) const override;
  std::uint64_t GetPersistentIdentifier() const override;

 private:
  Qe_TagUse<Qe_CurveTag> tag_;
  Gk_Domain domain_;
};
