/*
 * Checks curves and surfaces for cusps, folds, self-crossings, bad closure and coincident control
 * points, and can mend the last two. Shape defects are sought by sampling a derivative or normal
 * and bisecting where it reverses; net defects are read from the control points of a B-spline that
 * is itself the geometry. The overloads that take a `check_fix` mend a copy of that net, install
 * it, and then run the plain check on the result. Analytic geometry leaves with an empty list.
 */
#include "kernel/checks/geometry_check.h"

#include <memory>

#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/spl_sur.h"
#include "spline/analysis.h"

namespace {

bool asked(const check_status_list& wanted, check_status status) {
  // An empty list asks for everything, so a caller cannot use one to ask for nothing.
  return wanted.empty() || wanted.contains(status);
}

bool askedForIrregularity(const check_status_list& wanted) {
  return asked(wanted, check_irregular) || wanted.contains(check_self_intersects);
}

/// Parameters that lie well inside the spans, where poles and knots do not disturb.
std::vector<double> innerSamples(const std::vector<double>& spans, int atLeast) {
  if (spans.size() < 2) return {};
  const int count = static_cast<int>(spans.size()) - 1;
  std::vector<double> samples = subdivided(spans, std::max(2, atLeast / count));
  // Averaging in place works from the front because entry i + 1 is still unchanged when entry i
  // needs it: 0, 1, 2 becomes 0.5, 1.5, 2. The last entry has no successor and is dropped.
  for (std::size_t i = 0; i + 1 < samples.size(); ++i)
    samples[i] = (samples[i] + samples[i + 1]) / 2;
  samples.pop_back();
  return samples;
}

struct FieldSample {
  double t;
  ZEQvector value;
};

/// Whether a field turns round between two samples by passing through zero. A quick turn, or a jump
/// at a crease, is not that.
template <class Field>
bool reversesThroughZero(const Field& field, FieldSample low, FieldSample high) {
  constexpr int kHalvings = 30;
  constexpr double kVanished = 1e-5;
  // No opposition between the ends means no reversal to look for, so most pairs of samples on
  // smooth geometry cost nothing more.
  if (dot(low.value, high.value) >= 0) return false;
  // Measured against the longer end value, so the test does not depend on the scale of the
  // parameters.
  const double negligible = kVanished * std::max(low.value.len(), high.value.len());
  for (int i = 0; i < kHalvings; ++i) {
    const double t = (low.t + high.t) / 2;
    const FieldSample middle{t, field(t)};
    if (middle.value.is_zero(negligible)) return true;
    // Keeps the half whose ends still oppose each other, so the bracket closes in on the reversal.
    if (dot(low.value, middle.value) < 0) {
      high = middle;
    } else if (dot(middle.value, high.value) < 0) {
      low = middle;
    } else {
      // Neither half is opposed, so the field swings round sideways: from (1, 0) through (0, 1) to
      // (-1, 0), for example.
      return false;
    }
  }
  // After 30 halvings the bracket is about a billionth of its first width. A field that is still
  // long there jumps rather than vanishes.
  return false;
}

bool hasCusp(const curve& cu) {
  constexpr int kSamples = 64;
  const auto velocity = [&](double t) { return cu.eval_deriv(t); };
  std::optional<FieldSample> last;
  for (const double t : innerSamples(subdivided(cu.spans(cu.param_range()), 2), kSamples)) {
    const FieldSample here{t, velocity(t)};
    if (last && reversesThroughZero(velocity, *last, here)) return true;
    last = here;
  }
  return false;
}

/// The range, cut to a few units in an unbounded direction, along which nothing changes.
ZEQinterval sampledRange(const surface& sf, int direction) {
  const ZEQinterval range = sf.param_range(direction);
  // An unbounded range gives [-1, 1]. One that starts at 5 and has no end gives [4, 6] cut to [5,
  // 6], as the window is centred on the range's value nearest 0.
  return range.finite() ? range : (ZEQinterval(-1, 1) + range.clamp(0)) & range;
}

bool hasFold(const surface& sf) {
  constexpr int kSamples = 10;
  const std::vector<double> us = innerSamples(sf.spans(0, sampledRange(sf, 0)), kSamples),
                            vs = innerSamples(sf.spans(1, sampledRange(sf, 1)), kSamples);
  const auto normal = [&](double u, double v) {
    const surface_point at = sf.evaluate({u, v}, 1);
    // Left at its own length: a unit normal could not be seen to shrink to zero at a fold.
    return cross(at.du, at.dv);
  };
  // Holds the row before, and is overwritten by the present one.
  std::vector<ZEQvector> row(vs.size());
  for (std::size_t i = 0; i < us.size(); ++i) {
    for (std::size_t j = 0; j < vs.size(); ++j) {
      const ZEQvector here = normal(us[i], vs[j]);
      const auto alongU = [&](double u) { return normal(u, vs[j]); };
      const auto alongV = [&](double v) { return normal(us[i], v); };
      // Here `row[j]` still holds the value at `us[i - 1]`, while `row[j - 1]` already belongs to
      // the present row. Storing `here` any earlier would compare it with itself.
      if (i > 0 && reversesThroughZero(alongU, {us[i - 1], row[j]}, {us[i], here})) return true;
      if (j > 0 && reversesThroughZero(alongV, {vs[j - 1], row[j - 1]}, {vs[j], here})) return true;
      row[j] = here;
    }
  }
  return false;
}

bool crossesItself(const intcurve& cu) {
  // The B-spline is cut in its own parameters, which run the other way on a reversed curve: [2, 5]
  // there means [-5, -2]. Cutting it first keeps crossings outside the curve's range from
  // counting.
  const ZEQinterval range = cu.reversed() ? -cu.param_range() : cu.param_range();
  return check_bs3_curve_self_intersections(bs3_curve_ptr(bs3_curve_subset(cu.cur(), range)).get());
}

// An open curve has no gap to close, so it cannot be reported for bad closure, however far apart
// its ends are.
double closureGap(const bspline::Curve& c) {
  return c.form() == bspline::Form::Open ? 0 : distance(c.point(0), c.point(c.count() - 1));
}

double closureGap(const bspline::Surface& s, int direction) {
  if (s.form(direction) == bspline::Form::Open) return 0;
  const int last = s.count(direction) - 1;
  double gap = 0;
  for (int k = 0; k < s.count(1 - direction); ++k) {
    // The widest gap over the rows counts, so one row that fails to meet is enough to make the
    // closure bad.
    gap = std::max(gap, direction == 0 ? distance(s.point(0, k), s.point(last, k))
                                       : distance(s.point(k, 0), s.point(k, last)));
  }
  return gap;
}

void mendClosure(bspline::Curve& c, double tol) {
  const int last = c.count() - 1;
  // With a tolerance of 0.01, ends 0.5 apart make the curve open, while ends 0.004 apart are
  // joined by moving the last point onto the first. The last weight is kept, and a gap within
  // `ZEQresabs` is left alone.
  if (closureGap(c) > tol) {
    c.setForm(bspline::Form::Open);
  } else if (closureGap(c) > ZEQresabs) {
    c.setPoint(last, c.point(0), c.weight(last));
  }
}

void mendClosure(bspline::Surface& s, int direction, double tol) {
  const double gap = closureGap(s, direction);
  // The widest row decides for the whole direction, so rows are never joined in part.
  if (gap > tol) return s.setForm(direction, bspline::Form::Open);
  if (gap <= ZEQresabs) return;
  const int last = s.count(direction) - 1;
  for (int k = 0; k < s.count(1 - direction); ++k) {
    if (direction == 0) {
      s.setPoint(last, k, s.point(0, k), s.weight(last, k));
    } else {
      s.setPoint(k, last, s.point(k, 0), s.weight(k, last));
    }
  }
}

void addCurveNetDefects(bs3_curve_view bs, const check_status_list& wanted,
                        check_status_list& found) {
  // `ownNet` gives null for geometry without a net of its own, which therefore has no net defects.
  if (!bs) return;
  if (asked(wanted, check_bad_closure) && closureGap(bs->get_cur()) > ZEQresabs)
    found.add_error(check_bad_closure);
  if (asked(wanted, check_coincident_vertices)) {
    if (bspline::hasCoincidentPoints(bs->get_cur(), ZEQresabs))
      found.add_error(check_coincident_vertices);
  }
}

void addSurfaceNetDefects(bs3_surface_view bs, const check_status_list& wanted,
                          check_status_list& found) {
  if (!bs) return;
  // Both directions share one finding, which does not tell which of them fails to close.
  if (asked(wanted, check_bad_closure) &&
      std::max(closureGap(bs->get_sur(), 0), closureGap(bs->get_sur(), 1)) > ZEQresabs) {
    found.add_error(check_bad_closure);
  }
  if (asked(wanted, check_coincident_vertices)) {
    if (bspline::hasCoincidentPoints(bs->get_sur(), ZEQresabs))
      found.add_error(check_coincident_vertices);
  }
}

// The B-spline that is the geometry itself; null when there is only an approximation.

bs3_curve ownNet(const curve& cu) {
  const auto* fitted = dynamic_cast<const intcurve*>(&cu);
  // The cast fails for analytic curves, and `cur` is not asked for on an undefined one.
  return fitted && !cu.undefined() && fitted->kind() != par_int_cur_id ? fitted->cur() : nullptr;
}

bs3_surface ownNet(const surface& sf) {
  const auto* sp = dynamic_cast<const spline*>(&sf);
  return sp && !sf.undefined() && dynamic_cast<const net_spl_sur*>(&sp->get_spl_sur()) ? sp->sur()
                                                                                       : nullptr;
}

}  // namespace

