/*
 * Runs whole exports with different preparation switches and checks both the model captured from
 * the exporter and the kernel bodies left in the document. Preparation works on those bodies in
 * place, so a test keeps a pointer, exports, and then looks at the same body again. One
 * parameterised test sends each solid through import, export and a second import for a table of
 * target systems; the others build a small body for a single preparation step. Two call a step
 * directly, without an export.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "kernel/attributes/standard.h"
#include "kernel/edits/make.h"
#include "kernel/edits/split_face.h"
#include "kernel/edits/transform.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"
#include "model/capture.h"
#include "qe_bodytag.h"
#include "qe_export_steps.h"
#include "support/connector/importing.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "support/kernel/scratch.h"
#include "toolkit/qelm/option_doc.h"
#include "translate/inspection.h"

namespace {

using testing::ElementsAre;
using testing::SizeIs;
using Switches = std::vector<std::string>;

// Switches can only be turned on here; one that is not named keeps the converter's default. The
// model is captured inside the callback, which is where Export hands over the representation.
model::Model exported(KVORQelmDocument& document, const Switches& switches = {}) {
  KVORConverter converter;
  for (const std::string& name : switches) converter.AddOption(name, true);
  model::Model result;
  EXPECT_EQ(converter.Export(document, kKVORRepTypeBRep,
                             [&](KVORExportRepresentation& exporter) {
                               result = model::capture(static_cast<KVORBRepExporter&>(exporter));
                               return KVOR_RESULT_SUCCESS;
                             }),
            KVOR_RESULT_SUCCESS);
  return result;
}

/// What a system's preparation promises of the surfaces.
enum Promise { kNothing = 0, kSplines = 1, kPolynomial = 2, kNoSeams = 4 };

struct System {
  const char* name;
  Switches switches;
  int promises;
};

std::ostream& operator<<(std::ostream& out, const System& system) { return out << system.name; }

// The promises are added up as bits: "Splines" has 1 | 4 = 5, so its surfaces must be splines
// without seams but may be rational. The names end up in the test names, so they must be unique
// and made of letters and digits.
const System kSystems[] = {
    {"Default", {}, kNothing},
    {"Splines", {"ConvertSpline", "SplitPeriodic"}, kSplines | kNoSeams},
    {"Quintic", {"ConvertSpline", "ConicAsNUBS"}, kSplines | kPolynomial},
    {"Y4", {"PreprocessBodyPreProcessY4", "SplitPeriodic"}, kSplines | kPolynomial | kNoSeams},
    {"Y5", {"PreprocessBodyPreProcessY5", "SplitPeriodic"}, kNoSeams},
    {"Step", {"PreprocessBodyPreProcessStep", "SplitPeriodic"}, kNoSeams},
    {"Vda", {"PreprocessBodyPreProcessVda"}, kSplines | kPolynomial},
    {"Iges",
     {"PreprocessBodyPreProcessIges", "ConvertSpline",
      "ConvertAnalyticalSurfacesAndCurvesToSpline"},
     kSplines},
    {"Generic", {"PreprocessBodyPreProcessGeneric", "CleanModel"}, kNothing},
};

class EverySolid : public testing::TestWithParam<System> {};

void expectPromisesKept(const FACE* face, int promises) {
  const SPLINE* on = as<SPLINE>(face->geometry());
  EXPECT_TRUE(on || !(promises & kSplines));
  if (on && (promises & kPolynomial)) {
    EXPECT_FALSE(on->equation().sur()->get_sur().rational());
  }
  for (const COEDGE* coedge : coedgesOf(face)) {
    // On a seam, both coedges of an edge lie in the same face. A closed edge breaks the promise as
    // well, but an edge without a curve, as at the apex of a cone, is not asked whether it is
    // closed.
    const bool isSeam = coedge->partner() && coedge->partner()->face() == face;
    EXPECT_FALSE((promises & kNoSeams) &&
                 (isSeam || (coedge->edge()->geometry() && coedge->edge()->closed())));
  }
}

TEST_P(EverySolid, IsExportedClosedWithItsMeasures) {
  for (const auto& file : std::filesystem::directory_iterator(QELM_TEST_MODELS "/solids")) {
    SCOPED_TRACE(file.path().stem().string());
    const model::Model original = testModel("solids/" + file.path().stem().string());
    ImportRun first;
    first.from(original);
    const model::Model result = exported(first.document, GetParam().switches);
    for (const BODY* body : first.bodies()) {
      for (const FACE* face : facesOf(body)) expectPromisesKept(face, GetParam().promises);
    }

    ImportRun again({{"Healing", true}});
    again.from(result);
    host::Inspection inspection = host::inspect(*again.document.GetNativeEntityList());
    EXPECT_THAT(inspection.faults, testing::IsEmpty());
    for (const auto& [figure, expected] : host::expectedFigures(original)) {
      // Splitting closed faces for the target system changes their number.
      if (figure == "faces") continue;
      // The tolerance is a thousandth of the expected value, so a whole number below 1000 has to
      // match exactly, and so does a figure of zero.
      EXPECT_NEAR(inspection.figures[figure], expected, 1e-3 * expected) << figure;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Preprocess, EverySolid, testing::ValuesIn(kSystems),
                         [](const auto& info) { return info.param.name; });

class Preprocess : public testing::Test {
 protected:
  template <class T>
  T* keep(T* entity) {
    document.AppendNativeEntityList({entity});
    return entity;
  }

  KVORQelmDocument document;
};

TEST_F(Preprocess, AConvertedCylinderIsSplitAndStaysRound) {
  BODY* body = keep(build::cylinder(5, 10));
  exported(document, {"ConvertSpline", "SplitPeriodic"});

  int sideFaces = 0;
  for (const FACE* face : facesOf(body)) {
    const surface& on = face->geometry()->equation();
    ASSERT_TRUE(is_spline(on));
    EXPECT_FALSE(on.closed_u() || on.closed_v());
    // The flat ends have almost no height and are skipped; the side faces span the cylinder's 10.
    if (get_face_box(face).z_range().length() < 5) continue;
    ++sideFaces;
    const ZEQpar_box box = sg_get_face_par_box(face);
    // A step of 0.125 is exact in binary, so f reaches 1 and nine points on the diagonal of the
    // face's parameter box are tested, corners included.
    for (double f = 0; f <= 1; f += 0.125) {
      const ZEQposition p =
          on.eval_position({box.u_range().interpolate(f), box.v_range().interpolate(f)});
      EXPECT_NEAR(std::hypot(p.x, p.y), 5, ZEQresfit);
    }
  }
  EXPECT_GE(sideFaces, 2);
}

/// Gives the face its surface moved by `by`.
void moveSurface(FACE& face, const ZEQvector& by) {
  // Only the surface moves; the edges stay where they are, and that opens the gap. Changing a copy
  // leaves the old SURFACE intact, so an undo can put the very same object back.
  std::unique_ptr<surface> moved = face.geometry()->equation().make_copy();
  *moved *= translate_transf(by);
  face.set_geometry(make_surface(*moved));
}

class GapsOfAChange : public ScratchEntities {};

TEST_F(GapsOfAChange, AreCoveredByWideningOrUndoneWhereTheChangeShouldKeepTheShape) {
  BODY* body =
      build::patch(build::wave(), ZEQpar_box(ZEQinterval(0.1, 0.9), ZEQinterval(0.1, 0.9)));
  FACE* face = build::firstFace(body);
  ASSERT_TRUE(checksClean(body));
  const SURFACE* before = face->geometry();
  EXPECT_FALSE(KeepGapsCovered(
      *face,
      [&] {
        moveSurface(*face, {0, 0, 2e-4});
      },
      OpenedGap::Undo));
  EXPECT_EQ(face->geometry(), before);
  for (const EDGE* edge : edgesOf(body)) EXPECT_FALSE(is_TEDGE(edge));

  // Without OpenedGap::Undo the change stays, and the edges become tolerant ones wide enough for
  // the 2e-4 shift but less than twice as wide.
  EXPECT_TRUE(KeepGapsCovered(*face, [&] { moveSurface(*face, {0, 0, 2e-4}); }));
  EXPECT_NE(face->geometry(), before);
  EXPECT_TRUE(checksClean(body));
  for (const EDGE* edge : edgesOf(body)) {
    ASSERT_TRUE(is_TEDGE(edge));
    EXPECT_GE(edge->get_tolerance(), 2e-4);
    EXPECT_LT(edge->get_tolerance(), 4e-4);
  }

  // What was off before the change is the body's own fault, and stays to be seen.
  moveSurface(*face, {0, 0, 1e-2});
  // A gap of 1e-2 is already open when this change of 1e-3 begins. The call still returns true,
  // but the edges are not widened to hide it: their tolerance stays below 4e-4.
  EXPECT_TRUE(KeepGapsCovered(*face, [&] { moveSurface(*face, {0, 0, 1e-3}); }));
  EXPECT_FALSE(checksClean(body));
  for (const EDGE* edge : edgesOf(body)) EXPECT_LT(edge->get_tolerance(), 4e-4);
}

TEST_F(Preprocess, AFaceWithGapsAtItsSeamIsHalvedThere) {
  ImportRun run({{"Healing", true}});
  run.from(testModel("damaged/gaps-drilled-block"));
  exported(run.document, {"PreprocessBodyPreProcessStep", "SplitPeriodic"});
  EXPECT_THAT(facesOf(run.bodies().at(0)), SizeIs(10));
  EXPECT_TRUE(checksClean(run.bodies()[0]));
}

TEST_F(Preprocess, TransformsAreBakedInAndLooseEntitiesKeepTheirOrder) {
  api_apply_transf(keep(build::box({0, 0, 0}, {1, 1, 1})), translate_transf({10, 0, 0}));
  keep(make_face_spline(build::wave()));
  keep(build::edge(straight({0, 0, 0}, {1, 0, 0}), {0, 2}));
  keep(new VERTEX(new APOINT({1, 2, 3})));

  const model::Model result = exported(document);
  ASSERT_THAT(result.bodies, SizeIs(4));
  EXPECT_THAT((std::array{result.bodies[0].lumps.size(), result.bodies[1].sheets.size(),
                          result.bodies[2].wires.size(), result.bodies[3].acorns.size()}),
              testing::Each(1));
  // The cube was kept first, so the first eight vertices are its corners. Their x of 0 or 1 has
  // become 10 or 11, which shows the transform in the points themselves.
  for (int corner = 0; corner < 8; ++corner)
    EXPECT_THAT(result.vertices[corner].point[0], testing::AnyOf(10, 11));
}

TEST_F(Preprocess, AScribeGoesEvenWhenMarkedToStay) {
  BODY* cube = keep(build::box({0, 0, 0}, {1, 1, 1}));
  // The split gives 7 faces, 15 edges and 10 vertices: one edge across the face, and two edges cut
  // in half where it ends. Removing the scribe has to undo all of that.
  ASSERT_TRUE(api_split_face_at_fraction(build::firstFace(cube), split_at_u, 0.5).ok());
  for (EDGE* edge : edgesOf(cube)) new NO_MERGE_ATTRIB(edge);

  exported(document, {"PreprocessBodyPreProcessIges"});
  EXPECT_THAT((std::array{facesOf(cube).size(), edgesOf(cube).size(), verticesOf(cube).size()}),
              ElementsAre(6, 12, 8));
  EXPECT_TRUE(checksClean(cube));
}

TEST_F(Preprocess, ForY5KnotsCrowdedIntoATinyRangeAreSpread) {
  bs3_surface net = bs3_surface_copy(build::wave().sur());
  std::vector<bspline::Break> extra;
  for (int i = 1; i < 40; ++i) extra.push_back({i / 40.0 + 0.001, 1});
  net->get_sur().insertKnots(0, extra);
  spline crowded(net);
  // The 39 extra knots make at least 40 spans, which now share a range of 0.0005, about 1.25e-5
  // each. The length of 40 expected after the export comes to an average of 1 or more per span.
  crowded.reparam_u(0, 0.0005);
  BODY* sheet = keep(build::patch(crowded, crowded.param_range()));
  const double area = ent_area_prop(sheet);

  exported(document, {"PreprocessBodyPreProcessY5"});
  const surface& on = build::firstFace(sheet)->geometry()->equation();
  EXPECT_GE(on.param_range_u().length(), 40);
  EXPECT_EQ(on.param_range_v().length(), 1);
  EXPECT_NEAR(ent_area_prop(sheet), area, 1e-6 * area);
  EXPECT_TRUE(checksClean(sheet));
}

TEST_F(Preprocess, ASurfaceOfNoKnownKindGoesAsABSplineWithItsNormal) {
  for (const bool turned : {false, true}) {
    cone elliptic(ellipse({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 0.5), 0, 1);
    if (turned) elliptic.negate();
    BODY* sheet = keep(build::patch(elliptic, {ZEQinterval(0, 1), ZEQinterval(-1, 1)}));
    const FACE* face = build::firstFace(sheet);
    // Area and normal are taken before the export, because it replaces the face's surface. A
    // flipped normal would give a dot product near -1 afterwards.
    const double area = ent_area_prop(sheet);
    const ZEQposition at = elliptic.eval_position({0.5, 0});
    const ZEQunit_vector normal = face_normal(face, at);

    exported(document);
    EXPECT_TRUE(is_SPLINE(face->geometry()));
    EXPECT_GT(dot(face_normal(face, at), normal), 0.999);
    EXPECT_NEAR(ent_area_prop(sheet), area, 1e-3 * area);
  }
}

/// Adds an edge that runs from a corner of the face towards its middle, and ends there.
void addSpur(FACE* face) {
  std::vector<COEDGE*> ring = coedgesOf(face);
  VERTEX* corner = ring[0]->start();
  // On a four-sided face, ring[2] starts at the opposite corner, so a quarter of the diagonal ends
  // the spur halfway to the middle.
  const ZEQvector inward = (ring[2]->start()->position() - corner->position()) * 0.25;
  auto* spur = new EDGE(corner, new VERTEX(new APOINT(corner->position() + inward)),
                        make_curve(straight(corner->position(), normalise(inward))));
  // The ring ends at the corner where it began, so the spur goes out from there and comes back on
  // the same edge. Appended in this order, the two coedges keep the loop closed.
  ring.push_back(new COEDGE(spur, FORWARD));
  ring.push_back(new COEDGE(spur, REVERSED));
  set_coedges(*face->loop(), ring);
}

TEST_F(Preprocess, ForVdaASpurAndAFaceWithoutASurfaceGo) {
  BODY* cube = keep(build::box({0, 0, 0}, {1, 1, 1}));
  addSpur(facesOf(cube)[0]);
  facesOf(cube)[3]->set_geometry(nullptr);
  int warnings = 0;
  // The subscription has to be in place before the export, as it counts only the warnings sent
  // while it exists.
  const ZEQCEventBus::Subscription listening(
      [&](const KVOREvent& event) { warnings += event.kind == KVOREvent::Kind::Warning; });

  const model::Model result = exported(document, {"PreprocessBodyPreProcessVda"});
  // Losing a face opens the cube, so it comes out as a sheet. The 12 edges are all still there
  // because each edge of the lost face also borders another face; only the spur is gone.
  EXPECT_THAT(result.bodies.at(0).sheets.at(0).faces, SizeIs(5));
  EXPECT_THAT(result.edges, SizeIs(12));
  EXPECT_EQ(warnings, 1);
}

TEST_F(Preprocess, WithoutTheFlagOnlyFacesWithADanglingEdgeAreCleaned) {
  BODY* cube = keep(build::box({0, 0, 0}, {1, 1, 1}));
  addSpur(facesOf(cube)[0]);
  ASSERT_TRUE(api_split_face_at_fraction(facesOf(cube)[1], split_at_u, 0.5).ok());
  // Counted with both the spur and the dividing edge in place. One edge fewer and still 7 faces
  // afterwards mean that the spur went and the divided face was left alone.
  const std::size_t edges = edgesOf(cube).size();

  tagOf(cube)->removeScribes(false);
  EXPECT_THAT(facesOf(cube), SizeIs(7));
  EXPECT_THAT(edgesOf(cube), SizeIs(edges - 1));
}

}  // namespace
