/*
 * Gives the toolkit's view of a kernel pcurve by reading the entity's equation: points and
 * derivatives, range, box and B-spline form. Inversion and length are not offered, and end in a
 * failed verification. Negation is the one edit of the equation here, and goes through
 * equation_for_update.
 */
#include "qe_pcurvetag.h"

#include <algorithm>

#include "kernel/geometry/entities.h"
#include "qe_bspline_defs.h"
#include "qe_tags.h"
#include "qe_value_types.h"
#include "toolkit/base/error_manager.h"

namespace {

double unsupported(int line) {
  Gk_ErrMgr::verify(false, "xqelm2k_xqelm_tplgy.m/src/qe_pcurvetag", line);
  return 0.0;
}

}  // namespace

PCURVE* Qe_PCurveTag::getDef() const { return entityOf(this); }

Qe_PCurveTag* Qe_PCurveTag::copy() const { return tagOf(new PCURVE(getDef()->equation())); }

KVORPoint2D Qe_PCurveTag::eval(double t, KVORCurveDerivatives2D* derivatives) const {
  const pcurve_point found = getDef()->equation().eval(t);
  if (derivatives) {
    // The array may ask for more than the kernel gives: with four entries, the point and two
    // derivatives are set and the last stays a default point.
    std::ranges::fill(*derivatives, KVORPoint2D());
    if (!derivatives->empty()) (*derivatives)[0] = Qe_Pt2(found.position);
    if (derivatives->size() > 1) (*derivatives)[1] = Qe_Vec2(found.d1);
    if (derivatives->size() > 2) (*derivatives)[2] = Qe_Vec2(found.d2);
  }
  return Qe_Pt2(found.position);
}

double Qe_PCurveTag::invert(const KVORPoint2D&, KVORCurveDerivatives2D*) const {
  return unsupported(86);
}

double Qe_PCurveTag::length(const Gk_Domain&) const { return unsupported(96); }

Gk_Domain Qe_PCurveTag::principalRange() const {
  const double period = getDef()->equation().param_period();
  return period > 0 ? Gk_Domain(0.0, period) : Gk_Domain();
}

KVORResult Qe_PCurveTag::GetBoundingBox(const Gk_Domain& domain, KVORBox2D& box) const {
  const ZEQpar_box bound = getDef()->equation().bound({domain.low(), domain.high()});
  return box.Set(Qe_Pt2(bound.low()), Qe_Pt2(bound.high()));
}

void Qe_PCurveTag::negate() { getDef()->equation_for_update().negate(); }

KVORBSplineDef2D Qe_PCurveTag::bspline(const Gk_Domain& domain) const {
  const pcurve& equation = getDef()->equation();
  const bs2_curve_ptr whole(bs2_curve_copy(equation.cur()));
  // The copy is turned before the cut, so that the domain, given in the equation's own parameter,
  // takes the right stretch. When the cut yields nothing, the whole curve is converted.
  if (equation.reversed()) bs2_curve_reverse(whole.get());
  const bs2_curve_ptr part(bs2_curve_subset(whole.get(), {domain.low(), domain.high()}));
  return ToBSplineDef2D(part ? part.get() : whole.get(), equation.offset());
}

void Qe_PCurveTag::raiseRef() {
  if (getDef()) getDef()->add();
}

void Qe_PCurveTag::lowerRef() {
  if (getDef()) getDef()->remove();
}
