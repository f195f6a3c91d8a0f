/*
 * Brings the open, closed or periodic form that B-spline curves and surfaces record into line with
 * their geometry. MakeCurvesClosed moves a curve's last control point onto its first where the
 * edge is closed but the curve is not. fixCurveForms judges a curve by its two ends, while
 * fixSurfaceForms samples the borders of exact surfaces and then compares the control net. A form
 * is set on a copy of the spline, which then goes back through equation_for_update(), and only
 * when it differs from the stored one.
 */
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_postprocessutil.h"
#include "toolkit/base/gk_def.h"

using bspline::Form;

namespace {

constexpr int kU = 0, kV = 1;
constexpr int kSampleIntervals = 10;

void snapEndsTogether(EDGE& edge, intcurve curve) {
  const std::vector<ZEQposition> points = bs3_curve_control_points(curve.cur());
  // Ends that are FuzzSnap or more apart stay as they are, since moving the last point that far
  // would change the shape.
  if (distance(points.front(), points.back()) >= Gk_Def::FuzzSnap) return;
  const std::vector<double> weights = bs3_curve_weights(curve.cur());
  bs3_curve closed = bs3_curve_copy(curve.cur());
  // Control points count from 0, so the last of 8 is number 7. It takes the first point's weight
  // too; a spline without weights counts as 1.0 throughout.
  bs3_curve_set_ctrlpt(closed, static_cast<int>(points.size()) - 1, points.front(),
                       weights.empty() ? 1.0 : weights.front());
  bs3_curve_set_closed(closed);
  curve.set_cur(closed);

  // The range is read before the geometry is exchanged and set again afterwards, so that the edge
  // keeps its own stretch of the curve.
  const std::optional<ZEQinterval> range = edge.stored_range();
  edge.set_geometry(make_curve(curve));
  edge.set_param_range(range);
  APOINT* point = edge.start()->geometry();
  if (point && distance(point->coords(), points.front()) < Gk_Def::FuzzSnap)
    point->set_coords(points.front());
}

// Compares directions and lengths separately: (3, 0, 0) and (6, 0, 0) point the same way but
// differ by 3 in length, so they do not join smoothly. A vector shorter than FuzzReal counts as
// zero, which avoids dividing by next to nothing.
bool joinsSmoothly(const ZEQvector& a, const ZEQvector& b, double directionTolerance) {
  const auto unit = [](const ZEQvector& v) {
    return v.len() < Gk_Def::FuzzReal ? ZEQvector() : v / v.len();
  };
  return same_vector(unit(a), unit(b), directionTolerance) &&
         std::abs(a.len() - b.len()) <= ZEQresabs;
}

/// A curve that is marked periodic stays so for as long as its ends meet.
Form formOf(bs3_curve_view bs) {
  const ZEQinterval range = bs3_curve_range(bs);
  // Each end is evaluated from inside the range: the start from above, the end from below.
  const curve_point start = bs3_curve_eval(range.start_pt(), bs, evaluate_curve_above);
  const curve_point end = bs3_curve_eval(range.end_pt(), bs, evaluate_curve_below);
  if (!same_point(start.position, end.position)) return Form::Open;
  return bs3_curve_periodic(bs) || joinsSmoothly(start.d1, end.d1, Gk_Def::FuzzReal)
             ? Form::Periodic
             : Form::Closed;
}

/// The form that samples along the two borders of a direction show.
Form sampledForm(const spline& surface, int direction) {
  const bs3_surface bs = surface.sur();
  const ZEQpar_box range = bs3_surface_range(bs);
  // The far border is approached from inside the range: from below in the direction under test,
  // from above in the other.
  const auto fromBelow =
      direction == kU ? evaluate_surface_below_above : evaluate_surface_above_below;
  bool periodic = true;
  for (int k = 0; k <= kSampleIntervals; ++k) {
    const double station = range.range(1 - direction).interpolate(double(k) / kSampleIntervals);
    ZEQpar_pos low = range.low(), high = range.high();
    // `low` and `high` now differ in `direction` alone. For kU both have v = station, and u is at
    // its lowest in one and its highest in the other.
    low[1 - direction] = high[1 - direction] = station;
    const surface_point start = bs3_surface_eval(low, bs, 1),
                        end = bs3_surface_eval(high, bs, 1, fromBelow);
    if (!same_point(start.position, end.position)) return Form::Open;
    // One station with a kink or a singularity rules out Periodic for good, but the loop goes on,
    // because a gap at a later station still means Open.
    periodic = periodic && joinsSmoothly(start.d(direction), end.d(direction), ZEQresnor) &&
               !surface.singular(direction, station);
  }
  return periodic ? Form::Periodic : Form::Closed;
}

// The net is stored row by row, with the v index running fastest. With 3 rows and 4 columns, kU
// compares net[i] with net[i + 8] for i = 0 to 3, and kV compares net[4i] with net[4i + 3] for i =
// 0 to 2.
bool netCloses(bs3_surface_view bs, int direction) {
  const std::vector<ZEQposition> net = bs3_surface_control_points(bs);
  const int rows = bs3_surface_ncu(bs), columns = bs3_surface_ncv(bs);
  const int lines = direction == kU ? columns : rows, stride = direction == kU ? 1 : columns;
  const int across = direction == kU ? (rows - 1) * columns : columns - 1;
  for (int i = 0; i < lines; ++i) {
    if (!same_point(net[i * stride], net[i * stride + across])) return false;
  }
  return true;
}

Form storedForm(const SPLINE& surface, int direction) {
  return surface.equation().sur()->get_sur().form(direction);
}

void installForm(SPLINE& surface, int direction, Form form) {
  if (form == storedForm(surface, direction)) return;
  bs3_surface copy = bs3_surface_copy(surface.equation().sur());
  copy->get_sur().setForm(direction, form);
  surface.equation_for_update().set_sur(copy);
}

void fixFormsBySampling(SPLINE& surface) {
  // Both directions are sampled before either form is installed, because installForm exchanges the
  // spline that the sampling reads.
  const Form inV = sampledForm(surface.equation(), kV);
  Form inU = sampledForm(surface.equation(), kU);
  // In u a surface may stay periodic, but is never made so.
  if (inU == Form::Periodic && storedForm(surface, kU) != Form::Periodic) inU = Form::Closed;
  installForm(surface, kU, inU);
  installForm(surface, kV, inV);
}

void fixFormsByNet(SPLINE& surface) {
  for (const int direction : {kU, kV}) {
    const bool closes = netCloses(surface.equation().sur(), direction);
    // Only open against not open counts here. A stored Periodic therefore survives a net that
    // closes, while a net that closes on an Open form yields just Closed.
    if (closes != (storedForm(surface, direction) != Form::Open))
      installForm(surface, direction, closes ? Form::Closed : Form::Open);
  }
}

}  // namespace

