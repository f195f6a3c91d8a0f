#include <algorithm>
#include <functional>
#include <numbers>

#include "kernel/checks/check_entity.h"
#include "kernel/checks/face_loops.h"
#include "kernel/edits/reverse.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/extension.h"
#include "kernel/geometry/hermite.h"
#include "kernel/geometry/projection.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/curve_footings.h"
#include "kernel/queries/gap_bound.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/loops.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/pcurves.h"
#include "kernel/queries/solidity.h"
#include "kernel/topology/walk.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "support/kernel/scratch.h"

namespace {

using Solids = ScratchEntities;
using Faces = ScratchEntities;
using Pcurves = ScratchEntities;
using Gaps = ScratchEntities;
using Checker = ScratchEntities;

using build::firstFace;
using build::rectangle;
using build::Seams;
constexpr double kPi = std::numbers::pi;

const cone kTube({}, {0, 0, 1}, {2, 0, 0});
const cone kFunnel({}, {0, 0, 1}, {2, 0, 0}, 1, 0.6, 0.8);
const sphere kBall({}, 3);
const torus kRing({}, {0, 0, 1}, 5, 2);

point_containment inBody(const ZEQposition& p, const BODY* body) {
  point_containment answer;
  EXPECT_TRUE(api_point_in_body(p, body, answer).ok());
  return answer;
}

point_containment inFace(const FACE* face, double u, double v) {
  return point_in_face(face->geometry()->equation().eval_position({u, v}), face);
}

/// A face on `on` with one loop of one closed edge.
FACE* faceWithin(const surface& on, const ellipse& rim) {
  auto* loop = new LOOP;
  set_coedges(*loop, {new COEDGE(build::edge(rim, {0.3, 0.3 + 2 * kPi}), FORWARD)});
  return new FACE(loop, nullptr, make_surface(on));
}

TEST_F(Solids, MeasureAsTheirClosedFormsAndCheckClean) {
  for (const ZEQtransf& place : {ZEQtransf(), build::generalPosition()}) {
    for (const Seams seams : {Seams::with, Seams::without}) {
      const build::Placed placed(place);
      const struct {
        const char* name;
        BODY* body;
        double area, volume;
        ZEQposition inside, outside;
      } solids[] = {
          {"box", build::box({0, 0, 0}, {1, 2, 3}), 22, 6, {0.9, 1, 1}, {1.01, 2.01, 3.01}},
          {"hollow",
           build::hollowBox({0, 0, 0}, {4, 4, 4}, 1),
           120,
           56,
           {0.9, 0.9, 0.9},
           {2, 2, 2}},
          {"cylinder",
           build::cylinder(2, 5, seams),
           28 * kPi,
           20 * kPi,
           {0, 1.9, 2},
           {1.9, 1.9, 2}},
          {"cone", build::cone(3, 4, seams), 24 * kPi, 12 * kPi, {0, 0, 3.9}, {0.1, 0, 3.99}},
          {"sphere", build::sphere(3, seams), 36 * kPi, 36 * kPi, {0, 0, 2.9}, {2, 2, 2}},
          {"torus",
           build::torus(5, 2, seams),
           40 * kPi * kPi,
           40 * kPi * kPi,
           {5, 1, 1},
           {1, 0, 0}},
      };
      for (const auto& solid : solids) {
        SCOPED_TRACE(testing::Message()
                     << solid.name << (seams == Seams::with ? " with seams" : ""));
        EXPECT_TRUE(checksClean(solid.body));
        EXPECT_TRUE(is_closed_solid_body(solid.body));
        EXPECT_NEAR(ent_area_prop(solid.body) / solid.area, 1, 1e-7);
        EXPECT_NEAR(ent_volume(solid.body) / solid.volume, 1, 1e-7);
        EXPECT_NEAR(ent_area_prop(solid.body, 1e-3) / solid.area, 1, 1e-3);
        EXPECT_TRUE(get_body_box(solid.body).contains(solid.inside * place));
        EXPECT_EQ(inBody(solid.inside * place, solid.body), point_inside);
        EXPECT_EQ(inBody(solid.outside * place, solid.body), point_outside);
        EXPECT_EQ(inBody({99, 99, 99}, solid.body), point_outside);

        sg_add_pcurves_to_entity(solid.body, true);
        EXPECT_TRUE(checksClean(solid.body));

        for (LOOP* loop : loopsOf(solid.body)) loop->reverse();
        if (!isa<SPHERE>(firstFace(solid.body)->geometry()) && firstFace(solid.body)->loop()) {
          EXPECT_NEAR(ent_area_prop(solid.body) / solid.area, -1, 1e-7);
        }
        for (FACE* face : facesOf(solid.body)) face->set_sense(opposite(face->sense()));
        EXPECT_NEAR(ent_volume(solid.body) / solid.volume, -1, 1e-7);
        EXPECT_EQ(inBody({99, 99, 99}, solid.body), point_inside);
      }
    }
  }
}

TEST_F(Solids, ShellsAndManifolds) {
  BODY* hollow = build::hollowBox({0, 0, 0}, {4, 4, 4}, 1);
  shell_external outer, inner;
  api_shell_external(shellsOf(hollow)[0], outer);
  api_shell_external(shellsOf(hollow)[1], inner);
  EXPECT_EQ(outer, shell_outer);
  EXPECT_EQ(inner, shell_void);

  // Three leaves on one spine, and a fourth that only touches a corner.
  BODY* book = build::polyhedron(
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {2, 1, 0}, {2, -1, 0}},
      {{{0, 1, 2}}, {{0, 1, 3}}, {{0, 1, 4}}, {{2, 6, 5}}});
  ENTITY_LIST edges, vertices;
  ASSERT_TRUE(api_manifold_class(book, edges, vertices).ok());
  ASSERT_EQ(edges.count(), 1);
  ASSERT_EQ(vertices.count(), 1);
  EXPECT_EQ(as<VERTEX>(vertices[0])->position(), ZEQposition(1, 0, 0));
  EXPECT_FALSE(is_closed_solid_body(book));
  EXPECT_EQ(inBody({9, 9, 9}, book), point_outside);
}

