/*
 * Checks how curves and pcurves handed out by a `StubGeometry` arrive in the kernel: their
 * parameters, units, sense and repairs. A test puts data into `source`, sets the maps and options
 * it needs, and imports through one of two helpers, one giving a loose curve and the other an edge
 * that carries it. Maps and options are read during the import, so they must be set before it. The
 * last tests call the importer's static helpers and the pcurve importer directly.
 */
#include <gtest/gtest.h>

#include "KVORQelmCurveImporter.h"
#include "KVORQelmPCurveImporter.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/edge.h"
#include "qe_crvapproxutil.h"
#include "stub_geometry.h"
#include "toolkit/qelm/option_doc.h"

namespace {

const auto kArch = bezier({kO, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}});
// The middle points overshoot each other, so the curve crosses itself: it is at (2, 9/7, 0) both
// at t = 0.173 and at t = 0.827.
const auto kLooped = bezier({kO, {6, 3, 0}, {-2, 3, 0}, {4, 0, 0}});

class CurveImport : public testing::Test {
 protected:
  ~CurveImport() override {
    // The edges go first, so that whatever they let go is there for the call below to free.
    for (EDGE* edge : edges_) api_del_entity(edge);
    free_lost_entities();
  }

  // Null means that the import succeeded but made no curve, which is how bad data is expected to
  // end; a failed import fails the test here.
  std::unique_ptr<curve> imported(StubGeometry::Data data, double scale = 1, bool noG1Fix = false) {
    KVORQelmCurveImporter importer(&source, source.add(std::move(data)), Gk_Domain(0, 1), ZEQresfit,
                                   KVORMorph3D(scale), noG1Fix, false);
    EXPECT_TRUE(importer.Import().IsSuccess());
    // The importer dies with this call, so the caller gets a copy of its own.
    return importer.GetCurve() ? importer.GetCurve()->make_copy() : nullptr;
  }

  // The one vertex serves as both ends, so it suits closed edges. The import's result is not
  // checked here, and the fixture deletes the edge.
  EDGE* importedOnEdge(StubGeometry::Data data, bool sameSense, const Gk_Domain& range,
                       VERTEX* vertex = nullptr) {
    EDGE* edge = edges_.emplace_back(new EDGE(vertex, vertex, nullptr));
    KVORQelmCurveImporter(&source, source.add(std::move(data)), edge, sameSense, range, {}, false)
        .Import();
    return edge;
  }

  StubGeometry source;

 private:
  std::vector<EDGE*> edges_;
};

TEST_F(CurveImport, TakesTheSourcesParametersAndTheTargetsUnit) {
  const auto unmapped = imported(kArch);
  for (const Gk_LinMap map : {Gk_LinMap(2, 0.25), Gk_LinMap(-0.5, 0.75)}) {
    source.curveMap = map;
    // Both maps take 0.2 to 0.65: 2 * 0.2 + 0.25 and -0.5 * 0.2 + 0.75. The line is then due at x
    // = 3 * 0.65 * 10 = 19.5.
    const double t = 0.2, a = map.apply(t);
    EXPECT_TRUE(
        same_point(imported(KVORLineData{kY, 3 * kX}, 10)->eval_position(t), {30 * a, 10, 0}));
    EXPECT_TRUE(same_point(imported(kArch, 10)->eval_position(t),
                           unmapped->eval_position(a) * scale_transf(10)));
  }
}

TEST_F(CurveImport, MakesNothingOfBadData) {
  auto miscounted = kArch;
  // The multiplicities add up to 1, where four points of degree 3 need 4 + 3 + 1 = 8.
  miscounted.multiplicities = {4, -3};
  const StubGeometry::Data bad[] = {KVORLineData{kO, kO},
                                    KVORLineData{{NAN, 0, 0}, kX},
                                    KVORCircleData{0, kO, kX, kZ},
                                    KVORCircleData{1, kO, kZ, kZ},
                                    KVOREllipseData{1, 0, kO, kX, kZ},
                                    bezier({kO}),
                                    bezier({kO, {NAN, 0, 0}}),
                                    miscounted};
  for (const auto& data : bad) EXPECT_FALSE(imported(data)) << &data - bad;

  // A very short direction is not bad data: the line is kept, with its scale raised from 1e-12 to
  // 1e-10.
  const auto slow = imported(KVORLineData{kO, 1e-12 * kX});
  EXPECT_EQ(static_cast<straight&>(*slow).param_scale, 1e-10);
}

