/*
 * Turns a bare equation into a new model entity of the matching class. Both functions switch on
 * the equation's own type tag, and the static casts rest on that tag naming the concrete class.
 */
#include "kernel/geometry/entities.h"

#include "kernel/state/outcome.h"

CURVE* make_curve(const curve& equation) {
  switch (equation.type()) {
    case straight_type:
      return new STRAIGHT(static_cast<const straight&>(equation));
    case ellipse_type:
      return new ELLIPSE(static_cast<const ellipse&>(equation));
    case intcurve_type:
      return new INTCURVE(static_cast<const intcurve&>(equation));
    case degenerate_type:
      return new DEGENERATE(static_cast<const degenerate_curve&>(equation));
  }
  // Reached when the tag matches no case. No value is returned after this call, so it must not
  // come back.
  sys_error(API_BAD_GEOMETRY);
}

SURFACE* make_surface(const surface& equation) {
  switch (equation.type()) {
    case plane_type:
      return new PLANE(static_cast<const plane&>(equation));
    case cone_type:
      return new CONE(static_cast<const cone&>(equation));
    case sphere_type:
      return new SPHERE(static_cast<const sphere&>(equation));
    case torus_type:
      return new TORUS(static_cast<const torus&>(equation));
    case spline_type:
      return new SPLINE(static_cast<const spline&>(equation));
  }
  sys_error(API_BAD_GEOMETRY);
}
