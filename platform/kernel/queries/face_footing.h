#pragma once

#include <algorithm>
#include <array>
#include <optional>

#include "kernel/geometry/pcurve.h"
#include "kernel/geometry/surface.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/gap_bound.h"
#include "kernel/queries/peak_search.h"

namespace gap_search {

/// A flat single bilinear patch: a plane in disguise, whose nearest points have a closed form.
class FlatQuad {
 public:
  /// None unless the spline over `box` is one polynomial patch of degree 1 by 1 in a plane.
  static std::optional<FlatQuad> recognise(const surface& surf, const ZEQpar_box& box);

  /// The parameters of the point of the patch nearest to `p`.
  ZEQpar_pos foot(const ZEQposition& p) const;

 private:
  ZEQpar_pos at(double s, double r) const {
    return {box_.u_range().interpolate(s), box_.v_range().interpolate(r)};
  }

  /// The sides are straight, and each runs evenly along its parameter.
  ZEQpar_pos nearestOnBorder(const ZEQvector& offset) const;

  ZEQpar_box box_;
  ZEQposition origin_;
  ZEQvector alongU_, alongV_, twist_;
  ZEQunit_vector normal_;
};

/// Where the gaps of a coedge are taken: on the face's own surface within its range, at the foot
/// that is nearest to where the pcurve puts the point of the edge, or without a pcurve to where the
/// neighbouring point's foot was.
class FaceFooting {
 public:
  /// Without `byPcurve`, as though the coedge had none.
  FaceFooting(const COEDGE& coedge, const coedge_curve& along, bool byPcurve)
      : along_(along),
        surf_(*surface_of(coedge)),
        path_(byPcurve ? covering_pcurve(coedge) : nullptr) {
    for (const int d : {0, 1}) {
      range_.range(d) = surf_.param_range(d);
      bounds_.range(d) = surf_.periodic(d) ? ZEQinterval::unbounded() : range_.range(d);
      // As the face's chart has them: a closed spline repeats, though it may not be periodic.
      period_[d] = !surf_.parametric() ? surf_.natural_period(d)
                   : surf_.closed(d)   ? range_.range(d).length()
                                       : 0;
    }
    if (surf_.parametric()) quad_ = FlatQuad::recognise(surf_, bounds_);
    closedForm_ = !surf_.parametric() && !surf_.subsetted();
    if (path_) reach_ = std::max(path_->fitol(), ZEQresfit);
  }

  const surface& surf() const { return surf_; }
  bool by_pcurve() const { return path_ != nullptr; }
  /// A reading's crossing is signed, along the surface's normal.
  static constexpr bool kSignedCrossing = true;

  /// Whether every gap that a reading between `a` and `b` can give is below `level`, by a strict
  /// bound: had for a curve against an analytic surface without limits, where no pcurve names the
  /// points.
  bool staysBelow(const Reading& a, const Reading& b, double level) const {
    if (!closedForm_ || path_) return false;
    const std::optional<double> top =
        gap_bound_to_surface(along_.equation(), along_.on_curve({a.t, b.t}), surf_);
    return top && *top < level;
  }
  const ZEQpar_box& bounds() const { return bounds_; }

  Reading read(double t, const Reading* near) const;

 private:
  ZEQpar_pos startFor(double t, const std::optional<pcurve_point>& named,
                      const Reading* near) const;

  /// How far the foot moves from `near` to `t`, to first order. Near a pole, where it moves fast,
  /// by no more than an eighth of a period.
  ZEQpar_vec predictedMove(const Reading& near, double t) const;

  /// The foot, with `at` its point and, but on an analytic surface without limits, its first
  /// derivatives.
  ZEQpar_pos footOf(const ZEQposition& p, const ZEQpar_pos& start, surface_point& at) const;

  /// From the condition that the miss stays square to the surface as the curve moves on, to first
  /// order in the gap: enough to say where the foot is heading.
  static ZEQpar_vec footVelocity(const surface_point& at, const ZEQvector& velocity,
                                 const std::array<bool, 2>& held);

  /// Where the pcurve names a point further from the edge than the foot by more than a fit may
  /// stray, the face's boundary is not where the edge is, and the gap says so.
  void awayFromPcurve(Reading& reading, const ZEQposition& p, const ZEQvector& velocity,
                      const surface_point& at, const pcurve_point& named) const;

  /// `uv` moved by whole periods to lie nearest to `target`.
  ZEQpar_pos nearest(const ZEQpar_pos& uv, const ZEQpar_pos& target) const;

  /// `uv` moved by whole periods to where the surface can be evaluated.
  ZEQpar_pos onSurface(ZEQpar_pos uv) const;

  const coedge_curve& along_;
  const surface& surf_;
  const pcurve* path_;
  ZEQpar_box range_, bounds_;
  ZEQpar_vec period_;
  std::optional<FlatQuad> quad_;
  bool closedForm_ = false;
  double reach_ = 0;
};

}  // namespace gap_search
