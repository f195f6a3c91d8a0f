/*
 * Parses curves, surfaces and pcurves from the words and numbers that geometry_writer puts out, in
 * the same order. An equation opens with its kind, then come its fields and, for curves and
 * surfaces, optional limits. Intcurves and splines go through read_shared, which numbers
 * definitions as they are completed and looks up references to earlier ones. Since a definition
 * may contain further curves and surfaces, the readers call each other recursively, and depth_ and
 * deepest_ keep that within kMaxNesting.
 */
#include <algorithm>
#include <array>

#include "kernel/files/geometry_io.h"
#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/spl_sur.h"

// The arguments of a braced initialiser are evaluated in order, which this file relies on.

namespace {

/// Definitions are evaluated by recursion, and each may refer to two others.
constexpr int kMaxNesting = 16;

// Each end value must occur exactly degree + 1 times, and no break more often than that. For
// degree 2 the knots 0 0 0 1 2 2 2 pass, with three at each end; 0 0 1 2 2 2 fail.
bool isClamped(const bspline::Knots& knots) {
  const int full = knots.degree() + 1;
  const std::vector<bspline::Break> breaks = knots.breaks();
  return std::ranges::count(knots.values(), knots.start()) == full && knots[0] == knots.start() &&
         std::ranges::count(knots.values(), knots.end()) == full &&
         knots.values().back() == knots.end() &&
         std::ranges::all_of(breaks, [&](const auto& b) { return b.multiplicity <= full; });
}

struct Direction {
  bspline::Knots knots;
  bspline::Form form;
};

Direction readKnots(entity_reader& in) {
  const int degree = in.read_int(1, bspline::kMaxDegree);
  const bspline::Form form = in.read_enum(bspline::Form::Periodic);
  std::vector<double> values(in.read_count());
  for (double& knot : values) knot = in.read_finite();

  // Degree 3 with 8 knots gives 4 points, the fewest accepted; 7 knots give 3 and are refused.
  // This is worked out before the move below empties the vector.
  const int pointCount = static_cast<int>(values.size()) - degree - 1;
  const bool sound = pointCount > degree && std::ranges::is_sorted(values);
  bspline::Knots knots(degree, std::move(values));
  // The short circuit matters: isClamped sees only ascending knots that are numerous enough.
  if (!sound || !isClamped(knots)) in.fail("the knots do not ascend between clamped ends");
  return {std::move(knots), form};
}

std::vector<bspline::Weighted> readPoints(entity_reader& in, long long count, bool flat) {
  const bool rational = in.read_logical();
  std::vector<bspline::Weighted> points;
  // Points are appended as they are read, so memory grows with the input and not with the count
  // worked out from the knots. A flat point has no z in the file, and a point that is not rational
  // has no weight; they become 0 and 1.
  while (std::ssize(points) < count) {
    points.push_back({in.read_finite(), in.read_finite(), flat ? 0 : in.read_finite(),
                      rational ? in.read_finite() : 1});
    // The coordinates are homogeneous and get divided by the weight, so zero cannot be allowed.
    if (points.back().w <= 0) in.fail("a weight is not positive");
  }
  return points;
}

bspline::Curve readBSpline(entity_reader& in, bool flat) {
  const auto [knots, form] = readKnots(in);
  return bspline::Curve({knots, 1, readPoints(in, knots.count(), flat)}, form);
}

bs2_curve_ptr readBs2(entity_reader& in) {
  return std::make_unique<bs2_curve_def>(readBSpline(in, true));
}

bs3_surface_ptr readNet(entity_reader& in) {
  const Direction u = readKnots(in);
  const bspline::Poles uPoles = in.read_enum(bspline::kBothPoles);
  const Direction v = readKnots(in);
  const bspline::Poles vPoles = in.read_enum(bspline::kBothPoles);

  // The number of points is not stored but follows from both knot vectors, which must therefore be
  // read first. The factor 1LL makes the product 64 bits wide, where two large int counts could
  // overflow.
  bspline::Surface net(u.knots, v.knots,
                       readPoints(in, 1LL * u.knots.count() * v.knots.count(), false));
  net.setForm(0, u.form);
  net.setForm(1, v.form);
  auto bs = std::make_unique<bs3_surf_def>(std::move(net));
  bs->set_poles(uPoles, vPoles);
  return bs;
}

straight readStraight(entity_reader& in) {
  return {in.read_position(), in.read_direction(), in.read_finite()};
}

ellipse readEllipse(entity_reader& in) {
  const ZEQposition centre = in.read_position();
  const ZEQunit_vector normal = in.read_direction();
  // The normal comes before the major axis because the axis is read against it; the plane, sphere
  // and torus readers keep the same order for their own axes.
  return {centre, normal, in.read_vector_across(normal), in.read_finite()};
}

plane readPlane(entity_reader& in) {
  const ZEQposition root = in.read_position();
  const ZEQunit_vector normal = in.read_direction();
  plane s{root, normal, in.read_vector_across(normal)};
  s.reverse_v = in.read_logical();
  return s;
}

cone readCone(entity_reader& in) {
  cone s;
  s.base = readEllipse(in);
  for (double* value : {&s.sine_angle, &s.cosine_angle, &s.u_param_scale})
    *value = in.read_finite();
  s.reverse_u = in.read_logical();
  return s;
}

sphere readSphere(entity_reader& in) {
  const ZEQposition centre = in.read_position();
  const double radius = in.read_finite();
  const ZEQunit_vector origin = in.read_direction();
  sphere s{centre, radius, origin, in.read_direction_across(origin)};
  s.reverse_v = in.read_logical();
  return s;
}

torus readTorus(entity_reader& in) {
  const ZEQposition centre = in.read_position();
  const ZEQunit_vector normal = in.read_direction();
  const double major = in.read_finite(), minor = in.read_finite();
  torus s{centre, normal, major, minor, in.read_direction_across(normal)};
  s.reverse_v = in.read_logical();
  return s;
}

// The kinds that may be stored as a bare net. Spun, sum, sweep and offset surfaces have words of
// their own, so their numbers are refused after "net".
bool isNetKind(spl_sur_kind kind) {
  return kind == exact_spl_sur_id || kind == rb_blend_spl_sur_id || kind == VBL_SURF_id ||
         kind == skin_spl_sur_id;
}

template <class Definition, class... Arguments>
spline splineOn(Arguments&&... arguments) {
  return spline(std::make_shared<Definition>(std::forward<Arguments>(arguments)...));
}

}  // namespace

