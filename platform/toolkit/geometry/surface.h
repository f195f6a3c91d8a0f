#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/base/box.h"
#include "toolkit/base/dynamic_array.h"
#include "toolkit/base/identifier.h"
#include "toolkit/base/morph.h"
#include "toolkit/base/reference.h"
#include "toolkit/base/result.h"
#include "toolkit/geometry/bspline_def.h"

class Gk_SurfaceCallback3;

enum class Gk_SurfaceType3 {
  None = 0,
  Plane,
  Cylinder,
  Cone,
  Sphere,
  OtherAnalytic,
  Torus,
  Spun,
  Offset,
  Swept,
  BSpline,
};

/// The derivatives of a surface at one point: element (i, j) is of order i in u and j in v.
class Gk_Flat3 {
 public:
  /// An n by n grid of zero vectors, n being at least 2.
  explicit Gk_Flat3(int n = 2) : size_(n < 2 ? 2 : n), elements_(size_ * size_) {}

  int uSize() const { return size_; }
  const KVORPoint3D& elem(int i, int j) const { return elements_[i * size_ + j]; }
  KVORPoint3D& elem(int i, int j) { return elements_[i * size_ + j]; }

  /// The unit vector of d/du x d/dv, or its opposite once flipped. Zero at a pole.
  KVORPoint3D normal() const {
    return cross(elem(1, 0), elem(0, 1)).Normalized() * (flipped_ ? -1 : 1);
  }
  void flipNormal() { flipped_ = !flipped_; }
  /// Back to zero vectors, not flipped.
  void clear() {
    elements_.assign(elements_.size(), {});
    flipped_ = false;
  }

 private:
  int size_;
  std::vector<KVORPoint3D> elements_;
  bool flipped_ = false;
};

/// A point to which the parameter line from `start` to `end` collapses.
struct Gk_SurfacePole {
  KVORPoint3D point;
  KVORPoint2D start, end;
};

/// How a B-spline stands to the surface that it approximates.
struct Gk_SurfApproxInfo : KVORReferenceCount {
  /// Whether the surface's pcurves hold on the B-spline too.
  enum class PCurveState { Valid = 0, Invalid = 1 };

  Gk_SurfApproxInfo(const Gk_Span& span, PCurveState pcurveState, double tolerance)
      : span(span), pcurveState(pcurveState), tolerance(tolerance) {}

  Gk_Span span;
  PCurveState pcurveState;
  double tolerance;
};
using Gk_SurfApproxInfoHandle = KVORHandle<Gk_SurfApproxInfo>;

class Gk_BaseSurface3;
using Gk_BaseSurface3Handle = KVORHandle<Gk_BaseSurface3>;

/// A surface, as a connector implements it.
class Gk_BaseSurface3 : public KVORReferenceCount {
 public:
  virtual Gk_BaseSurface3Handle clone() const = 0;
  virtual Gk_SurfaceType3 GetGkSurfaceType3() const = 0;
  /// Whether the normal is d/du x d/dv; for an offset, whether it is that of the base surface.
  virtual bool IsRightHandedUV() const = 0;
  virtual bool isAnalytic() const = 0;
  virtual KVORPoint3D eval(const KVORPoint2D& uv, Gk_Flat3* flat = nullptr) const = 0;
  /// The parameters of the nearest point.
  virtual KVORPoint2D invert(const KVORPoint3D& point, Gk_Flat3* flat = nullptr) const = 0;
  /// From 0 to the period, which is 0 in a direction that is not periodic.
  virtual Gk_Domain uPrincipalRange() const = 0;
  virtual Gk_Domain vPrincipalRange() const = 0;
  /// The surface over its own span, or over `span`, as a B-spline at the same parameters; empty
  /// when none can be made.
  virtual KVORBSplineNetDef3D bspline(Gk_SurfApproxInfoHandle* info = nullptr) const = 0;
  virtual KVORBSplineNetDef3D bspline(const Gk_Span& span,
                                      Gk_SurfApproxInfoHandle* info = nullptr) const = 0;
  virtual KVORResult GetBoundingBox(const Gk_Span& span, KVORBox3D& box) const = 0;
  virtual void apply(const KVORMorph3D& morph) = 0;
  virtual void traverse(Gk_SurfaceCallback3* callback) const = 0;
  virtual KVORDynamicArray<Gk_SurfacePole> getPoles() const = 0;
  /// The same number for the same native surface throughout a translation; 0 when there is none.
  virtual std::uint64_t GetPersistentIdentifier() const { return 0; }
  /// The parameters over which the surface is defined, and those that its faces need. Each is the
  /// empty span where it is not known.
  virtual Gk_Span GetSpan() const { return {}; }
  virtual Gk_Span getSpanForAllFaces() const { return {}; }
};

class Gk_Surface3;
using Gk_Surface3Handle = KVORHandle<Gk_Surface3>;

/// A base surface under a map: the surface at (u, v) is the base at map(u, v). Its normal is the
/// base's when `sense` is true, else the opposite, whatever the map.
class Gk_Surface3 : public KVORReferenceCount {
 public:
  /// An empty handle for an empty base.
  static Gk_Surface3Handle Create(const Gk_BaseSurface3Handle& base, bool sense = true,
                                  const Gk_BiLinMap& map = {});
  /// On a clone of the base.
  Gk_Surface3Handle Copy() const { return Create(base_->clone(), sense_, map_); }

  const Gk_BaseSurface3& base() const { return *base_; }
  bool sense() const { return sense_; }
  const Gk_BiLinMap& getMap() const { return map_; }
  KVORPoint3D eval(const KVORPoint2D& uv, Gk_Flat3* flat = nullptr) const;
  KVORPoint2D invert(const KVORPoint3D& point) const;
  void traverse(Gk_SurfaceCallback3& callback) const;

  /// The identifier keeps the surface alive.
  KVORIdentifier GetIdentifier(const void* exporter) const;
  /// Null for an identifier that `GetIdentifier` did not make.
  static const Gk_Surface3* FromIdentifier(const KVORIdentifier& identifier);

 private:
  Gk_Surface3(const Gk_BaseSurface3Handle& base, bool sense, const Gk_BiLinMap& map)
      : base_(base), sense_(sense), map_(map) {}

  Gk_BaseSurface3Handle base_;
  bool sense_;
  Gk_BiLinMap map_;
};
