#pragma once

#include <algorithm>
#include <optional>

#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/topology/walk.h"

/// The curve of a coedge's edge, seen at the coedge's parameters. The edge must have one.
class coedge_curve {
 public:
  explicit coedge_curve(const COEDGE& coedge)
      : curve_(coedge.edge()->geometry()->equation()),
        sign_(coedge.sense() == coedge.edge()->sense() ? 1 : -1),
        range_(coedge.param_range()) {
    // An intcurve that is its B-spline is evaluated as the B-spline, without the hops between.
    if (!is_intcurve(curve_)) return;
    const auto& fitted = static_cast<const intcurve&>(curve_);
    if (fitted.kind() == par_int_cur_id || !fitted.cur()) return;
    spline_ = &fitted.cur()->get_cur();
    splineSign_ = fitted.reversed() ? -sign_ : sign_;
  }

  const ZEQinterval& range() const { return range_; }
  /// The curve in its own parameters.
  const curve& equation() const { return curve_; }
  /// 1 where the coedge runs along the curve, -1 where against it.
  double sign() const { return sign_; }
  /// `part` of the coedge's range in the curve's own parameters.
  ZEQinterval on_curve(const ZEQinterval& part) const { return part * sign_; }
  ZEQposition position(double t) const {
    if (spline_) return to_position(spline_->position(splineSign_ * t));
    return curve_.eval_position(sign_ * t);
  }
  ZEQposition position(double t, ZEQvector& derivative) const {
    if (spline_) {
      bspline::Vec jet[2];
      spline_->evaluate(splineSign_ * t, jet);
      derivative = to_vector(jet[1]);
      derivative *= splineSign_;
      return to_position(jet[0]);
    }
    const ZEQposition p = curve_.evaluate(sign_ * t, {&derivative, 1});
    derivative *= sign_;
    return p;
  }
  ZEQunit_vector direction(double t) const {
    const ZEQunit_vector along = curve_.eval_direction(sign_ * t);
    return sign_ > 0 ? along : -along;
  }
  curve_foot closest_point(const ZEQposition& p) const {
    const curve_foot foot = curve_.closest_point(p, range_ * sign_);
    return {foot.position, sign_ * foot.param};
  }
  std::optional<curve_foot> closest_point_within(const ZEQposition& p, double within) const {
    std::optional<curve_foot> foot = curve_.closest_point_within(p, range_ * sign_, within);
    if (foot) foot->param *= sign_;
    return foot;
  }
  std::vector<double> spans(const ZEQinterval& part) const {
    std::vector<double> breaks = curve_.spans(part * sign_);
    if (sign_ < 0) std::ranges::reverse(breaks);
    for (double& t : breaks) t *= sign_;
    return breaks;
  }

 private:
  const curve& curve_;
  double sign_;
  ZEQinterval range_;
  const bspline::Curve* spline_ = nullptr;
  /// The spline at t of its own is the curve at splineSign_ t of the coedge.
  double splineSign_ = 1;
};

/// Whether the edge has a curve that goes somewhere.
inline bool has_curve(const EDGE* edge) {
  return edge && edge->geometry() && edge->geometry()->equation().type() != degenerate_type;
}

/// The surface of the coedge's face; null when there is none.
inline const surface* surface_of(const COEDGE& coedge) {
  const FACE* face = coedge.face();
  return face && face->geometry() ? &face->geometry()->equation() : nullptr;
}

/// The coedge's pcurve, if it has one that covers its range.
inline const pcurve* covering_pcurve(const COEDGE& coedge) {
  if (!coedge.geometry()) return {};
  const pcurve& path = coedge.geometry()->equation();
  if (path.undefined()) return {};
  const ZEQinterval range = coedge.param_range();
  if (!path.periodic() && !path.param_range().contains(range, ZEQresfit * range.length()))
    return {};
  return &path;
}

/// `breaks` with every gap cut evenly: into `each` pieces, or more to make `least` in all.
inline std::vector<double> subdivided(const std::vector<double>& breaks, int each, int least) {
  const int gaps = static_cast<int>(breaks.size()) - 1;
  if (gaps < 1) return breaks;
  each = std::max(each, (least + gaps - 1) / gaps);
  std::vector<double> params;
  params.reserve(gaps * each + 1);
  for (int i = 0; i < gaps; ++i) {
    for (int k = 0; k < each; ++k)
      params.push_back(std::lerp(breaks[i], breaks[i + 1], double(k) / each));
  }
  params.push_back(breaks.back());
  return params;
}
