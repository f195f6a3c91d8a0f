/*
 * Runs the kernel's editing calls on small bodies and checks the outcome by counts, by area or
 * volume, and by the entity checker. A typical test builds a body, moves its geometry in place or
 * rewires its topology by hand, calls the edit, and compares. Bodies go through keep(), which
 * hands them to the fixture for disposal; that includes new bodies an edit returns. The gap tests
 * share two numbers: a tolerance is the gap widened by a twentieth, and it is bounded by a
 * hundredth of the body's diagonal.
 */
#include <gmock/gmock.h>

#include <numbers>

#include "kernel/attributes/standard.h"
#include "kernel/checks/check_entity.h"
#include "kernel/edits/clean.h"
#include "kernel/edits/make.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/separate.h"
#include "kernel/edits/slivers.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/split_face.h"
#include "kernel/edits/tolerant.h"
#include "kernel/edits/tolerant_geometry.h"
#include "kernel/edits/transform.h"
#include "kernel/edits/trim.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/pcurves.h"
#include "kernel/queries/solidity.h"
#include "kernel/state/options.h"
#include "kernel/topology/walk.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"

namespace {

using build::Seams;
constexpr double kPi = std::numbers::pi;

/// Loses the bodies that a test has kept.
class Edits : public testing::Test {
 protected:
  // Returns its argument, so that it can wrap a builder call. TearDown calls lose() on each
  // pointer without a null check, so a null must not get in, and a test must not lose a kept body
  // itself.
  BODY* keep(BODY* body) { return bodies_.emplace_back(body); }
  BODY* cube() { return keep(build::box({0, 0, 0}, {1, 1, 1})); }
  void TearDown() override {
    for (BODY* body : bodies_) body->lose();
    free_lost_entities();
  }

 private:
  std::vector<BODY*> bodies_;
};

/// Faces, edges and vertices.
using Counts = std::array<size_t, 3>;
// A cube gives {6, 12, 8}. Shared edges and vertices count once.
Counts countsOf(const ENTITY* e) {
  return {facesOf(e).size(), edgesOf(e).size(), verticesOf(e).size()};
}

/// Puts all the faces of `other` into the first shell of `body`.
void pourInto(BODY* body, BODY* other) {
  // The faces of both bodies are gathered before any shell is emptied, because the walk reaches
  // them through their shells.
  std::vector<FACE*> faces = facesOf(body);
  for (FACE* face : facesOf(other)) faces.push_back(face);
  // The other body must let go of its faces before they change hands. It is still lost in TearDown
  // if it was kept, and would otherwise hold on to faces that now belong to `body`.
  for (SHELL* shell : shellsOf(other)) shell->set_face(nullptr);
  set_faces(*body->lump()->shell(), faces);
}

/// A square tube of straight walls: closed in u, with a crease at each corner.
spline tube() {
  // The last corner repeats the first to close the tube. Each corner gives two points, at z = 0
  // and z = 3, so v runs fastest in the list.
  std::vector<ZEQposition> points;
  for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}) {
    points.insert(points.end(), {ZEQposition(x, y, 0), ZEQposition(x, y, 3)});
  }
  // Each inner knot of u is single in a curve of degree 1, which leaves creases at u = 1, 2 and 3;
  // the fourth is where u = 0 meets u = 4. Each wall spans one unit of u.
  const std::vector<double> u{0, 0, 1, 2, 3, 4, 4}, v{0, 0, 1, 1};
  return spline(bs3_surface_from_ctrlpts({1, 5, u, bspline::Form::Closed}, {1, 2, v}, points, {}));
}

TEST_F(Edits, APcurveThatPutsAnEdgeOffItsFaceIsProjectedAfreshInsteadOfTolerated) {
  // The edge lies on the wave; its pcurve, moved along the surface, names points far from it.
  BODY* patch = keep(build::patch(build::wave(), {ZEQinterval(0.2, 0.6), ZEQinterval(0.3, 0.7)}));
  COEDGE* moved = build::firstFace(patch)->loop()->start();
  EDGE* edge = moved->edge();
  const pcurve path = moved->geometry()->equation();
  moved->set_geometry(new PCURVE(pcurve(path) += ZEQpar_vec(0.05, 0.02)));
  // The two measures have to disagree: by way of the pcurve the edge seems more than 0.2 off,
  // while the curve itself lies within 1e-9 of the surface. That is the case a new projection can
  // mend.
  ASSERT_GT(calculate_coedge_error(moved), 0.2);
  ASSERT_LT(calculate_curve_surface_error(moved), 1e-9);

  gap_report report;
  ASSERT_TRUE(api_check_edge_errors({patch}, report).ok());
  // The same EDGE object is still in place, so the repair touched the pcurve and did not replace
  // the edge.
  EXPECT_EQ(moved->edge(), edge);
  EXPECT_FALSE(is_TEDGE(edge));
  EXPECT_LT(calculate_coedge_error(moved), 1e-6);
  EXPECT_TRUE(report.too_large.empty());
  EXPECT_TRUE(checksClean(patch));

  // Where the curve itself is off the surface, a fresh projection cannot help: the gap stays.
  COEDGE* other = moved->next();
  other->edge()->geometry()->equation_for_update() *= translate_transf({0, 0, 1e-3});
  EXPECT_FALSE(renew_stray_pcurve(other));
}

