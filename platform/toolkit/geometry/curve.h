#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/base/box.h"
#include "toolkit/base/identifier.h"
#include "toolkit/base/reference.h"
#include "toolkit/base/result.h"
#include "toolkit/geometry/curve_callback.h"

enum class KVORCurveType { None = 0, Line, Ellipse, Circle, BSpline };

/// Entry i is the derivative of order i, entry 0 the point. Its size says how many are wanted.
using KVORCurveDerivatives2D = std::vector<KVORPoint2D>;
using KVORCurveDerivatives3D = std::vector<KVORPoint3D>;

class KVORBaseCurve3D;
using KVORBaseCurve3DHandle = KVORHandle<KVORBaseCurve3D>;

/// A curve of model space, as a connector implements it.
class KVORBaseCurve3D : public KVORReferenceCount {
 public:
  virtual KVORBaseCurve3DHandle clone() const = 0;
  virtual KVORCurveType GetKVORCurveType() const = 0;
  /// The length that a line covers per unit of parameter. False for any other curve.
  virtual bool GetParamScale(double& /*scale*/) const { return false; }
  virtual KVORPoint3D eval(double t, KVORCurveDerivatives3D* derivatives = nullptr) const = 0;
  /// The parameter of the nearest point.
  virtual double invert(const KVORPoint3D& point,
                        KVORCurveDerivatives3D* derivatives = nullptr) const = 0;
  virtual double length(const Gk_Domain& domain) const = 0;
  /// One period; no range when the curve is not periodic.
  virtual Gk_Domain principalRange() const = 0;
  virtual void apply(const KVORMorph3D& morph) = 0;
  virtual KVORResult GetBoundingBox(const Gk_Domain& domain, KVORBox3D& box) const = 0;
  /// The curve over `getDomain`, or over `domain`, as a B-spline; empty when none can be made.
  virtual KVORBSplineDef3D bspline() const { return bspline(getDomain()); }
  virtual KVORBSplineDef3D bspline(const Gk_Domain& domain) const = 0;
  virtual Gk_Domain getDomain() const = 0;
  virtual void traverse(KVORCurveCallback3D* callback) const = 0;
  /// The same number for the same native curve throughout a translation; 0 when there is none.
  virtual std::uint64_t GetPersistentIdentifier() const { return 0; }
};

class KVORBaseCurve2D;
using KVORBaseCurve2DHandle = KVORHandle<KVORBaseCurve2D>;

/// A curve of a surface's parameter plane, as a connector implements it.
class KVORBaseCurve2D : public KVORReferenceCount {
 public:
  virtual KVORBaseCurve2DHandle clone() const = 0;
  virtual KVORPoint2D eval(double t, KVORCurveDerivatives2D* derivatives = nullptr) const = 0;
  virtual double invert(const KVORPoint2D& point,
                        KVORCurveDerivatives2D* derivatives = nullptr) const = 0;
  virtual double length(const Gk_Domain& domain) const = 0;
  virtual Gk_Domain principalRange() const = 0;
  virtual void apply(const KVORMorph2D& morph) = 0;
  virtual KVORResult GetBoundingBox(const Gk_Domain& domain, KVORBox2D& box) const = 0;
  virtual KVORBSplineDef2D bspline(const Gk_Domain& domain) const = 0;
  virtual void traverse(KVORCurveCallback2D* callback) const = 0;
  virtual std::uint64_t GetPersistentIdentifier() const { return 0; }
};

class KVORCurve3D;
using KVORCurve3DHandle = KVORHandle<KVORCurve3D>;

/// A base curve under a map: the curve at t is the base at map(t), so scale -1 reverses it.
class KVORCurve3D : public KVORReferenceCount {
 public:
  /// An empty handle for an empty base.
  static KVORCurve3DHandle Create(const KVORBaseCurve3DHandle& base, const Gk_LinMap& map = {});
  /// A curve for the caller's own use. Curves are never pooled, so it is like any other.
  static KVORCurve3DHandle CreateNotShared(const KVORBaseCurve3DHandle& base,
                                           const Gk_LinMap& map = {}) {
    return Create(base, map);
  }
  /// On a clone of the base.
  KVORCurve3DHandle Copy() const { return Create(base_->clone(), map_); }

  const KVORBaseCurve3D& base() const { return *base_; }
  const Gk_LinMap& getMap() const { return map_; }
  Gk_Domain getDomain() const { return base_->getDomain().apply(map_.inverse()); }
  KVORPoint3D eval(double t, KVORCurveDerivatives3D* derivatives = nullptr) const;
  double invert(const KVORPoint3D& point) const;
  void traverse(KVORCurveCallback3D& callback) const;

  /// The identifier keeps the curve alive.
  KVORIdentifier GetIdentifier(const void* exporter) const;
  /// Null for an identifier that `GetIdentifier` did not make.
  static const KVORCurve3D* FromIdentifier(const KVORIdentifier& identifier);

 private:
  KVORCurve3D(const KVORBaseCurve3DHandle& base, const Gk_LinMap& map) : base_(base), map_(map) {}

  KVORBaseCurve3DHandle base_;
  Gk_LinMap map_;
};

class KVORCurve2D;
using KVORCurve2DHandle = KVORHandle<KVORCurve2D>;

/// Like `KVORCurve3D`, in a parameter plane.
class KVORCurve2D : public KVORReferenceCount {
 public:
  static KVORCurve2DHandle Create(const KVORBaseCurve2DHandle& base, const Gk_LinMap& map = {});

  const KVORBaseCurve2D& base() const { return *base_; }
  const Gk_LinMap& getMap() const { return map_; }
  KVORPoint2D eval(double t, KVORCurveDerivatives2D* derivatives = nullptr) const;
  void traverse(KVORCurveCallback2D& callback) const;

  KVORIdentifier GetIdentifier(const void* exporter) const;
  static const KVORCurve2D* FromIdentifier(const KVORIdentifier& identifier);

 private:
  KVORCurve2D(const KVORBaseCurve2DHandle& base, const Gk_LinMap& map) : base_(base), map_(map) {}

  KVORBaseCurve2DHandle base_;
  Gk_LinMap map_;
};
