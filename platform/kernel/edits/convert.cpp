/*
 * Swaps the surfaces and curves beneath an entity's faces and edges for others of the same or
 * nearly the same shape. Each public operation supplies a surface rule, a curve rule or both, and
 * exchangeGeometry applies them; a rule that returns null leaves that piece of geometry alone.
 * Surfaces go first, then curves, and only then are the pcurves of the touched coedges rebuilt and
 * the gaps covered, since both depend on the final shapes. The rules differ in method: exact
 * rational nets, quintic fits, recognition of analytic shapes, or a refit over the face.
 */
#include "kernel/edits/convert.h"

#include <algorithm>
#include <functional>

#include "kernel/checks/geometry_check.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/recognition.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "spline/fit.h"

namespace {

constexpr int kQuintic = 5;

/// A new curve for an edge, running as the old one does, and the edge's stretch of it.
struct NewCurve {
  std::unique_ptr<curve> equation;
  // Counted along `equation`, not along the edge; exchangeGeometry negates it for a reversed edge.
  ZEQinterval range;
};
// These give nothing for geometry that is to stay.
using SurfaceRule = std::function<std::unique_ptr<surface>(const FACE&, const surface&)>;
using CurveRule = std::function<NewCurve(const curve&, const ZEQinterval&)>;

void coverGapsOf(const ENTITY_LIST& coedges) {
  // The vertices are read from the edges that cover_gaps returns, not from those passed in, so the
  // edges must be done first.
  ENTITY_LIST edges, vertices;
  for (ENTITY* coedge : coedges) edges.add(as<COEDGE>(coedge)->edge());
  std::vector<EDGE*> covered;
  for (ENTITY* edge : edges) covered.push_back(cover_gaps(*as<EDGE>(edge)));
  for (const EDGE* edge : covered) vertices.add_all(verticesOf(edge));
  for (ENTITY* vertex : vertices) cover_gaps(*as<VERTEX>(vertex));
}

void exchangeGeometry(ENTITY& entity, const SurfaceRule& surfaceFor, const CurveRule& curveFor) {
  ENTITY_LIST touched;
  for (FACE* face : facesOf(&entity)) {
    if (!surfaceFor || !face->geometry()) continue;
    const std::unique_ptr<surface> replacement = surfaceFor(*face, face->geometry()->equation());
    if (!replacement) continue;
    face->set_geometry(make_surface(*replacement));
    // A loop's class depends on how it runs in the parameter space of its surface, so one found on
    // the old surface cannot be kept.
    for (LOOP* loop : loopsOf(*face)) loop->set_classification(loop_unknown);
    touched.add_all(coedgesOf(face));
  }
  for (EDGE* edge : edgesOf(&entity)) {
    if (!curveFor || !edge->geometry()) continue;
    const auto [replacement, range] = curveFor(edge->geometry()->equation(), edge->curve_range());
    if (!replacement) continue;
    edge->set_geometry(make_curve(*replacement));
    // A reversed edge counts its parameters against the curve: the stretch [2, 5] of the curve is
    // [-5, -2] on the edge.
    edge->set_param_range(edge->sense() == FORWARD ? range : -range);
    touched.add_all(coedgesOf(edge));
  }
  // A new curve also touches coedges on faces whose surface stayed, and a new surface touches
  // coedges whose edge stayed. In both cases the old pcurve no longer matches the pair.
  for (ENTITY* coedge : touched) as<COEDGE>(coedge)->set_geometry(nullptr);
  ENTITY_LIST faces;
  for (ENTITY* coedge : touched) {
    // A coedge without a face, as in a wire, gets no pcurve, but its edge still goes through
    // coverGapsOf.
    if (FACE* face = as<COEDGE>(coedge)->face()) faces.add(face);
  }
  for (ENTITY* face : faces) sg_add_pcurves_to_entity(face);
  coverGapsOf(touched);
}

/// The face's parameters and a margin, as far as the surface reaches without closing up.
ZEQpar_box boxAround(const FACE& face) {
  constexpr double kMargin = 0.01;
  const surface& sf = face.geometry()->equation();
  ZEQpar_box box = sg_get_face_par_box(&face);
  for (const int d : {0, 1}) {
    ZEQinterval& range = box.range(d);
    const double period = sf.natural_period(d), margin = kMargin * range.length();
    // In a periodic direction the margin takes at most a quarter of the open gap, so the box
    // cannot overlap itself even when both ends grow. With period 6 and length 5.9 the margin is
    // 0.025 rather than 0.059; with a full period it is 0. Elsewhere the natural range cuts the
    // margin off.
    range = period > 0 ? range.widened(std::clamp((period - range.length()) / 4, 0.0, margin))
                       : range.widened(margin) & sf.natural_range(d);
  }
  return box;
}

/// The spline on `bs`, which has the parameters of `original` or nearly, with its normal.
std::unique_ptr<surface> splineLike(const surface& original, bs3_surface bs) {
  required(bs, API_NO_CONVERGENCE);
  // The normal of a B-spline follows from its u and v directions, so turning v round flips it.
  // From then on v no longer matches that of `original`.
  if (original.left_handed_uv()) bs3_surface_reverse(bs, 1);
  return std::make_unique<spline>(bs);
}

/// One direction of the net of an analytic surface, whose lines there are straight or elliptical.
/// Each control point is a fixed blend of points of the line.
struct NetDirection {
  // The point at `param` on the line, multiplied by `share`. The shares of a control add up to 1,
  // so the blend does not depend on where the origin is.
  struct Term {
    double param, share;
  };
  struct Control {
    std::vector<Term> terms;
    double weight = 1;
  };
  std::vector<Control> controls;
  std::vector<double> knots;
  bool round, periodic;

