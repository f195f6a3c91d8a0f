/*
 * Builds small bodies with one defect each, runs a repair on them and checks what remains: counts
 * of faces, edges and vertices, the checker's verdict and, in places, length, area or volume. The
 * helpers at the top make the raw material, such as splines from control points, sheets from loose
 * edges, reversed curves and doubled vertices. sheetWithin links edges into a loop without making
 * them share vertices, so several tests merge the vertices before they run the repair they are
 * about. The fixtures are all aliases of ScratchEntities and differ only in the name their tests
 * are grouped under.
 */
#include <numbers>

#include "kernel/attributes/named.h"
#include "kernel/checks/geometry_check.h"
#include "kernel/edits/make.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/spl_sur.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/pcurves.h"
#include "kernel/topology/walk.h"
#include "qe_edgeutl.h"
#include "qe_facetag.h"
#include "qe_postprocessutil.h"
#include "qe_vertexutil.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "support/kernel/scratch.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using SmallFeatures = ScratchEntities;
using RedundantVertices = ScratchEntities;
using DuplicateVertices = ScratchEntities;
using Forms = ScratchEntities;
using Curves = ScratchEntities;
using Surfaces = ScratchEntities;
using Wires = ScratchEntities;

using build::firstFace;
using build::rectangle;
constexpr double kPi = std::numbers::pi;

// Makes a new utility for each call, so nothing that one repair keeps in it reaches the next.
Qe_PostProcessUtil repairs(BODY* body) { return Qe_PostProcessUtil(tagOf(body)); }
BODY* square() { return build::sheet({rectangle(0, 0, 10, 10)}); }

// Makes a clamped cubic whose end knots count fourfold and whose inner knots are whole numbers, so
// n points give a parameter range from 0 to n - 3. Four points yield 0,0,0,0,1,1,1,1, and six
// yield 0,0,0,0,1,2,3,3,3,3. It takes at least four points, since with three all knots are 0 and
// the range is empty.
intcurve cubic(const std::vector<ZEQposition>& points) {
  std::vector<double> knots(3, 0);
  for (size_t i = 0; i + 2 < points.size(); ++i) knots.push_back(double(i));
  knots.insert(knots.end(), 3, knots.back());
  return intcurve(bs3_curve_from_ctrlpts(3, points, {}, knots));
}

/// A planar sheet within these edges, which follow one another.
BODY* sheetWithin(const std::vector<EDGE*>& edges) {
  std::vector<COEDGE*> coedges;
  // Each coedge starts out FORWARD, so a caller that passes one edge twice has to reverse one of
  // the two itself.
  for (EDGE* edge : edges) coedges.push_back(new COEDGE(edge, FORWARD));
  // The plane is z = 0. For edges that leave it, the caller has to put another surface on the face
  // afterwards.
  auto* face = new FACE(new LOOP, nullptr, make_surface(plane({}, {0, 0, 1})));
  face->set_sides(DOUBLE_SIDED);
  set_coedges(*face->loop(), coedges);
  return new BODY(new LUMP(new SHELL(face)));
}

// The direction has unit length, so the parameter measures distance from `from`. The two points
// must differ, or there is no direction.
EDGE* line(const ZEQposition& from, const ZEQposition& to) {
  return build::edge(straight(from, normalise(to - from)), {0, distance(from, to)});
}

/// The same edge, against a curve that runs the other way.
void reverseCurveUnder(EDGE& edge) {
  // The range is read first and set back unchanged. If the edge covers 0 to 10, the negated curve
  // has that stretch at -10 to 0, and the reversed sense makes it 0 to 10 again as seen from the
  // edge.
  const ZEQinterval range = edge.param_range();
  edge.set_geometry(make_curve(edge.geometry()->equation().make_copy()->negate()));
  edge.set_sense(opposite(edge.sense()));
  edge.set_param_range(range);
}

/// Gives the coedge a start vertex of its own, `shift` away.
VERTEX* unshareStart(COEDGE& coedge, const ZEQvector& shift = {}) {
  VERTEX* shared = coedge.start();
  auto* own = new VERTEX(new APOINT(shared->position() + shift));
  // A coedge that runs against its edge starts at the edge's end, so the sense decides which end
  // gets the new vertex.
  coedge.sense() == FORWARD ? coedge.edge()->set_start(own) : coedge.edge()->set_end(own);
  own->set_edge(coedge.edge());
  // The shared vertex may have pointed back to the edge that has just left it. The previous edge
  // in the loop still ends there and takes that place.
  shared->set_edge(coedge.previous()->edge());
  return own;
}

// The edge must lie on an INTCURVE. Call this again after a repair, which may have given the edge
// another curve.
const intcurve& splineOf(const EDGE* edge) { return as<INTCURVE>(edge->geometry())->equation(); }

