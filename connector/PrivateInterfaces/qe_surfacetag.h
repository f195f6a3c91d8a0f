#pragma once

#include <memory>

#include "kernel/geometry/bs_fwd.h"
#include "toolkit/geometry/surface_callback.h"

class SURFACE;

/// The typed view of a kernel `SURFACE`: the entity's pointer under another type.
class Qe_SurfaceTag {
 public:
  Qe_SurfaceTag(const Qe_SurfaceTag&) = delete;

  /// The kind as which the toolkit receives it; `None` goes as a B-spline approximation.
  Gk_SurfaceType3 typeId() const;
  bool isAnalytic() const;
  /// Whether an export carries an approximation in place of the surface's own definition.
  bool isApproximated() const;
  /// A new entity with the same equation, and no use on it yet.
  Qe_SurfaceTag* copy() const;

  /// From 0 to the period. Both remove the surface's parameter limits.
  Gk_Domain uPrincipalRange();
  Gk_Domain vPrincipalRange();
  KVORResult GetBoundingBox(const Gk_Span& span, KVORBox3D& box) const;
  void apply(const KVORMorph3D& morph);
  /// The point; `flat` gets the partial derivatives up to the third order (the second on an
  /// offset), and NaN beyond.
  KVORPoint3D eval(const KVORPoint2D& uv, Gk_Flat3* flat = nullptr) const;
  KVORPoint2D invert(const KVORPoint3D& point, Gk_Flat3* flat = nullptr) const;
  /// Takes the kernel's parameters to those of the toolkit's definition.
  Gk_BiLinMap getMap() const;
  /// Whether the normal is d/du x d/dv; for an offset, whether it is that of its progenitor.
  bool IsRightHandedUV() const;

  /// The definitions; each is empty for a surface of another kind.
  Gk_Plane3Def getPlane() const;
  /// For cylinders too.
  Gk_Cone3Def getCone() const;
  Gk_Cone3Def getCylinder() const;
  Gk_Ellipsoid3Def getSphere() const;
  Gk_Torus3Def getTorus() const;
  /// These three use the profile or base that is passed, and make one when the handle is empty.
  Gk_SpunSurface3Def getSpunSurface(const KVORCurve3DHandle& profile) const;
  Gk_SweptSurface3Def getSweptSurface(const KVORCurve3DHandle& profile) const;
  Gk_OffsetSurface3Def getOffsetSurface(const Gk_Surface3Handle& base, const Gk_Span& span) const;
  KVORBSplineNetDef3D getSplineSurface() const;

  /// Any surface as a kernel B-spline that covers `span`, or null. Its normal is the surface's, for
  /// which v may be negated. May refit a spline's stored approximation, and remove a cone's limits.
  std::unique_ptr<bs3_surf_def> bspline_bs3(const Gk_Span& span);
  /// The same for the toolkit, always at the surface's own parameters.
  KVORBSplineNetDef3D bspline(const Gk_Span& span, Gk_SurfApproxInfoHandle* info = nullptr);
  /// A cone's apex, or the collapsed sides of a B-spline.
  KVORDynamicArray<Gk_SurfacePole> getPoles() const;

  /// Adds or removes one kernel use; the last removal loses the entity. Both accept a null tag.
  void raiseRef();
  void lowerRef();

 protected:
  SURFACE* getDef() const;
};
