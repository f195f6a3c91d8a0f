#pragma once

#include "toolkit/geometry/curve.h"

class PCURVE;

/// The typed view of a kernel `PCURVE`: the entity's pointer under another type.
class Qe_PCurveTag {
 public:
  Qe_PCurveTag(const Qe_PCurveTag&) = delete;

  KVORCurveType typeId() const { return KVORCurveType::BSpline; }
  /// A new entity with the same equation, and no use on it yet.
  Qe_PCurveTag* copy() const;

  /// Derivatives beyond the first are given as zero.
  KVORPoint2D eval(double t, KVORCurveDerivatives2D* derivatives = nullptr) const;
  /// Neither is supported: each asserts and answers 0.
  double invert(const KVORPoint2D& point, KVORCurveDerivatives2D* derivatives = nullptr) const;
  double length(const Gk_Domain& domain) const;
  /// From 0 to the period, which is 0 when it is not periodic.
  Gk_Domain principalRange() const;
  /// No range: a pcurve's domain is its coedge's.
  Gk_Domain getDomain() const { return {}; }
  KVORResult GetBoundingBox(const Gk_Domain& domain, KVORBox2D& box) const;
  void negate();
  /// The pcurve over `domain`, or all of it when no such part can be cut.
  KVORBSplineDef2D bspline(const Gk_Domain& domain) const;

  /// Adds or removes one kernel use; the last removal loses the entity. Both accept a null tag.
  void raiseRef();
  void lowerRef();

 protected:
  PCURVE* getDef() const;
};