TEST_F(SmallFeatures, ATinyChamferGoesByEitherRoute) {
  for (const bool ownCollapse : {true, false}) {
    BODY* body =
        build::sheet({{{0, 0, 0}, {10, 0, 0}, {10, 10 - 1e-6, 0}, {10 - 1e-6, 10, 0}, {0, 10, 0}}});
    // The chamfer is 1e-6 times the root of 2 long, about 1.4e-6, well below the limit of 1e-4.
    // With it gone, four of the five edges are left.
    repairs(body).removeSmallEdges(1e-4, ownCollapse);
    EXPECT_EQ(edgesOf(body).size(), 4u);
    if (ownCollapse) {
      // It leaves the gap for the standard repair to cover.
      for (VERTEX* vertex : verticesOf(body)) cover_gaps(*vertex);
    }
    EXPECT_TRUE(checksClean(body));
  }
}

TEST_F(SmallFeatures, AnEdgeInsideItsVerticesGoes) {
  BODY* body = build::box({0, 0, 0}, {10, 10, 10});
  EDGE* tiny = edgesOf(body).front();
  split_edge_at(*tiny, {0.01});
  TVERTEX* wide = nullptr;
  api_replace_vertex_with_tvertex(tiny->start(), wide);
  // The split leaves `tiny` 0.01 long. A start vertex with a tolerance of 0.02 reaches beyond its
  // far end, so the whole edge lies inside the vertex. The split made 13 edges of the 12, and the
  // repair must bring 12 back.
  wide->set_tolerance(0.02);
  repairs(body).removeSmallTolerantEdges();
  EXPECT_TRUE(tiny->is_lost());
  EXPECT_EQ(edgesOf(body).size(), 12u);
  EXPECT_TRUE(checksClean(body));
}

TEST_F(SmallFeatures, TheLastEdgeOfAFaceTakesTheFaceAlong) {
  BODY* body = build::cylinder(1e-5, 1, build::Seams::without);
  Qe_EdgeProcessor::removeEdge(tagOf(edgesOf(body).front()), false);
  // Without seams the cylinder has three faces and four loops: one for each cap and two on the
  // side. With one rim its cap goes, along with the cap's loop and that rim's loop on the side,
  // which leaves two of each.
  EXPECT_EQ(facesOf(body).size(), 2u);
  EXPECT_EQ(loopsOf(body).size(), 2u);
}

TEST_F(SmallFeatures, AnEdgeThatEndsAtTheCollapsedVertexOutsideItsLoopFollowsIt) {
  // A damaged square: its far side ends at the vertex where a short edge ends, though the loop
  // does not lead it there.
  BODY* body = square();
  EDGE* tiny = edgesOf(body).front();
  split_edge_at(*tiny, {0.01});
  VERTEX* gone = tiny->end();
  const std::vector<EDGE*> edges = edgesOf(body);
  // After the split there are five edges. `tiny` and its two neighbours touch one of its ends, so
  // two edges qualify, and either would serve.
  const auto far = std::ranges::find_if(edges, [&](const EDGE* edge) {
    return edge->start() != tiny->start() && edge->end() != tiny->start() &&
           edge->start() != gone && edge->end() != gone;
  });
  (*far)->set_end(gone);
  Qe_EdgeProcessor::removeEdge(tagOf(tiny), false);
  ASSERT_TRUE(gone->is_lost());
  // Visits all edges, not just the neighbours of `tiny`, because `far` names the deleted vertex
  // only through its own end pointer.
  for (const EDGE* edge : edgesOf(body)) {
    EXPECT_FALSE(edge->start()->is_lost() || edge->end()->is_lost());
  }
}

TEST_F(SmallFeatures, AThinStripCollapsesIntoItsNeighbour) {
  // A prism on a square with a corner cut off.
  constexpr double kCut = 1e-4;
  std::vector<ZEQposition> points{
      {0, 0, 0}, {10, 0, 0}, {10, 10 - kCut, 0}, {10 - kCut, 10, 0}, {0, 10, 0}};
  std::vector<build::Facet> facets{{{4, 3, 2, 1, 0}}, {{5, 6, 7, 8, 9}}};
  for (int i = 0; i < 5; ++i) {
    points.push_back(points[i] + ZEQvector(0, 0, 10));
    facets.push_back({{i + 5, i, (i + 1) % 5, (i + 1) % 5 + 5}});
  }
  BODY* body = build::polyhedron(points, facets);
  // The two caps come first, so side i is face i + 2. The cut corner lies between points 2 and 3,
  // which makes its side face 4.
  FACE* strip = facesOf(body)[4];
  // The strip is kCut times the root of 2 wide, about 1.41e-4, so it is too wide for a limit of
  // 1e-4 and thin for 1e-3. The face before it is nearly 10 wide and must be refused at either.
  EXPECT_FALSE(IsThinStripFace(strip, 1e-4));
  EXPECT_FALSE(IsThinStripFace(facesOf(body)[3], 1e-3));
  ASSERT_TRUE(IsThinStripFace(strip, 1e-3));
  ASSERT_TRUE(CollapseThinStripFace(strip, 1e-3));
  EXPECT_EQ(facesOf(body).size(), 6u);
  // The prism had 15 edges. Only the long edge between the strip and its neighbour goes; the two
  // short ones stay and now bound the neighbour.
  EXPECT_EQ(edgesOf(body).size(), 14u);
  EXPECT_TRUE(checksClean(body));
  EXPECT_NEAR(ent_volume(body), 1000, 0.01);

  body = build::polyhedron(points, facets);
  repairs(body).removeSliverFaces(1e-3, false);
  EXPECT_EQ(facesOf(body).size(), 6u);
  EXPECT_TRUE(checksClean(body));
}