void Qe_PostProcessUtil::MakeCurvesClosed() {
  if (!hasBody()) return;
  for (Qe_EdgeTag* tag : body_->getEdges()) {
    EDGE& edge = *entityOf(tag);
    const intcurve* curve = IntcurveOf(&edge);
    if (curve && edge.start() && edge.closed() && !curve->periodic() && !curve->closed())
      snapEndsTogether(edge, *curve);
  }
}

void Qe_PostProcessUtil::fixCurveForms() {
  if (!hasBody()) return;
  for (Qe_EdgeTag* edge : body_->getEdges()) {
    auto* curve = as<INTCURVE>(entityOf(edge)->geometry());
    const bs3_curve bs = curve ? curve->equation().cur() : nullptr;
    if (!bs) continue;
    const Form form = formOf(bs);
    if (form == bs->get_cur().form()) continue;
    bs3_curve copy = bs3_curve_copy(bs);
    copy->get_cur().setForm(form);
    curve->equation_for_update().set_cur(copy);
  }
}

void Qe_PostProcessUtil::fixSurfaceForms() {
  if (!hasBody()) return;
  for (const FACE* face : facesOf(entityOf(body_))) {
    auto* surface = as<SPLINE>(face->geometry());
    if (!surface || !surface->equation().sur()) continue;
    // The net has the last word on whether a direction closes, so it is tested after the sampling.
    // Surfaces that are not exact get the net test alone.
    if (surface->equation().exact()) fixFormsBySampling(*surface);
    fixFormsByNet(*surface);
  }
}