  // Only planes, and cones along u, have straight lines here; every other direction is treated as
  // round and gets rational quadratic arcs.
  NetDirection(const surface& sf, int direction, const ZEQinterval& range)
      : round(!is_plane(sf) && !(is_cone(sf) && direction == 0)),
        periodic(period_within(range, sf.natural_period(direction)) > 0) {
    const std::vector<double> ends =
        round ? quarter_turns(range) : std::vector{range.start_pt(), range.end_pt()};
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (round && i > 0) controls.push_back(cornerOfArc(ends[i - 1], ends[i]));
      controls.push_back({{{ends[i], 1}}});
      // Inner breaks are repeated `degree` times and the two outer ones once more. Three breaks of
      // a round direction give 5 controls and 3 + 2 + 3 = 8 knots, which is controls + degree + 1;
      // a straight direction gives 2 controls and 4 knots.
      knots.insert(knots.end(), degree() + (i == 0 || i + 1 == ends.size()), ends[i]);
    }
  }

  int degree() const { return round ? 2 : 1; }
  bs3_direction description() const {
    return {degree(), static_cast<int>(controls.size()), knots,
            periodic ? bspline::Form::Periodic : bspline::Form::Open};
  }

  /// Where the tangents at the ends of an arc meet.
  static Control cornerOfArc(double from, double to) {
    // For a unit arc from -45 to 45 degrees, w is 0.7071. The middle point (1, 0) has share 2.4142
    // and each end share -0.7071, which gives x = 2.4142 - 2 * 0.7071 * 0.7071 = 1.4142 and y = 0,
    // the corner of the tangents. The arc must stay under half a turn, or w is no longer positive.
    const double w = std::cos((to - from) / 2);
    return {{{(from + to) / 2, 1 + 1 / w}, {from, -0.5 / w}, {to, -0.5 / w}}, w};
  }
};

// Multiplies the two directions together: a control that is a corner both ways blends 3 * 3 = 9
// surface points, and its weight is the product of both weights. The points are listed with v
// running fastest.
bs3_surface exactNet(const surface& analytic, const ZEQpar_box& box) {
  const NetDirection u(analytic, 0, box.u_range()), v(analytic, 1, box.v_range());
  std::vector<ZEQposition> points;
  std::vector<double> weights;
  for (const auto& row : u.controls) {
    for (const auto& column : v.controls) {
      ZEQposition& point = points.emplace_back();
      for (const auto& a : row.terms) {
        for (const auto& b : column.terms)
          point += a.share * b.share * analytic.eval_position({a.param, b.param}).vector();
      }
      weights.push_back(row.weight * column.weight);
    }
  }
  return bs3_surface_from_ctrlpts(u.description(), v.description(), points, weights);
}