template <class Equation, class Read>
Equation geometry_reader::read_shared(Equation Definition::*member, Read read) {
  // Notes that a depth has been reached and fails beyond the limit, before recursion can go any
  // deeper.
  const auto reach = [&](int depth) {
    if (depth > kMaxNesting) fail("the geometry is nested too deeply");
    deepest_ = std::max(deepest_, depth);
  };
  const bool reversed = read_logical();
  Equation equation;
  if (accept("ref")) {
    // With no definitions yet the range is 0 to -1, so no index fits. A definition is stored only
    // once it has been read, hence it can never refer to itself.
    const Definition& known = definitions_[read_int(0, static_cast<int>(definitions_.size()) - 1)];
    // A reference counts with its full height: at depth 2, one to a definition of height 3 reaches
    // 5.
    reach(depth_ + known.height);
    equation = known.*member;
    if (!equation.definition()) fail("a reference to a definition of the wrong kind");
  } else if (!accept("none")) {
    // deepest_ is set aside so that it measures this definition alone. Take a spun surface whose
    // profile is a plain intcurve: the intcurve reaches depth 2 and gets height 2 - 1 = 1, the
    // surface gets 2 - 0 = 2. Afterwards the outer value is merged back in, so the enclosing
    // definition keeps its own maximum.
    const int outerDeepest = std::exchange(deepest_, 0);
    reach(++depth_);
    equation = read();
    Definition& made = definitions_.emplace_back();
    // Stored before the reversal is applied, so that each user of the definition can have its own
    // sense.
    made.*member = equation;
    made.height = deepest_ - --depth_;
    reach(outerDeepest);
  }
  if (reversed) equation.negate();
  return equation;
}

std::unique_ptr<curve> geometry_reader::read_curve() {
  const std::string_view kind = read_word();
  std::unique_ptr<curve> c;
  if (kind == "straight") c = readStraight(*this).make_copy();
  if (kind == "ellipse") c = readEllipse(*this).make_copy();
  if (kind == "degenerate_curve") c = degenerate_curve(read_position()).make_copy();
  if (kind == "intcurve")
    c = read_shared(&Definition::asCurve, [&] { return read_int_cur(); }).make_copy();
  if (!c) unexpected("a kind of curve", kind);

  if (accept("limits")) {
    // Read into a variable first: the arguments of an ordinary call, unlike those in braces, have
    // no fixed order.
    const ZEQinterval range = read_interval();
    c->restore_limits(range, read_logical());
  }
  return c;
}

