/*
 * Drives the edge, vertex, body and document tags on bodies built in memory and on imported
 * models. Tests of curve rebuilding and spline conversion alter a body through its tags, then ask
 * that the checker finds nothing and that the volume has held; expectCurvesComeBack does this for
 * rebuilt curves of built and imported solids alike. Options are switched by scoped objects that
 * must live as long as the calls they are meant for. Two small source types override one answer of
 * BRepSource each, to steer the code that asks them.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "kernel/attributes/named.h"
#include "kernel/edits/make.h"
#include "kernel/edits/split_face.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_doctag.h"
#include "qe_edgetag.h"
#include "qe_vertextag.h"
#include "support/connector/importing.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "toolkit/base/option_names.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using build::Seams;

/// Undoes all that a test has made.
class BodyTags : public testing::Test {
  transaction scratch_;
};

// The cross product of two unit normals is as long as the sine of the angle between them, so 1e-3
// means about 0.06 degrees, and normals that point opposite ways count as tangent too. The first
// two faces are read without a test, so the caller must have made sure of them.
bool areTangentAt(const std::vector<FACE*>& faces, const ZEQposition& p) {
  const auto normal = [&](int i) { return faces[i]->geometry()->equation().point_normal(p); };
  return cross(normal(0), normal(1)).len() < 1e-3;
}

/// Takes the curve off each sharp edge in turn, and has it rebuilt.
void expectCurvesComeBack(BODY* body) {
  const double volume = ent_volume(body);
  for (EDGE* edge : edgesOf(body)) {
    const std::vector<FACE*> faces = facesOf(edge);
    // The order of the tests matters: mid_pos needs a curve, and areTangentAt needs two faces.
    // Tangent faces are passed over because their normals do not settle the direction in which the
    // surfaces meet.
    if (!edge->geometry() || faces.size() != 2 || areTangentAt(faces, edge->mid_pos())) continue;
    const ZEQposition middle = edge->mid_pos();
    const bool hadEvenSpeed = !is_INTCURVE(edge->geometry());
    edge->set_geometry(nullptr);
    ASSERT_TRUE(RecomputeEdgeCurveFromFaces(edge));
    // Middles are compared only where neither curve is an INTCURVE, as two splines of one shape
    // may put their middle parameter at different points. A circle rebuilt the wrong way round
    // would have its middle on the other arc and be caught here.
    if (hadEvenSpeed && !is_INTCURVE(edge->geometry())) {
      EXPECT_TRUE(same_point(edge->mid_pos(), middle));
    }
  }
  EXPECT_TRUE(checksClean(body));
  EXPECT_NEAR(ent_volume(body), volume, 1e-5 * volume);
}

TEST_F(BodyTags, ARebuiltCurveRunsWithItsEdgeAtConcaveCornersAndOnCircles) {
  const build::Placed placed;
  BODY* halved = build::cylinder(1, 2);
  ASSERT_TRUE(api_split_periodic_faces(halved).ok());
  for (BODY* body : {build::hollowBox({0, 0, 0}, {3, 3, 3}, 1), build::cylinder(1, 2),
                     build::cylinder(1, 2, Seams::without), build::cone(1, 2), halved}) {
    SCOPED_TRACE(edgesOf(body).size());
    expectCurvesComeBack(body);
  }
}

TEST_F(BodyTags, ARebuiltCircleRunsWithItsEdgeWhileTheOtherRimHasNoCurve) {
  BODY* body = build::cylinder(1, 2, Seams::without);
  const double volume = ent_volume(body);
  // All curves go before the first one is rebuilt. In a single loop the first rim would have its
  // circle back before the second lost it. The pcurves go as well, so that they cannot serve as a
  // source for the curve.
  for (EDGE* edge : edgesOf(body)) {
    edge->set_geometry(nullptr);
    for (COEDGE* coedge : coedgesOf(*edge)) coedge->set_geometry(nullptr);
  }
  for (EDGE* edge : edgesOf(body)) ASSERT_TRUE(RecomputeEdgeCurveFromFaces(edge));
  EXPECT_TRUE(checksClean(body));
  EXPECT_NEAR(ent_volume(body), volume, 1e-9);
}

TEST(ImportedTags, CurvesAreRebuiltRoundHolesAndOnSplines) {
  for (const char* name :
       {"solids/drilled-block", "solids/slanted-cut", "solids/tee", "solids/drilled-loft"}) {
    SCOPED_TRACE(name);
    ImportRun run;
    run.from(testModel(name));
    expectCurvesComeBack(run.bodies().at(0));
  }
}

TEST_F(BodyTags, BothWaysOfTolerizingCoverAGapAndLeaveASoundEdge) {
  for (const bool useNew : {false, true}) {
    SCOPED_TRACE(useNew);
    BODY* cube = build::box({0, 0, 0}, {1, 1, 1});
    EDGE* edge = edgesOf(cube)[0];
    EDGE* replacement = nullptr;
    // On an edge without a gap the two ways differ in their answer alone: the new one returns true
    // and the old one false, and neither hands out a replacement.
    EXPECT_EQ(tagOf(edge)->setTolerance(&replacement, useNew), useNew);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_FALSE(tagOf(edge->start())->setTolerance(useNew));

    // Only the curve moves, not the faces or vertices. A cube's edge runs along one axis, so the
    // other two shifts open a gap of 1e-4 times the root of 2, about 1.4e-4, between curve and
    // faces.
    edge->geometry()->equation_for_update() *= translate_transf({1e-4, 1e-4, 1e-4});
    EXPECT_TRUE(tagOf(edge)->setTolerance(&replacement, useNew));
    ASSERT_TRUE(is_TEDGE(replacement));
    EXPECT_TRUE(is_TVERTEX(replacement->start()));
    EXPECT_TRUE(checksClean(cube));
  }
}

TEST_F(BodyTags, ConversionLeavesPolynomialSurfacesWhenForced) {
  const KVORScopedOption rational(Qe_OptionDoc::SplineAsRational, true);
  for (BODY* body : {build::cylinder(1, 2), build::cone(1, 2), build::sphere(1), build::torus(3, 1),
                     build::sphere(1, Seams::without)}) {
    const double volume = ent_volume(body);
    SCOPED_TRACE(volume);
    // The option asks for rational splines, yet the surfaces must come out polynomial, so the
    // arguments have to win over it. A polynomial cannot follow a circle exactly, hence the loose
    // bound on the volume below.
    tagOf(body)->bspline(true, true);
    for (const FACE* face : facesOf(body)) {
      ASSERT_TRUE(is_SPLINE(face->geometry()));
      EXPECT_FALSE(as<SPLINE>(face->geometry())->equation().sur()->get_sur().rational());
    }
    EXPECT_TRUE(checksClean(body));
    EXPECT_NEAR(ent_volume(body), volume, 3e-3 * volume);
  }
}

/// The tolerances that replacing rational surfaces sets come from the check's own measures; a
/// fresh measure of every edge and vertex must find them already right.
TEST_F(BodyTags, TolerancesAfterPolynomialReplacementHoldOnAFreshMeasure) {
  const KVORScopedOption rational(Qe_OptionDoc::SplineAsRational, true);
  for (BODY* body :
       {build::cylinder(1, 2), build::cone(1, 2), build::sphere(1), build::torus(3, 1)}) {
    tagOf(body)->bspline(true, true);
    std::vector<std::pair<ENTITY*, double>> tolerances;
    for (EDGE* edge : edgesOf(body)) tolerances.emplace_back(edge, edge->get_tolerance());
    for (VERTEX* vertex : verticesOf(body))
      tolerances.emplace_back(vertex, vertex->get_tolerance());
    // Without at least one tolerant edge the comparisons below would prove nothing.
    ASSERT_TRUE(std::ranges::any_of(edgesOf(body), is_TEDGE));

    update_tolerance(body);
    for (const auto& [entity, tolerance] : tolerances) {
      const double now =
          is_EDGE(entity) ? as<EDGE>(entity)->get_tolerance() : as<VERTEX>(entity)->get_tolerance();
      EXPECT_EQ(now, tolerance) << entity->type_name();
    }
    // An edge without a tolerance of its own is held to ZEQresabs instead.
    for (EDGE* edge : edgesOf(body))
      EXPECT_GE(std::max(edge->get_tolerance(), ZEQresabs), calculate_edge_error(edge));
  }
}

TEST_F(BodyTags, PointBodiesBecomeVerticesWhereTheyStandUnlessInAPointSet) {
  const KVORScopedOption vertices(Qe_OptionDoc::OutputAcornBodyAsVERTEX, true),
      noPolyline(Qe_OptionDoc::PsetToPolyline, false), noHealing(Qe_OptionDoc::HealBody, false);
  Qe_DocumentTag document(nullptr);
  BODY* points[3] = {};
  for (BODY*& body : points) {
    ASSERT_TRUE(api_make_ewire({make_point_edge({1, 2, 3})}, body).ok());
    document.AddBody(body);
  }
  points[1]->set_transform(new TRANSFORM(translate_transf({10, 0, 0})));
  api_add_generic_named_attribute(points[2], "PSET", std::string("P1"));

  document.PostProcess();
  const auto solid = [&](int index) -> ENTITY* { return entityOf(document.GetSolidAt(index)); };
  // The body with the PSET attribute was added last but now comes first, as the two new vertices
  // land behind it. The second vertex must have taken in its body's transform: 1 + 10 = 11 in x.
  EXPECT_EQ(solid(0), points[2]);
  EXPECT_EQ(as<VERTEX>(solid(1))->position(), ZEQposition(1, 2, 3));
  EXPECT_EQ(as<VERTEX>(solid(2))->position(), ZEQposition(11, 2, 3));
}

/// A source whose user has asked for procedural geometry.
struct ProceduralSource : model::BRepSource {
  using BRepSource::BRepSource;
  // Returns a pointer into this object, so the source must outlive its use. Other names get null.
  const KVOROption* GetUserOption(std::string_view name) const override {
    return name == KVOROptionName::EnableProceduralGeometry ? &on : nullptr;
  }
  KVOROption on{KVOROptionName::EnableProceduralGeometry, true};
};

TEST(DocumentOptions, OnlySomeProductsAreAskedForProceduralGeometry) {
  const struct {
    const char* product;
    bool intersections, genericData;
  } cases[] = {{"GENERIC", true, true}, {"UG", true, false}, {"OTHER", false, true}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.product);
    // SetExporterOptions writes to these shared options. Scoped values start each case from false,
    // so that what one product switched on does not reach the next.
    const KVORScopedOption create(Qe_OptionDoc::CreateIntersectionCurve, false),
        span(Qe_OptionDoc::GetCorrectSurfaceSpan, false);
    model::SourceDocument document(testModel("solids/box"));
    // The name has to be set before SetExporterOptions, whose outcome depends on it.
    document.SetProductName(expected.product);
    ProceduralSource source(document);
    Qe_DocumentTag::SetExporterOptions(&source);

    // A failed lookup counts as not on, just like an option that is off.
    const auto isOn = [&](const char* name) {
      KVOROption* option = nullptr;
      return source.GetOption(name, option).IsSuccess() && option->IsOn();
    };
    EXPECT_EQ(isOn("CreateIntersectionCurve"), expected.intersections);
    EXPECT_EQ(Qe_OptionDoc::CreateIntersectionCurve.IsOn(), expected.intersections);
    EXPECT_EQ(isOn(KVOROptionName::PreProcessGenericData), expected.genericData);
  }
}

/// Says that each face reaches a twentieth beyond its surface.
struct WideSpans : model::BRepSource {
  using BRepSource::BRepSource;
  KVORResult GetFaceSpan(const Id&, Range& u, Range& v) override {
    u = v = {-0.05, 1.05};
    return KVOR_RESULT_SUCCESS;
  }
};

TEST(ImportedTags, ASplineThatEndsShortOfItsFaceIsExtended) {
  const model::Model wave = testModel("sheets/wave");
  SourceWith<WideSpans> source(wave);
  ImportRun run({{"ImportSingleFace2DShellAsTopology", true}});
  run.from(source);
  // The test is for containment, so an extension that goes further than asked is accepted; the
  // match with the model then shows that the shape has held.
  EXPECT_TRUE(build::firstFace(run.bodies().at(0))
                  ->geometry()
                  ->equation()
                  .param_range_u()
                  .contains({-0.05, 1.05}));
  EXPECT_TRUE(run.matches(wave));
}

}  // namespace