check_status_list bs3_curve_check(const bs3_curve_def* bs, const check_status_list& wanted) {
  check_status_list found;
  addCurveNetDefects(bs, wanted, found);
  return found;
}

check_status_list bs3_surface_check(const bs3_surf_def* bs, const check_status_list& wanted) {
  check_status_list found;
  addSurfaceNetDefects(bs, wanted, found);
  return found;
}

check_status_list d3_cu_check(const curve& cu, const check_status_list& wanted) {
  check_status_list found;
  // This also guards the cast to `intcurve` below.
  if (!is_intcurve(cu) || cu.undefined()) return found;
  // The tests run in ascending order of status, as `check_status_list` promises. Another order
  // would upset `starts_with` and comparisons between lists.
  if (askedForIrregularity(wanted) && hasCusp(cu)) found.add_error(check_irregular);
  if (asked(wanted, check_self_intersects) && crossesItself(static_cast<const intcurve&>(cu)))
    found.add_error(check_self_intersects);
  addCurveNetDefects(ownNet(cu), wanted, found);
  return found;
}

check_status_list d3_sf_check(const surface& sf, const check_status_list& wanted) {
  check_status_list found;
  if (!is_spline(sf) || sf.undefined()) return found;
  if (askedForIrregularity(wanted) && hasFold(sf)) found.add_error(check_irregular);
  addSurfaceNetDefects(ownNet(sf), wanted, found);
  return found;
}