TEST_F(Edits, AnEdgeOffItsFacesBecomesTolerantWithItsVerticesAndAttributes) {
  BODY* body = cube();
  EDGE* edge = edgesOf(body)[3];
  new ATTRIB_RGB(edge, {1, 0, 0});
  // The shift goes across the edge. Along it, the line would slide on itself and open no gap to
  // the faces.
  edge->geometry()->equation_for_update() *=
      translate_transf(1e-3 * any_perpendicular(edge->direction_at(0)));
  ASSERT_FALSE(checksClean(body));

  gap_report report;
  ASSERT_TRUE(api_check_edge_errors({body}, report).ok());
  // The edge and its two vertices. `found` and `replacements` run in parallel, with the edge at 0
  // and its start vertex at 1, so an index into one serves for the other.
  ASSERT_EQ(report.found.count(), 3);
  EXPECT_EQ(report.found[0], edge);
  auto* made = as<TEDGE>(report.replacements[0]);
  ASSERT_TRUE(made);
  EXPECT_EQ(report.replacements[1], made->start());
  // The window from 1.0e-3 to 1.2e-3 holds the gap of 1e-3 widened by a twentieth, 1.05e-3.
  EXPECT_NEAR(made->get_tolerance(), 1.1e-3, 1e-4);
  EXPECT_TRUE(find_attrib<ATTRIB_RGB>(made));
  EXPECT_TRUE(checksClean(body));
  EXPECT_EQ(countsOf(body), (Counts{6, 12, 8}));

  PCURVE* path = made->coedge()->geometry();
  const ZEQinterval range = made->coedge()->param_range();
  // Negating turns the path round, and the new parametrisation puts it back on the coedge's
  // interval. It passes through the same points over the same range, but starts at the wrong end,
  // so the error found is one of direction.
  path->equation_for_update().negate().reparam(range);
  EXPECT_EQ(stch_tti_error_in_tedge(made), tti_direction);
  EXPECT_TRUE(stch_fix_tti(made));

  // One cut yields one new piece; `made` itself stays as the other.
  EXPECT_EQ(split_edge_at(*made, {made->param_range().mid_pt()}).size(), 1u);
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Edits, TheHullCheckRefitsAStrayPcurveAndKeepsOneThatNoProjectionBeats) {
  BODY* body = keep(build::cylinder(1, 2));
  FACE* side = build::firstFace(body);
  std::vector<COEDGE*> rims;
  for (COEDGE* coedge : coedgesOf(side)) {
    // The side's closed edges are its two rims. A seam runs from one rim to the other and is
    // passed over.
    if (!coedge->edge()->closed()) continue;
    // The lines below read the coedge's pcurve without a null check, so each rim needs one first.
    sg_add_pcurve_to_coedge(coedge);
    rims.push_back(coedge);
  }
  ASSERT_EQ(rims.size(), 2u);

  // A pcurve that strays along the axis is projected afresh, and claims only what the fit achieved.
  COEDGE* rim = rims.front();
  rim->geometry()->equation_for_update() += ZEQpar_vec(0, 0.05);
  ASSERT_GT(calculate_pcurve_error(rim), 0.04);
  check_hull_curve_enclosure(rim);
  EXPECT_LT(calculate_pcurve_error(rim), ZEQresfit);
  EXPECT_LE(rim->geometry()->equation().fitol(), ZEQresfit);
  EXPECT_TRUE(checksClean(body));

  // Where the face itself has moved off its edges, no projection comes closer: the pcurve and its
  // fit tolerance stay as they were, and the checker still sees the gap.
  side->geometry()->equation_for_update() *= translate_transf({0.05, 0, 0});
  for (COEDGE* stray : rims) {
    // Both the pointer and the fit tolerance are compared: the pointer shows that no new PCURVE
    // was put in, the value that the old one was not altered in place.
    const PCURVE* before = stray->geometry();
    const double fit = before->equation().fitol();
    check_hull_curve_enclosure(stray);
    EXPECT_EQ(stray->geometry(), before);
    EXPECT_EQ(stray->geometry()->equation().fitol(), fit);
  }
  insanity_list problems;
  ASSERT_TRUE(api_check_entity(body, problems).ok());
  EXPECT_TRUE(problems.exist(PCURVE_OFF_EDGE)) << problems.report();
}