TEST_F(CurveImport, AReversedEdgeKeepsTheSourcesCurve) {
  // The range is given in the edge's reversed parameters, so [-1, 0] covers [0, 1] of the curve,
  // which itself still ends at (4, 0, 0) for parameter 1.
  const EDGE* edge = importedOnEdge(kArch, false, {-1, 0});
  EXPECT_EQ(edge->sense(), REVERSED);
  EXPECT_TRUE(same_point(edge->geometry()->equation().eval_position(1), {4, 0, 0}));

  // A circle this large arrives as a spline, cut to the edge's range with its signs turned:
  // [-0.002, -0.001] becomes [0.001, 0.002].
  const EDGE* huge = importedOnEdge(KVORCircleData{1e6, kO, kX, kZ}, false, {-0.002, -0.001});
  EXPECT_TRUE(is_INTCURVE(huge->geometry()));
  EXPECT_EQ(huge->geometry()->equation().param_range(), ZEQinterval(0.001, 0.002));
}

TEST_F(CurveImport, OnlyAnArcWhoseEndsMergeBecomesASpline) {
  // At radius 1e-3 the two arcs are 5.9e-7 and 6e-7 long, so the choice between spline and ellipse
  // turns between those lengths.
  const KVORCircleData small{1e-3, kO, kX, kZ};
  EXPECT_TRUE(is_INTCURVE(importedOnEdge(small, true, {0, 0.00059})->geometry()));
  EXPECT_TRUE(is_ELLIPSE(importedOnEdge(small, true, {0, 0.0006})->geometry()));
}

TEST_F(CurveImport, SnapsTheVertexOfAClosedEdge) {
  const auto drop = bezier({kO, {2, 2, 0}, {-2, 2, 0}, kO});
  // A vertex 5e-4 off the curve's joined ends is moved onto them; one 5e-3 off stays where it was.
  for (const auto& [gap, left] : {std::pair(5e-4, 0.0), {5e-3, 5e-3}}) {
    const EDGE* edge = importedOnEdge(drop, false, {-1, 0}, new VERTEX(new APOINT({0, 0, gap})));
    EXPECT_TRUE(same_point(edge->start()->position(), {0, 0, left}));
  }
}

TEST_F(CurveImport, SmoothsSlightKinksOnRequest) {
  // Compares the derivatives on either side of the joint at t = 1. Their directions differ by
  // about 20 times `size` for small sizes, so 5e-4 gives 0.01 radians.
  const auto kinks = [&](double size, bool noG1Fix = false) {
    const auto made = imported(kinked(size), 1, noG1Fix);
    return !parallel(made->eval_deriv(1, evaluate_curve_below),
                     made->eval_deriv(1, evaluate_curve_above));
  };
  EXPECT_TRUE(kinks(5e-4));
  const KVORScopedOption fix(Qe_OptionDoc::CheckAndFixG13dCrv, true);
  EXPECT_FALSE(kinks(5e-4));
  EXPECT_TRUE(kinks(5e-4, true));
  // A turn of about 53 degrees counts as a real corner and is left. The next one, about 2e-4
  // radians, is too slight to be mended until the second option asks for it.
  EXPECT_TRUE(kinks(0.05));
  EXPECT_TRUE(kinks(1e-5));
  const KVORScopedOption always(Qe_OptionDoc::MakeG13dCrvAlways, true);
  EXPECT_FALSE(kinks(1e-5));
}

TEST_F(CurveImport, SeparatesCoincidentControlPointsAtAnyScale) {
  const auto halting = bezier({kO, kO, {3, 2, 0}, {4, 0, 0}});
  source.curveMap = {2, 0};
  for (const double scale : {1.0, 0.001}) {
    const auto mended = imported(halting, scale);
    // Declared after `mended`, so just the second import runs with the repair off; the first
    // relies on its being on by default.
    const KVORScopedOption off(Qe_OptionDoc::FixCntrlPtCoincidence, false);
    const auto asRead = imported(halting, scale);
    EXPECT_TRUE(Qe_CrvApproxUtil::CheckCurve(asRead.get(), check_coincident_vertices));
    EXPECT_FALSE(Qe_CrvApproxUtil::CheckCurve(mended.get(), check_coincident_vertices));
    EXPECT_TRUE(same_point(mended->eval_position(0.2), asRead->eval_position(0.2)));
  }
}

TEST_F(CurveImport, CutsOutLoopsOnRequest) {
  auto looped = imported(kLooped);
  ASSERT_TRUE(Qe_CrvApproxUtil::CheckCurve(looped.get(), check_self_intersects));
  const KVORScopedOption fix(Qe_OptionDoc::FixCrvSelfIntxn, true);
  const auto mended = imported(kLooped);
  EXPECT_FALSE(Qe_CrvApproxUtil::CheckCurve(mended.get(), check_self_intersects));
  EXPECT_TRUE(same_point(mended->eval_position(1), {4, 0, 0}));

  // Negating moves the range to [-1, 0], so the old end (4, 0, 0) is now at -1. The replacement
  // must keep both that direction and the parameters.
  looped->negate();
  ASSERT_TRUE(Qe_CrvApproxUtil::replaceCurve(looped, 20));
  EXPECT_TRUE(same_point(looped->eval_position(-1), {4, 0, 0}));
}

