/*
 * Gives toolkit values for a kernel curve: its type, points, derivatives, ranges and definitions.
 * The getters for line, ellipse and B-spline return an empty definition when the curve is of
 * another kind, so typeId can be used to choose among them. apply and negate change the kernel
 * curve in place, through equation_for_update.
 */
#include "qe_curvetag.h"

#include <algorithm>

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "qe_bspline_defs.h"
#include "qe_crvapproxutil.h"
#include "qe_tags.h"
#include "qe_value_types.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// As a tolerance: the B-spline as it is stored.
constexpr double kStoredFit = -1.0;

double wantedFit(const intcurve& spline) {
  const double wanted =
      KVOROptionUtils::GetDoubleValue(Qe_OptionDoc::_fitTolForSplineApprox, kStoredFit);
  return wanted > kStoredFit && spline.fitol() > wanted ? wanted : kStoredFit;
}

// Needs room for at least two entries, which eval ensures; the second derivative is written only
// if there is a third.
KVORPoint3D evalWithTwoDerivatives(const curve& equation, double t, KVORCurveDerivatives3D& out) {
  const curve_point found = equation.eval(t);
  out[1] = Qe_Pt3(found.d1);
  if (out.size() > 2) out[2] = Qe_Pt3(found.d2);
  return out[0] = Qe_Pt3(found.position);
}

/// Everything is zero when the kernel fails.
KVORPoint3D evalWithManyDerivatives(const curve& equation, double t, KVORCurveDerivatives3D& out) {
  std::ranges::fill(out, KVORPoint3D());
  errorTrap([&] {
    // The first slot is for the point, so an array of 5 asks for 4 derivatives.
    std::vector<ZEQvector> derivatives(out.size() - 1);
    out[0] = Qe_Pt3(equation.evaluate(t, derivatives));
    std::ranges::transform(derivatives, out.begin() + 1,
                           [](const ZEQvector& d) { return Qe_Pt3(d); });
  });
  return out[0];
}

}  // namespace

CURVE* Qe_CurveTag::getDef() const { return entityOf(this); }

KVORCurveType Qe_CurveTag::typeId() const {
  if (const auto* conic = as<ELLIPSE>(getDef())) {
    // The comparison is exact, so a ratio slightly off 1.0 makes an ellipse.
    return conic->equation().radius_ratio == 1.0 ? KVORCurveType::Circle : KVORCurveType::Ellipse;
  }
  if (is_STRAIGHT(getDef())) return KVORCurveType::Line;
  return is_INTCURVE(getDef()) ? KVORCurveType::BSpline : KVORCurveType::None;
}

Qe_CurveTag* Qe_CurveTag::copy() const { return tagOf(make_curve(getDef()->equation())); }

// The array's size chooses the work, and its first slot is the point itself: size 1 wants the
// point only, 3 adds two derivatives, and larger sizes take the general route.
KVORPoint3D Qe_CurveTag::eval(double t, KVORCurveDerivatives3D* derivatives) const {
  const curve& equation = getDef()->equation();
  const std::size_t wanted = derivatives ? derivatives->size() : 0;
  if (wanted > 3) return evalWithManyDerivatives(equation, t, *derivatives);
  if (wanted > 1) return evalWithTwoDerivatives(equation, t, *derivatives);

  KVORPoint3D point;
  const outcome evaluated = errorTrap([&] { point = Qe_Pt3(equation.eval_position(t)); });
  // On failure the array is left as it was and the returned point is the default one.
  if (evaluated.ok() && wanted == 1) derivatives->front() = point;
  return point;
}

double Qe_CurveTag::invert(const KVORPoint3D& point, KVORCurveDerivatives3D* derivatives) const {
  const double t = getDef()->equation().param(Qe_Pt3(point));
  // The array is filled at the parameter found, so its first entry is the point on the curve, not
  // the one passed in.
  if (derivatives) eval(t, derivatives);
  return t;
}

