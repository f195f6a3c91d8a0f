/*
 * Wraps the spline library's Curve in handles for curves in space (bs3) and in a surface's
 * parameter plane (bs2). Calls convert points and vectors to the library's Vec, let the Curve do
 * the work and convert the results back, with shared helpers serving both kinds. Functions that
 * return a curve allocate it for the caller, who releases it with the matching delete function,
 * and null stands for no curve. Copying, ranges, reversal, reparametrisation, subsets and joins
 * accept null, while functions that read or change the spline's contents otherwise need a real
 * curve.
 */
#include "kernel/geometry/bs_curve.h"

#include <algorithm>

#include "spline/analysis.h"
#include "spline/fit.h"

namespace {

using bspline::Curve;
using bspline::Form;
using bspline::Vec;

template <class Point>
std::vector<Vec> to_vecs(std::span<const Point> points) {
  std::vector<Vec> result(points.size());
  // The lambda is needed because to_vec is overloaded for several point types, and an overloaded
  // name cannot be passed as a function by itself.
  std::ranges::transform(points, result.begin(), [](const Point& p) { return to_vec(p); });
  return result;
}

// Builds the curve and then tests the form the caller claims. No curve comes back when the library
// rejects the data.
template <class Point>
std::optional<Curve> curve_from(int degree, std::span<const Point> points,
                                std::span<const double> weights, std::span<const double> knots,
                                Form form, double pointTol, double knotTol) {
  std::optional<Curve> made = Curve::make(degree, to_vecs(points), weights, knots, knotTol);
  // A form other than open is set only if the ends are found to meet within the point tolerance.
  // The caller's form then replaces the one that was determined, since the caller may know more
  // than the ends show.
  if (made && form != Form::Open && made->determineForm(pointTol) != Form::Open)
    made->setForm(form);
  return made;
}

ZEQinterval range_of(const bs_curve_def* bs) {
  // Without a curve the result is a default interval, so callers can ask for a range before
  // testing for null.
  return bs ? ZEQinterval(bs->get_cur().start(), bs->get_cur().end()) : ZEQinterval();
}

void reparam(double start, double end, bs_curve_def* bs) {
  // Leaves the curve unchanged for a reversed, zero-length or infinite interval. A NaN bound fails
  // the comparison, and a finite difference implies that both ends are finite. Asking for 2 to 2
  // or for 0 to infinity therefore does nothing.
  if (bs && start < end && std::isfinite(end - start)) bs->get_cur().reparametrise(start, end);
}

std::optional<Curve> subset_of(const bs_curve_def* bs, const ZEQinterval& range) {
  // A missing curve and an empty range both give no result, which the callers turn into a null
  // handle.
  if (!bs || range.empty()) return {};
  return bs->get_cur().subset(range.start_pt(), range.end_pt());
}

// The conversion function decides the point type, so the same loop yields positions for bs3 curves
// and parameter pairs for bs2 curves.
template <class Point>
std::vector<Point> control_points(const Curve& cu, Point (*convert)(const Vec&)) {
  std::vector<Point> points(cu.count());
  for (int i = 0; i < cu.count(); ++i) points[i] = convert(cu.point(i));
  return points;
}

std::optional<Vec> optional_vec(const std::optional<ZEQvector>& v) {
  // An absent vector must stay absent rather than become zero, since a zero derivative would be a
  // real condition on the fit.
  return v ? std::optional(to_vec(*v)) : std::nullopt;
}

}  // namespace

// The one place where a failed library call becomes a null handle; a curve that was made is moved
// into a new object that the caller owns.
bs3_curve bs3_curve_new(std::optional<Curve> cu) {
  return cu ? new bs3_curve_def(std::move(*cu)) : nullptr;
}

bs2_curve bs2_curve_new(std::optional<Curve> cu) {
  return cu ? new bs2_curve_def(std::move(*cu)) : nullptr;
}

bs3_curve bs3_curve_from_ctrlpts(int degree, std::span<const ZEQposition> points,
                                 std::span<const double> weights, std::span<const double> knots,
                                 Form form, double pointTol, double knotTol) {
  return bs3_curve_new(curve_from(degree, points, weights, knots, form, pointTol, knotTol));
}

bs2_curve bs2_curve_from_ctrlpts(int degree, std::span<const ZEQpar_pos> points,
                                 std::span<const double> weights, std::span<const double> knots,
                                 Form form, double pointTol, double knotTol) {
  return bs2_curve_new(curve_from(degree, points, weights, knots, form, pointTol, knotTol));
}

