/*
 * Gives a kernel surface the toolkit's surface interface, mostly by forwarding to its tag with the
 * stored span where one is needed. traverse hands a callback the definition that fits the surface
 * type. Spun, swept and offset definitions need a companion, a profile curve or a reference
 * surface, which is kept from one call to the next. These companions change inside const methods,
 * so companionMutex_ guards them there and in clone.
 */
#include "qe_surface.h"

#include "qe_persistent_id.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/qelm/option_doc.h"

Gk_BaseSurface3Handle Qe_BaseSurface::clone() const {
  const auto copy = kvorMakeHandle<Qe_BaseSurface>(tag_->copy(), span_);
  const std::scoped_lock lock(companionMutex_);
  // Companions are copied rather than shared, and only those that an earlier traverse has already
  // produced.
  if (referenceSurface_.IsValid()) copy->referenceSurface_ = referenceSurface_->Copy();
  if (profileCurve_.IsValid()) copy->profileCurve_ = profileCurve_->Copy();
  return copy;
}

Gk_SurfaceType3 Qe_BaseSurface::GetGkSurfaceType3() const { return tag_->typeId(); }

bool Qe_BaseSurface::IsRightHandedUV() const { return tag_->IsRightHandedUV(); }

bool Qe_BaseSurface::isAnalytic() const { return tag_->isAnalytic(); }

KVORPoint3D Qe_BaseSurface::eval(const KVORPoint2D& uv, Gk_Flat3* flat) const {
  return tag_->eval(uv, flat);
}

KVORPoint2D Qe_BaseSurface::invert(const KVORPoint3D& point, Gk_Flat3* flat) const {
  return tag_->invert(point, flat);
}

Gk_Domain Qe_BaseSurface::uPrincipalRange() const { return tag_->uPrincipalRange(); }

Gk_Domain Qe_BaseSurface::vPrincipalRange() const { return tag_->vPrincipalRange(); }

KVORBSplineNetDef3D Qe_BaseSurface::bspline(Gk_SurfApproxInfoHandle* info) const {
  // With this option on, a B-spline surface is returned as the tag holds it: neither the stored
  // span nor info is used.
  if (Qe_OptionDoc::UseSurfaceLimits.IsOn() && tag_->typeId() == Gk_SurfaceType3::BSpline) {
    return tag_->getSplineSurface();
  }
  return tag_->bspline(span_, info);
}

KVORBSplineNetDef3D Qe_BaseSurface::bspline(const Gk_Span& span,
                                            Gk_SurfApproxInfoHandle* info) const {
  return tag_->bspline(span, info);
}

KVORResult Qe_BaseSurface::GetBoundingBox(const Gk_Span& span, KVORBox3D& box) const {
  return tag_->GetBoundingBox(span, box);
}

// Transforming the surface in place is not supported: the call is reported as an error and the
// surface stays unchanged.
void Qe_BaseSurface::apply(const KVORMorph3D&) {
  Gk_ErrMgr::verify(false, "PrivateInterfaces/qe_surface", 107);
}

void Qe_BaseSurface::traverse(Gk_SurfaceCallback3* callback) const {
  if (!tag_ || !callback) return;
  // The tag's parameter map has to be in the callback before any definition is passed on, as the
  // None case below also reads it to convert the span.
  callback->getMap().compose(tag_->getMap());
  const auto pass = [&](const auto& definition) {
    callback->doCallback(definition, tag_->IsRightHandedUV());
  };
  switch (tag_->typeId()) {
    case Gk_SurfaceType3::Plane:
      return pass(tag_->getPlane());
    case Gk_SurfaceType3::Sphere:
      return pass(tag_->getSphere());
    // A cylinder travels as a cone definition, so a callback meets both through the same overload.
    case Gk_SurfaceType3::Cylinder:
    case Gk_SurfaceType3::Cone:
      return pass(tag_->getCone());
    case Gk_SurfaceType3::Torus:
      return pass(tag_->getTorus());
    case Gk_SurfaceType3::BSpline:
      return pass(Gk_BSSurface3Def{tag_->getSplineSurface()});
    case Gk_SurfaceType3::Spun:
      return pass(spunDefinition());
    case Gk_SurfaceType3::Offset:
      return pass(offsetDefinition());
    case Gk_SurfaceType3::Swept:
      return pass(sweptDefinition());
    case Gk_SurfaceType3::None:
      // With no definition to pass, the callback gets this surface itself, and its span has to be
      // in the callback's parameters.
      callback->setSpan(Gk_Span(span_).apply(callback->getMap()));
      return callback->doDefaultCallback(*this);
    // The callback is not called for such a surface, though its map has been composed by now.
    case Gk_SurfaceType3::OtherAnalytic:
      return;
  }
}

Gk_SpunSurface3Def Qe_BaseSurface::spunDefinition() const {
  const std::scoped_lock lock(companionMutex_);
  // The companion from the last call goes in and the one in the definition is kept, so later calls
  // can go on using the same profile curve. sweptDefinition and offsetDefinition follow the same
  // pattern.
  Gk_SpunSurface3Def definition = tag_->getSpunSurface(profileCurve_);
  profileCurve_ = definition.RevolvedCurve();
  return definition;
}

Gk_SweptSurface3Def Qe_BaseSurface::sweptDefinition() const {
  const std::scoped_lock lock(companionMutex_);
  Gk_SweptSurface3Def definition = tag_->getSweptSurface(profileCurve_);
  profileCurve_ = definition.SweptCurve();
  return definition;
}

Gk_OffsetSurface3Def Qe_BaseSurface::offsetDefinition() const {
  const std::scoped_lock lock(companionMutex_);
  Gk_OffsetSurface3Def definition = tag_->getOffsetSurface(referenceSurface_, span_);
  referenceSurface_ = definition.ReferenceSurface();
  return definition;
}

KVORDynamicArray<Gk_SurfacePole> Qe_BaseSurface::getPoles() const { return tag_->getPoles(); }

std::uint64_t Qe_BaseSurface::GetPersistentIdentifier() const {
  return persistentIdentifierOf(tag_.get());
}