TEST_F(RedundantVertices, ASplitSideIsJoinedUnlessALayerNeedsIt) {
  const build::Polygon corners{{0, 0, 0}, {4, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  BODY* body = build::sheet({corners});
  const std::vector<EDGE*> edges = edgesOf(body);
  // The two pieces, 4 and 6 long, now lie on curves that run opposite ways, so joining them must
  // also reconcile the directions.
  reverseCurveUnder(*edges[0]);
  // Noted before the repair, which takes these two away. The order counts too: the vertex is
  // reported first, then the edge that is absorbed.
  const std::vector<ENTITY*> expected{edges[0]->end(), edges[1]};
  std::vector<ENTITY*> replaced;
  // The listener writes to `replaced` by reference, so the vector is declared first and outlives
  // it.
  const ZEQCEventBus::Subscription listener([&](const KVOREvent& event) {
    replaced.push_back(KVORQelmEntityUtils::GetExporterEntity(event.source));
  });
  Qe_VertexUtil(body).removeRedundantVertices();
  EXPECT_EQ(replaced, expected);
  EXPECT_DOUBLE_EQ(edges[0]->length(), 10);
  EXPECT_TRUE(checksClean(body));

  body = build::sheet({corners});
  // A layer attribute on just one of the two pieces is enough to keep them apart.
  api_add_generic_named_attribute(edgesOf(body)[1], "ATTRIB_XQELM_LAYER", 7);
  Qe_VertexUtil(body).removeRedundantVertices();
  EXPECT_EQ(edgesOf(body).size(), 5u);
}

TEST_F(RedundantVertices, ArcsJoinAcrossTheirSeam) {
  const ellipse circle({}, {0, 0, 1}, {3, 0, 0});
  for (const bool reversed : {false, true}) {
    // Both arcs span 30 degrees at radius 3 and are half of pi long. They meet at (-3, 0, 0),
    // which is parameter pi for the first and -pi for the second, so joining them has to bridge a
    // jump of a full turn. The result is pi long.
    EDGE* first = build::edge(circle, {kPi * 5 / 6, kPi});
    EDGE* second = build::edge(circle, {-kPi, -kPi * 5 / 6});
    if (reversed) reverseCurveUnder(*first);
    BODY* body = sheetWithin({first, second, line(second->end_pos(), first->start_pos())});
    // Each edge came with end vertices of its own. The join needs a vertex that both arcs share,
    // so the merge runs first.
    Qe_VertexUtil(body).remDuplVerticesByReplaceVert();
    Qe_VertexUtil(body).removeRedundantVertices();
    EXPECT_EQ(edgesOf(body).size(), 2u);
    EXPECT_NEAR(first->length(), kPi, 1e-9);
    EXPECT_TRUE(checksClean(body));
  }
}

TEST_F(DuplicateVertices, ADoubledCornerIsMergedByEachRepair) {
  const std::function<void(BODY*)> steps[] = {
      [](BODY* body) { Qe_VertexUtil(body).remDuplVerticesByReplaceVert(); },
      [](BODY* body) { Qe_VertexUtil(body).remDuplVerticesByChangeVertGeom(); },
      [](BODY* body) { repairs(body).FixError_VTX_NOT_SHARED(); }};
  for (const auto& step : steps) {
    for (BODY* body : {square(), build::box({0, 0, 0}, {1, 1, 1})}) {
      const size_t corners = verticesOf(body).size();
      // The corners were counted before this, so an equal count afterwards means that the extra
      // vertex is gone. On the box three edges meet at the corner: one gets the new vertex and two
      // keep the old one.
      unshareStart(*firstFace(body)->loop()->start());
      step(body);
      EXPECT_EQ(verticesOf(body).size(), corners);
      EXPECT_TRUE(checksClean(body));
    }
  }
}

TEST_F(DuplicateVertices, TolerantVerticesMergeOrMoveApart) {
  for (const bool mayMove : {false, true}) {
    const KVORScopedOption option(Qe_OptionDoc::ChangeVertexGeom, KVORValue(mayMove));
    // Two triangles 0.008 apart, one with a corner that strays towards the other.
    BODY* body = build::polyhedron(
        {{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0.008, 0, 0}, {1, 0, 0}, {0.008, 1, 0}},
        {{{0, 1, 2}}, {{3, 4, 5}}});
    VERTEX* stray = verticesOf(body).front();
    // The corner moves 0.005 while its edges stay, so cover_gaps must give it a tolerance of about
    // that size. The other triangle's corner is only 0.008 - 0.005 = 0.003 away and falls within
    // it.
    stray->geometry()->set_coords({0.005, 0, 0});
    cover_gaps(*stray);
    Qe_VertexUtil(body).remDuplVerticesByChangeVertGeom();
    // With the option on, the two vertices are parted and all six remain; with it off, they become
    // one.
    EXPECT_EQ(verticesOf(body).size(), mayMove ? 6u : 5u);
    EXPECT_TRUE(checksClean(body));
  }
}

TEST_F(DuplicateVertices, ASlitBecomesOneEdgeWithTwoPartners) {
  BODY* body = build::sheet(
      {{{0, 0, 0}, {5, 0, 0}, {5, 4, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}});
  // The outline goes up to (5, 4, 0) and straight back, so edges 1 and 2 cover the same line.
  // Merging them turns seven edges into six, and the doubled corner at (5, 0, 0) turns seven
  // vertices into six.
  EDGE* back = edgesOf(body)[2];
  Qe_VertexUtil(body).remDuplVerticesByChangeVertGeom();
  EXPECT_EQ(edgesOf(body).size(), 6u);
  EXPECT_EQ(verticesOf(body).size(), 6u);
  ASSERT_EQ(coedgesOf(*back).count(), 2);
  EXPECT_NE(back->coedge()->sense(), back->coedge()->partner()->sense());
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Forms, FollowTheShapeOfACurve) {
  const auto loopSheet = [](const ZEQposition& beforeLast, const ZEQposition& last) {
    const intcurve rim = cubic({{0, 0, 0}, {1, 0, 0}, {3, 3, 0}, {-3, 3, 0}, beforeLast, last});
    // Marks the curve as open whatever its shape, so that its form has to be worked out anew from
    // its points.
    bs3_curve_set_open(rim.cur());
    auto* vertex = new VERTEX(new APOINT);
    return sheetWithin({new EDGE(vertex, vertex, make_curve(rim), FORWARD, rim.param_range())});
  };
  // The curve sets off along +x. `smooth` also arrives along +x and may be periodic, `corner`
  // arrives at a slant and is merely closed, and `ajar` stops 5e-4 short of its start.
  BODY *smooth = loopSheet({-1, 0, 0}, {}), *corner = loopSheet({-1, 1, 0}, {}),
       *ajar = loopSheet({-1, 1, 0}, {-5e-4, 0, 0});
  for (BODY* body : {smooth, corner, ajar}) {
    // The ends have to meet before the form can be closed, so this runs ahead of fixCurveForms.
    repairs(body).MakeCurvesClosed();
    repairs(body).fixCurveForms();
    EXPECT_TRUE(bs3_curve_closed(splineOf(edgesOf(body).front()).cur()));
    EXPECT_EQ(splineOf(edgesOf(body).front()).periodic(), body == smooth);
    EXPECT_TRUE(checksClean(body));
  }
}

TEST_F(Forms, FollowTheShapeOfASurface) {
  const std::vector<double> along{0, 0, 1, 1}, round{0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  std::vector<ZEQposition> net;
  // The points run fastest in v: six round the tube at z = 0, then six at z = 1. Each ring ends
  // where it began and in the same direction, so the surface is periodic in v and open in u.
  for (const double z : {0, 1})
    net.insert(net.end(), {{0, 0, z}, {1, 0, z}, {3, 3, z}, {-3, 3, z}, {-1, 0, z}, {0, 0, z}});
  const bs3_surface tube = bs3_surface_from_ctrlpts({1, 2, along}, {3, 6, round}, net, {});
  // Both marks are set contrary to the shape, so the repair has to correct one in each direction.
  bs3_surface_set_open_v(tube);
  bs3_surface_set_closed_u(tube);
  auto* face = new FACE(nullptr, nullptr, make_surface(spline(tube)));
  repairs(new BODY(new LUMP(new SHELL(face)))).fixSurfaceForms();
  const bs3_surface fixed = as<SPLINE>(face->geometry())->equation().sur();
  EXPECT_FALSE(bs3_surface_closed_u(fixed));
  EXPECT_TRUE(bs3_surface_periodic_v(fixed));
}

TEST_F(Curves, ALoopOrACuspIsFittedAway) {
  for (const bool cusp : {false, true}) {
    for (const bool reversed : {false, true}) {
      // Both coordinates of the derivative vanish at 0.5 for a reach of 4, which makes a cusp. The
      // x part there is 3 * (2 - reach / 2), so at 4.5 it is -0.75: the curve runs backwards for a
      // while and crosses itself.
      const double reach = cusp ? 4 : 4.5;
      intcurve faulty = cubic({{0, 0, 0}, {reach, 4, 0}, {4 - reach, 4, 0}, {4, 0, 0}});
      if (reversed) faulty.negate();
      EDGE* edge = build::edge(faulty, faulty.param_range());
      BODY* body = nullptr;
      api_make_ewire({edge}, body);
      // Makes sure that the input has the defect, or the test would pass without a repair.
      ASSERT_FALSE(d3_cu_check(faulty).empty());
      EXPECT_TRUE(cusp ? repairs(body).fixfreeCurveIrregularity()
                       : repairs(body).fixLeftOverCurveSelfInt());
      EXPECT_NE(splineOf(edge).cur(), faulty.cur());
      if (!cusp) {
        EXPECT_TRUE(d3_cu_check(splineOf(edge)).empty());
      }
      EXPECT_TRUE(checksClean(body));
    }
  }
  EXPECT_FALSE(repairs(build::box({0, 0, 0}, {1, 1, 1})).fixLeftOverCurveSelfIntTrim());
}

TEST_F(Curves, ADoubledControlPointIsMended) {
  const intcurve doubled =
      cubic({{0, 0, 0}, {1, -1, 0}, {2, -2, 0}, {2, -2, 0}, {3, -1, 0}, {4, 0, 0}});
  BODY* body =
      sheetWithin({build::edge(doubled, doubled.param_range()), line({4, 0, 0}, {0, 0, 0})});
  Qe_VertexUtil(body).remDuplVerticesByReplaceVert();
  repairs(body).fixCurveCntrlPntCoincidence();
  // The curve passed in keeps its doubled point, so the repair must put a new spline on the edge
  // rather than edit this one.
  EXPECT_FALSE(bs3_curve_check(doubled.cur()).empty());
  EXPECT_TRUE(bs3_curve_check(splineOf(edgesOf(body).front()).cur()).empty());
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Surfaces, AreExtendedUnderTheirEdges) {
  // The corners put every point at (u, v, u * v) for any width, so a wider patch simply continues
  // a narrower one.
  const auto bilinear = [](double width) {
    const std::vector<double> u{0, 0, width, width}, v{0, 0, 1, 1};
    const std::vector<ZEQposition> net{{0, 0, 0}, {0, 1, 0}, {width, 0, 0}, {width, 1, width}};
    return spline(bs3_surface_from_ctrlpts({1, 2, u}, {1, 2, v}, net, {}));
  };
  const std::function<void(BODY*)> steps[] = {
      [](BODY* body) { repairs(body).extendSplineSurf(true); },
      [](BODY* body) { repairs(body).extendSplineSurf(false); },
      [](BODY* body) { repairs(body).extendSplineSurf(firstFace(body)); }};
  for (const auto& step : steps) {
    BODY* body = build::patch(bilinear(1.2), bilinear(1.2).param_range());
    // The edges reach to u = 1.2 but the surface now ends at 1, so the repair has to add the
    // missing 0.2.
    firstFace(body)->set_geometry(make_surface(bilinear(1)));
    step(body);
    const surface& extended = firstFace(body)->geometry()->equation();
    EXPECT_GE(extended.param_range_u().end_pt(), 1.2);
    // The old part must not shift: 0.5 * 0.4 = 0.2.
    EXPECT_TRUE(same_point(extended.eval_position({0.5, 0.4}), {0.5, 0.4, 0.2}, 1e-12));
    EXPECT_TRUE(checksClean(body));
  }

  BODY* sound = build::patch(build::wave(), build::wave().param_range());
  // The pointer is kept because a surface that already reaches its edges must stay the same
  // object, not become an equal copy.
  const SURFACE* before = firstFace(sound)->geometry();
  repairs(sound).extendSplineSurf(true);
  repairs(sound).removeBadUVFaces();
  EXPECT_EQ(firstFace(sound)->geometry(), before);
}

TEST_F(Surfaces, OnlyASplineFaceWithoutWidthGoes) {
  EDGE* border = build::edge(*build::wave().v_param_line(0), {0, 1});
  BODY* body = sheetWithin({border, border});
  // The loop runs along the edge and back again, so it closes without enclosing anything.
  firstFace(body)->loop()->start()->set_sense(REVERSED);
  firstFace(body)->set_geometry(make_surface(build::wave()));
  repairs(body).removeBadUVFaces();
  EXPECT_TRUE(facesOf(body).empty());

  // The same sliver on its plane is no spline face, and stays.
  EDGE* side = line({0, 0, 0}, {4, 0, 0});
  BODY* flat = sheetWithin({side, side});
  firstFace(flat)->loop()->start()->set_sense(REVERSED);
  // Shows that this face has no width either, so it is the kind of surface that saves it.
  ASSERT_EQ(tagOf(firstFace(flat))->getSpan().vDomain().length(), 0);
  repairs(flat).removeBadUVFaces();
  EXPECT_EQ(facesOf(flat).size(), 1u);
}

TEST_F(Surfaces, OnAClosedSplineOnlyAFaceWithoutWidthGoes) {
  // Round z, a frustum from radius 3 at z = 0 over a slant of 5.
  const ZEQunit_vector slant = normalise(ZEQvector(0.2, 0, 1));
  const spline tube(std::make_shared<rot_spl_sur>(straight({3, 0, 0}, slant), ZEQposition(),
                                                  ZEQunit_vector(0, 0, 1), ZEQinterval(0, 5)));
  // The lateral area of a frustum is pi times the sum of its radii times the slant length. The
  // upper radius is 3 + 5 * 0.196 = 3.98, which gives about 109.7.
  const double lateral = kPi * (3 + 3 + 5 * slant.x) * 5;
  ASSERT_TRUE(tube.closed_v());

  // The seam twice, with nothing at the ends of the tube: a face of no width round it.
  const auto atTheSeam = [&] {
    EDGE* seam = build::edge(*tube.u_param_line(0), {0, 5});
    BODY* body = sheetWithin({seam, seam});
    FACE* face = firstFace(body);
    face->loop()->start()->next()->set_sense(REVERSED);
    face->set_geometry(make_surface(tube));
    // On the seam a point in space fits both ends of the v range, so pcurves are needed to say
    // which one is meant. They refer to the face's surface and can only be made once it is set.
    for (COEDGE* coedge : coedgesOf(face)) sg_add_pcurve_to_coedge(coedge);
    return body;
  };
  const struct {
    const char* name;
    BODY* body;
    bool kept;
  } cases[] = {{"all round, with a seam", build::patch(tube, tube.param_range()), true},
               {"all round, between two circles", build::band(tube, 1, {0, 5}), true},
               {"no width, at the seam", atTheSeam(), false}};
  for (const auto& [name, body, kept] : cases) {
    SCOPED_TRACE(name);
    const FACE* face = firstFace(body);
    const Gk_Span span = tagOf(face)->getSpan();
    // In the two whole faces v ends at the same place in space where it starts, yet the span must
    // show its full length. Only the sliver may come out with none.
    EXPECT_EQ(span.uDomain().length() > 0 && span.vDomain().length() > 0, kept);

    repairs(body).removeBadUVFaces();
    if (!kept) {
      EXPECT_TRUE(facesOf(body).empty());
      continue;
    }
    ASSERT_EQ(facesOf(body).size(), 1u);
    EXPECT_EQ(firstFace(body), face);
    EXPECT_NEAR(ent_area_prop(body), lateral, 1e-4 * lateral);
    EXPECT_TRUE(checksClean(body));
  }
}

/// The edges of `body` that end at `point`.
std::vector<EDGE*> edgesAt(const BODY* body, const ZEQposition& point) {
  std::vector<EDGE*> found;
  for (EDGE* edge : edgesOf(body)) {
    if (same_point(edge->start()->position(), point) || same_point(edge->end()->position(), point))
      found.push_back(edge);
  }
  return found;
}

TEST_F(DuplicateVertices, TwoCubesThatShareACornerKeepAnEdgeGroupEach) {
  const ZEQposition corner(10, 10, 10);
  BODY* first = build::box({0, 0, 0}, corner);
  BODY* second = build::box(corner, {20, 20, 20});
  const std::vector<EDGE*> a = edgesAt(first, corner), b = edgesAt(second, corner);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  // Exact comparison works because both boxes were built from the same `corner` value.
  VERTEX* shared = a[0]->start()->position() == corner ? a[0]->start() : a[0]->end();
  VERTEX* other = b[0]->start()->position() == corner ? b[0]->start() : b[0]->end();
  // Hangs the second cube's three edges on the first cube's vertex, which then joins two sets of
  // edges that have no face in common.
  Qe_EdgeProcessor::replaceVertex(other, shared, nullptr);

  const struct {
    EDGE* first;
    EDGE* second;
    bool same;
  } pairs[] = {{a[0], a[1], true},  {a[1], a[2], true},  {b[0], b[2], true},
               {a[0], b[0], false}, {b[1], a[2], false}, {a[0], nullptr, false}};
  for (const auto& [one, two, same] : pairs)
    EXPECT_EQ(Qe_EdgeProcessor::sameEdgeGroup(shared, one, two), same);
  // The vertex keeps one edge for each group, not one for each of its six edges.
  ASSERT_EQ(shared->count_edges(), 2);

  // Any edge of a group names it, not just the one the vertex holds. Once the first cube's group
  // is gone, asking again with another of its edges finds nothing.
  EXPECT_TRUE(Qe_EdgeProcessor::removeEdgeGroup(shared, a[1]));
  ASSERT_EQ(shared->count_edges(), 1);
  EXPECT_TRUE(Qe_EdgeProcessor::sameEdgeGroup(shared, shared->edge(0), b[1]));
  EXPECT_FALSE(Qe_EdgeProcessor::removeEdgeGroup(shared, a[0]));
}

TEST_F(SmallFeatures, AClosedStraightEdgeGoes) {
  BODY* body = build::sheet({{{0, 0, 0}, {10, 0, 0}, {10, 5e-7, 0}, {10, 10, 0}, {0, 10, 0}}});
  // The two corners 5e-7 apart become one vertex, and the edge between them now starts and ends
  // there. It still counts among the five until the next step takes it out.
  Qe_VertexUtil(body).remDuplVerticesByReplaceVert();
  ASSERT_EQ(edgesOf(body).size(), 5u);
  repairs(body).removeSingleVertexSmallLinearEdge(1e-5);
  EXPECT_EQ(edgesOf(body).size(), 4u);
  EXPECT_TRUE(checksClean(body));
}

TEST_F(DuplicateVertices, TheShortEdgeBetweenTwoIsCollapsed) {
  const KVORScopedOption option(Qe_OptionDoc::ChangeVertexGeom, KVORValue(true));
  BODY* body = build::box({0, 0, 0}, {10, 10, 10});
  EDGE* tiny = edgesOf(body).front();
  split_edge_at(*tiny, {0.005});
  TVERTEX* wide = nullptr;
  api_replace_vertex_with_tvertex(tiny->start(), wide);
  // The vertex reaches 0.02, past the far end of an edge 0.005 long. Moving vertices apart is
  // allowed here, but the edge between them must collapse instead, which takes the nine vertices
  // back to eight.
  wide->set_tolerance(0.02);
  Qe_VertexUtil(body).remDuplVerticesByChangeVertGeom();
  EXPECT_TRUE(tiny->is_lost());
  EXPECT_EQ(verticesOf(body).size(), 8u);
  EXPECT_TRUE(checksClean(body));
}

TEST_F(DuplicateVertices, CurvedSlitsCloseToo) {
  // At parameter 0 the circle is at (5, 0, 0), its centre less the radius of 2, so the slit starts
  // on the base line. Both slits run from 0 to 1, and the negated copy covers -1 to 0 on the way
  // back.
  const ellipse arc({7, 0, 0}, {0, 0, -1}, {-2, 0, 0});
  const intcurve bend = cubic({{5, 0, 0}, {4, 1, 0}, {6, 2, 0}, {5, 3, 0}});
  for (const curve* slit : std::initializer_list<const curve*>{&arc, &bend}) {
    BODY* body =
        sheetWithin({line({0, 0, 0}, {5, 0, 0}), build::edge(*slit, {0, 1}),
                     build::edge(slit->make_copy()->negate(), {-1, 0}), line({5, 0, 0}, {10, 0, 0}),
                     line({10, 0, 0}, {5, 20, 0}), line({5, 20, 0}, {0, 0, 0})});
    // First the separately built edges get common vertices, then the two sides of the slit can be
    // matched and made one: six edges become five.
    Qe_VertexUtil(body).remDuplVerticesByReplaceVert();
    Qe_VertexUtil(body).remDuplVerticesByChangeVertGeom();
    EXPECT_EQ(edgesOf(body).size(), 5u);
    EXPECT_EQ(verticesOf(body).size(), 5u);
    EXPECT_TRUE(checksClean(body));
  }
}

TEST_F(Curves, ALoopBeyondTheEdgeIsCutOff) {
  // The curve is symmetric about x = 2 and crosses itself at parameters of about 0.173 and 0.827.
  // The edge stops at 0.4 and passes the crossing once, so the loop belongs to the curve alone.
  const intcurve looping = cubic({{0, 0, 0}, {6, 4, 0}, {-2, 4, 0}, {4, 0, 0}});
  EDGE* edge = build::edge(looping, {0, 0.4});
  BODY* body = nullptr;
  api_make_ewire({edge}, body);
  repairs(body).fixfreeCurveSelfInterxn();
  EXPECT_TRUE(bs3_curve_self_int(splineOf(edge).cur()).empty());
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Curves, ALoopInTheBorderOfASplineFaceGoesWithItsPcurve) {
  const std::vector<double> knots{0, 0, 1, 1};
  const std::vector<ZEQposition> net{{-9, -9, 0}, {-9, 9, 0}, {9, -9, 0}, {9, 9, 0}};
  const intcurve looping = cubic({{0, 0, 0}, {4.5, -4, 0}, {-0.5, -4, 0}, {4, 0, 0}});
  BODY* body = sheetWithin({build::edge(looping, {0, 1}), line({4, 0, 0}, {0, 0, 0})});
  // With the curve running against its edge, the repair also has to keep sense, range and pcurve
  // in step.
  reverseCurveUnder(*edgesOf(body).front());
  firstFace(body)->set_geometry(
      make_surface(spline(bs3_surface_from_ctrlpts({1, 2, knots}, {1, 2, knots}, net, {}))));
  Qe_VertexUtil(body).remDuplVerticesByReplaceVert();
  // Comes after the new surface and the merged vertices, as pcurves are laid out on the surface
  // the face has at that moment.
  sg_add_pcurves_to_entity(body);
  EXPECT_TRUE(repairs(body).fixLeftOverCurveSelfIntTrim());
  EXPECT_TRUE(d3_cu_check(splineOf(edgesOf(body).front())).empty());
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Curves, OfAConeThatMissesItsApexBecomeExact) {
  for (const bool faulty : {false, true}) {
    BODY* body = build::cone(3, 4, build::Seams::without);
    FACE* side = firstFace(body);
    EDGE* rim = side->loop()->start()->edge();
    const ZEQinterval range = rim->param_range();
    const bs3_curve round = bs3_curve_make_cur(rim->geometry()->equation(), range.start_pt(),
                                               range.end_pt(), ZEQresfit);
    rim->set_geometry(make_curve(intcurve(round, ZEQresfit, &side->geometry()->equation())));
    rim->set_param_range(range);
    // Lifts the apex vertex 1e-4 off the tip of the cone at z = 4. The sound cone keeps its fitted
    // rim, and only this one may have it replaced by an exact curve.
    if (faulty) side->loop()->next()->start()->start()->geometry()->set_coords({0, 0, 4.0001});
    repairs(body).CheckAndFixNullEdgeAtApexProb();
    EXPECT_EQ(splineOf(side->loop()->start()->edge()).exact(), faulty);
  }
}

TEST_F(Surfaces, ADoubledControlPointIsMendedInThisFaceAlone) {
  const spline wave = build::wave();
  std::vector<ZEQposition> net = bs3_surface_control_points(wave.sur());
  // The net has five points each way, so index 12 is the middle one (2 * 5 + 2) and index 11 its
  // neighbour in v.
  net[12] = net[11];
  // Uses the u knots for both directions, which holds only while the wave is built alike in u and
  // v.
  const bs3_direction both{3, 5, bs3_surface_knots_u(wave.sur())};
  const spline doubled(bs3_surface_from_ctrlpts(both, both, net, {}));
  BODY* body = build::patch(doubled, doubled.param_range());
  repairs(body).fixSurfCntrlPntCoincidence();
  EXPECT_FALSE(bs3_surface_check(doubled.sur()).empty());
  EXPECT_TRUE(bs3_surface_check(as<SPLINE>(firstFace(body)->geometry())->equation().sur()).empty());
  EXPECT_TRUE(checksClean(body));
}

TEST_F(Wires, OnlyAFaultyOneIsExploded) {
  // The first and third of the three edges cross at (1, 1, 0) without a vertex there, which is
  // what makes the wire faulty.
  BODY* crossing = build::wire({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
  crossing->set_transform(new TRANSFORM(build::generalPosition()));
  ENTITY_LIST bodies;
  EXPECT_TRUE(repairs(crossing).ExplodeFaultyWireBody(bodies));
  EXPECT_TRUE(crossing->is_lost());
  EXPECT_EQ(bodies.count(), 3);
  for (const ENTITY* body : bodies) {
    EXPECT_EQ(edgesOf(body).size(), 1u);
    // Each new body must carry the old one's transform, or its edge would jump to another place.
    EXPECT_EQ(get_owner_transf(body), build::generalPosition());
    EXPECT_TRUE(checksClean(body));
  }

  BODY* sound = build::wire(rectangle(0, 0, 1, 1));
  // Empties the list, so that what it holds afterwards comes from the second call alone: a sound
  // wire is handed back as the same body.
  bodies.clear();
  repairs(sound).ExplodeFaultyWireBody(bodies);
  EXPECT_EQ(bodies.to_vector<BODY>(), std::vector{sound});
}

}  // namespace