bs3_curve bs3_curve_from_bs2(bs2_curve_view bs) {
  // Both kinds hold the same Curve type, so the coordinates, knots and weights are copied over
  // without conversion.
  return bs ? new bs3_curve_def(bs->get_cur()) : nullptr;
}

bs3_curve bs3_curve_copy(bs3_curve_view bs) { return bs ? new bs3_curve_def(*bs) : nullptr; }

bs2_curve bs2_curve_copy(bs2_curve_view bs) { return bs ? new bs2_curve_def(*bs) : nullptr; }

// The caller's handle is nulled as part of the deletion, so a second call with the same variable
// does nothing. Other copies of the handle are left dangling.
void bs3_curve_delete(bs3_curve& bs) { delete std::exchange(bs, nullptr); }

void bs2_curve_delete(bs2_curve& bs) { delete std::exchange(bs, nullptr); }

ZEQinterval bs3_curve_range(bs3_curve_view bs) { return range_of(bs); }

ZEQinterval bs2_curve_range(bs2_curve_view bs) { return range_of(bs); }

std::vector<ZEQposition> bs3_curve_control_points(bs3_curve_view bs) {
  return control_points(bs->get_cur(), to_position);
}

std::vector<ZEQpar_pos> bs2_curve_control_points(bs2_curve_view bs) {
  return control_points(bs->get_cur(), to_par_pos);
}

std::vector<double> bs3_curve_weights(bs3_curve_view bs) {
  const Curve& cu = bs->get_cur();
  std::vector<double> weights;
  // The test for a rational curve is part of the loop condition, so a polynomial curve gives an
  // empty list rather than a list of equal weights.
  for (int i = 0; cu.rational() && i < cu.count(); ++i) weights.push_back(cu.weight(i));
  return weights;
}

void bs3_curve_set_ctrlpt(bs3_curve bs, int index, const ZEQposition& point, double weight) {
  // The curve is changed in place, so everyone who holds this handle sees the new point. The index
  // counts from 0, as in control_points.
  bs->get_cur().setPoint(index, to_vec(point), weight);
}

ZEQbox bs3_curve_box(bs3_curve_view bs) {
  const bspline::Box box = bs->get_cur().box();
  return {to_position(box.low), to_position(box.high)};
}

ZEQpar_box bs2_curve_box(bs2_curve_view bs) {
  const bspline::Box box = bs->get_cur().box();
  return {to_par_pos(box.low), to_par_pos(box.high)};
}

// Fills as many derivatives as the span holds. The library writes the position and derivatives
// into one array, so derivative i of the span comes from entry i + 1.
ZEQposition bs3_curve_evaluate(double t, bs3_curve_view bs, std::span<ZEQvector> derivatives,
                               evaluate_curve_side side) {
  // Counts the position too: up to three derivatives fit in the small array, and longer requests
  // use the one sized for the highest degree.
  constexpr std::size_t kUsualOrders = 4;
  const auto evaluate_into = [&](std::span<Vec> values) {
    // One entry is kept for the position. A request for two derivatives evaluates three entries,
    // and one that exceeds the large array is cut to what fits.
    const std::size_t count = std::min(derivatives.size(), values.size() - 1);
    bs->get_cur().evaluate(t, values.first(count + 1), to_side(side));
    for (std::size_t i = 0; i < derivatives.size(); ++i) {
      // Orders above kMaxDegree are not evaluated and are reported as zero vectors, so no element
      // of the caller's span is left unset.
      derivatives[i] = i < count ? to_vector(values[i + 1]) : ZEQvector();
    }
    return to_position(values[0]);
  };
  if (derivatives.size() < kUsualOrders) {
    Vec values[kUsualOrders];
    return evaluate_into(values);
  }
  Vec values[bspline::kMaxDegree + 1];
  return evaluate_into(values);
}

curve_point bs3_curve_eval(double t, bs3_curve_view bs, evaluate_curve_side side) {
  // Position, first and second derivative, in that order.
  Vec values[3];
  bs->get_cur().evaluate(t, values, to_side(side));
  return {to_position(values[0]), to_vector(values[1]), to_vector(values[2])};
}

ZEQunit_vector bs3_curve_start_tangent(bs3_curve_view bs) {
  return normalise(to_vector(bs->get_cur().startTangent()));
}

ZEQunit_vector bs3_curve_end_tangent(bs3_curve_view bs) {
  return normalise(to_vector(bs->get_cur().endTangent()));
}

void bs3_curve_reverse(bs3_curve bs) {
  if (bs) bs->get_cur().negate();
}

void bs2_curve_reverse(bs2_curve bs) {
  if (bs) bs->get_cur().negate();
}

// An unusable interval is ignored without notice, so a caller who depends on the new range should
// read it back.
void bs3_curve_reparam(double start, double end, bs3_curve bs) { reparam(start, end, bs); }

