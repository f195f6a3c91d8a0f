/*
 * Evaluates an unbounded plane as its root point plus u and v multiples of two in-plane steps, and
 * inverts that map to find feet. Points, feet and boxes take the u step from uStep and the v step
 * from v_deriv, so they agree on uv. The normal and the handedness flag must change together when
 * the plane is reversed.
 */
#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/errors.h"
#include "kernel/geometry/ranges.h"

namespace {

// Takes out any part of u_deriv along the unit normal, so the step stays in the plane even when
// u_deriv leans out of it.
ZEQvector uStep(const plane& p) { return p.u_deriv - dot(p.u_deriv, p.normal) * p.normal; }

}  // namespace

std::unique_ptr<surface> plane::make_copy() const { return std::make_unique<plane>(*this); }

bool plane::undefined() const { return v_deriv().is_zero(0); }

surface_point plane::evaluate(const ZEQpar_pos& uv, int, evaluate_surface_quadrant) const {
  surface_point at;
  at.du = uStep(*this);
  at.dv = v_deriv();
  at.position = root_point + uv.u * at.du + uv.v * at.dv;
  return at;
}

ZEQunit_vector plane::eval_normal(const ZEQpar_pos&) const { return normal; }

bool plane::left_handed_uv() const { return reverse_v; }

surface_foot plane::point_perp(const ZEQposition& p, std::optional<ZEQpar_pos>) const {
  const ZEQvector offset = p - root_point, du = uStep(*this);
  // One squared length serves both coordinates, which needs the v step to be perpendicular to du
  // and equally long. With a length of 2, a point 6 along du gives 12 / 4 = 3.
  const double scale2 = du.len_sq();
  return {p - dot(offset, normal) * normal,
          {dot(offset, du) / scale2, dot(offset, v_deriv()) / scale2}};
}

ZEQinterval plane::natural_range(int) const { return ZEQinterval::unbounded(); }

plane& plane::negate() {
  normal = -normal;
  reverse_v = !reverse_v;
  return *this;
}

plane& plane::operator*=(const ZEQtransf& transf) {
  require_no_shear(transf);
  root_point = root_point * transf;
  normal = normal * transf;
  u_deriv = u_deriv * transf;
  // A reflection turns the handedness over, and a second one turns it back.
  reverse_v ^= transf.reflect();
  return *this;
}

ZEQbox plane::bound(const ZEQpar_box& box) const {
  return box_sum(ZEQbox(root_point),
                 box_sum(ray_box(uStep(*this), box.u_range()), ray_box(v_deriv(), box.v_range())));
}

bool plane::operator==(const surface& other) const {
  if (!is_plane(other)) return false;
  const auto& flat = static_cast<const plane&>(other);
  return same_point(root_point, flat.root_point) && parallel(normal, flat.normal) &&
         same_vector(u_deriv, flat.u_deriv, ZEQresnor * u_deriv.len()) &&
         reverse_v == flat.reverse_v;
}

std::unique_ptr<curve> plane::whole_param_line(int direction, double at) const {
  const surface_point start = evaluate(direction == 0 ? ZEQpar_pos(0, at) : ZEQpar_pos(at, 0), 1);
  return std::make_unique<straight>(start.position, normalise(start.d(direction)),
                                    start.d(direction).len());
}
