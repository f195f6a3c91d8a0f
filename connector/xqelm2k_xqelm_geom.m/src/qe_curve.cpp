/*
 * Presents a kernel curve, held as a tag, through the general curve interface. Evaluation,
 * inversion, length, bounds and spline conversion go straight to the tag, which must be set for
 * them. Where a domain is needed, the caller passes it; the stored domain is not consulted.
 */
#include "qe_curve.h"

#include "qe_persistent_id.h"
#include "toolkit/base/error_manager.h"

KVORBaseCurve3DHandle Qe_BaseCurve::clone() const {
  // The tag is copied rather than shared, so the clone has its own tag with the same domain.
  return new Qe_BaseCurve(tag_->copy(), domain_);
}

KVORCurveType Qe_BaseCurve::GetKVORCurveType() const { return tag_->typeId(); }

bool Qe_BaseCurve::GetParamScale(double& scale) const { return tag_->GetParamScale(scale); }

KVORPoint3D Qe_BaseCurve::eval(double t, KVORCurveDerivatives3D* derivatives) const {
  return tag_->eval(t, derivatives);
}

double Qe_BaseCurve::invert(const KVORPoint3D& point, KVORCurveDerivatives3D* derivatives) const {
  return tag_->invert(point, derivatives);
}

double Qe_BaseCurve::length(const Gk_Domain& domain) const { return tag_->length(domain); }

Gk_Domain Qe_BaseCurve::principalRange() const { return tag_->principalRange(); }

void Qe_BaseCurve::apply(const KVORMorph3D&) {
  Gk_ErrMgr::verify(false, "PrivateInterfaces/qe_curve", 94);
}

KVORResult Qe_BaseCurve::GetBoundingBox(const Gk_Domain& domain, KVORBox3D& box) const {
  return tag_->GetBoundingBox(domain, box);
}

KVORBSplineDef3D Qe_BaseCurve::bspline(const Gk_Domain& domain) const {
  return tag_->bspline(domain);
}

// Hands the callback the most specific form the type allows. Circles go out as ellipses, and a
// curve of type None is passed whole to the default callback. Without a tag or a callback nothing
// happens.
void Qe_BaseCurve::traverse(KVORCurveCallback3D* callback) const {
  if (!tag_ || !callback) return;
  switch (tag_->typeId()) {
    case KVORCurveType::Line:
      return callback->doCallback(tag_->getLine());
    case KVORCurveType::Ellipse:
    case KVORCurveType::Circle:
      return callback->doCallback(tag_->getEllipse());
    case KVORCurveType::BSpline:
      return callback->doCallback(KVORBSCurveDef3D(tag_->getBSpline()));
    case KVORCurveType::None:
      return callback->doDefaultCallback(*this);
  }
}

std::uint64_t Qe_BaseCurve::GetPersistentIdentifier() const {
  return persistentIdentifierOf(tag_.get());
}