// "none" and an unset reference target yield an equation without a definition. That is accepted on
// its own but not as the base of another definition.
std::unique_ptr<curve> geometry_reader::read_defined_curve() {
  auto c = read_curve();
  if (c->undefined()) fail("a definition rests on an undefined curve");
  return c;
}

intcurve geometry_reader::read_int_cur() {
  if (accept("image")) {
    const auto on = read_defined_surface();
    return {*on, readBs2(*this).release()};
  }
  expect("bspline");
  const double fitol = read_finite();
  auto bs = std::make_unique<bs3_curve_def>(readBSpline(*this, false));
  std::array<std::unique_ptr<surface>, 2> on;
  std::array<bs2_curve_ptr, 2> pcurs;
  for (const int i : {0, 1}) {
    if (read_logical()) on[i] = read_surface();
    if (read_logical()) pcurs[i] = readBs2(*this);
  }
  // The B-spline and the pcurves pass to the intcurve, while the surfaces remain owned by the
  // local array. Absent ones arrive as null.
  return intcurve(bs.release(), fitol, on[0].get(), on[1].get(), pcurs[0].release(),
                  pcurs[1].release());
}

std::unique_ptr<surface> geometry_reader::read_surface() {
  const std::string_view kind = read_word();
  std::unique_ptr<surface> s;
  if (kind == "plane") s = readPlane(*this).make_copy();
  if (kind == "cone") s = readCone(*this).make_copy();
  if (kind == "sphere") s = readSphere(*this).make_copy();
  if (kind == "torus") s = readTorus(*this).make_copy();
  if (kind == "spline")
    s = read_shared(&Definition::asSurface, [&] { return read_spl_sur(); }).make_copy();
  if (!s) unexpected("a kind of surface", kind);

  if (accept("uv_limits")) s->restore_limits({read_interval(), read_interval()});
  return s;
}

std::unique_ptr<surface> geometry_reader::read_defined_surface() {
  auto s = read_surface();
  if (s->undefined()) fail("a definition rests on an undefined surface");
  return s;
}

spline geometry_reader::read_spl_sur() {
  const std::string_view kind = read_word();
  if (kind == "spun") {
    const auto profile = read_defined_curve();
    const ZEQposition root = read_position();
    return splineOn<rot_spl_sur>(*profile, root, read_direction());
  }
  if (kind == "sum" || kind == "sweep") {
    const auto profile = read_defined_curve();
    const auto path = read_defined_curve();
    const ZEQinterval asLimited;
    if (kind == "sum") return splineOn<sum_spl_sur>(*profile, *path, asLimited, asLimited);
    // Of the three laws only the rail vector is in the file; the other two are fixed at 0 and (1,
    // 1, 1).
    return splineOn<sweep_spl_sur>(*profile, *path, vector_law(read_vector()), constant_law(0),
                                   vector_law({1, 1, 1}), asLimited, asLimited);
  }
  if (kind == "offset") {
    const auto progenitor = read_defined_surface();
    return splineOn<off_spl_sur>(*progenitor, read_finite());
  }
  if (kind != "net") unexpected("a kind of spline", kind);
  const spl_sur_kind origin = read_enum(skin_spl_sur_id);
  if (!isNetKind(origin)) unexpected("a kind of net", std::to_string(origin));
  const double fitol = read_finite();
  return splineOn<net_spl_sur>(readNet(*this).release(), origin, fitol);
}

pcurve geometry_reader::read_pcurve() {
  if (accept("none")) return {};
  bs2_curve_ptr bs = readBs2(*this);
  const double fitol = read_finite();
  const bool reversed = read_logical();
  const ZEQpar_vec offset{read_finite(), read_finite()};
  const auto on = read_surface();

  // The surface stands last in the file but is needed to build the pcurve, so the sense and the
  // offset wait in variables until it exists.
  pcurve p(bs.release(), fitol, *on);
  if (reversed) p.negate();
  return p += offset;
}