void bs2_curve_reparam(double start, double end, bs2_curve bs) { reparam(start, end, bs); }

void bs3_curve_trans(bs3_curve bs, const ZEQtransf& transf) {
  // Each point is converted to a position rather than a vector, so that the translation is applied
  // as well. Moving the control points by an affine map moves the whole curve by it, with the
  // knots unchanged.
  bs->get_cur().transform([&](const Vec& p) { return to_vec(to_position(p) * transf); });
}

void bs2_curve_par_trans(bs2_curve bs, const ZEQpar_transf& transf) {
  // The same for the parameter plane, with its own kind of transformation.
  bs->get_cur().transform([&](const Vec& p) { return to_vec(to_par_pos(p) * transf); });
}

bs3_curve bs3_curve_subset(bs3_curve_view bs, const ZEQinterval& range) {
  // Gives a new curve and leaves the source whole; null if there is no curve or the range is
  // empty.
  return bs3_curve_new(subset_of(bs, range));
}

bs2_curve bs2_curve_subset(bs2_curve_view bs, const ZEQinterval& range) {
  return bs2_curve_new(subset_of(bs, range));
}

bs3_curve bs3_curve_join(bs3_curve_view first, bs3_curve_view second) {
  // With one curve missing the result is a copy of the other, and with both missing it is null.
  // The caller thus owns the result in each case and can build a chain starting from null.
  if (!first || !second) return bs3_curve_copy(first ? first : second);
  // Works on a copy, so neither input changes.
  Curve joined = first->get_cur();
  joined.append(second->get_cur());
  // Two open pieces can close when joined, as two half circles do, so the form of the first piece
  // no longer holds and is worked out again.
  joined.determineForm(ZEQresabs);
  return bs3_curve_new(std::move(joined));
}

// Both curves are altered in place, so callers who need the originals must copy them first.
void bs3_curve_compat(bs3_curve a, bs3_curve b) { makeCompatible(a->get_cur(), b->get_cur()); }

// Raises the degree by one for each call, for example from 3 to 4.
void bs3_curve_degree_elevate(bs3_curve bs) { bs->get_cur().raiseDegree(bs3_curve_degree(bs) + 1); }

double bs3_curve_invert(const ZEQposition& point, bs3_curve_view bs) {
  return nearestParameter(bs->get_cur(), to_vec(point));
}

double bs3_curve_length(bs3_curve_view bs) {
  // Measured over the curve's full range; for a part of it, take a subset first.
  return arcLength(bs->get_cur(), bs->get_cur().start(), bs->get_cur().end());
}

std::optional<ZEQunit_vector> bs3_curve_planar(bs3_curve_view bs, double tol) {
  const std::optional<Vec> normal = planeNormal(bs->get_cur(), tol);
  // An empty result means that no plane normal was found within the tolerance, so it must be
  // tested before use.
  return normal ? std::optional(normalise(to_vector(*normal))) : std::nullopt;
}

std::vector<std::pair<double, double>> bs3_curve_self_int(bs3_curve_view bs, double tol) {
  return selfIntersections(bs->get_cur(), tol);
}

bool bs3_curve_fix_extra_knots(bs3_curve bs) { return bs->get_cur().closeGaps(ZEQresabs); }

bool bs3_curve_fix_coi_verts(bs3_curve bs, double tol) {
  return spreadCoincidentPoints(bs->get_cur(), tol);
}

// Interpolates with parameters taken from the chords between the points. The end tangents are unit
// vectors, so they fix directions but carry no speed.
bs3_curve bs3_curve_interp(std::span<const ZEQposition> points, const ZEQunit_vector& startTangent,
                           const ZEQunit_vector& endTangent) {
  bs3_curve bs = bs3_curve_new(
      interpolateByChord(to_vecs(points), to_vec(startTangent), to_vec(endTangent), ZEQresabs));
  // The form is set here because it is not part of the interpolation; the test skips this when no
  // curve could be made.
  if (bs) bs3_curve_set_form(bs);
  return bs;
}

// Unlike bs3_curve_interp, this uses the caller's parameters, and the end derivatives count with
// their length as well as their direction. Either may be left out, and the form is not set
// afterwards.
bs3_curve bs3_curve_interp_knots(std::span<const ZEQposition> points,
                                 std::span<const double> parameters,
                                 std::optional<ZEQvector> startDerivative,
                                 std::optional<ZEQvector> endDerivative) {
  return bs3_curve_new(bspline::interpolate(
      to_vecs(points), parameters, optional_vec(startDerivative), optional_vec(endDerivative)));
}