double Qe_CurveTag::length(const Gk_Domain& domain) const {
  return getDef() ? getDef()->equation().length(domain.low(), domain.high()) : 0.0;
}

Gk_Domain Qe_CurveTag::principalRange() const {
  const curve& equation = getDef()->equation();
  // A curve that is not periodic gets the default domain, even if its own range is finite.
  return equation.periodic() ? Qe_Domain(equation.param_range()) : Qe_Domain();
}

void Qe_CurveTag::apply(const KVORMorph3D& morph) {
  getDef()->equation_for_update() *= Qe_Morph(morph).transform();
}

KVORResult Qe_CurveTag::GetBoundingBox(const Gk_Domain& domain, KVORBox3D& box) const {
  box = Qe_Box3(getDef()->equation().bound({domain.low(), domain.high()}));
  return KVOR_RESULT_SUCCESS;
}

KVORLineDef3D Qe_CurveTag::getLine() const {
  const auto* entity = as<STRAIGHT>(getDef());
  if (!entity) return {};
  const straight& line = entity->equation();
  // Scaling the direction keeps the parameters the same: with a unit direction and a scale of 2,
  // parameter 3 lies 6 away from the root.
  return {Qe_Pt3(line.root_point), Qe_Pt3(line.direction * line.param_scale)};
}

KVOREllipseDef3D Qe_CurveTag::getEllipse() const {
  const auto* entity = as<ELLIPSE>(getDef());
  if (!entity) return {};
  const ellipse& conic = entity->equation();
  // Removes any part of the major axis that leans out of the ellipse's plane.
  const ZEQvector major = conic.major_axis - dot(conic.major_axis, conic.normal) * conic.normal;
  const ZEQvector minor = cross(conic.normal, major) * conic.radius_ratio;
  // The longer axis must come first. Negating the other keeps the sense of rotation: major
  // (1,0,0), normal (0,0,1) and ratio 2 give (0,2,0) and (-1,0,0), whose cross product still
  // points along the normal.
  if (conic.radius_ratio > 1.0) return {Qe_Pt3(conic.centre), Qe_Pt3(minor), Qe_Pt3(-major)};
  return {Qe_Pt3(conic.centre), Qe_Pt3(major), Qe_Pt3(minor)};
}

KVORBSplineDef3D Qe_CurveTag::getBSpline() const {
  const auto* entity = as<INTCURVE>(getDef());
  if (!entity) return {};
  const intcurve& spline = entity->equation();
  KVORBSplineDef3D definition;
  apiBlock([&] { definition = ToBSplineDef3D(spline.cur(wantedFit(spline))); });
  // The reversal is kept beside the stored B-spline, so it has to be applied to the definition
  // here.
  if (spline.reversed()) definition.apply({-1, 0});
  return definition;
}

KVORBSplineDef3D Qe_CurveTag::bspline(const Gk_Domain& domain) const {
  const curve& equation = getDef()->equation();
  const bs3_curve_ptr made(
      Qe_OptionDoc::SplineAsRational.IsOn()
          ? bs3_curve_make_cur(equation, domain.low(), domain.high(), ZEQresabs)
          : FitBSplineToCurve(equation, {domain.low(), domain.high()}, ZEQresfit));
  // Puts the result on the requested domain, so that its parameters match those of the curve.
  bs3_curve_reparam(domain.low(), domain.high(), made.get());
  return ToBSplineDef3D(made.get());
}

bool Qe_CurveTag::GetParamScale(double& scale) const {
  const auto* line = as<STRAIGHT>(getDef());
  if (line) scale = line->equation().param_scale;
  return line != nullptr;
}

void Qe_CurveTag::negate() { getDef()->equation_for_update().negate(); }

void Qe_CurveTag::raiseRef() {
  if (getDef()) getDef()->add();
}

void Qe_CurveTag::lowerRef() {
  // Giving up the last use can delete the curve, which is why this runs in a block.
  if (getDef()) apiBlock([&] { getDef()->remove(); });
}
