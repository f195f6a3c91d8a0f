/*
 * Evaluates surfaces defined by other geometry: a profile turned about an axis, a profile carried
 * along a path, and a surface moved along its normals. Constructors keep copies of their inputs
 * and report unusable ones through sys_error; evaluation combines the derivatives of those copies.
 * transformed builds a new surface from moved copies and leaves the old one as it was. The same
 * methods cast without a check, so the caller must have matched the types first.
 */
#include <algorithm>
#include <array>

#include "kernel/geometry/errors.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/spl_sur.h"

namespace {

// The first half of a quadrant's name is for u and the second for v, so below_above gives below
// for direction 0 and above for direction 1.
evaluate_curve_side sideOf(evaluate_surface_quadrant quadrant, int direction) {
  const auto only = direction == 0 ? evaluate_surface_below_above : evaluate_surface_above_below;
  return quadrant == only || quadrant == evaluate_surface_below_below ? evaluate_curve_below
                                                                      : evaluate_curve_above;
}

struct CurveJet {
  ZEQposition position;
  std::array<ZEQvector, 3> d;

  CurveJet(const curve& cu, double t, int order, evaluate_curve_side side) {
    position = cu.evaluate(t, std::span(d).first(std::clamp(order, 0, 3)), side);
  }
};

std::unique_ptr<curve> limitedCopy(const curve& cu, const ZEQinterval& range) {
  // An empty range means the whole curve; sum_spl_sur::transformed relies on this to pass on
  // curves that are already cut.
  auto copy = range.empty() ? cu.make_copy() : cu.subset(range);
  if (copy->undefined()) sys_error(API_BAD_GEOMETRY, "undefined surface");
  return copy;
}

std::unique_ptr<curve> movedCopy(const curve& cu, const ZEQtransf& transf) {
  auto copy = cu.make_copy();
  *copy *= transf;
  return copy;
}

bool sameStretch(const curve& a, const curve& b) {
  return a == b && a.param_range() == b.param_range();
}

ZEQvector constantVector(const law& constant) {
  // The buffer holds three numbers, so a law with more is refused before it is evaluated. Missing
  // components stay zero: a one-dimensional law of 2 gives (2, 0, 0).
  if (!constant.constant() || constant.return_dim() > 3) sys_error(API_UNSUPPORTED);
  const double anywhere = 0;
  double value[3] = {};
  constant.evaluate(&anywhere, value);
  return {value[0], value[1], value[2]};
}

/// The unit vector along du x dv, and its derivatives up to `order`, in the same slots as a
/// surface's. `at` must hold one order more.
surface_point unitNormalJet(const surface_point& at, int order) {
  const ZEQvector w = cross(at.du, at.dv);
  const double length = w.len();
  const ZEQvector n = w / length;
  const ZEQvector wu = cross(at.duu, at.dv) + cross(at.du, at.duv);
  const ZEQvector wv = cross(at.duv, at.dv) + cross(at.du, at.dvv);

  surface_point jet;
  jet.position = ZEQposition(n);
  // The part of wu along n only changes the length of w, so it is taken out before dividing. When
  // w is zero the results are not finite, which off_spl_sur::evaluate tests for.
  jet.du = (wu - dot(wu, n) * n) / length;
  jet.dv = (wv - dot(wv, n) * n) / length;
  if (order < 2) return jet;

  // Comes from differentiating w = length * n twice and solving for the second derivative of n.
  // The length changes at the rate dot(wa, n), and the bracket before n is the derivative of that
  // rate.
  const auto second = [&](const ZEQvector& wab, const ZEQvector& wa, const ZEQvector& wb,
                          const ZEQvector& na, const ZEQvector& nb) {
    return (wab - (dot(wab, n) + dot(wa, nb)) * n - dot(wa, n) * nb - dot(wb, n) * na) / length;
  };
  const ZEQvector wuu = cross(at.duuu, at.dv) + 2 * cross(at.duu, at.duv) + cross(at.du, at.duuv);
  const ZEQvector wuv = cross(at.duuv, at.dv) + cross(at.duu, at.dvv) + cross(at.du, at.duvv);
  const ZEQvector wvv = cross(at.duvv, at.dv) + 2 * cross(at.duv, at.dvv) + cross(at.du, at.dvvv);
  jet.duu = second(wuu, wu, wu, jet.du, jet.du);
  jet.duv = second(wuv, wu, wv, jet.du, jet.dv);
  jet.dvv = second(wvv, wv, wv, jet.dv, jet.dv);
  return jet;
}

bool nearlySingular(const surface_point& at) {
  // Both limits grow with the model as du x dv does, so scale does not matter. The duv term keeps
  // merely unequal steps regular: with du 1e-9 and dv 1 long and duv zero, the limit is zero and
  // the point is not singular. At a pole, where du vanishes but duv does not, the limit is above
  // zero.
  return cross(at.du, at.dv)
      .is_zero(1e-7 * std::min(at.du.len_sq() + at.dv.len_sq(),
                               at.duv.len() * (at.du.len() + at.dv.len())));
}

/// `uv` moved a little towards the inside of the surface's range.
ZEQpar_pos nudgedInward(const surface& s, ZEQpar_pos uv) {
  constexpr double kNudge = 1e-5;
  for (int d : {0, 1}) {
    const ZEQinterval range = s.natural_range(d);
    // Periodic directions have no end to move away from. Over a range of 0 to 10, the value 0
    // becomes 0.0001, while a value further inside than that stays as it is.
    if (s.natural_period(d) == 0)
      uv[d] = range.widened(-kNudge * (range.finite() ? range.length() : 1)).clamp(uv[d]);
  }
  return uv;
}

}  // namespace