TEST_F(CurveImport, MergesKnotsWithinTheChosenTolerance) {
  const KVORNurbsCurveData close{2,  {kO, kX, kY, kZ, 2 * kZ}, {0, 0.5, 0.5000001, 1}, {3, 1, 1, 3},
                                 {}, KVORClosureType::Open};
  // `spans` gives the boundaries, one more than there are pieces. The two inner knots are 1e-7
  // apart: they stay distinct at first and merge once the tolerance is 1e-6.
  const auto spanCount = [&] { return imported(close)->spans({0, 1}).size() - 1; };
  const KVORScopedOption different(Qe_OptionDoc::UseDifferentKnotTol, true);
  EXPECT_EQ(spanCount(), 3);
  const KVORScopedOption tolerance(Qe_OptionDoc::KnotTol, 1e-6);
  EXPECT_EQ(spanCount(), 2);
}

TEST_F(CurveImport, OrdersTheSurfacesOfAnIntersectionAlongIt) {
  using enum KVORQelmCurveImporter::IntCurveResult;
  const auto line = imported(bezier({kO, kX}));
  const bs3_curve bs = static_cast<intcurve&>(*line).cur();
  // The ramp's normal leans just 2.9 degrees from the floor's, too near tangency for the pair to
  // define the line.
  const plane floor({}, {0, 0, 1}), side({}, {0, 1, 0}), ramp({}, {0, 0.05, 1});
  intcurve made;
  ASSERT_EQ(
      KVORQelmCurveImporter::MakeIntCurve(bs, ZEQresfit, &floor, &side, nullptr, nullptr, made),
      Made);
  // Given as floor, side but stored the other way round: side's normal cross floor's, y cross z,
  // is +x, the way the curve runs.
  EXPECT_TRUE(*made.surf1() == side && *made.surf2() == floor);
  EXPECT_EQ(
      KVORQelmCurveImporter::MakeIntCurve(bs, ZEQresfit, &floor, &ramp, nullptr, nullptr, made),
      NotMade);
}

TEST_F(CurveImport, FitsPolynomialsToAnyCurve) {
  const std::unique_ptr<curve> curves[] = {
      imported(KVORLineData{kY, kX}), imported(KVOREllipseData{9, 4, kO, kX, kZ}), imported(kArch)};
  for (const auto& given : curves) {
    // Negated curves check that the fit follows the sense: [-0.9, -0.2] here is [0.2, 0.9] of the
    // source, run backwards.
    given->negate();
    const bs3_curve_ptr fitted(FitBSplineToCurve(*given, {-0.9, -0.2}, 1e-4));
    ASSERT_TRUE(fitted);
    EXPECT_FALSE(HasNonUnitWeights(fitted.get()));
    const ZEQinterval range = bs3_curve_range(fitted.get());
    EXPECT_TRUE(
        same_point(bs3_curve_position(range.start_pt(), fitted.get()), given->eval_position(-0.9)));
    // Tests distance from the curve and not equal parameters, which a fit within 1e-4 need not
    // keep.
    EXPECT_TRUE(
        given->test_point(bs3_curve_position(range.interpolate(0.37), fitted.get()), {}, 1e-4));
  }
}

TEST_F(CurveImport, APCurveFollowsItsOwnMapItsSenseAndTheSurfacesMap) {
  const auto id = source.add(
      KVORNurbsPCurveData{1, {{0, 0}, {1, 2}}, {0, 1}, {2, 2}, {}, KVORClosureType::Open});
  source.curveMap = {0.5, 0};
  KVORQelmPCurveImporter importer(&source, id, nullptr, Gk_BiLinMap::crossed({1, 10}, {-1, 0}),
                                  false);
  ASSERT_TRUE(importer.Import(nullptr).IsSuccess());
  // The curve's map stretches [0, 1] to [0, 2], and the opposite sense turns that into [-2, 0]. So
  // -2 is the end (1, 2); the crossed map sends u = 1 to v = 1 + 10 and v = 2 to u = -2.
  EXPECT_EQ(bs2_curve_range(importer.GetBs2Curve()), ZEQinterval(-2, 0));
  EXPECT_EQ(bs2_curve_position(-2, importer.GetBs2Curve()), ZEQpar_pos(-2, 11));

  // A space curve is no pcurve to the stub, so here the import itself fails, unlike bad curve data
  // above.
  EXPECT_TRUE(KVORQelmPCurveImporter(&source, source.add(kArch), {}).Import(nullptr).IsFailure());
}

}  // namespace