TEST_F(Edits, NoToleranceReachesPastAHundredthOfItsBody) {
  // Each call makes a new cube with one edge moved sideways by the given distance, so the cases do
  // not disturb each other.
  const auto shifted = [&](double by) {
    BODY* body = cube();
    EDGE* edge = edgesOf(body)[3];
    edge->geometry()->equation_for_update() *=
        translate_transf(by * any_perpendicular(edge->direction_at(0)));
    return std::pair{body, edge};
  };
  // The cube's diagonal is 1.73, so a tolerance may reach 0.0173.
  const auto [near, nearEdge] = shifted(0.015);
  gap_report covered;
  ASSERT_TRUE(api_check_edge_errors({near}, covered).ok());
  EXPECT_TRUE(covered.too_large.empty());
  ASSERT_TRUE(is_TEDGE(covered.replacements[0]));
  // The cover for 0.015 is 0.01575, still below 0.0173.
  EXPECT_NEAR(static_cast<EDGE*>(covered.replacements[0])->get_tolerance(), 0.015 * 1.05, 1e-6);
  EXPECT_TRUE(checksClean(near));

  // Within a tenth of the edge, but a visible share of the body.
  const auto [far, farEdge] = shifted(0.05);
  gap_report refused;
  ASSERT_TRUE(api_check_edge_errors({far}, refused).ok());
  // A gap that is refused goes into `too_large` and not into `found`, so `found` lists what was
  // really dealt with.
  EXPECT_TRUE(refused.found.empty());
  ASSERT_EQ(refused.too_large.size(), 1u);
  EXPECT_EQ(refused.too_large[0].entity, farEdge);
  EXPECT_NEAR(refused.too_large[0].gap, 0.05, 1e-6);
  TEDGE* made = nullptr;
  // The direct calls keep to the same limit as the whole pass. One reports an error, the other
  // hands back the edge it was given, and neither leaves the edge or its vertices half converted.
  EXPECT_EQ(replace_edge_with_tedge(farEdge, made).error_number(), TOL_GAP_TOO_LARGE);
  EXPECT_EQ(cover_gaps(*farEdge), farEdge);
  EXPECT_FALSE(is_TEDGE(farEdge) || is_TVERTEX(farEdge->start()) || is_TVERTEX(farEdge->end()));
  insanity_list problems;
  ASSERT_TRUE(api_check_entity(far, problems).ok());
  EXPECT_TRUE(problems.exist(GAP_TOO_LARGE)) << problems.report();
  EXPECT_THAT(problems.report(), testing::HasSubstr("a gap is too large for a tolerance"));

  // A limit of the pass's own holds beside it, and the pass may go without limits.
  teo_data strict, unbounded;
  // This is below the 0.015 that passed above, so the narrower of the two limits decides.
  strict.set_max_gap(0.01);
  unbounded.set_check_max_gap(false);
  const auto [third, thirdEdge] = shifted(0.015);
  gap_report held;
  ASSERT_TRUE(api_check_edge_errors({third}, held, gap_action::tolerize, ZEQresabs, strict).ok());
  EXPECT_EQ(held.too_large.size(), 1u);
  // `far` can be used again because the refusals above left its gap uncovered.
  gap_report freely;
  ASSERT_TRUE(
      api_check_edge_errors({far}, freely, gap_action::tolerize, ZEQresabs, unbounded).ok());
  ASSERT_TRUE(freely.too_large.empty());
  EXPECT_NEAR(static_cast<EDGE*>(freely.replacements[0])->get_tolerance(), 0.05 * 1.05, 1e-6);
  // The checker still finds the gap too large, covered or not.
  ASSERT_TRUE(api_check_entity(far, problems).ok());
  EXPECT_TRUE(problems.exist(GAP_TOO_LARGE)) << problems.report();

  // Round a small hole in a large sheet, a tolerance stays small against the hole's edges.
  const auto lifted = [&](double by) {
    // The sheet's diagonal is 141, so the body alone would allow 1.41. The unit edges of the hole
    // set the real bound, between 0.015 and 0.05.
    BODY* sheet = keep(
        build::sheet({build::rectangle(0, 0, 100, 100), build::rectangle(50, 50, 51, 51, true)}));
    // The hole's edges are 1 long and the outer ones 100, so a length under 2 picks out the hole.
    const auto onHole = [](const EDGE* edge) { return edge->length() < 2; };
    const std::vector<EDGE*> edges = edgesOf(sheet);
    EDGE* edge = *std::ranges::find_if(edges, onHole);
    // Lifting the edge out of the plane of the sheet opens a gap of exactly `by`.
    edge->geometry()->equation_for_update() *= translate_transf({0, 0, by});
    return std::pair{sheet, edge};
  };
  for (const auto& [by, held] : {std::pair{0.015, true}, {0.05, false}}) {
    SCOPED_TRACE(by);
    const auto [sheet, edge] = lifted(by);
    gap_report report;
    ASSERT_TRUE(api_check_edge_errors({sheet}, report).ok());
    EXPECT_EQ(report.too_large.empty(), held);
    EXPECT_EQ(checksClean(sheet), held);
  }

  // A tolerance claimed beyond its gaps passes while it claims no more than a gap within the
  // limit needs.
  BODY* widened = cube();
  TVERTEX* corner = nullptr;
  ASSERT_TRUE(api_replace_vertex_with_tvertex(verticesOf(widened).front(), corner).ok());
  // This corner has no gap at all; what is tested is the tolerance it claims. 0.017 is below the
  // bare limit of 0.0173, while 0.03 is beyond even that limit widened by a twentieth, 0.0182.
  corner->set_tolerance(0.017);
  EXPECT_TRUE(checksClean(widened));
  corner->set_tolerance(0.03);
  ASSERT_TRUE(api_check_entity(widened, problems).ok());
  EXPECT_TRUE(problems.exist(GAP_TOO_LARGE)) << problems.report();
}

TEST_F(Edits, TheHundredthOfABodyIsTakenOfItsGeometryAsItStands) {
  // The cube's diagonal, 1.73, holds a tolerance to 0.0173, below the 0.02 that its edges allow.
  BODY* body = cube();
  EDGE* edge = edgesOf(body).front();
  VERTEX* corner = edge->start();
  // Remembered to prove below that the body's version did not move when its geometry did.
  const std::uint64_t version = body->version();
  const auto heldAt = [&](double gap) {
    // Asks for an edge and for a vertex, as both must follow the same limit.
    return std::pair{within_tolerable_gap(edge, gap), within_tolerable_gap(corner, gap)};
  };
  EXPECT_EQ(heldAt(0.017), std::pair(true, true));
  EXPECT_EQ(heldAt(0.018), std::pair(false, false));
  EXPECT_NEAR(tolerable_gap(edge), 0.01 * std::sqrt(3.0), 1e-12);

  // Its faces, edges and vertices grow to twice the size, and the body itself stays as it was.
  ASSERT_TRUE(api_apply_transf(body->lump(), scale_transf(2)).ok());
  ASSERT_EQ(body->version(), version);
  EXPECT_EQ(heldAt(0.018), std::pair(true, true));
  EXPECT_EQ(heldAt(0.034), std::pair(true, true));
  EXPECT_EQ(heldAt(0.035), std::pair(false, false));
  EXPECT_NEAR(tolerable_gap(edge), 0.02 * std::sqrt(3.0), 1e-12);

  // And back.
  ASSERT_TRUE(api_apply_transf(body->lump(), scale_transf(0.5)).ok());
  EXPECT_EQ(heldAt(0.018), std::pair(false, false));
}