rot_spl_sur::rot_spl_sur(const curve& profile, const ZEQposition& axisRoot,
                         const ZEQunit_vector& axisDirection, const ZEQinterval& uRange)
    : profile_(limitedCopy(profile, uRange)), root_(axisRoot), axis_(axisDirection) {
  if (axis_.is_zero()) sys_error(API_BAD_GEOMETRY, "undefined surface");
}

surface_point rot_spl_sur::evaluate(const ZEQpar_pos& uv, int order,
                                    evaluate_surface_quadrant quadrant) const {
  const CurveJet jet(*profile_, uv.u, order, sideOf(quadrant, 0));
  const double c = std::cos(uv.v), s = std::sin(uv.v);
  // Rodrigues' rotation by the angle v, which needs a unit axis. At v = 0 it returns w itself, so
  // the profile is the line v = 0.
  const auto turned = [&](const ZEQvector& w) {
    return c * w + s * cross(axis_, w) + (1 - c) * dot(w, axis_) * axis_;
  };

  surface_point at;
  const ZEQvector arm = turned(jet.position - root_);
  at.position = root_ + arm;
  if (order == 0) return at;
  at.du = turned(jet.d[0]);
  at.dv = cross(axis_, arm);
  if (order == 1) return at;
  at.duu = turned(jet.d[1]);
  at.duv = cross(axis_, at.du);
  at.dvv = cross(axis_, at.dv);
  if (order == 2) return at;
  at.duuu = turned(jet.d[2]);
  at.duuv = cross(axis_, at.duu);
  at.duvv = cross(axis_, at.duv);
  // Crossing three times with a unit axis gives the first result negated, so dv can be reused.
  at.dvvv = -at.dv;
  return at;
}

ZEQinterval rot_spl_sur::range(int direction) const {
  return direction == 0 ? profile_->param_range() : ZEQinterval(0, kFullTurn);
}

double rot_spl_sur::period(int direction) const {
  return direction == 0 ? profile_->param_period() : kFullTurn;
}

std::vector<double> rot_spl_sur::spans(int direction, const ZEQinterval& range) const {
  return direction == 0 ? profile_->spans(range) : quarter_turns(range);
}

std::vector<double> rot_spl_sur::discontinuities(int direction, int order) const {
  return direction == 0 ? profile_->discontinuities(order) : std::vector<double>();
}

std::shared_ptr<spl_sur> rot_spl_sur::transformed(const ZEQtransf& transf) const {
  require_no_shear(transf);
  // A reflection reverses the sense of turning, so the axis is then turned round below to keep
  // each v at the image of its old point.
  const ZEQunit_vector axis = axis_ * transf;
  return std::make_shared<rot_spl_sur>(*movedCopy(*profile_, transf), root_ * transf,
                                       transf.reflect() ? -axis : axis);
}

ellipse rot_spl_sur::circle_through(const ZEQposition& p) const {
  // The centre is the foot of p on the axis. With p - centre as the major axis, angles on the
  // circle start at p, which matches v when p is on the profile.
  const ZEQposition centre = root_ + dot(p - root_, axis_) * axis_;
  return {centre, axis_, p - centre};
}