check_status_list d3_cu_check(curve& cu, const check_fix& fix, const check_status_list& wanted) {
  // Only an `intcurve` with its own net can have defects here, which is what makes the cast below
  // valid.
  if (const check_status_list defects = bs3_curve_check(ownNet(cu), wanted); !defects.empty()) {
    bs3_curve_ptr mended(bs3_curve_copy(ownNet(cu)));
    // Closure comes first, as it may move the last point. What to mend was settled before either
    // step, so anything that mending leaves or brings about shows in the final check.
    if (defects.contains(check_bad_closure)) mendClosure(mended->get_cur(), fix.closure_tolerance);
    if (defects.contains(check_coincident_vertices)) bs3_curve_fix_coi_verts(mended.get());
    // `release` hands the mended net over to the curve; `mended` must not be used after this.
    static_cast<intcurve&>(cu).set_cur(mended.release());
  }
  return d3_cu_check(cu, wanted);
}

check_status_list d3_sf_check(surface& sf, const check_fix& fix, const check_status_list& wanted) {
  if (const check_status_list defects = bs3_surface_check(ownNet(sf), wanted); !defects.empty()) {
    bs3_surface_ptr mended(bs3_surface_copy(ownNet(sf)));
    if (defects.contains(check_bad_closure)) {
      // Each direction is closed or opened on its own, so a surface may end up closed in one and
      // open in the other.
      for (const int d : {0, 1}) mendClosure(mended->get_sur(), d, fix.closure_tolerance);
    }
    if (defects.contains(check_coincident_vertices)) bs3_surface_fix_degeneracy(mended.get());
    static_cast<spline&>(sf).set_sur(mended.release());
  }
  return d3_sf_check(sf, wanted);
}

bool any_surface_errors(const surface& sf) {
  return !d3_sf_check(sf, {check_irregular, check_bad_closure}).empty();
}

bool check_bs3_curve_self_intersections(const bs3_curve_def* bs) {
  // Null counts as not crossing itself, and `crossesItself` relies on this when there is no
  // B-spline.
  return bs && !bs3_curve_self_int(bs).empty();
}
