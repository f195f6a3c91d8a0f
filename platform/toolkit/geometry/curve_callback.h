#pragma once

#include <cmath>

#include "toolkit/base/morph.h"
#include "toolkit/geometry/bspline_def.h"

class KVORBaseCurve2D;
class KVORBaseCurve3D;

/// root + t direction. Empty by default.
struct KVORLineDef3D {
  KVORPoint3D root, direction;

  bool isDefined() const { return direction.Length() > 0; }
  KVORPoint3D eval(double t) const { return root + t * direction; }
};

/// centre + cos t majorAxis + sin t minorAxis, the axes at right angles. Empty by default.
struct KVOREllipseDef3D {
  KVORPoint3D centre, majorAxis, minorAxis;

  bool isDefined() const { return majorAxis.Length() > 0; }
  double radiusRatio() const { return minorAxis.Length() / majorAxis.Length(); }
  KVORPoint3D normal() const { return cross(majorAxis, minorAxis).Normalized(); }
  KVORPoint3D radial(double t) const { return std::cos(t) * majorAxis + std::sin(t) * minorAxis; }
  KVORPoint3D eval(double t) const { return centre + radial(t); }
};

/// Visits a curve: traversal calls the one operation that fits its kind. All do nothing by default.
class KVORCurveCallback3D {
 public:
  KVORCurveCallback3D() = default;
  KVORCurveCallback3D(const Gk_Domain& domain, double tolerance, const KVORMorph3D& morph)
      : morph_(morph), domain_(domain), tolerance_(tolerance) {}
  virtual ~KVORCurveCallback3D() = default;

  virtual void doCallback(const KVORBSCurveDef3D&) {}
  virtual void doCallback(const KVOREllipseDef3D&) {}
  virtual void doCallback(const KVORLineDef3D&) {}
  /// For a curve of any other kind.
  virtual void doDefaultCallback(const KVORBaseCurve3D&) {}

  const KVORMorph3D& getMorph() const { return morph_; }
  /// Takes the definition's parameter to that of the traversed curve.
  const Gk_LinMap& getMap() const { return map_; }
  Gk_LinMap& getMap() { return map_; }
  const Gk_Domain& getDomain() const { return domain_; }
  double getTolerance() const { return tolerance_; }

 private:
  KVORMorph3D morph_;
  Gk_LinMap map_;
  Gk_Domain domain_;
  double tolerance_ = Gk_Def::FuzzPos;
};

/// Visits a parameter-space curve.
class KVORCurveCallback2D {
 public:
  virtual ~KVORCurveCallback2D() = default;

  virtual void doCallback(const KVORBSCurveDef2D&) {}
  /// For a curve of any other kind.
  virtual void doDefaultCallback(const KVORBaseCurve2D&) {}

  /// Takes the definition's parameter to that of the traversed curve.
  const Gk_LinMap& getMap() const { return map_; }
  Gk_LinMap& getMap() { return map_; }

 private:
  Gk_LinMap map_;
};