std::unique_ptr<curve> rot_spl_sur::param_line(int direction, double at) const {
  if (direction == 1) return std::make_unique<ellipse>(circle_through(profile_->eval_position(at)));
  if (at == 0) return profile_->make_copy();
  // The root is moved to the origin for the rotation and back afterwards, so the order of the
  // three factors matters.
  return movedCopy(*profile_, translate_transf(-root_.vector()) * rotate_transf(at, axis_) *
                                  translate_transf(root_.vector()));
}

ZEQbox rot_spl_sur::bound(const ZEQpar_box& box) const {
  // With a straight profile, each point at a given v lies on the chord between the two end arcs,
  // so the boxes of the arcs hold the whole patch. Other profiles may bulge past their ends and go
  // to the general method.
  if (!is_straight(*profile_) || !box.finite()) return spl_sur::bound(box);
  const auto arcBox = [&](double u) {
    return circle_through(profile_->eval_position(u)).bound(box.v_range());
  };
  return arcBox(box.low().u) | arcBox(box.high().u);
}

bool rot_spl_sur::same(const spl_sur& other) const {
  const auto& that = static_cast<const rot_spl_sur&>(other);
  return sameStretch(*profile_, *that.profile_) && same_point(root_, that.root_) &&
         parallel(axis_, that.axis_);
}

sum_spl_sur::sum_spl_sur(const curve& profile, const curve& path, const ZEQinterval& uRange,
                         const ZEQinterval& vRange)
    : profile_(limitedCopy(profile, uRange)), path_(limitedCopy(path, vRange)) {
  // evaluate measures the shift from the start of the path, so the path needs finite ends. At that
  // start the shift is zero and the surface passes through the profile.
  if (!path_->param_range().finite()) sys_error(API_UNSUPPORTED);
  pathStart_ = path_->eval_position(path_->param_range().start_pt());
}

std::unique_ptr<curve> sum_spl_sur::get_profile(double v) const {
  return movedCopy(*profile_, translate_transf(path_->eval_position(v) - pathStart_));
}

surface_point sum_spl_sur::evaluate(const ZEQpar_pos& uv, int order,
                                    evaluate_surface_quadrant quadrant) const {
  const CurveJet a(*profile_, uv.u, order, sideOf(quadrant, 0)),
      b(*path_, uv.v, order, sideOf(quadrant, 1));
  return {a.position + (b.position - pathStart_),
          a.d[0],
          b.d[0],
          a.d[1],
          {},
          b.d[1],
          a.d[2],
          {},
          {},
          b.d[2]};
}

ZEQinterval sum_spl_sur::range(int direction) const {
  return (direction == 0 ? profile_ : path_)->param_range();
}

double sum_spl_sur::period(int direction) const {
  return (direction == 0 ? profile_ : path_)->param_period();
}

std::vector<double> sum_spl_sur::spans(int direction, const ZEQinterval& range) const {
  return (direction == 0 ? profile_ : path_)->spans(range);
}

std::vector<double> sum_spl_sur::discontinuities(int direction, int order) const {
  return (direction == 0 ? profile_ : path_)->discontinuities(order);
}

std::shared_ptr<spl_sur> sum_spl_sur::transformed(const ZEQtransf& transf) const {
  // A sum keeps its form under shear too, so shear is not refused here. The constructor works out
  // the start of the path afresh from the moved copy.
  return std::make_shared<sum_spl_sur>(*movedCopy(*profile_, transf), *movedCopy(*path_, transf),
                                       ZEQinterval(), ZEQinterval());
}

std::unique_ptr<curve> sum_spl_sur::param_line(int direction, double at) const {
  if (direction == 0) return get_profile(at);
  return movedCopy(*path_, translate_transf(profile_->eval_position(at) - pathStart_));
}

ZEQbox sum_spl_sur::bound(const ZEQpar_box& box) const {
  const ZEQbox back(ZEQposition(-pathStart_.vector()));
  return box_sum(profile_->bound(box.u_range()), box_sum(path_->bound(box.v_range()), back));
}

bool sum_spl_sur::same(const spl_sur& other) const {
  const auto& that = static_cast<const sum_spl_sur&>(other);
  return sameStretch(*profile_, *that.profile_) && sameStretch(*path_, *that.path_);
}

sweep_spl_sur::sweep_spl_sur(const curve& profile, const curve& path, const law& rail,
                             const law& draft, const law& scale, const ZEQinterval& uRange,
                             const ZEQinterval& vRange)
    : sum_spl_sur(profile, path, uRange, vRange), rail_(constantVector(rail)) {
  // With a straight path, no draft and the scale left at its initial value, what remains is a
  // plain sum of profile and path, as in the base class.
  if (!is_straight(path) || !constantVector(draft).is_zero(ZEQresnor) ||
      !same_vector(constantVector(scale), scale_.value(), ZEQresnor)) {
    sys_error(API_UNSUPPORTED);
  }
}