std::unique_ptr<surface> exactSpline(const FACE& face, const surface& sf) {
  // The box comes from the face, so the net covers the face and its margin rather than the whole
  // analytic surface.
  return is_spline(sf) ? nullptr : splineLike(sf, exactNet(sf, boxAround(face)));
}

NewCurve exactIntcurve(const curve& cu, const ZEQinterval& range) {
  // The shape is exact at any tolerance; a wide one gives the fewest arcs.
  constexpr double kAnyParameters = 1 / ZEQresnor;
  // Intcurves and other kinds of curve get an empty result, which leaves the edge as it is.
  if (!is_straight(cu) && !is_ellipse(cu)) return {};
  bs3_curve bs = bs3_curve_make_cur(cu, range.start_pt(), range.end_pt(), kAnyParameters);
  // The spline keeps the parameters of the old curve at the ends, so the range carries over.
  // Without a spline the null equation makes the edge keep its curve.
  return {bs ? std::make_unique<intcurve>(bs) : nullptr, range};
}

/// The surface's own B-spline when it is polynomial and at most quintic, or else null.
const bspline::Surface* lowPolynomial(const surface& sf) {
  if (!SUR_is_exact_spline(sf)) return nullptr;
  const bspline::Surface& net = static_cast<const spline&>(sf).sur()->get_sur();
  // The pointer leads into `sf` itself and is valid only as long as that surface lives;
  // exchangeGeometry builds the replacement before it lets go of the old one.
  return !net.rational() && std::max(net.degree(0), net.degree(1)) <= kQuintic ? &net : nullptr;
}

bs3_surface fitBicubic(const surface& sf, const ZEQpar_box& box, double tol) {
  const auto source = [&](const ZEQpar_pos& uv, int order, evaluate_surface_quadrant quadrant) {
    return sf.evaluate(uv, order, quadrant);
  };
  bs3_surface bs =
      bs3_surface_proc(source, sf.spans(0, box.u_range()), sf.spans(1, box.v_range()), tol);
  // Only a direction in which the box covers a whole period is marked periodic. A failed fit
  // passes through as null for the caller to reject.
  for (const int d : {0, 1}) {
    if (bs && period_within(box.range(d), sf.natural_period(d)) > 0)
      bs->get_sur().setForm(d, bspline::Form::Periodic);
  }
  return bs;
}

std::unique_ptr<surface> quinticSpline(const FACE& face, const surface& sf, double tol) {
  const bspline::Surface* own = lowPolynomial(sf);
  if (own && own->degree(0) == kQuintic && own->degree(1) == kQuintic) return nullptr;
  // A low polynomial net is taken over whole, with no fitting error and without being cut to the
  // face. Anything else is fitted over the box.
  bs3_surface bs = own ? bs3_surface_new(*own) : fitBicubic(sf, boxAround(face), tol);
  // Raising the degree leaves the shape as it is, so a cubic fit stays within `tol` at degree 5.
  for (const int d : {0, 1}) required(bs, API_NO_CONVERGENCE).get_sur().raiseDegree(d, kQuintic);
  return splineLike(sf, bs);
}

NewCurve quinticIntcurve(const curve& cu, const ZEQinterval& range, double tol) {
  if (cu.type() == degenerate_type || range.length() <= 0) return {};
  bs3_curve_ptr bs(bs3_curve_make_cur(cu, range.start_pt(), range.end_pt(), tol));
  // A circle, for example, becomes a rational spline, which no raising of the degree makes
  // polynomial, so such curves are fitted anew from their points and derivatives.
  if (!bs || bs->get_cur().rational() || bs->get_cur().degree() > kQuintic) {
    const auto function = [&](double t, bspline::Side side, bspline::Vec& point, bspline::Vec& d1) {
      // At a joint between spans the derivative can differ on the two sides, so the fit names the
      // side it wants.
      const curve_point at =
          cu.eval(t, side == bspline::Side::Below ? evaluate_curve_below : evaluate_curve_above);
      point = to_vec(at.position);
      d1 = to_vec(at.d1);
    };
    bs.reset(bs3_curve_new(bspline::fitCurve(function, cu.spans(range), tol)));
    bs3_curve_set_form(&required(bs.get(), API_NO_CONVERGENCE));
  }
  bs->get_cur().raiseDegree(kQuintic);
  return {std::make_unique<intcurve>(bs.release()), range};
}