TEST_F(Solids, SliverToleranceWithinACeilingIsTheSmallerOfTheTwo) {
  const std::pair<const char*, BODY*> bodies[] = {
      {"a unit cube", build::box({0, 0, 0}, {1, 1, 1})},
      {"a box a tenth of a millimetre wide", build::box({0, 0, 0}, {1e-4, 1e-4, 1e-4})},
      {"a ball without vertices", build::sphere(1, Seams::without)},
      {"a thin disc, its vertices all on its seam", build::cylinder(1, 0.01)},
  };
  for (const auto& [name, body] : bodies) {
    SCOPED_TRACE(name);
    const double own = determine_sliver_tolerance(body);
    for (const double ceiling : {1e-7, 1e-5, 1e-3, own, 1.5 * own, 1.0})
      EXPECT_EQ(sliver_tolerance_within(body, ceiling), std::min(ceiling, own)) << ceiling;
  }
}

TEST_F(Faces, PatchesAcrossTheJoinKnowTheirBoxAndTheirHole) {
  const build::Placed placed;
  const spline wave = build::wave();
  const struct {
    const surface& on;
    ZEQinterval u, v;
  } patches[] = {{kTube, {0, 2}, {1, 4.5}},        {kFunnel, {0, 2}, {-4.5, -1}},
                 {kBall, {-1, kPi / 2}, {1, 4.5}}, {kRing, {2, 4}, {1, 4.5}},
                 {kRing, {2, 4}, {-kPi, kPi}},     {wave, {0.1, 0.9}, {0, 1}}};
  for (const auto& [on, u, v] : patches) {
    const ZEQpar_box outer(u, v);
    SCOPED_TRACE(on.type_name());
    const ZEQpar_box hole(outer.interpolate(0.4, 0.5), outer.interpolate(0.7, 0.8));
    FACE* face = firstFace(build::patch(on, outer, {hole}));
    EXPECT_TRUE(checksClean(bodyOf(face)));
    const ZEQpar_box box = sg_get_face_par_box(face);
    EXPECT_LT((box.low() - outer.low()).len() + (box.high() - outer.high()).len(), 1e-6);
    EXPECT_EQ(get_loop_type(face->loop()), loop_periphery);
    EXPECT_EQ(get_loop_type(face->loop()->next()), loop_hole);
    EXPECT_EQ(inFace(face, hole.mid().u, hole.mid().v), point_outside);
    EXPECT_EQ(inFace(face, hole.low().u, hole.mid().v), point_boundary);
    EXPECT_EQ(inFace(face, hole.low().u - 1e-4, hole.low().v), point_inside);
    EXPECT_EQ(inFace(face, outer.low().u - 0.05, outer.high().v - 0.01), point_outside);
    EXPECT_NEAR(ent_area_prop(face) + ent_area_prop(build::patch(on, hole)),
                ent_area_prop(build::patch(on, outer)), 1e-6);

    // The loop check names just the loops that were turned.
    face->loop()->next()->reverse();
    EXPECT_EQ(api_check_face_loops(face).get_entities_alive(),
              std::vector<ENTITY*>{face->loop()->next()});
    face->loop()->reverse();
    EXPECT_EQ(api_check_face_loops(face).get_entities_alive().size(), 2u);
  }
}

TEST_F(Faces, CirclesOnASphereBoundTheCapOnTheirLeft) {
  // Round a pole, clear of both, next to one, through one, and through both.
  const struct {
    ZEQvector axis;
    double height;
  } caps[] = {{{0, 0.2, 1}, 1},
              {{-1, 0, 0}, 2},
              {{1, 0, 1}, 2.1},
              {{1, 0, 1}, 3 / std::sqrt(2)},
              {{0, 1, 0}, 0}};
  for (const auto& [direction, height] : caps) {
    SCOPED_TRACE(height);
    const ZEQunit_vector axis = normalise(direction);
    const ZEQposition centre(axis * height), top(axis * 3), bottom(axis * -3);
    FACE* face = faceWithin(
        kBall, ellipse(centre, axis, any_perpendicular(axis) * std::sqrt(9 - height * height)));
    EXPECT_NEAR(ent_area_prop(face), 6 * kPi * (3 - height), 1e-4);
    EXPECT_EQ(point_in_face(top, face), point_inside);
    EXPECT_EQ(point_in_face(bottom, face), point_outside);
    EXPECT_TRUE(get_face_box(face).contains(top, ZEQresabs));
    face->loop()->reverse();
    EXPECT_NEAR(ent_area_prop(face), 6 * kPi * (3 + height), 1e-4);
    EXPECT_EQ(point_in_face(top, face), point_outside);
    EXPECT_EQ(point_in_face(bottom, face), point_inside);
    EXPECT_TRUE(checksClean(face));
  }
}

