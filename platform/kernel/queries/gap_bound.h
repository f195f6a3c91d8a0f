#pragma once

#include <array>
#include <optional>

#include "kernel/math/interval.h"
#include "kernel/math/param.h"

class coedge_curve;
class curve;
class face_chart;
class pcurve;
class surface;
namespace bspline {
class Curve;
class Surface;
}  // namespace bspline

/// A strict upper bound of the distance from the curve to the surface, without its limits, at every
/// parameter of `range` (the curve's own), or none where it cannot be had. It is had for a
/// polynomial B-spline of degree at most 8 over a stretch of one span, against a plane, a sphere or
/// a torus whose nearest points have a closed form, and is far tighter than bounds of the curve's
/// bending alone: the distance is bounded through the surface's implicit equation, a polynomial
/// along the stretch, whose Bernstein coefficients hold its range.
std::optional<double> gap_bound_to_surface(const curve& along, const ZEQinterval& range,
                                           const surface& surf);

/// Bounds of how far the image of a coedge's pcurve on its face's spline lies from the edge's curve
/// at the same parameter, |S(P(t)) - C(t)|. Had where the surface, the pcurve and the curve are
/// polynomial B-splines that are evaluated as they stand (no period is crossed), and where the
/// image along a span of the pcurve, S(P(t)), is a polynomial of degree at most
/// `kMostImageDegree`: the difference is then composed as a polynomial, stretch by stretch, so
/// that the bound sees the two curves cancel, and the Bernstein coefficients of its square hold its
/// range. A bound of the bending alone would lie orders of magnitude above the gaps of a good fit.
/// A stretch is within one span of the pcurve, one of the curve and one of the surface in each
/// direction; its composition is kept for the next question, which is most often about the same.
class pcurve_gap_bound {
 public:
  static constexpr int kMostImageDegree = 24;
  static constexpr int kMostPcurveDegree = 8;

  /// None where the geometry is not of that kind.
  static std::optional<pcurve_gap_bound> make(const coedge_curve& along, const pcurve& path,
                                              const face_chart& chart);

  /// A strict upper bound of |S(P(t)) - C(t)| for every t of [a, b], which must lie within one
  /// span of the pcurve and one of the curve; none where it does not, or where the image runs
  /// across a knot of the surface.
  std::optional<double> between(double a, double b) const;
  /// Whether that bound is below `level`: the same answer, found sooner where the whole stretch
  /// stays below.
  bool below(double a, double b, double level) const;

  /// Over the coedge's range, a bound below the speed of the curve and one above its second
  /// derivative, in the coedge's parameters; none where the curve turns its tangent at a knot, or
  /// may stand still.
  const std::optional<std::array<double, 2>>& speed_and_bending() const { return speedAndBending_; }
  /// What rounding may take from one evaluation of the surface or the curve, at most.
  double rounding() const { return rounding_; }

 private:
  /// The span of `c` that acts at the coedge's `t`, and where it acts, in the coedge's parameters.
  struct Span {
    int index = -1;
    ZEQinterval acts;
  };
  static std::optional<Span> spanAt(const bspline::Curve& c, double sign, double t);

  /// The image less the curve over a stretch of the coedge, s from 0 to 1 along it.
  struct Piece {
    /// Of the pcurve, the curve, and the surface in u and in v.
    std::array<int, 4> spans{-1, -1, -1, -1};
    double start = 0, length = 0;
    /// The Bernstein coefficients of the square of the difference, of `degree`.
    std::array<double, 2 * kMostImageDegree + 1> squared;
    int degree = 0;
    /// The largest of them, widened for rounding.
    double whole = 0;
    /// How far rounding may have moved the square's values, and the difference's coordinates.
    double squaredSlack = 0, slack = 0;
    /// The Bernstein coefficients of the pcurve's u and v, of `pathDegree`, and their rounding.
    std::array<std::array<double, kMostPcurveDegree + 1>, 2> uv;
    int pathDegree = 0;
    double uvNoise = 0;
  };
  /// [a, b] as a part of a piece, from `from` to `to` of it, with what the surface may differ by
  /// where rounding carries the image over a knot.
  struct Stretch {
    const Piece* piece;
    double overKnots, from, to;
  };
  /// The piece is composed afresh unless it is the last one; none where there is none.
  std::optional<Stretch> stretchOf(double a, double b) const;
  bool compose(Piece& piece) const;
  /// What the surface may differ by where rounding carries the image over a knot between `from`
  /// and `to` of the piece; none where the image leaves its spans.
  std::optional<double> overKnots(const Piece& piece, double from, double to) const;
  double boundOf(const Piece& piece, double squaredTop, double over) const;

  const bspline::Curve* path_ = nullptr;
  const bspline::Curve* curve_ = nullptr;
  const bspline::Surface* surface_ = nullptr;
  /// The pcurve at t is its spline at pathSign_ t plus offset_; the curve its spline at curveSign_
  /// t.
  double pathSign_ = 1, curveSign_ = 1;
  ZEQpar_vec offset_;
  ZEQinterval range_;
  /// The directions in which the image must stay within the surface's range, which it repeats.
  std::array<bool, 2> inRange_{};
  ZEQpar_box surfaceRange_;
  /// A bound of the surface's first derivative in each direction, for where rounding carries the
  /// image just over a knot.
  std::array<double, 2> steepness_{};
  /// The largest coordinates of the pcurve (with its offset), the curve and the surface.
  std::array<double, 3> sizes_{};
  double rounding_ = 0;
  std::optional<std::array<double, 2>> speedAndBending_;
  mutable Piece last_;
};