NewCurve analyticCurve(const curve& cu, const ZEQinterval& range, double tol) {
  std::unique_ptr<curve> simple = is_intcurve(cu) ? recognise_curve(cu, range, tol) : nullptr;
  if (!simple) return {};
  const ZEQposition start = cu.eval_position(range.start_pt()),
                    end = cu.eval_position(range.end_pt());
  // At the end of a closed curve the parameter could be read as 0 or as a full turn, and 0 would
  // leave an empty range. For an open arc the value is wrapped to lie from 0 upwards: an end read
  // as -1.57 on a circle becomes 4.71.
  const double last = same_point(start, end, tol)
                          ? kFullTurn
                          : wrap_period(simple->param(end), 0, simple->param_period());
  // Starting at 0 relies on recognise_curve placing its parameter 0 at the start of the stretch.
  return {std::move(simple), {0, last}};
}

}  // namespace

void convert_to_spline(ENTITY* entity, const convert_to_spline_options& options) {
  // An empty rule makes exchangeGeometry pass over that whole kind of geometry.
  exchangeGeometry(required(entity), options.do_faces ? exactSpline : SurfaceRule(),
                   options.do_edges ? exactIntcurve : CurveRule());
}

outcome api_convert_to_spline(ENTITY* entity, const convert_to_spline_options& options) {
  return apiBlock([&] { convert_to_spline(entity, options); });
}

void sg_convert_to_spline_quintic_nub(ENTITY* entity, double tol) {
  // A face and its edge may stray to opposite sides.
  const double each = tol / 2;
  // There is no API block here, so a fit that does not converge raises its error through to the
  // caller.
  exchangeGeometry(
      required(entity),
      [&](const FACE& face, const surface& sf) { return quinticSpline(face, sf, each); },
      [&](const curve& cu, const ZEQinterval& range) { return quinticIntcurve(cu, range, each); });
}

outcome api_simplify_entity(ENTITY* entity, const simplify_options& options) {
  const double tol = options.simplification_tol;
  const SurfaceRule simplerSurface = [&](const FACE& face, const surface& sf) {
    // The box has no margin: the spline need only match the simple shape where the face lies.
    return is_spline(sf) ? recognise_surface(sf, sg_get_face_par_box(&face), tol) : nullptr;
  };
  const CurveRule simplerCurve = [&](const curve& cu, const ZEQinterval& range) {
    return analyticCurve(cu, range, tol);
  };
  return apiBlock([&] {
    exchangeGeometry(required(entity), simplerSurface,
                     options.do_curve_simplification ? simplerCurve : CurveRule());
  });
}

outcome api_spline_resurface(FACE* face) {
  constexpr double kFit = ZEQresfit / 100;
  const auto refitted = [](const FACE& owner, const surface& sf) {
    bs3_surface bs = &required(bs3_surface_fit_sur(sf, boxAround(owner), kFit), API_NO_CONVERGENCE);
    auto fitted = std::make_unique<spline>(bs);
    // The sense is flipped on the surface, not by turning v round as splineLike does.
    if (sf.left_handed_uv()) fitted->negate();
    d3_sf_check(*fitted, check_fix(), {check_bad_closure});
    // The rule raises this before exchangeGeometry sets the new surface, so the face still has its
    // old one.
    if (any_surface_errors(*fitted))
      sys_error(API_BAD_GEOMETRY, "the surface folds inside the face");
    return fitted;
  };
  return apiBlock([&] {
    if (!is_SPLINE(required(face).geometry())) sys_error(API_WRONG_ENTITY);
    // The edges keep their curves, but their coedges on this face get new pcurves, and gaps to the
    // refitted surface are covered.
    exchangeGeometry(*face, refitted, {});
  });
}