std::shared_ptr<spl_sur> sweep_spl_sur::transformed(const ZEQtransf& transf) const {
  return std::make_shared<sweep_spl_sur>(*movedCopy(profile(), transf), *movedCopy(path(), transf),
                                         vector_law(rail_.value() * transf.affine()), draft_,
                                         scale_, ZEQinterval(), ZEQinterval());
}

off_spl_sur::off_spl_sur(const surface& progenitor, double distance) : distance_(distance) {
  if (progenitor.undefined() || !std::isfinite(distance))
    sys_error(API_BAD_GEOMETRY, "undefined surface");
  const auto* outer = is_spline(progenitor) ? static_cast<const spline*>(&progenitor) : nullptr;
  const auto* inner = outer ? outer->as<off_spl_sur>() : nullptr;
  if (!inner) {
    progenitor_ = progenitor.make_copy();
    return;
  }
  // An offset of an offset is kept as a single offset of the inner progenitor. A reversed outer
  // surface has its normal turned, so the old distance counts against the new one: 3 on a reversed
  // offset of 2 gives 3 - 2 = 1 along the negated progenitor's normal.
  progenitor_ = inner->progenitor_->subset(outer->subset_range());
  if (outer->reversed()) progenitor_->negate();
  distance_ += outer->reversed() ? -inner->distance_ : inner->distance_;
}

surface_point off_spl_sur::evaluate(const ZEQpar_pos& uv, int order,
                                    evaluate_surface_quadrant quadrant) const {
  const int baseOrder = std::min(order + 1, 3);
  // nearlySingular reads duv, so second derivatives are needed even when only a position is
  // wanted.
  surface_point at = progenitor_->evaluate(uv, std::max(baseOrder, 2), quadrant);
  const bool singular = nearlySingular(at);
  const surface_point normal = unitNormalJet(
      singular ? progenitor_->evaluate(nudgedInward(*progenitor_, uv), 3, quadrant) : at, order);
  // On a left-handed surface du x dv points against the normal, so the distance changes sign.
  // eval_normal already has the surface's own direction, so the singular case takes distance_
  // unchanged.
  const double d = left_handed() ? -distance_ : distance_;

  at.position += singular ? distance_ * progenitor_->eval_normal(uv) : d * normal.position.vector();
  // If the normal has no finite derivative even at the nudged point, the position is still offset
  // and the derivatives stay those of the progenitor.
  if (!normal.du.is_finite()) return at;
  at.du += d * normal.du;
  at.dv += d * normal.dv;
  at.duu += d * normal.duu;
  at.duv += d * normal.duv;
  at.dvv += d * normal.dvv;
  return at;
}

ZEQinterval off_spl_sur::range(int direction) const { return progenitor_->param_range(direction); }

double off_spl_sur::period(int direction) const { return progenitor_->param_period(direction); }

std::vector<double> off_spl_sur::spans(int direction, const ZEQinterval& range) const {
  return progenitor_->spans(direction, range);
}

/// The normal uses up one derivative, so each break of the progenitor shows one order lower.
std::vector<double> off_spl_sur::discontinuities(int direction, int order) const {
  std::vector<double> breaks = progenitor_->discontinuities(direction, order + 1);
  if (order == 1) {
    // A crease, where the first derivative already jumps, would show at order 0; it is reported
    // with order 1 so that it is not lost.
    const std::vector<double> creases = progenitor_->discontinuities(direction, 1);
    breaks.insert(breaks.end(), creases.begin(), creases.end());
    std::ranges::sort(breaks);
  }
  return breaks;
}

std::shared_ptr<spl_sur> off_spl_sur::transformed(const ZEQtransf& transf) const {
  require_no_shear(transf);
  const auto moved = progenitor_->make_copy();
  *moved *= transf;
  return std::make_shared<off_spl_sur>(*moved, distance_ * transf.scaling());
}

std::unique_ptr<curve> off_spl_sur::param_line(int, double) const { return nullptr; }

bool off_spl_sur::same(const spl_sur& other) const {
  const auto& that = static_cast<const off_spl_sur&>(other);
  return std::abs(distance_ - that.distance_) <= ZEQresnor && *progenitor_ == *that.progenitor_;
}