TEST_F(Faces, BandsAndApexes) {
  FACE* band = firstFace(build::band(kTube, 1, {0, 1}));
  loop_counts counts;
  EXPECT_TRUE(api_check_face_loops(band, &counts).ok());
  EXPECT_EQ(counts.v_separations, 2);
  band->loop()->reverse();
  EXPECT_EQ(api_check_face_loops(band).get_entities_alive(), std::vector<ENTITY*>{band->loop()});

  FACE* bend = firstFace(build::band(kRing, 0, {2, 4}));
  EXPECT_EQ(get_loop_type(bend->loop()), loop_u_separation);
  EXPECT_NEAR(ent_area_prop(bend), 40 * kPi, 1e-6);
  EXPECT_EQ(inFace(bend, 1, -3), point_inside);
  EXPECT_EQ(inFace(bend, 1, 0), point_outside);

  FACE* tip = firstFace(build::cone(3, 4, Seams::without));
  EXPECT_EQ(get_loop_type(tip->loop()->next()), loop_v_separation);
  EXPECT_TRUE(sg_check_conical_face(tip).empty());
  tip->loop()->next()->start()->start()->geometry()->set_coords({0, 0, 3.99});
  EXPECT_TRUE(sg_check_conical_face(tip).exist(NULL_EDGE_AT_APEX));
  tip->loop()->set_next(nullptr);
  EXPECT_EQ(point_in_face({0, 0, 4}, tip), point_inside);
  EXPECT_FALSE(get_face_box(tip).contains({0, 0, 4}));
  EXPECT_TRUE(get_entity_box(tip).contains({0, 0, 4}, ZEQresabs));
}

TEST_F(Faces, LoopsThatReversingCannotMendAreNotNamed) {
  for (BODY* body : {build::sheet({rectangle(0, 0, 1, 1), rectangle(2, 0, 3, 1)}),
                     build::sheet({rectangle(0, 0, 10, 10), rectangle(2, 2, 8, 8, true),
                                   rectangle(4, 4, 6, 6)})}) {
    const outcome result = api_check_face_loops(firstFace(body));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.get_entities_alive().empty());
  }
  LOOP* hole = firstFace(build::sheet({rectangle(2, 2, 8, 8, true)}))->loop();
  EXPECT_EQ(point_in_loop({3, 3, 0}, hole), point_outside);
  EXPECT_EQ(point_in_loop({9, 9, 0}, hole), point_inside);
  EXPECT_EQ(point_in_loop({1, 2, 0}, hole), point_inside);
  EXPECT_TRUE(same_vector(into_face(hole->start(), {5, 8, 0}), {0, 1, 0}));
}

TEST_F(Pcurves, TheTwoSidesOfASeamLieAPeriodApart) {
  BODY* body = build::torus(5, 2);
  for (COEDGE* coedge : coedgesOf(body)) sg_add_pcurve_to_coedge(coedge);
  for (COEDGE* coedge : coedgesOf(body)) {
    const ZEQpar_pos end =
        coedge->geometry()->equation().eval_position(coedge->param_range().end_pt());
    const COEDGE* next = coedge->next();
    EXPECT_LT(
        (end - next->geometry()->equation().eval_position(next->param_range().start_pt())).len(),
        1e-9);
  }
}

TEST_F(Gaps, AreTheLargestDistances) {
  // A circle tilted out of its plane is furthest from it between any even samples.
  const ellipse tilted({}, {0.001, 0.0007, 1}, normalise({1, 0, -0.001}) * 10);
  FACE* face = faceWithin(plane({}, {0, 0, 1}), tilted);
  EDGE* edge = edgesOf(face).front();
  EXPECT_NEAR(calculate_edge_error(edge), 10 * std::hypot(0.001, 0.0007), 1e-5);
  edge->start()->geometry()->set_coords(edge->start_pos() + ZEQvector(0, 0, 0.25));
  EXPECT_NEAR(calculate_vertex_error(edge->start()), 0.25, 1e-12);
  const straight line({}, {1, 0, 0});
  EXPECT_NEAR(calculate_curve_tolerance(line, {0, 1.5}, line, {0, 1}), 0.5, 1e-12);
}

/// A spline in the plane z = 0 over x in `x` and y in `y`, its parameters running from 0 to 1
/// evenly along them, of one patch of degree `degree` both ways.
spline flatSpline(const ZEQinterval& x, const ZEQinterval& y, int degree) {
  std::vector<double> knots(degree + 1, 0.0);
  knots.resize(2 * degree + 2, 1.0);
  std::vector<ZEQposition> net;
  for (int i = 0; i <= degree; ++i) {
    for (int j = 0; j <= degree; ++j)
      net.emplace_back(x.interpolate(double(i) / degree), y.interpolate(double(j) / degree), 0);
  }
  const bs3_direction along{degree, degree + 1, knots};
  return spline(bs3_surface_from_ctrlpts(along, along, net, {}));
}

/// The distance from `p` to the rectangle `x` by `y` in the plane z = 0.
double toRectangle(const ZEQposition& p, const ZEQinterval& x, const ZEQinterval& y) {
  return std::hypot(p.x - x.clamp(p.x), p.y - y.clamp(p.y), p.z);
}

/// The largest of `gapAt` over a fine even sampling of the edge's range.
double finelySampled(const EDGE* edge, const std::function<double(const ZEQposition&)>& gapAt) {
  constexpr int kSamples = 200000;
  const ZEQinterval range = edge->param_range();
  double largest = 0;
  for (int i = 0; i <= kSamples; ++i)
    largest = std::max(largest, gapAt(edge->position_at(range.interpolate(double(i) / kSamples))));
  return largest;
}

