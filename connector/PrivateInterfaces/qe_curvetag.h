#pragma once

#include "toolkit/geometry/curve.h"

class CURVE;

/// The typed view of a kernel `CURVE`: the entity's pointer under another type.
class Qe_CurveTag {
 public:
  Qe_CurveTag(const Qe_CurveTag&) = delete;

  /// An ellipse is a circle only when its radius ratio is exactly 1.
  KVORCurveType typeId() const;
  /// A new entity with the same equation, and no use on it yet.
  Qe_CurveTag* copy() const;

  KVORPoint3D eval(double t, KVORCurveDerivatives3D* derivatives = nullptr) const;
  /// The parameter of the foot of the perpendicular from `point`.
  double invert(const KVORPoint3D& point, KVORCurveDerivatives3D* derivatives = nullptr) const;
  /// The arc length; 0 for a null tag.
  double length(const Gk_Domain& domain) const;
  /// The range of a periodic curve; no range for any other.
  Gk_Domain principalRange() const;
  void apply(const KVORMorph3D& morph);
  KVORResult GetBoundingBox(const Gk_Domain& domain, KVORBox3D& box) const;

  /// The definitions; each is empty for a curve of another kind.
  KVORLineDef3D getLine() const;
  /// The longer axis comes first, so a radius ratio above 1 starts a quarter turn later.
  KVOREllipseDef3D getEllipse() const;
  /// An `intcurve`'s own B-spline, refitted when `_fitTolForSplineApprox` asks for a tighter fit.
  KVORBSplineDef3D getBSpline() const;
  /// Any curve over `domain`: exact with `SplineAsRational`, else a polynomial fit.
  KVORBSplineDef3D bspline(const Gk_Domain& domain) const;
  /// True, with the parameter scale, for a straight line only.
  bool GetParamScale(double& scale) const;

  void negate();
  /// Adds or removes one kernel use; the last removal loses the entity. Both accept a null tag.
  void raiseRef();
  void lowerRef();

 protected:
  CURVE* getDef() const;
};
