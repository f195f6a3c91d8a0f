/*
 * Compares surfaces by shape, builds cones from an axis and a profile line, and approximates
 * surfaces with B-splines. Comparison first matches the surface types and then hands over to an
 * overload for the kind, which allows for different ways to describe one shape but tells apart
 * planes that face opposite ways. The approximation picks its tolerance from the edges of a face,
 * marks the poles of the result and gives it the sense of the source.
 */
#include "qe_surfapproxutil.h"

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/spline.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "toolkit/base/gk_def.h"

namespace {

/// From the axis to `p`, at right angles.
ZEQvector radialOf(const straight& axis, const ZEQposition& p) {
  return p - axis.point_perp(p).position;
}

// Opposite vectors pass too, and so does a zero vector. The length of the cross product grows with
// both vectors, so it measures an angle only for unit vectors; for a shift and a unit axis it is
// the distance from the axis.
bool alongOneLine(const ZEQvector& a, const ZEQvector& b) { return cross(a, b).len() <= ZEQresnor; }
bool sameNumber(double a, double b) { return Gk_Func::equal(a, b, ZEQresnor); }

bool same(const plane& a, const plane& b) {
  // The root points may differ within the plane: with the normal along z, roots at (0, 0, 5) and
  // (3, 4, 5) give the same plane.
  return same_vector(a.normal, b.normal, ZEQresnor) &&
         std::abs(dot(a.root_point - b.root_point, a.normal)) < ZEQresabs;
}

bool same(const cone& a, const cone& b) {
  const ZEQunit_vector& axis = a.base.normal;
  const ZEQvector shift = a.base.centre - b.base.centre;
  const bool coaxial = alongOneLine(axis, b.base.normal) && alongOneLine(shift, axis);
  const bool sameSection =
      sameNumber(a.base.radius_ratio, b.base.radius_ratio) &&
      (a.base.radius_ratio >= 1 - ZEQresnor ||
       alongOneLine(normalise(a.base.major_axis), normalise(b.base.major_axis)));
  // Seen along the opposite axis, a widening cone narrows, so the sine changes its sign while the
  // cosine keeps it.
  const bool sameTaper =
      sameNumber(a.cosine_angle, b.cosine_angle) &&
      sameNumber(a.sine_angle, dot(axis, b.base.normal) > 0 ? b.sine_angle : -b.sine_angle);
  // The bases may sit at different heights on one cone. With a sine of 0.6, a cosine of 0.8 and
  // the base of `a` 4 higher along the axis, its radius must be 4 * 0.6 / 0.8 = 3 larger.
  const double growth = dot(shift, axis) * a.sine_angle / a.cosine_angle;
  return coaxial && sameSection && sameTaper &&
         Gk_Func::equal(a.base.major_axis.len() - b.base.major_axis.len(), growth, ZEQresabs);
}

bool same(const sphere& a, const sphere& b) {
  // The radii are compared with their signs, so 5 and -5 make different spheres.
  return same_point(a.centre, b.centre) && std::abs(a.radius - b.radius) < ZEQresabs;
}

bool same(const torus& a, const torus& b) {
  // The normal may point either way along the axis, but the minor radius has to agree in sign.
  return same_point(a.centre, b.centre) && alongOneLine(a.normal, b.normal) &&
         Gk_Func::equal(a.major_radius, b.major_radius, ZEQresabs) &&
         std::abs(a.minor_radius - b.minor_radius) < ZEQresabs;
}

template <class Kind>
bool sameAs(const surface& a, const surface& b) {
  // The casts are unchecked: the caller must have made sure that both surfaces are of this kind.
  return same(static_cast<const Kind&>(a), static_cast<const Kind&>(b));
}

double fitToleranceFor(const FACE* face) {
  constexpr double kVeryShort = 0.5 * ZEQresfit, kTight = 0.1 * ZEQresfit;
  // An edge this short would be lost in an error as large as ZEQresfit, so one such edge tightens
  // the fit for the whole face. Closed edges are passed over because their ends coincide anyway.
  const bool hasVeryShortEdge = std::ranges::any_of(edgesOf(face), [](const EDGE* edge) {
    return edge->start() && edge->end() && !edge->closed() &&
           distance(edge->start()->position(), edge->end()->position()) < kVeryShort;
  });
  return hasVeryShortEdge ? kTight : ZEQresfit;
}

}  // namespace