TEST_F(Edits, AVertexOffWhereItsEdgesMeetGoesThereInsteadOfBecomingTolerant) {
  BODY* body = keep(build::box({0, 0, 0}, {10, 20, 30}));
  VERTEX* corner = nullptr;
  for (VERTEX* vertex : verticesOf(body)) {
    // The exact comparison relies on the builder placing its corners at precisely these
    // coordinates.
    if (vertex->position() == ZEQposition(10, 20, 30)) corner = vertex;
  }
  ASSERT_TRUE(corner);
  // The vertex alone moves, by 5. Its three edges still meet at the old place, which is where it
  // has to return.
  corner->geometry()->set_coords({10, 20, 35});
  gap_report report;
  ASSERT_TRUE(api_check_vertex_errors({body}, report).ok());
  // The move counts as one finding even though no tolerant vertex comes of it.
  EXPECT_EQ(report.found.count(), 1);
  EXPECT_EQ(corner->position(), ZEQposition(10, 20, 30));
  for (const VERTEX* vertex : verticesOf(body)) EXPECT_EQ(vertex->get_tolerance(), 0);
  EXPECT_TRUE(checksClean(body));

  // So it does when an edge there strays from its faces and is made tolerant first.
  BODY* straying = keep(build::box({0, 0, 0}, {10, 20, 30}));
  VERTEX* far = verticesOf(straying).front();
  // Taken before the vertex is moved, as the place to look for it afterwards.
  const ZEQposition where = far->position();
  EDGE* stray = edgesOf(far).front();
  stray->geometry()->equation_for_update() *=
      translate_transf(0.01 * any_perpendicular(stray->direction_at(0)));
  // The vertex is 1.73 off, the edge just 0.01. A tolerance under 0.02 below thus shows that the
  // vertex went back, and covers no more than the edge's stray.
  far->geometry()->set_coords(where + ZEQvector(1, 1, 1));
  gap_report both;
  // Edges come first, so that the vertex pass meets an edge that is already tolerant.
  ASSERT_TRUE(api_check_edge_errors({straying}, both).ok());
  ASSERT_TRUE(api_check_vertex_errors({straying}, both).ok());
  // The vertex is looked up by position, since making it tolerant can put another object in its
  // place and leave `far` out of the body.
  const std::vector<VERTEX*> corners = verticesOf(straying);
  const auto near = std::ranges::find_if(
      corners, [&](const VERTEX* vertex) { return distance(vertex->position(), where) < 0.01; });
  ASSERT_NE(near, corners.end());
  EXPECT_LT((*near)->get_tolerance(), 0.02);
  EXPECT_TRUE(checksClean(straying));

  // Where the curves themselves end apart, the vertex stays, and covers their spread.
  BODY* spread = keep(build::box({0, 0, 0}, {10, 20, 30}));
  VERTEX* start = edgesOf(spread)[0]->start();
  const ZEQposition before = start->position();
  EDGE* edge = edgesOf(start).front();
  // The box's diagonal is 37.4, which allows 0.374, so a spread of 0.3 can still be covered.
  edge->geometry()->equation_for_update() *=
      translate_transf(0.3 * any_perpendicular(edge->direction_at(0)));
  gap_report widened;
  ASSERT_TRUE(api_check_edge_errors({spread}, widened).ok());
  ASSERT_TRUE(api_check_vertex_errors({spread}, widened).ok());
  const std::vector<VERTEX*> vertices = verticesOf(spread);
  // An exact match of the old position: the vertex must not drift towards the edge that moved.
  const auto kept = std::ranges::find(vertices, before, &VERTEX::position);
  ASSERT_NE(kept, vertices.end());
  EXPECT_TRUE(is_TVERTEX(*kept));
  EXPECT_NEAR((*kept)->get_tolerance(), 0.3 * 1.05, 1e-6);
  EXPECT_TRUE(checksClean(spread));
}

TEST_F(Edits, EveryEdgeCanBeSplitAndMadeTolerantAndCleaningJoinsThePieces) {
  const build::Polygon corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  // Solids, an open sheet and wires, both open and closed, so the splits meet edges with two
  // coedges, free edges and closed rims.
  for (BODY* body : {cube(), keep(build::cylinder(1, 2)), keep(build::cone(1, 2)),
                     keep(build::patch(build::wave(), {{0.1, 0.9}, ZEQinterval(0.2, 0.8)})),
                     keep(build::wire(corners)), keep(build::wire(corners, true))}) {
    const Counts before = countsOf(body);
    for (EDGE* edge : edgesOf(body)) {
      const ZEQinterval range = edge->param_range();
      // Three parameters give two new pieces, because a cut at the end of the edge is no cut.
      EXPECT_EQ(
          split_edge_at(*edge, {range.interpolate(0.3), range.interpolate(0.6), range.end_pt()})
              .size(),
          2u);
    }
    // Two cuts make three edges of each one: the cube goes from 12 to 36.
    EXPECT_EQ(edgesOf(body).size(), 3 * before[1]);
    EXPECT_TRUE(checksClean(body));
    EXPECT_TRUE(api_clean_body(body).ok());
    EXPECT_EQ(countsOf(body), before);
    for (EDGE* edge : edgesOf(body)) {
      TEDGE* made = nullptr;
      // These edges have no gap to cover. Conversion on request must still work, and the unchanged
      // counts show that neighbours go on sharing the new edges and vertices.
      EXPECT_TRUE(replace_edge_with_tedge(edge, made).ok());
    }
    EXPECT_EQ(countsOf(body), before);
    EXPECT_TRUE(checksClean(body));
  }
}

