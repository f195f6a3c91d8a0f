#pragma once

#include <mutex>

#include "qe_surfacetag.h"
#include "qe_tag_use.h"

/// A kernel surface behind the toolkit's surface interface. It holds one use of the entity.
class Qe_BaseSurface : public Gk_BaseSurface3 {
 public:
  /// `span` is the part that an approximation must cover; it may be empty.
  Qe_BaseSurface(Qe_SurfaceTag* tag, const Gk_Span& span) : tag_(tag), span_(span) {}

  Gk_BaseSurface3Handle clone() const override;
  Gk_SurfaceType3 GetGkSurfaceType3() const override;
  bool IsRightHandedUV() const override;
  bool isAnalytic() const override;
  KVORPoint3D eval(const KVORPoint2D& uv, Gk_Flat3* flat = nullptr) const override;
  KVORPoint2D invert(const KVORPoint3D& point, Gk_Flat3* flat = nullptr) const override;
  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override;
  /// With "UseSurfaceLimits" on, a B-spline surface is given whole.
  KVORBSplineNetDef3D bspline(Gk_SurfApproxInfoHandle* info = nullptr) const override;
  KVORBSplineNetDef3D bspline(const Gk_Span& span,
                              Gk_SurfApproxInfoHandle* info = nullptr) const override;
  KVORResult GetBoundingBox(const Gk_Span& span, KVORBox3D& box) const override;
  /// Not supported: asserts, and leaves the surface as it is.
  void apply(const KVORMorph3D& morph) override;
  /// Every traversal passes the same profile or base surface as the first.
  void traverse(Gk_SurfaceCallback3* callback) const override;
  KVORDynamicArray<Gk_SurfacePole> getPoles() const override;
  std::uint64_t GetPersistentIdentifier() const override;

 private:
  Gk_SpunSurface3Def spunDefinition() const;
  Gk_SweptSurface3Def sweptDefinition() const;
  Gk_OffsetSurface3Def offsetDefinition() const;

  Qe_TagUse<Qe_SurfaceTag> tag_;
  mutable std::mutex companionMutex_;
  mutable Gk_Surface3Handle referenceSurface_;
  mutable KVORCurve3DHandle profileCurve_;
  Gk_Span span_;
};

using Qe_BaseSurfaceHandle = KVORHandle<Qe_BaseSurface>;