std::unique_ptr<surface> Qe_SurfApproxUtil::makeCone(const straight* axis, const straight* profile,
                                                     const ZEQposition& point,
                                                     const ZEQvector& normal) {
  if (!axis || !profile) return nullptr;
  const ZEQunit_vector& direction = profile->direction;
  const double cosine = dot(direction, axis->direction);
  // A profile at right angles to the axis would sweep a plane. The negated test also turns away a
  // cosine that is not a number.
  if (!(std::abs(cosine) > ZEQresnor)) return nullptr;

  // The profile's root will do as the base, unless it lies at the apex or beyond it.
  ZEQposition onBase = profile->root_point;
  // The spot on the profile at the height of `point`. With the axis along z, a root at (3, 0, 0),
  // the direction (0.6, 0, 0.8) and a point 4 up, the step is 4 / 0.8 = 5 and leads to (6, 0, 4).
  const ZEQposition level = onBase + dot(point - onBase, axis->direction) / cosine * direction;
  const ZEQvector atRoot = radialOf(*axis, onBase);
  // Radials that point opposite ways mean that the apex lies between the two spots. From a root at
  // (-2, 0, 0) the same step reaches (1, 0, 4), the product is -2, and the base moves there.
  if (atRoot.is_zero() || dot(atRoot, radialOf(*axis, level)) < 0) onBase = level;
  const ZEQvector radial = radialOf(*axis, onBase);
  // The part of the direction that leaves the plane through the axis and the base point. Such a
  // profile would sweep a hyperboloid, not a cone.
  const double skew = dot(direction, cross(axis->direction, normalise(radial)));
  if (radial.is_zero() || std::abs(skew) > ZEQresabs) return nullptr;

  // Near a cosine of 1 or -1 the sine is set to exactly 0, so that rounding leaves no slight taper
  // on a cylinder.
  const bool isCylinder = Gk_Func::equal(std::abs(cosine), 1, Gk_Def::FuzzReal);
  auto made = std::make_unique<cone>(onBase - radial, axis->direction, radial, 1.0,
                                     isCylinder ? 0 : dot(direction, normalise(radial)),
                                     isCylinder ? std::copysign(1.0, cosine) : cosine);
  // The sense is settled last, from the side that `normal` shows at `point`.
  if (dot(made->point_normal(point), normal) < 0) made->negate();
  return made;
}

bool IsSameSurface(const surface& a, const surface& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case plane_type:
      return sameAs<plane>(a, b);
    case cone_type:
      return sameAs<cone>(a, b);
    case sphere_type:
      return sameAs<sphere>(a, b);
    case torus_type:
      return sameAs<torus>(a, b);
    case spline_type:
      return a == b;
  }
  return false;
}

// Gives 1 or 2, the first that matches, or 0 when neither surface does.
int IndexOfSurface(const intcurve& carrier, const surface& wanted) {
  for (const int index : {1, 2}) {
    if (carrier.surf(index) && IsSameSurface(*carrier.surf(index), wanted)) return index;
  }
  return 0;
}

// When the range is not finite or no B-spline can be made, `out` keeps what it held.
void ApproximateSplineSurface(const surface& source, spline& out, const FACE* face) {
  const ZEQpar_box range = source.param_range();
  if (!range.finite()) return;
  const auto evaluate = [&](const ZEQpar_pos& uv, int order, evaluate_surface_quadrant quadrant) {
    return source.evaluate(uv, order, quadrant);
  };
  apiBlock([&] {
    const bs3_surface bs =
        bs3_surface_proc(evaluate, source.spans(0, range.u_range()),
                         source.spans(1, range.v_range()), fitToleranceFor(face));
    if (!bs) return;
    SetSplineSurfacePoles(bs);
    bs3_surface_determine_form_u(bs);
    bs3_surface_determine_form_v(bs);
    out = spline(bs);
    // The B-spline takes its normal from its own parameters, so a source whose normal runs against
    // its parameters needs the result turned.
    if (source.left_handed_uv()) out.negate();
  });
}

void SetSplineSurfacePoles(bs3_surface bs) {
  if (!bs) return;
  const auto poles = set_poles(bs3_surface_control_points(bs), bs3_surface_ncu(bs),
                               bs3_surface_ncv(bs), ZEQresabs);
  bs->set_poles(poles[0], poles[1]);
}