TEST_F(Edits, PeriodicFacesAreHalvedWithOrWithoutSeams) {
  const build::Placed placed;
  const pushed_option splines("split_periodic_splines", 1);
  for (const Seams seams : {Seams::with, Seams::without}) {
    // The counts include flat faces. The cylinder gives two halves and two caps, the cone two
    // halves and a base, the sphere two halves. The torus is closed both ways and gives four
    // pieces, and the tube gives two.
    const std::pair<BODY*, size_t> cases[] = {
        {build::cylinder(1, 2, seams), 4},
        {build::cone(1, 2, seams), 3},
        {build::sphere(2, seams), 2},
        {build::torus(3, 1, seams), 4},
        {seams == Seams::with ? build::patch(tube(), tube().param_range())
                              : build::band(tube(), 0, {0, 1}),
         2}};
    for (const auto& [body, faces] : cases) {
      SCOPED_TRACE(testing::Message()
                   << build::firstFace(body)->geometry()->type_name() << int(seams));
      // The bodies are built together but kept one at a time here. A fatal assertion in this loop
      // would leave the later ones without an owner, which is why the checks are EXPECT.
      const double area = ent_area_prop(keep(body));
      const outcome split = api_split_periodic_faces(body);
      EXPECT_TRUE(split.ok()) << split.text();
      EXPECT_EQ(facesOf(body).size(), faces);
      EXPECT_NEAR(ent_area_prop(body), area, 1e-5);
      EXPECT_TRUE(checksClean(body));
      // A coedge whose partner lies on the same face is a seam, and none may remain after the
      // halving.
      for (const COEDGE* c : coedgesOf(body))
        EXPECT_FALSE(c->partner() && c->partner()->face() == c->face());
    }
  }
}

TEST_F(Edits, ASeamThatStraysWithinItsVerticesStillCountsAsTheCut) {
  BODY* body = keep(build::cylinder(1, 2));
  for (EDGE* edge : edgesOf(body)) {
    // Of the cylinder's edges the seam is the straight one; the cast gives null for the rims.
    auto* seam = as<STRAIGHT>(edge->geometry());
    if (!seam) continue;
    straight& line = seam->equation_for_update();
    // With the axis through the origin, the cross product points along the tangent, so the line
    // tilts sideways by 1e-4 per unit of length. Normalising keeps the direction a unit vector.
    line.direction =
        normalise(line.direction + 1e-4 * cross(line.direction, line.root_point.vector()));
    // Tolerances take up the tilt before the split, so that it meets a stray seam whose ends are
    // covered.
    cover_gaps(*edge);
  }
  EXPECT_TRUE(api_split_periodic_faces(body).ok());
  // Two halves and two caps; four half rims and two straight edges; four vertices. The stray seam
  // serves as one of the two cuts, so a third straight edge would show up here.
  EXPECT_EQ(countsOf(body), (Counts{4, 6, 4}));
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Edits, ARingCutMakesTwoFacesAndCleaningUndoesIt) {
  for (const Seams seams : {Seams::with, Seams::without}) {
    for (BODY* body :
         {build::cylinder(1, 2, seams), build::cone(1, 2, seams), build::sphere(2, seams)}) {
      SCOPED_TRACE(testing::Message() << countsOf(body)[0] << " faces, seams " << int(seams));
      const Counts before = countsOf(keep(body));
      const double volume = ent_volume(body);
      EXPECT_TRUE(api_split_face_at_fraction(build::firstFace(body), split_at_u, 0.4).ok());
      // One face more: the ring closes on itself and parts the first face in two.
      EXPECT_EQ(facesOf(body).size(), before[0] + 1);
      EXPECT_TRUE(checksClean(body));
      EXPECT_TRUE(api_clean_body(body).ok());
      EXPECT_EQ(countsOf(body), before);
      EXPECT_NEAR(ent_volume(body), volume, 1e-5);
      EXPECT_TRUE(checksClean(body));
    }
  }
}

TEST_F(Edits, ACutGoesRoundHolesAndSharesOutTheOthers) {
  // One hole in the middle and one on either side of it, so that a cut near the middle leaves a
  // whole hole to each part.
  const std::vector<ZEQpar_box> holes{{{0.4, 0.6}, ZEQinterval(0.4, 0.6)},
                                      {{0.1, 0.2}, ZEQinterval(0.1, 0.2)},
                                      {{0.8, 0.9}, ZEQinterval(0.1, 0.2)}};
  // At 0.5 the cut crosses the middle hole, and at 0.4 it runs along the hole's side. Both must
  // give the same two stretches, from 0 to 0.4 and from 0.6 to 1.
  for (const double u : {0.5, 0.4}) {
    BODY* body = keep(build::patch(build::wave(), {{0, 1}, ZEQinterval(0, 1)}, holes));
    FACE* face = build::firstFace(body);
    new ATTRIB_RGB(face, {0, 1, 0});
    const std::vector<ZEQinterval> inside = sg_trim_curves_to_face(face, split_at_u, u);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_NEAR(inside[0].end_pt(), 0.4, 1e-7);
    EXPECT_NEAR(inside[1].start_pt(), 0.6, 1e-7);
    // u = 1 is the border of the face, so there is nothing to cut off and no face is made.
    EXPECT_TRUE(sg_split_face_at_parameter(face, split_at_u, 1).empty());

    const std::vector<FACE*> made = sg_split_face_at_parameter(face, split_at_u, u);
    ASSERT_EQ(made.size(), 1u);
    // The middle hole becomes part of the two outlines. Each part then has its outline and one
    // whole hole, which makes two loops.
    EXPECT_EQ(loopsOf(face).size(), 2u);
    EXPECT_EQ(loopsOf(made[0]).size(), 2u);
    EXPECT_TRUE(find_attrib<ATTRIB_RGB>(made[0]));
    EXPECT_TRUE(checksClean(body));

    const double area = ent_area_prop(body);
    trim_body_faces(body);
    for (EDGE* edge : edgesOf(body)) trim_edge_geom(edge);
    // The surface spanned 1 in u before trimming. The wider part of a cut at 0.4 spans 0.6, so 0.7
    // holds whichever part `face` has become.
    EXPECT_LT(face->geometry()->equation().param_range_u().length(), 0.7);
    EXPECT_NEAR(ent_area_prop(body), area, 1e-5);
    EXPECT_TRUE(checksClean(body));
  }
}

