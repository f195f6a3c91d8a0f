/*
 * Gives a kernel pcurve the toolkit's 2-D curve interface by forwarding to the tag it holds,
 * together with the domain in use. Queries take their domain from the caller, whereas clone and
 * traverse use the stored one.
 */
#include "qe_pcurve.h"

#include "qe_persistent_id.h"
#include "toolkit/base/error_manager.h"

KVORBaseCurve2DHandle Qe_BasePCurve::clone() const {
  return new Qe_BasePCurve(tag_->copy(), domain_);
}

KVORPoint2D Qe_BasePCurve::eval(double t, KVORCurveDerivatives2D* derivatives) const {
  return tag_->eval(t, derivatives);
}

double Qe_BasePCurve::invert(const KVORPoint2D& point, KVORCurveDerivatives2D* derivatives) const {
  return tag_->invert(point, derivatives);
}

double Qe_BasePCurve::length(const Gk_Domain& domain) const { return tag_->length(domain); }

Gk_Domain Qe_BasePCurve::principalRange() const { return tag_->principalRange(); }

// Transforming the curve in place is not supported: the call is reported as an error and the curve
// stays as it was.
void Qe_BasePCurve::apply(const KVORMorph2D&) {
  Gk_ErrMgr::verify(false, "PrivateInterfaces/qe_pcurve", 71);
}

KVORResult Qe_BasePCurve::GetBoundingBox(const Gk_Domain& domain, KVORBox2D& box) const {
  return tag_->GetBoundingBox(domain, box);
}

KVORBSplineDef2D Qe_BasePCurve::bspline(const Gk_Domain& domain) const {
  return tag_->bspline(domain);
}

void Qe_BasePCurve::traverse(KVORCurveCallback2D* callback) const {
  // The callback receives a B-spline over the stored domain, whatever the kind of the pcurve.
  if (tag_ && callback) callback->doCallback(KVORBSCurveDef2D(tag_->bspline(domain_)));
}

std::uint64_t Qe_BasePCurve::GetPersistentIdentifier() const {
  return persistentIdentifierOf(tag_.get());
}
