#pragma once

#include "qe_pcurvetag.h"
#include "qe_tag_use.h"

/// A kernel pcurve behind the toolkit's 2-D curve interface. It holds one use of the entity.
class Qe_BasePCurve : public KVORBaseCurve2D {
 public:
  Qe_BasePCurve(Qe_PCurveTag* tag, const Gk_Domain& domain) : tag_(tag), domain_(domain) {}

  KVORBaseCurve2DHandle clone() const override;
  KVORPoint2D eval(double t, KVORCurveDerivatives2D* derivatives = nullptr) const override;
  double invert(const KVORPoint2D& point,
                KVORCurveDerivatives2D* derivatives = nullptr) const override;
  double length(const Gk_Domain& domain) const override;
  Gk_Domain principalRange() const override;
  /// Not supported: asserts, and leaves the pcurve as it is.
  void apply(const KVORMorph2D& morph) override;
  KVORResult GetBoundingBox(const Gk_Domain& domain, KVORBox2D& box) const override;
  KVORBSplineDef2D bspline(const Gk_Domain& domain) const override;
  void traverse(KVORCurveCallback2D* callback) const override;
  std::uint64_t GetPersistentIdentifier() const override;

 private:
  Qe_TagUse<Qe_PCurveTag> tag_;
  Gk_Domain domain_;
};