TEST_F(Edits, CreasesSplitFacesAndEdges) {
  BODY* body = keep(build::patch(tube(), tube().param_range()));
  ENTITY_LIST pieces;
  ASSERT_TRUE(api_split_face_at_disc(build::firstFace(body), pieces).ok());
  EXPECT_EQ(pieces.count(), 4);
  // An open square tube has four walls, four upright edges and four at each end, and eight
  // corners. The closing edge is shared by the first wall and the last.
  EXPECT_EQ(countsOf(body), (Counts{4, 12, 8}));
  EXPECT_TRUE(checksClean(body));

  BODY* band = keep(build::band(tube(), 0, {0, 1}));
  ENTITY_LIST edges;
  for (EDGE* edge : edgesOf(band)) EXPECT_TRUE(api_split_edge_at_disc(edge, edges).ok());
  // Each rim has creases at u = 1, 2 and 3 between its ends, so the two rims add six pieces. The
  // list gathers over both calls and does not count the two original edges.
  EXPECT_EQ(edges.count(), 6);
  EXPECT_TRUE(checksClean(band));
}

TEST_F(Edits, AnUnhookedFaceSharesNothingWithItsBody) {
  BODY *body = cube(), *loose = nullptr;
  ASSERT_TRUE(api_unhook_face(build::firstFace(body), loose).ok());
  // The loose face has its own four edges and vertices, while the body still has all 12 and 8. The
  // ones they had in common were therefore doubled.
  EXPECT_EQ(countsOf(keep(loose)), (Counts{1, 4, 4}));
  EXPECT_EQ(countsOf(body), (Counts{5, 12, 8}));
  for (const VERTEX* vertex : verticesOf(loose)) EXPECT_EQ(facesOf(vertex).size(), 1u);
  for (BODY* open : {body, loose}) {
    // With a face gone, neither shell bounds a solid, so the faces are made double sided before
    // the check.
    for (FACE* face : facesOf(open)) face->set_sides(DOUBLE_SIDED);
    EXPECT_TRUE(checksClean(open));
  }
  for (FACE* face : facesOf(body)) {
    // Checked before each removal, with five faces down to one, so that no stage in between is
    // left broken. The last face takes the lump with it.
    EXPECT_TRUE(checksClean(body));
    EXPECT_TRUE(api_remove_face(face).ok());
  }
  EXPECT_FALSE(body->lump());
}

TEST_F(Edits, SeparationKeepsAVoidWithItsSolid) {
  BODY* body = cube();
  // One shell now holds three pieces that do not touch: the cube, the outside of the hollow box
  // and the wall of its void.
  pourInto(body, keep(build::hollowBox({2, 0, 0}, {5, 3, 3}, 1)));
  std::vector<BODY*> bodies;
  ASSERT_TRUE(api_separate_body(body, bodies).ok());
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], body);
  // 3 * 3 * 3 less the void of 1 gives 26. A void split off as a body of its own would give three
  // bodies, or 27 here.
  EXPECT_NEAR(ent_volume(keep(bodies[1])), 26, 1e-9);
  EXPECT_EQ(shellsOf(bodies[1]).size(), 2u);
  for (const BODY* piece : bodies) EXPECT_TRUE(checksClean(piece));
}

/// Unit squares in the plane z = 0: two that share an edge, one that shares a corner with the
/// first, and one apart.
const std::vector<ZEQposition> kSquareCorners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                              {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0},
                                              {5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}};
// The numbers index the corners above. kAtCorner meets kFirst at corner 2 alone, but shares the
// whole edge from 2 to 5 with kBeside.
const build::Facet kFirst{{0, 1, 2, 3}}, kBeside{{1, 4, 5, 2}}, kAtCorner{{2, 5, 6, 7}},
    kApart{{8, 9, 10, 11}};

/// Gives each face of the body a shell and a lump of its own, as one-face sheets have them.
void giveEachFaceALump(BODY& body) {
  // Collected first, because the loops below empty the shells through which the faces are found.
  const std::vector<FACE*> faces = facesOf(&body);
  // The lists are copied, since the lumps and shells are lost while the loops run over them.
  for (LUMP* lump : lumpsOf(body).to_vector()) {
    for (SHELL* shell : shellsOf(*lump).to_vector()) {
      // The shell drops its faces before it is lost, as the new shells take them over. Edges and
      // vertices that the faces share stay shared, which is what joins the lumps afterwards.
      shell->set_face(nullptr);
      shell->lose();
    }
    lump->lose();
  }
  std::vector<LUMP*> lumps;
  for (FACE* face : faces) {
    auto* shell = new SHELL;
    set_faces(*shell, {face});
    lumps.push_back(new LUMP(shell));
  }
  set_lumps(body, lumps);
}

