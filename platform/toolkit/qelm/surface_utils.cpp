/*
 * Builds offset surfaces and carries 2-D curves over to them. Planes, circular cones, spheres and
 * tori are copied and changed in place; splines and other cones are wrapped in an offset spline.
 * The helpers may leave a copy half changed when they return false, and the caller then discards
 * it.
 */
#include "toolkit/qelm/surface_utils.h"

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/spl_sur.h"

namespace {

/// Moves a radius, whose sign tells the side of the normal. False when it passes through zero.
bool offsetRadius(double& radius, double distance) {
  // The sign is taken before the move. From -5, a distance of 2 gives -3 and passes, while 6 gives
  // 1, which has changed sides and fails.
  const double side = std::copysign(1.0, radius);
  radius += distance;
  return side * radius > ZEQresabs;
}

bool offsetCone(cone& moved, double distance) {
  const double radius = moved.base.major_axis.len();
  // With radius 10, cosine 0.8, sine 0.6 and distance 5, the new radius is 14, the centre moves by
  // -3 along the normal and the major axis grows by 1.4.
  const double newRadius = radius + distance * moved.cosine_angle;
  // Fixed before the major axis changes, so the scale is that of the base cone.
  moved.u_param_scale = moved.u_scale();
  moved.base.centre -= distance * moved.sine_angle * moved.base.normal;
  moved.base.major_axis *= newRadius / radius;
  return newRadius > ZEQresabs;
}

bool offsetAnalytic(surface& moved, double distance) {
  if (is_cone(moved)) return offsetCone(static_cast<cone&>(moved), distance);
  if (is_sphere(moved)) return offsetRadius(static_cast<sphere&>(moved).radius, distance);
  if (is_torus(moved)) return offsetRadius(static_cast<torus&>(moved).minor_radius, distance);
  // The cast is unchecked: the caller has already sent splines and non-circular cones elsewhere,
  // which leaves the plane.
  auto& flat = static_cast<plane&>(moved);
  flat.root_point += distance * flat.normal;
  return true;
}

}  // namespace

std::unique_ptr<surface> KVORQelmSurfaceUtils::CreateOffsetSurface(const surface& base,
                                                                   double distance) {
  // An undefined base also gives null.
  if (base.undefined() || !std::isfinite(distance)) return nullptr;
  if (is_spline(base) || (is_cone(base) && !static_cast<const cone&>(base).circular())) {
    return std::make_unique<spline>(std::make_shared<off_spl_sur>(base, distance));
  }
  std::unique_ptr<surface> moved = base.make_copy();
  return offsetAnalytic(*moved, distance) ? std::move(moved) : nullptr;
}

bs2_curve KVORQelmSurfaceUtils::RemapBS2CurveOnOffsetSurface(const surface& offset,
                                                             const bs2_curve_def* onBase) {
  // An offset spline keeps the parameters of its base.
  const bool isOffset = is_spline(offset) && static_cast<const spline&>(offset).as<off_spl_sur>();
  // Null for an analytic offset too, so the caller must find the curve there by other means.
  return isOffset ? bs2_curve_copy(onBase) : nullptr;
}
