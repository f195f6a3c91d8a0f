#pragma once

#include "toolkit/geometry/curve.h"
#include "toolkit/geometry/surface.h"

// The definitions of surfaces, each in parameters of its own and empty by default.

/// root + u uAxis + v vAxis, the axes at right angles and of one length.
struct Gk_Plane3Def {
  KVORPoint3D root, uAxis, vAxis;

  bool isDefined() const { return uAxis.Length() > 0; }
};

/// v runs round the base ellipse, and u along a generator by `uScale` per unit, against the base's
/// normal. The cone narrows along that normal, by the half angle whose sine and cosine are given.
struct Gk_Cone3Def {
  KVOREllipseDef3D base;
  double sine = 0, cosine = 1, uScale = 1;
  bool cylinder = false;

  bool isDefined() const { return base.isDefined(); }
};

/// centre + cos v (cos u xAxis + sin u yAxis) + sin v zAxis
struct Gk_Ellipsoid3Def {
  KVORPoint3D centre, xAxis, yAxis, zAxis;

  bool isDefined() const { return xAxis.Length() > 0; }
};

/// u runs round the tube from its outer rim towards the unit `normal`, and v clockwise about that
/// normal from `majorAxis`, whose length is the major radius.
struct Gk_Torus3Def {
  KVORPoint3D centre, normal, majorAxis;
  double minorRadius = 0;
  /// False for the inner portion of a torus that crosses its axis: the major radius is negated.
  bool outer = true;

  bool isDefined() const { return minorRadius > 0; }
};

/// The profile at u, within `domain`, turned right-handedly by v about the axis.
struct Gk_SpunSurface3Def {
  KVORCurve3DHandle profile;
  KVORPoint3D axisPoint, axisDirection;
  Gk_Domain domain;

  bool isDefined() const { return profile.IsValid(); }
  const KVORCurve3DHandle& RevolvedCurve() const { return profile; }
};

/// The profile at u, plus v direction.
struct Gk_SweptSurface3Def {
  KVORCurve3DHandle profile;
  KVORPoint3D direction;

  bool isDefined() const { return profile.IsValid(); }
  const KVORCurve3DHandle& SweptCurve() const { return profile; }
};

/// The base surface at (u, v), plus `distance` times its normal.
struct Gk_OffsetSurface3Def {
  Gk_Surface3Handle base;
  double distance = 0;

  bool isDefined() const { return base.IsValid(); }
  const Gk_Surface3Handle& ReferenceSurface() const { return base; }
};

struct Gk_BSSurface3Def {
  KVORBSplineNetDef3D net;

  bool isDefined() const { return net.isDefined(); }
};

/// Visits a surface: traversal calls the one operation that fits its kind, passing the base
/// surface's `IsRightHandedUV`. All do nothing by default.
class Gk_SurfaceCallback3 {
 public:
  virtual ~Gk_SurfaceCallback3() = default;

  virtual void doCallback(const Gk_OffsetSurface3Def&, bool /*rightHanded*/) {}
  virtual void doCallback(const Gk_SweptSurface3Def&, bool /*rightHanded*/) {}
  virtual void doCallback(const Gk_SpunSurface3Def&, bool /*rightHanded*/) {}
  virtual void doCallback(const Gk_Torus3Def&, bool /*rightHanded*/) {}
  virtual void doCallback(const Gk_Cone3Def&, bool /*rightHanded*/) {}
  virtual void doCallback(const Gk_Ellipsoid3Def&, bool /*rightHanded*/) {}
  virtual void doCallback(const Gk_BSSurface3Def&, bool /*rightHanded*/) {}
  virtual void doCallback(const Gk_Plane3Def&, bool /*rightHanded*/) {}
  /// For a surface of any other kind.
  virtual void doDefaultCallback(const Gk_BaseSurface3&) {}

  /// Takes the parameters of the traversed surface to the definition's.
  const Gk_BiLinMap& getMap() const { return map_; }
  Gk_BiLinMap& getMap() { return map_; }
  /// Set for the default operation only.
  const Gk_Span& getSpan() const { return span_; }
  void setSpan(const Gk_Span& span) { span_ = span; }

 private:
  Gk_BiLinMap map_;
  Gk_Span span_;
};