TEST_F(Edits, SeparationKeepsLumpsThatAnEdgeOrAVertexJoinsInOneBody) {
  const struct {
    const char* joined;
    std::vector<build::Facet> facets;
    // Expected faces of each resulting body, in order. As each face has a lump of its own, these
    // are the lump counts too.
    std::vector<size_t> facesOfBodies;
  } cases[] = {
      {"by an edge", {kFirst, kBeside}, {2}},
      {"by a vertex", {kFirst, kAtCorner}, {2}},
      {"through another", {kAtCorner, kApart, kBeside, kFirst}, {3, 1}},
      {"not at all", {kFirst, kApart}, {1, 1}},
  };
  for (const auto& [joined, facets, facesOfBodies] : cases) {
    SCOPED_TRACE(joined);
    BODY* body = keep(build::polyhedron(kSquareCorners, facets));
    giveEachFaceALump(*body);
    std::vector<BODY*> bodies;
    ASSERT_TRUE(api_separate_body(body, bodies).ok());
    ASSERT_EQ(bodies.size(), facesOfBodies.size());
    EXPECT_EQ(bodies[0], body);
    for (size_t i = 0; i < bodies.size(); ++i) {
      // The first body is the one already kept; keeping it again would lose it twice.
      if (i > 0) keep(bodies[i]);
      EXPECT_EQ(facesOf(bodies[i]).size(), facesOfBodies[i]);
      EXPECT_EQ(lumpsOf(bodies[i]).size(), facesOfBodies[i]);
      EXPECT_TRUE(checksClean(bodies[i]));
    }
  }
}

TEST_F(Edits, AFaceTakenOutOfItsShellMakesABodyThatSharesNothingWithTheRest) {
  BODY* body = keep(build::polyhedron(kSquareCorners, {kFirst, kBeside, kAtCorner}));
  FACE* taken = facesOf(body)[1];
  std::vector<FACE*> rest = facesOf(body);
  std::erase(rest, taken);
  set_faces(*body->lump()->shell(), rest);
  // The face still refers to its old shell and to the face that followed it there. Both links are
  // cut so that it is handed over on its own.
  taken->set_shell(nullptr);
  taken->set_next(nullptr);

  BODY* alone = nullptr;
  ASSERT_TRUE(api_mk_by_faces({taken}, alone).ok());
  keep(alone);
  EXPECT_EQ(countsOf(alone), (Counts{1, 4, 4}));
  // The two squares left meet at one corner: eight edges, and 4 + 4 - 1 = 7 vertices.
  EXPECT_EQ(countsOf(body), (Counts{2, 8, 7}));
  const ENTITY_LIST left(verticesOf(body));
  for (const VERTEX* vertex : verticesOf(alone)) EXPECT_FALSE(left.contains(vertex));
  // A second coedge would mean that the edge is still tied to a face of the old body.
  for (const EDGE* edge : edgesOf(alone)) EXPECT_EQ(coedgesOf(*edge).count(), 1);
  EXPECT_TRUE(checksClean(body));
  EXPECT_TRUE(checksClean(alone));
}