/// A face on `on` bounded by the circle cut into `pieces` edges from the angle 0.3 on, each with a
/// pcurve fitted on the surface grown wide enough to hold the circle, when `withPcurves`.
FACE* faceInCircle(const spline& on, const ellipse& rim, int pieces, bool withPcurves) {
  spline grown(bs3_surface_copy(on.sur()));
  extend_surface(grown, {ZEQinterval(-0.5, 1.5), ZEQinterval(-0.5, 1.5)});
  std::vector<VERTEX*> vertices;
  for (int i = 0; i < pieces; ++i)
    vertices.push_back(new VERTEX(new APOINT(rim.eval_position(0.3 + 2 * kPi * i / pieces))));
  std::vector<COEDGE*> coedges;
  for (int i = 0; i < pieces; ++i) {
    const ZEQinterval range(0.3 + 2 * kPi * i / pieces, 0.3 + 2 * kPi * (i + 1) / pieces);
    auto* edge = new EDGE(vertices[i], vertices[(i + 1) % pieces], make_curve(rim), FORWARD, range);
    auto* coedge = new COEDGE(edge, FORWARD);
    if (withPcurves) {
      const pcurve_fit fit = fit_pcurve_bs2(rim, range, grown, ZEQresabs);
      coedge->set_geometry(new PCURVE(pcurve(fit.bs, ZEQresabs, on)));
    }
    coedges.push_back(coedge);
  }
  auto* loop = new LOOP;
  set_coedges(*loop, coedges);
  return new FACE(loop, nullptr, make_surface(on));
}

