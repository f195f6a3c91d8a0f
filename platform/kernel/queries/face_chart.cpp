/*
 * Sets up the unrolled parameter plane of a face's surface and moves points about in it. The
 * constructor settles ranges, then poles, then periods, and the other methods rely on all three.
 * `follow` ties them together: it brings a start into the surface's range, finds the foot there,
 * and returns it in the period of the start.
 */
#include "kernel/geometry/entities.h"
#include "kernel/queries/face_domain.h"
#include "kernel/state/outcome.h"
#include "kernel/topology/walk.h"

face_chart::face_chart(const FACE& face)
    : surface_(&required(face.geometry(), API_BAD_GEOMETRY).equation()),
      side_((face.sense() == REVERSED) == surface_->left_handed_uv() ? 1 : -1) {
  for (const int d : {0, 1}) {
    if (surface_->parametric()) {
      range_.range(d) = surface_->param_range(d);
      period_[d] = surface_->closed(d) ? range_.range(d).length() : 0;
    } else {
      range_.range(d) = surface_->natural_range(d);
      period_[d] = surface_->natural_period(d);
    }
  }
  poles_ = surface_->singularities();
  // Poles beyond the range are dropped before `pole_at_end` is asked about the periods below.
  std::erase_if(poles_, [&](const surface_singularity& pole) {
    return !range_.range(pole.direction).contains(pole.value, ZEQresabs);
  });
  // Two poles in one place, as on a torus that touches its axis, are ends rather than a join.
  for (const int d : {0, 1}) {
    if (pole_at_end(d, false) && pole_at_end(d, true)) period_[d] = 0;
  }
}

const surface_singularity* face_chart::pole_at(const ZEQposition& p, double tol) const {
  for (const surface_singularity& pole : poles_) {
    if (same_point(p, pole.position, tol)) return &pole;
  }
  return nullptr;
}

const surface_singularity* face_chart::pole_at_end(int direction, bool high) const {
  const double end = (high ? range_.high() : range_.low())[direction];
  for (const surface_singularity& pole : poles_) {
    if (pole.direction == direction && std::abs(pole.value - end) <= ZEQresabs) return &pole;
  }
  return nullptr;
}

bool face_chart::borderless() const {
  const auto closes = [&](int d) {
    // The constructor clears the period between two poles, so such a direction has to be
    // recognised by its poles.
    return period(d) > 0 || (pole_at_end(d, false) && pole_at_end(d, true));
  };
  return closes(0) && closes(1);
}

ZEQpar_pos face_chart::nearest(const ZEQpar_pos& uv, const ZEQpar_pos& target) const {
  return {nearest_period(uv.u, target.u, period(0)), nearest_period(uv.v, target.v, period(1))};
}

ZEQpar_pos face_chart::on_surface(const ZEQpar_pos& uv) const {
  ZEQpar_pos inside = uv;
  for (const int d : {0, 1}) {
    // A value already in range is left alone, so the high end is not turned into the low one: in a
    // range from 0 to 6 with period 6, 6 stays and 7 becomes 1.
    if (range_.range(d).contains(uv[d])) continue;
    inside[d] = wrap_period(uv[d], range_.range(d).start_pt(), period(d));
  }
  return inside;
}

ZEQpar_pos face_chart::follow(const ZEQposition& p, const ZEQpar_pos& start) const {
  if (!surface_->parametric()) return nearest(surface_->local_perp(p, start).param, start);

  surface_foot foot = surface_->local_perp(p, range_.clamp(on_surface(start)));
  // The descent stops at the join of a spline that is closed but not periodic.
  for (const int d : {0, 1}) {
    if (period(d) == 0 || surface_->periodic(d) || same_point(p, foot.position)) continue;
    const double low = range_.low()[d], high = range_.high()[d];
    // Only a foot stopped at an end is tried again from the opposite end, and the second foot is
    // kept only if it is nearer. In a closed range from 0 to 10, a start at 9.8 may stop at 10
    // while the true foot is at 0.3.
    if (foot.param[d] > low && foot.param[d] < high) continue;
    ZEQpar_pos across = foot.param;
    across[d] = foot.param[d] <= low ? high : low;
    const surface_foot other = surface_->local_perp(p, across);
    if (distance(p, other.position) < distance(p, foot.position)) foot = other;
  }
  // Returns to the period of the start, so that a traced curve does not jump at the join: 0.3
  // becomes 10.3 beside 9.8.
  return nearest(foot.param, start);
}