TEST_F(Edits, CubesThatShareAnEdgeAreUnstitched) {
  BODY* body = cube();
  pourInto(body, keep(build::box({1, 1, 0}, {2, 2, 1})));
  std::vector<EDGE*> twins = edgesOf(body);
  // The cubes touch along the upright line through (1, 1), and each brings its own edge there. The
  // common midpoint finds the two.
  std::erase_if(twins, [](const EDGE* e) { return !same_point(e->mid_pos(), {1, 1, 0.5}); });
  const bool alike = same_point(twins[0]->start_pos(), twins[1]->start_pos());
  std::vector<COEDGE*> ring = coedgesOf(twins[0]);
  for (COEDGE* coedge : coedgesOf(twins[1])) {
    // The coedge is about to refer to the first twin. If that runs the other way, the sense must
    // flip for the loop to keep its direction.
    if (!alike) coedge->set_sense(opposite(coedge->sense()));
    // Inserting at the second place puts the second cube's coedges between the first cube's two:
    // a0, a1 becomes a0, c0, a1 and then a0, c1, c0, a1. Each cube's pair thus stays together
    // round the edge.
    ring.insert(ring.begin() + 1, coedge);
  }
  for (VERTEX* old : verticesOf(twins[1])) {
    // Matched by position, as the twins may run in opposite directions.
    VERTEX* shared =
        same_point(old->position(), twins[0]->start_pos()) ? twins[0]->start() : twins[0]->end();
    // Other edges of the second cube end at the old vertex as well, so every edge of the body is
    // looked at before the vertex is lost.
    for (EDGE* edge : edgesOf(body)) {
      if (edge->start() == old) edge->set_start(shared);
      if (edge->end() == old) edge->set_end(shared);
    }
    old->lose();
  }
  set_partner_ring(*twins[0], ring);
  twins[1]->lose();

  unstitched_bodies pieces;
  ASSERT_TRUE(api_unstitch_nonmani(body, pieces).ok());
  EXPECT_EQ(pieces.solids, body);
  // Two complete cubes. Joined, they had 23 edges and 14 vertices, so the shared edge and its two
  // ends have been doubled.
  EXPECT_EQ(countsOf(body), (Counts{12, 24, 16}));
  ASSERT_EQ(lumpsOf(body).size(), 2u);
  for (const LUMP* lump : lumpsOf(body)) EXPECT_NEAR(ent_volume(lump), 1, 1e-9);
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Edits, CleaningSparesMarkedEdges) {
  BODY* body = cube();
  ASSERT_TRUE(api_split_face_at_fraction(build::firstFace(body), split_at_v, 0.5).ok());
  for (EDGE* edge : edgesOf(body)) new NO_MERGE_ATTRIB(edge);
  EXPECT_TRUE(api_clean_body(body).ok());
  // The halved face adds one face, three edges and two vertices to the cube's {6, 12, 8}. With its
  // edges marked, cleaning must leave all of them.
  EXPECT_EQ(countsOf(body), (Counts{7, 15, 10}));
  EXPECT_TRUE(api_remove_no_merge_attrib(ENTITY_LIST(edgesOf(body))).ok());
  EXPECT_TRUE(api_clean_body(body).ok());
  EXPECT_EQ(countsOf(body), (Counts{6, 12, 8}));
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Edits, AShortEdgeLeavesATolerantVertex) {
  // The cut corner leaves an edge of about 1.4e-4, below the limit of 1e-3. The sheet starts with
  // five edges and five vertices, and loses one of each.
  BODY* body =
      keep(build::sheet({{{0, 0, 0}, {10, 0, 0}, {10, 9.9999, 0}, {9.9999, 10, 0}, {0, 10, 0}}}));
  ENTITY_LIST listed, left;
  EXPECT_TRUE(api_detect_short_edges(body, listed, 1e-3, detect_only).ok());
  EXPECT_EQ(listed.count(), 1);
  EXPECT_TRUE(api_detect_short_edges(body, left, 1e-3, detect_and_remove).ok());
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(countsOf(body), (Counts{1, 4, 4}));
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Edits, ASliverIsZippedUpEvenWhereItsSidesAreCutUnevenly) {
  for (const bool uneven : {false, true}) {
    BODY* body = cube();
    // Splits a strip 4e-4 wide off a unit face, narrower than the 1e-3 asked for below.
    ASSERT_TRUE(api_split_face_at_fraction(build::firstFace(body), split_at_u, 4e-4).ok());
    ENTITY_LIST listed, left;
    EXPECT_TRUE(api_detect_sliver_faces(body, listed, 1e-3, detect_only).ok());
    ASSERT_EQ(listed.count(), 1);
    double fraction = 0.3;
    for (EDGE* edge : edgesOf(listed[0])) {
      // The length picks the strip's two long sides and passes over its ends. The fraction grows
      // with each cut, to 0.35 and then 0.4, so the two cuts do not face each other.
      if (uneven && edge->length() > 0.5)
        split_edge_at(*edge, {edge->param_range().interpolate(fraction += 0.05)});
    }
    EXPECT_TRUE(api_detect_sliver_faces(body, left, 1e-3, detect_and_remove).ok());
    EXPECT_TRUE(left.empty());
    // When zipped, the two sides become one edge that carries the cuts of both. Two cuts add two
    // edges and two vertices to the cube's 12 and 8.
    EXPECT_EQ(countsOf(body), (uneven ? Counts{6, 14, 10} : Counts{6, 12, 8}));
    EXPECT_TRUE(is_closed_solid_body(body));
    EXPECT_NEAR(ent_volume(body), 1, 1e-3);
    EXPECT_TRUE(checksClean(body));
  }
}

TEST_F(Edits, AnEdgeOverAPoleIsSplitThere) {
  BODY* body = keep(build::sheet({build::rectangle(0, 0, 1, 1)}));
  FACE* face = build::firstFace(body);
  // The flat outline goes before the surface is changed, since its edges do not lie on the sphere.
  remove_loop(face->loop());
  face->set_geometry(make_surface(sphere({0, 0, 0}, 1)));
  // A great circle in the plane y = 0. It starts and ends at (-1, 0, 0) and passes over both
  // poles, so two cuts make three edges.
  EDGE* rim = build::edge(ellipse({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), {-kPi, kPi});
  set_loops(*face, {new LOOP});
  set_coedges(*face->loop(), {new COEDGE(rim, FORWARD)});
  EXPECT_TRUE(api_split_edges_at_poles(body).ok());
  EXPECT_EQ(edgesOf(body).size(), 3u);
  // The circle bounds half of the unit sphere, whose whole area is 4 * pi.
  EXPECT_NEAR(ent_area_prop(body), 2 * kPi, 1e-5);
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Edits, ACutInAClosedEdgeThatItsLoopRunsBothWaysLeavesBothPiecesAtItsVertex) {
  // A slit round a whole circle: the loop goes round one way and back the other, so that the two
  // pieces meet the vertex in separate fans.
  BODY* body = keep(build::sheet({build::rectangle(-2, -2, 2, 2)}));
  FACE* face = build::firstFace(body);
  remove_loop(face->loop());
  EDGE* slit = build::edge(ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), {-kPi, kPi});
  set_loops(*face, {new LOOP});
  set_coedges(*face->loop(), {new COEDGE(slit, FORWARD), new COEDGE(slit, REVERSED)});
  VERTEX* vertex = slit->start();
  ASSERT_EQ(slit->end(), vertex);
  // Parameter 0 is the point (1, 0, 0), opposite the vertex at (-1, 0, 0), so each piece has one
  // end at the old vertex.
  const std::vector<EDGE*> pieces = split_edge_at(*slit, {0});
  ASSERT_EQ(pieces.size(), 1u);
  // The walk round the vertex has to find both pieces, although no fan leads from one to the
  // other.
  EXPECT_THAT(edgesOf(vertex), testing::UnorderedElementsAre(slit, pieces[0]));
}

}  // namespace