TEST_F(Gaps, ArePeaksBetweenSamplesOnTheFacesOwnSurface) {
  // Two half circles on a flat bilinear patch, each just crossing a side of it within 2% of its
  // range; a whole circle that bulges 0.1 past a flat bicubic patch between its 30 degree samples,
  // with and without a pcurve.
  const ZEQinterval wide(0, 500), tall(0, 500 - 0.23), square(0, 10);
  const struct {
    const char* name;
    spline on;
    ZEQinterval x, y;
    ellipse rim;
    int pieces;
    bool withPcurves;
    double gap;
  } cases[] = {
      {"two-edge loop", flatSpline(wide, tall, 1), wide, tall,
       ellipse({250, tall.mid_pt(), 0}, {0, 0, 1}, {250, 0, 0}), 2, true, 0.115},
      {"circle", flatSpline(square, square, 3), square, square,
       ellipse({5, 5.6, 0}, {0, 0, 1}, {4.5, 0, 0}), 1, true, 0.1},
      {"circle without a pcurve", flatSpline(square, square, 3), square, square,
       ellipse({5, 5.6, 0}, {0, 0, 1}, {4.5, 0, 0}), 1, false, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FACE* face = faceInCircle(c.on, c.rim, c.pieces, c.withPcurves);
    for (const EDGE* edge : edgesOf(face)) {
      const double sampled =
          finelySampled(edge, [&](const ZEQposition& p) { return toRectangle(p, c.x, c.y); });
      EXPECT_NEAR(sampled, c.gap, 1e-3);
      EXPECT_NEAR(calculate_edge_error(edge), sampled, 1e-4 * sampled);
    }
    EXPECT_FALSE(checksClean(face));
  }
}

/// A curve of Bezier spans of degree 8 joined end to end, one a unit of t; `height(k, s)` gives
/// the polynomial of span k at s from 0 to 1, of degree at most 8, and the curve runs along x.
intcurve spansAlongX(int spans, const std::function<double(int, double)>& height) {
  constexpr int kDegree = 8;
  std::vector<ZEQposition> points;
  std::vector<double> knots(kDegree + 1, 0.0);
  for (int k = 0; k < spans; ++k) {
    // The Bezier points of a polynomial of degree 8, from its values at nine points by solving the
    // Bernstein system, which is small and well conditioned at these points.
    constexpr int n = kDegree + 1;
    std::array<std::array<double, n + 1>, n> system{};
    for (int i = 0; i < n; ++i) {
      const double s = double(i) / kDegree;
      for (int j = 0; j < n; ++j) {
        double binomial = 1;
        for (int m = 0; m < j; ++m) binomial = binomial * (kDegree - m) / (m + 1);
        system[i][j] = binomial * std::pow(s, j) * std::pow(1 - s, kDegree - j);
      }
      system[i][n] = height(k, s);
    }
    for (int c = 0; c < n; ++c) {
      for (int r = c + 1; r < n; ++r) {
        const double f = system[r][c] / system[c][c];
        for (int j = c; j <= n; ++j) system[r][j] -= f * system[c][j];
      }
    }
    std::array<double, n> z{};
    for (int r = n - 1; r >= 0; --r) {
      double sum = system[r][n];
      for (int j = r + 1; j < n; ++j) sum -= system[r][j] * z[j];
      z[r] = sum / system[r][r];
    }
    for (int j = k == 0 ? 0 : 1; j < n; ++j) points.emplace_back(k + double(j) / kDegree, 0, z[j]);
    knots.insert(knots.end(), k + 1 < spans ? kDegree : kDegree + 1, k + 1.0);
  }
  return intcurve(bs3_curve_from_ctrlpts(kDegree, points, {}, knots));
}

TEST_F(Gaps, AreFoundInIntervalsThatNoBoundShowsToStayLower) {
  // Over the plane z = 0 a curve rises in its first span to a peak that any reading finds, and
  // weaves in the others: it rests at `lift` at every third of them and rises between, lower than
  // the peak in two spans and higher in the third.
  constexpr double lift = 2e-4, peak = 1e-3;
  const double weaves[] = {0, 0.2 * peak, 3 * peak, 0.2 * peak};
  const auto rests = [](double s) {
    return std::pow(s * (s - 1.0 / 3) * (s - 2.0 / 3) * (s - 1), 2);
  };
  double restsMost = 0;
  for (int i = 0; i <= 30000; ++i) restsMost = std::max(restsMost, rests(i / 90000.0));
  const auto height = [&](int k, double s) {
    return k == 0 ? lift + 4 * peak * s * (1 - s) : lift + weaves[k] / restsMost * rests(s);
  };
  const intcurve along = spansAlongX(4, height);
  auto* loop = new LOOP;
  set_coedges(*loop, {new COEDGE(build::edge(along, {0, 4}), FORWARD)});
  FACE* face = new FACE(loop, nullptr, make_surface(plane({}, {0, 0, 1})));
  const EDGE* edge = edgesOf(face).front();

  const double sampled = finelySampled(edge, [](const ZEQposition& p) { return std::abs(p.z); });
  EXPECT_NEAR(sampled, lift + 3 * peak, 1e-6);
  EXPECT_NEAR(calculate_edge_error(edge), sampled, 1e-4 * sampled);
}

TEST(GapCeiling, HoldsTheDistanceFromAnAnalyticSurfaceClosely) {
  // Cubic splines through points a little off each surface, either side in turn, held against the
  // distance sampled finely over each third of a span.
  const struct {
    const char* name;
    std::unique_ptr<surface> on;
    std::function<double(const ZEQposition&)> distance;
    std::function<ZEQposition(double)> path;
  } cases[] = {
      {"plane", std::make_unique<plane>(ZEQposition(), ZEQunit_vector(0, 0, 1)),
       [](const ZEQposition& p) { return std::abs(p.z); },
       [](double a) { return ZEQposition(3 * a, std::sin(a), 0); }},
      {"sphere", std::make_unique<sphere>(ZEQposition(), 4),
       [](const ZEQposition& p) { return std::abs(std::hypot(p.x, p.y, p.z) - 4); },
       [](double a) {
         return ZEQposition(4 * std::cos(a) * std::cos(a / 3), 4 * std::sin(a) * std::cos(a / 3),
                            4 * std::sin(a / 3));
       }},
      {"doughnut", std::make_unique<torus>(ZEQposition(), ZEQunit_vector(0, 0, 1), 8, 3),
       [](const ZEQposition& p) { return std::abs(std::hypot(std::hypot(p.x, p.y) - 8, p.z) - 3); },
       [](double a) {
         const double u = 2 * a, rho = 8 + 3 * std::cos(u);
         return ZEQposition(rho * std::cos(a), rho * std::sin(a), 3 * std::sin(u));
       }},
      {"apple", std::make_unique<torus>(ZEQposition(), ZEQunit_vector(0, 0, 1), 2, 5),
       [](const ZEQposition& p) { return std::abs(std::hypot(std::hypot(p.x, p.y) - 2, p.z) - 5); },
       [](double a) {
         const double u = std::sin(a), rho = 2 + 5 * std::cos(u);
         return ZEQposition(rho * std::cos(a), rho * std::sin(a), 5 * std::sin(u));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Points pushed off the surface along the distance's own gradient, found by differences.
    std::vector<ZEQposition> points;
    for (int i = 0; i <= 24; ++i) {
      const ZEQposition p = c.path(0.25 * i);
      const double e = 1e-6;
      const ZEQvector gradient(
          (c.distance(p + ZEQvector(e, 0, 0)) - c.distance(p - ZEQvector(e, 0, 0))) / (2 * e),
          (c.distance(p + ZEQvector(0, e, 0)) - c.distance(p - ZEQvector(0, e, 0))) / (2 * e),
          (c.distance(p + ZEQvector(0, 0, e)) - c.distance(p - ZEQvector(0, 0, e))) / (2 * e));
      points.push_back(p + (i % 2 ? 1e-3 : -1e-3) * gradient);
    }
    std::vector<double> knots(4, 0.0);
    for (int k = 1; k < 22; ++k) knots.push_back(k);
    knots.insert(knots.end(), 4, 22.0);
    const intcurve along(bs3_curve_from_ctrlpts(3, points, {}, knots));
    int held = 0;
    for (int k = 0; k < 66; ++k) {
      const ZEQinterval third(k / 3.0, (k + 1) / 3.0);
      double most = 0;
      for (int i = 0; i <= 2000; ++i)
        most = std::max(most, c.distance(along.eval_position(third.interpolate(i / 2000.0))));
      const std::optional<double> ceiling = gap_bound_to_surface(along, third, *c.on);
      if (!ceiling) continue;
      ++held;
      EXPECT_GT(*ceiling, most) << k;
      EXPECT_LT(*ceiling, 1.5 * most + 1e-6) << k;
    }
    EXPECT_EQ(held, 66);
    // Across a knot, or off a rational or procedural curve, there is none.
    EXPECT_FALSE(gap_bound_to_surface(along, {0.5, 1.5}, *c.on));
  }
}

/// A weave about the x axis: in each unit span of t it crosses the axis at every third, rising at
/// most `amplitude` between; the sign of the rise alternates from span to span.
double weave(double t, double amplitude) {
  const int span = std::clamp(static_cast<int>(std::floor(t)), 0, 3);
  const double s = t - span;
  const double quartic = s * (s - 1.0 / 3) * (s - 2.0 / 3) * (s - 1);
  return (span % 2 ? -1 : 1) * 81 * amplitude * quartic;
}

/// Bezier points of degree 4, unit span by unit span over [0, 4], of (t, weave(t)).
std::vector<ZEQpar_pos> weavePoints(double amplitude) {
  std::vector<ZEQpar_pos> points;
  for (int k = 0; k < 4; ++k) {
    // The quartic s (s - 1/3) (s - 2/3) (s - 1) = s^4 - 2 s^3 + 11/9 s^2 - 2/9 s has the Bernstein
    // coefficients 0, -1/18, 5/54, -1/18, 0 over [0, 1], and rises at most 1/81 off 0.
    const double bernstein[] = {0, -1.0 / 18, 5.0 / 54, -1.0 / 18, 0};
    const double scale = (k % 2 ? -1 : 1) * 81 * amplitude;
    for (int j = k == 0 ? 0 : 1; j <= 4; ++j)
      points.emplace_back(k + j / 4.0, scale * bernstein[j]);
  }
  return points;
}

std::vector<double> weaveKnots() {
  std::vector<double> knots(5, 0.0);
  for (int k = 1; k < 4; ++k) knots.insert(knots.end(), 4, double(k));
  knots.insert(knots.end(), 5, 4.0);
  return knots;
}

TEST_F(Gaps, OfPcurvesAndBetweenCurvesAreThePeaksBetweenReadings) {
  // The image of a pcurve on the plane z = 0 weaves about its straight edge on the x axis, and so
  // does a second curve about a line, meeting it at every point where a measure by thirds of a
  // span would look.
  constexpr double amplitude = 0.01;
  double sampledWeave = 0;
  for (int i = 0; i <= 40000; ++i)
    sampledWeave = std::max(sampledWeave, std::abs(weave(i / 1e4, amplitude)));
  ASSERT_NEAR(sampledWeave, amplitude, 1e-4 * amplitude);

  plane flat({}, {0, 0, 1});
  flat.u_deriv = {1, 0, 0};
  const straight axis({}, {1, 0, 0});
  EDGE* edge = build::edge(axis, {0, 4});
  auto* coedge = new COEDGE(edge, FORWARD);
  coedge->set_geometry(new PCURVE(
      pcurve(bs2_curve_from_ctrlpts(4, weavePoints(amplitude), {}, weaveKnots()), 0, flat)));
  auto* loop = new LOOP;
  set_coedges(*loop, {coedge});
  new FACE(loop, nullptr, make_surface(flat));
  // The image of the pcurve at t is (t, weave(t), 0); the distance to the segment by hand.
  double offEdge = 0;
  const pcurve& path = coedge->geometry()->equation();
  for (int i = 0; i <= 40000; ++i) {
    const ZEQposition p = flat.eval_position(path.eval_position(i / 1e4));
    offEdge = std::max(offEdge, std::hypot(p.x - std::clamp(p.x, 0.0, 4.0), p.y, p.z));
  }
  EXPECT_NEAR(offEdge, amplitude, 1e-4 * amplitude);
  EXPECT_NEAR(calculate_pcurve_error(coedge), offEdge, 1e-4 * offEdge);

  std::vector<ZEQposition> points;
  for (const ZEQpar_pos& uv : weavePoints(amplitude)) points.emplace_back(uv.u, uv.v, 0);
  const intcurve weaving(bs3_curve_from_ctrlpts(4, points, {}, weaveKnots()));
  // From each point of the line, the nearest point of the weave by a fine search about it.
  double apart = 0;
  for (int i = 0; i <= 20000; ++i) {
    const double x = 4.0 * i / 20000;
    double nearest = std::numeric_limits<double>::infinity();
    for (int j = -400; j <= 400; ++j) {
      const double t = std::clamp(x + j * 1e-5, 0.0, 4.0);
      nearest = std::min(nearest, std::hypot(x - t, weave(t, amplitude)));
    }
    apart = std::max(apart, nearest);
  }
  EXPECT_GT(apart, 0.99 * amplitude);
  EXPECT_NEAR(calculate_curve_tolerance(axis, {0, 4}, weaving, {0, 4}), apart, 1e-4 * apart);
}

/// A coedge of `sense` on a face of the wave, whose pcurve bows across both knot lines of the
/// surface, and whose edge passes through the image at twelfths of its range, lifted up and down in
/// turn by 2e-5: a fit with knots of its own, weaving about the image. With `kinked`, the edge
/// instead has a knot of the curve's degree in the middle, where it may turn its tangent.
COEDGE* edgeAlongAnImage(const spline& wave, REVBIT sense, bool kinked = false) {
  const std::vector<ZEQpar_pos> uv{{0.1, 0.2}, {0.3, 0.15}, {0.45, 0.4}, {0.6, 0.55}, {0.9, 0.7}};
  const double pathKnots[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  pcurve path(bs2_curve_from_ctrlpts(3, uv, {}, pathKnots), 0, wave);
  const auto image = [&](double t) { return wave.eval_position(path.eval_position(t)); };
  const auto heading = [&](double t) {
    const surface_point at = wave.evaluate(path.eval_position(t), 1);
    const ZEQpar_vec d = path.eval_deriv(t);
    return at.du * d.du + at.dv * d.dv;
  };
  std::vector<ZEQposition> points;
  std::vector<double> params;
  for (int i = 0; i <= 12; ++i) {
    params.push_back(i / 12.0);
    points.push_back(image(i / 12.0) + ZEQvector(0, 0, i % 2 ? 2e-5 : -2e-5));
  }
  bs3_curve fit = bs3_curve_interp_knots(points, params, heading(0), heading(1));
  if (kinked) {
    const double knots[] = {0, 0, 0, 0, 0.25, 0.5, 0.5, 0.5, 0.75, 1, 1, 1, 1};
    points.clear();
    for (const double t : {0.0, 1.0 / 12, 0.25, 5.0 / 12, 0.5, 7.0 / 12, 0.75, 11.0 / 12, 1.0})
      points.push_back(image(t));
    bs3_curve_delete(fit);
    fit = bs3_curve_from_ctrlpts(3, points, {}, knots);
  }
  EDGE* edge = build::edge(intcurve(fit), {0, 1});
  auto* coedge = new COEDGE(edge, sense);
  if (sense == REVERSED) path.negate();
  coedge->set_geometry(new PCURVE(path));
  auto* loop = new LOOP;
  set_coedges(*loop, {coedge});
  new FACE(loop, nullptr, make_surface(wave));
  return coedge;
}

/// The coedge's parameters at which a measure reads the gap along its pcurve: each span of the
/// pcurve and of the curve cut in three.
std::vector<double> pcurveReadings(const COEDGE& coedge) {
  const coedge_curve along(coedge);
  std::vector<double> breaks = coedge.geometry()->equation().spans(along.range());
  std::ranges::copy(along.spans(along.range()), std::back_inserter(breaks));
  std::ranges::sort(breaks);
  breaks.erase(std::ranges::unique(breaks).begin(), breaks.end());
  return subdivided(breaks, 3, 12);
}

TEST_F(Gaps, OfAPcurveOnASplineAreBoundedClosely) {
  // Between readings, the distance from the image to the edge at the same parameter, held against
  // a fine sampling of it.
  const spline wave = build::wave();
  for (const REVBIT sense : {FORWARD, REVERSED}) {
    SCOPED_TRACE(sense == FORWARD ? "forward" : "reversed");
    const COEDGE* coedge = edgeAlongAnImage(wave, sense);
    const coedge_curve along(*coedge);
    const pcurve& path = coedge->geometry()->equation();
    const std::optional<pcurve_gap_bound> bound =
        pcurve_gap_bound::make(along, path, face_chart(*coedge->face()));
    ASSERT_TRUE(bound);
    EXPECT_TRUE(bound->speed_and_bending());
    const std::vector<double> params = pcurveReadings(*coedge);
    int held = 0;
    double largest = 0;
    for (size_t i = 0; i + 1 < params.size(); ++i) {
      const double a = params[i], b = params[i + 1];
      double most = 0;
      for (int j = 0; j <= 400; ++j) {
        const double t = std::lerp(a, b, j / 400.0);
        most =
            std::max(most, distance(wave.eval_position(path.eval_position(t)), along.position(t)));
      }
      largest = std::max(largest, most);
      const std::optional<double> top = bound->between(a, b);
      if (!top) continue;
      ++held;
      EXPECT_GT(*top, most) << a;
      EXPECT_LT(*top, 1.05 * most + 1e-9) << a;
      EXPECT_TRUE(bound->below(a, b, 1.001 * *top));
      EXPECT_FALSE(bound->below(a, b, most));
    }
    EXPECT_GT(largest, 1e-6);
    // Only where the image crosses a knot line of the surface, once in each direction.
    EXPECT_EQ(held, static_cast<int>(params.size()) - 3);
    // Nor across a span of the pcurve or of the curve.
    EXPECT_FALSE(bound->between(along.range().interpolate(0.4), along.range().interpolate(0.6)));
  }
  // A curve that turns its tangent at a knot bends too sharply for any bound of where a foot
  // search goes.
  const COEDGE* kinked = edgeAlongAnImage(wave, FORWARD, true);
  const std::optional<pcurve_gap_bound> atKink = pcurve_gap_bound::make(
      coedge_curve(*kinked), kinked->geometry()->equation(), face_chart(*kinked->face()));
  ASSERT_TRUE(atKink);
  EXPECT_FALSE(atKink->speed_and_bending());
}

/// A footing's readings, counted, and without its bounds unless `bounded`.
template <bool bounded>
struct Counted {
  const gap_search::PcurveFooting& footing;
  mutable int readings = 0;
  static constexpr bool kSignedCrossing = gap_search::PcurveFooting::kSignedCrossing;

  const ZEQpar_box& bounds() const { return footing.bounds(); }
  gap_search::Reading read(double t, const gap_search::Reading* near) const {
    ++readings;
    return footing.read(t, near);
  }
  bool staysBelow(const gap_search::Reading& a, const gap_search::Reading& b, double level) const {
    return bounded && footing.staysBelow(a, b, level);
  }
};

TEST_F(Gaps, OfAPcurveAreTheSameWhereABoundSparesReadings) {
  const spline wave = build::wave();
  for (const REVBIT sense : {FORWARD, REVERSED}) {
    SCOPED_TRACE(sense == FORWARD ? "forward" : "reversed");
    const COEDGE* coedge = edgeAlongAnImage(wave, sense);
    const coedge_curve along(*coedge);
    const gap_search::PcurveFooting footing(*coedge, along, coedge->geometry()->equation());
    Counted<true> bounded{footing};
    Counted<false> unbounded{footing};
    gap_search::PeakSearch withBound(bounded);
    gap_search::PeakSearch without(unbounded);
    const std::vector<double> params = pcurveReadings(*coedge);
    const double gap = withBound.largest(params);
    EXPECT_EQ(gap, without.largest(params));
    const int first = unbounded.readings;
    // To the last bit.
    const double refined = withBound.refined(5);
    EXPECT_EQ(refined, without.refined(5));
    EXPECT_EQ(std::max(gap, refined), calculate_pcurve_error(coedge));
    EXPECT_LT(bounded.readings - first, (unbounded.readings - first) / 2);
  }
}

TEST_F(Gaps, AreTakenWithinTheRangeAndWhereThePcurvePutsTheEdge) {
  // On a tube cut off at a height of 1, a circle at 1.5 is half a unit off it, and so is a circle
  // at 2 whose pcurve puts it at 1.5, but for what a pcurve's fit may stray.
  // The tube's u is its height over its radius.
  cone shortTube = kTube;
  shortTube.limit(0, {0, 0.5});
  const ellipse above({0, 0, 1.5}, {0, 0, 1}, {2, 0, 0}), higher({0, 0, 2}, {0, 0, 1}, {2, 0, 0});
  FACE* onExtension = faceWithin(shortTube, above);
  FACE* elsewhere = faceWithin(kTube, higher);
  COEDGE* named = elsewhere->loop()->start();
  const ZEQinterval range = named->param_range();
  named->set_geometry(new PCURVE(
      pcurve(make_uv_line({0.75, range.start_pt()}, {0.75, range.end_pt()}, range), 0, kTube)));

  const EDGE* edge = edgesOf(onExtension).front();
  const double toRim = finelySampled(edge, [](const ZEQposition& p) {
    return std::hypot(std::hypot(p.x, p.y) - 2, p.z - std::clamp(p.z, 0.0, 1.0));
  });
  EXPECT_NEAR(toRim, 0.5, 1e-9);
  EXPECT_NEAR(calculate_edge_error(edge), toRim, 1e-7);
  EXPECT_FALSE(checksClean(onExtension));

  const double fitMayStray = ZEQresfit;
  EXPECT_NEAR(calculate_edge_error(named->edge()), 0.5 - fitMayStray, 1e-7);
  EXPECT_NEAR(calculate_curve_surface_error(named), 0, 1e-9);
  EXPECT_FALSE(checksClean(elsewhere));

  // On a curved spline, a pcurve moved along the surface from an edge that lies on it.
  const spline wave = build::wave();
  BODY* patch = build::patch(wave, {ZEQinterval(0.2, 0.6), ZEQinterval(0.3, 0.7)});
  COEDGE* moved = firstFace(patch)->loop()->start();
  ASSERT_NEAR(calculate_coedge_error(moved), 0, 1e-9);
  const pcurve path = moved->geometry()->equation();
  moved->set_geometry(new PCURVE(pcurve(path) += ZEQpar_vec(0.05, 0.02)));
  const pcurve& away = moved->geometry()->equation();
  const ZEQinterval along = moved->param_range();
  double apart = 0;
  for (int i = 0; i <= 20000; ++i) {
    const double t = along.interpolate(i / 20000.0);
    apart =
        std::max(apart, distance(moved->position_at(t), wave.eval_position(away.eval_position(t))));
  }
  EXPECT_GT(apart, 0.3);
  EXPECT_NEAR(calculate_coedge_error(moved), apart - std::max(path.fitol(), ZEQresfit),
              1e-4 * apart);
}

TEST_F(Checker, NamesEachFault) {
  const auto coedge = [](BODY* body) { return firstFace(body)->loop()->start(); };
  const std::pair<insanity_id, std::function<void(BODY*)>> faults[] = {
      {LOST_ENTITY, [&](BODY* b) { coedge(b)->start()->lose(); }},
      {BAD_BACK_POINTER, [&](BODY* b) { firstFace(b)->loop()->set_face(firstFace(b)->next()); }},
      {MISSING_GEOMETRY, [&](BODY* b) { firstFace(b)->set_geometry(nullptr); }},
      {LOOP_NOT_CLOSED, [&](BODY* b) { coedge(b)->previous()->set_next(nullptr); }},
      {COEDGES_NOT_JOINED, [&](BODY* b) { coedge(b)->set_sense(opposite(coedge(b)->sense())); }},
      {BAD_PARTNER_RING, [&](BODY* b) { coedge(b)->set_partner(nullptr); }},
      {BAD_PARTNER_SENSE, [&](BODY* b) { firstFace(b)->loop()->reverse(); }},
      {VERTEX_WITHOUT_EDGE, [&](BODY* b) { coedge(b)->start()->set_edge(nullptr); }},
      {CHAIN_LEADS_BACK,
       [&](BODY* b) {
         FACE* last = firstFace(b);
         while (last->next()) last = last->next();
         last->set_next(firstFace(b)->next());
       }},
      {VERTEX_OFF_EDGE,
       [&](BODY* b) {
         coedge(b)->start()->geometry()->set_coords({0, 0, 1e-5});
       }},
      {EDGE_OFF_FACE,
       [&](BODY* b) {
         firstFace(b)->set_geometry(make_surface(plane({0, 0, 1e-5}, {0, 0, -1})));
       }},
      {BAD_LOOP_ORIENTATION, [&](BODY* b) { firstFace(b)->set_sense(REVERSED); }},
      {PCURVE_OFF_EDGE,
       [&](BODY* b) {
         coedge(b)->set_geometry(new PCURVE(project_coedge(coedge(b)) += {0.1, 0.1}));
       }},
  };
  for (const auto& [id, breakIt] : faults) {
    BODY* body = build::box({0, 0, 0}, {1, 2, 3});
    breakIt(body);
    insanity_list problems;
    EXPECT_TRUE(api_check_entity(body, problems).ok());
    EXPECT_TRUE(problems.exist(id)) << id << ": " << problems.report();
  }

  EXPECT_TRUE(checksClean(build::wire(rectangle(0, 0, 1, 1), true)));
  insanity_list problems;
  api_check_entity(build::wire({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 3, 0}}), problems);
  EXPECT_TRUE(problems.exist(WIRE_EDGES_CROSS));
}

TEST_F(Checker, NamesASolidWithoutRoomAndFiguresBeyondMeasure) {
  // Inside out, a ball encloses less than nothing.
  BODY* ball = build::sphere(2);
  ASSERT_TRUE(api_reverse_body(ball).ok());
  insanity_list problems;
  ASSERT_TRUE(api_check_entity(ball, problems).ok());
  EXPECT_TRUE(problems.exist(LUMP_WITHOUT_VOLUME)) << problems.report();

  // A box that distances can still reach, but whose volume no number holds.
  const double far = 1e150;
  ASSERT_TRUE(api_check_entity(build::box({0, 0, 0}, {far, far, far}), problems).ok());
  EXPECT_TRUE(problems.exist(FIGURE_NOT_FINITE)) << problems.report();
}

}  // namespace
