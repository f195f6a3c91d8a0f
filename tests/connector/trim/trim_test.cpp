/*
 * Translates small models, built in memory or read from the test models, through the converter and
 * checks the kernel bodies that come out. Sheet collects vertices, curves, edges and faces into a
 * Model, in which records refer to one another by index. Trimmed takes such a model or a ready
 * source, sets the options, converts on run() and keeps the bodies, warnings and face numbers for
 * the checks. What a test changes on the source has to be set between construction and run(). The
 * TrimmedFaces tests cover faces with boundaries, the FreeGeometry tests surfaces, curves and
 * points that belong to no body.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "kernel/geometry/entities.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"
#include "model/model_file.h"
#include "model/source.h"
#include "support/connector/importing.h"
#include "support/kernel/checks.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/attribute_exporter.h"
#include "toolkit/translation/converter.h"

namespace {

using model::kNone;
using model::Model;
using model::Vec3;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;
using Options = std::vector<std::pair<const char*, KVORValue>>;

constexpr double kPi = std::numbers::pi;

/// A translation, without healing, in which every face comes as a trimmed face.
class Trimmed {
 public:
  // Wraps the model in a source document and hands over to the constructor below, which a test
  // calls itself when it needs a special source.
  explicit Trimmed(Model model, const Options& options = {})
      : Trimmed(KVORHandle<model::SourceDocument>(new model::SourceDocument(std::move(model))),
                options) {}
  Trimmed(KVORHandle<model::SourceDocument> from, const Options& options = {})
      : source(std::move(from)) {
    converter.AddOption("HealBody", false);
    converter.AddOption("ImportMultipleFaces2DShellAsTrim", true);
    converter.AddOption("ImportSingleFace2DShellAsTopology", false);
    converter.AddOption("TranslateSolidAsSheets", true);
    // Comes after the four defaults, as tests name some of these again to turn them round: the
    // strip test passes ImportMultipleFaces2DShellAsTrim as false and expects one body.
    for (const auto& [name, value] : options) converter.AddOption(name, value);
  }

  // Converts once and returns the object, so that a result can be read in the same expression. The
  // lists are appended to and never cleared, so a second run on the same object would mix its
  // bodies and warnings with those of the first.
  Trimmed& run() {
    // Has to listen before Convert starts, since warnings and face numbers are gathered from
    // events while the conversion is under way.
    const ZEQCEventBus::Subscription listening([this](const KVOREvent& event) {
      if (event.kind == KVOREvent::Kind::Warning) warnings.push_back(event.name);
      if (event.kind == KVOREvent::Kind::StartTranslateEntity && event.name == "TrimFace")
        faceNumbers.push_back(event.number);
    });
    result = converter.Convert(*source, document_);
    // The list may hold entities of other kinds, so bodies are picked out, in list order. Tests
    // rely on that order when they index bodies or compare areas one by one.
    for (ENTITY* entity : *document_.GetNativeEntityList()) {
      if (is_BODY(entity)) bodies.push_back(static_cast<BODY*>(entity));
    }
    return *this;
  }

  double area() const {
    double sum = 0;
    for (const BODY* body : bodies) sum += ent_area_prop(body);
    return sum;
  }

  std::vector<double> areas() const {
    std::vector<double> each;
    for (const BODY* body : bodies) each.push_back(ent_area_prop(body));
    return each;
  }

  // Covers the first body alone, in the order in which edgesOf gives its edges. With no body,
  // at(0) throws, and the test fails instead of reading past the end.
  std::vector<double> edgeLengths() const {
    std::vector<double> lengths;
    for (const EDGE* edge : edgesOf(bodies.at(0))) lengths.push_back(edge->length());
    return lengths;
  }

  KVORHandle<model::SourceDocument> source;
  KVORConverter converter;
  KVORResult result;
  std::vector<BODY*> bodies;
  std::vector<std::string> warnings;
  std::vector<int> faceNumbers;

 private:
  KVORQelmDocument document_;
};

template <class Record>
int add(std::vector<Record>& records, std::type_identity_t<Record> record) {
  records.push_back(std::move(record));
  return static_cast<int>(records.size()) - 1;
}

/// Of degree 1, with a unit of parameter to each leg.
template <class Point>
KVORNurbsData<Point> polyline(std::vector<Point> points) {
  // Five points give the knots 0, 1, 2, 3, 4 with multiplicities 2, 1, 1, 1, 2. These add up to 7,
  // which is the number of points plus the degree plus one. There must be points, as front() and
  // back() need an element.
  KVORNurbsData<Point> data{
      1, points, {}, std::vector(points.size(), 1), {}, KVORClosureType::Open};
  for (std::size_t i = 0; i < points.size(); ++i) data.knots.push_back(static_cast<double>(i));
  data.multiplicities.front() = data.multiplicities.back() = 2;
  return data;
}

/// Builds a sheet of faces on one surface.
struct Sheet {
  // Sets up one body with one sheet and puts the surface at index 0, the index that face() writes
  // into its records.
  explicit Sheet(model::Surface surface = model::Plane{}) {
    model.surfaces = {std::move(surface)};
    model.bodies.emplace_back().sheets.emplace_back();
  }

  int vertex(const Vec3& point) { return add(model.vertices, {point, 0}); }
  // Without a curve the edge gets kNone, and its shape can come from the pcurve of a coedge alone.
  // Edges are not looked up: two calls with the same ends make two edges, so neighbours share one
  // by using the same index.
  int edge(std::optional<model::Curve> curve, int start, int end, model::Range range) {
    return add(model.edges, {curve ? add(model.curves, *curve) : kNone, start, end, range, 0});
  }
  /// From t = 0 to its length.
  int line(int start, int end) {
    // The direction is of unit length, so the parameter measures distance. The two vertices must
    // differ, since a step of zero has no direction; a test that wants an edge of no length calls
    // edge() with a direction of its own.
    const Vec3 from = model.vertices[start].point, step = model.vertices[end].point - from;
    return edge(model::Line{from, step.Normalized()}, start, end, {0, step.Length()});
  }
  int pcurve(std::vector<KVORPoint2D> points) {
    return add(model.pcurves, polyline(std::move(points)));
  }
  // An empty list gives a face with no loop at all, which is not the same as a loop without
  // coedges. Such a face still has its two ranges from 0 to 1, and on a plane these can give it an
  // area of 1.
  Sheet& face(std::vector<model::Coedge> coedges) {
    model::Face& face =
        model.bodies[0].sheets[0].faces.emplace_back(model::Face{0, true, {0, 1}, {0, 1}, {}});
    if (!coedges.empty()) face.loops.push_back({std::move(coedges), kNone});
    return *this;
  }

  Model model;
};

// Three unit squares side by side along x. Rung i runs from vertex 2i at the bottom to 2i + 1 at
// the top, and the edges are 4 rungs, 3 bottoms and 3 tops.
Model stripOfThreeSquares() {
  Sheet sheet;
  std::vector<int> rungs;
  for (int i = 0; i <= 3; ++i) {
    const int bottom = sheet.vertex({1.0 * i, 0, 0});
    // The bottom vertex is added in a statement of its own, before the top one, which keeps
    // bottoms even and tops odd. The index sums in the loop below depend on it.
    rungs.push_back(sheet.line(bottom, sheet.vertex({1.0 * i, 1, 0})));
  }
  for (int i = 0; i < 3; ++i) {
    // Goes round counterclockwise. For i = 1 that is the bottom from 2 to 4, rung 2 upwards, the
    // top from 3 to 5 taken backwards and rung 1 downwards. Square 0 uses the same rung 1 upwards,
    // so the two faces share that edge in opposite senses.
    sheet.face({{sheet.line(2 * i, 2 * i + 2), true},
                {rungs[i + 1], true},
                {sheet.line(2 * i + 1, 2 * i + 3), false},
                {rungs[i], false}});
  }
  return sheet.model;
}

Model fixture(const std::string& name) {
  return model::readFile(std::string(QELM_TEST_MODELS) + "/" + name + ".model");
}

bool everyFaceHasEdges(const Model& model) {
  const auto bounded = [](const model::Face& face) {
    // The test for emptiness is needed because none_of holds for an empty range, so a face without
    // loops would otherwise count as bounded.
    return !face.loops.empty() && std::ranges::none_of(face.loops, [](const model::Loop& loop) {
      return loop.coedges.empty();
    });
  };
  const model::Topology topology(model);
  return std::ranges::all_of(topology.faces(),
                             [&](const auto& face) { return bounded(*face.record); });
}

// Compares the trimmed faces with the same model translated as topology. There must be one clean
// body for each face that the model file promises, and the areas must add up to the same total.
void expectSameArea(const Model& model, bool repair, bool preferPCurves) {
  SCOPED_TRACE(testing::Message() << "repair " << repair << " pcurves " << preferPCurves);
  Trimmed trimmed(model, {{"RepairTrim", repair}});
  trimmed.source->prefersPCurves = preferPCurves;
  trimmed.run();
  // These options undo the defaults of Trimmed to get the reference. The temporary lives to the
  // end of the expression, long enough for area() to read its bodies.
  const double area = Trimmed(model, {{"TranslateSolidAsSheets", false},
                                      {"ImportMultipleFaces2DShellAsTrim", false},
                                      {"ImportSingleFace2DShellAsTopology", true}})
                          .run()
                          .area();
  EXPECT_EQ(trimmed.bodies.size(), model.expected.at("faces"));
  // The tolerance is relative: an area of 24 may be off by 0.000024.
  EXPECT_NEAR(trimmed.area(), area, 1e-6 * area);
  for (const BODY* body : trimmed.bodies) EXPECT_TRUE(checksClean(body));
}

TEST(TrimmedFaces, SheetsAndSolidsKeepTheAreaThatTheyHaveAsTopology) {
  for (const char* folder : {"sheets", "solids", "recast"}) {
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(QELM_TEST_MODELS) + "/" + folder)) {
      SCOPED_TRACE(file.path().filename());
      const Model model = model::readFile(file.path());
      // Faces without edges follow rules of their own, which the tests on missing loops and empty
      // loops cover; a plain comparison of areas and counts would not fit them.
      if (!everyFaceHasEdges(model)) continue;
      expectSameArea(model, false, false);
      expectSameArea(model, true, false);
      expectSameArea(model, true, true);
    }
  }
}

TEST(TrimmedFaces, AStripIsOneBodyAsTopologyAndThreeAsTrimmedFaces) {
  Trimmed topology(stripOfThreeSquares(), {{"ImportMultipleFaces2DShellAsTrim", false}});
  ASSERT_EQ(topology.run().bodies.size(), 1u);
  EXPECT_EQ(facesOf(topology.bodies[0]).size(), 3u);
  // The two inner rungs are shared, so there are 10 edges and not the 12 of three separate
  // squares.
  EXPECT_EQ(edgesOf(topology.bodies[0]).size(), 10u);

  for (const bool repair : {false, true}) {
    Trimmed trimmed(stripOfThreeSquares(), {{"RepairTrim", repair}});
    ASSERT_EQ(trimmed.run().bodies.size(), 3u);
    for (const BODY* body : trimmed.bodies) EXPECT_NEAR(ent_area_prop(body), 1, 1e-9);
    EXPECT_THAT(trimmed.faceNumbers, ElementsAre(1, 2, 3));
  }

  Trimmed together(stripOfThreeSquares(), {{"AllSheetsInSingleBody", true}});
  ASSERT_EQ(together.run().bodies.size(), 1u);
  // Even in one body the squares stay apart as three lumps, although they touch.
  EXPECT_EQ(lumpsOf(together.bodies[0]).size(), 3u);
  EXPECT_TRUE(checksClean(together.bodies[0]));
}

// One bad face out of three takes the whole translation down, whether the faces go into one body
// or into several. With AcceptBadData the other two faces come through.
TEST(TrimmedFaces, AFaceThatCannotGetItsSurfaceFailsItsBodyUnlessBadDataIsAccepted) {
  for (const bool refused : {false, true}) {
    Model model = stripOfThreeSquares();
    model::Face& middle = model.bodies[0].sheets[0].faces[1];
    if (refused) {
      // Deeper than any kernel file lets offsets nest.
      for (int level = 0; level < 17; ++level)
        model.surfaces.push_back(model::Offset{0, static_cast<int>(model.surfaces.size()) - 1});
      // The end of the chain, at index 17: the offset at index n rests on the surface at n - 1,
      // down to the plane at 0.
      middle.surface = static_cast<int>(model.surfaces.size()) - 1;
    } else {
      middle.surface = kNone;
    }
    // The face number in this text counts from 0, so the middle face is 1, whereas the numbers in
    // the translation events start from 1.
    const std::string warning =
        std::string("FACE 1 of the body ") +
        (refused ? "could not be made from its source" : "has no surface in its source") +
        ", removing the body.";
    for (const bool repair : {false, true}) {
      for (const bool together : {false, true}) {
        SCOPED_TRACE(testing::Message() << "refused " << refused << ", repair " << repair
                                        << ", in one body " << together);
        const Options options{{"RepairTrim", repair}, {"AllSheetsInSingleBody", together}};
        Trimmed failed(model, options);
        EXPECT_EQ(failed.run().result, KVOR_RESULT_NOTHING_TRANSLATED);
        EXPECT_TRUE(failed.bodies.empty());
        EXPECT_THAT(failed.warnings, testing::Contains(warning));

        Options accepting = options;
        accepting.emplace_back("AcceptBadData", true);
        Trimmed accepted(model, accepting);
        EXPECT_EQ(accepted.run().result, KVOR_RESULT_SUCCESS);
        // As bad data is accepted, a face may even stay without its surface.
        int faces = 0;
        // Faces without geometry are left out of the count, as it may depend on the options
        // whether the bad face is dropped or kept bare.
        for (const BODY* body : accepted.bodies) {
          for (const FACE* face : facesOf(body)) faces += face->geometry() ? 1 : 0;
        }
        EXPECT_EQ(faces, 2);
        EXPECT_THAT(accepted.warnings, testing::Not(testing::Contains(warning)));
      }
    }
  }
}

TEST(TrimmedFaces, OneClosedPolylineIsCutAtItsCorners) {
  for (const bool asPCurve : {true, false}) {
    Sheet sheet;
    const int corner = sheet.vertex({});
    const auto path = polyline<Vec3>({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}});
    // Start and end are the same vertex, and the range covers the four legs. In the pcurve case
    // the edge has no curve, so the corners can be found from the pcurve alone.
    const int edge =
        sheet.edge(asPCurve ? std::nullopt : std::optional(path), corner, corner, {0, 4});
    sheet.face(
        {{edge, true, asPCurve ? sheet.pcurve({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}) : kNone}});

    Trimmed trimmed(sheet.model, {{"SplitAtG1Disc", true}});
    trimmed.source->prefersPCurves = asPCurve;
    EXPECT_THAT(trimmed.run().edgeLengths(), Pointwise(DoubleNear(1e-9), {4, 3, 4, 3}));
    EXPECT_TRUE(checksClean(trimmed.bodies[0]));
  }
}

TEST(TrimmedFaces, APartOfAPeriodicCurveIsCutAsAnOpenOne) {
  // A square whose seam is in the middle of a side; the edge takes half of it, over the seam.
  auto square = polyline<Vec3>({{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {1, 0, 0}});
  square.closure = KVORClosureType::Periodic;
  Sheet sheet;
  const int from = sheet.vertex({0, 1, 0}), to = sheet.vertex({2, 1, 0});
  // The knots run from 0 to 5, so 3.5 is (0, 1, 0) and 6.5, which is 1.5 after one period, is (2,
  // 1, 0). The corners at 4 and 6 cut the edge into lengths 1, 2 and 1. The seam at 5 lies within
  // a straight side and makes no cut.
  const int half = sheet.edge(square, from, to, {3.5, 6.5});
  Trimmed trimmed(sheet.face({{half, true}, {sheet.line(to, from), true}}).model);
  EXPECT_THAT(trimmed.run().edgeLengths(), Pointwise(DoubleNear(1e-9), {1, 2, 1, 2}));
  EXPECT_NEAR(trimmed.area(), 2, 1e-9);
}

TEST(TrimmedFaces, ThePreferenceDecidesBetweenALineAndItsPCurve) {
  // The pcurve of the top side bulges into a roof.
  Model model = stripOfThreeSquares();
  auto& faces = model.bodies[0].sheets[0].faces;
  faces.resize(1);
  model::PCurve roof = polyline<KVORPoint2D>({{0, 1}, {0.5, 1.1}, {1, 1}});
  // The top line has length 1 and runs over 0 to 1, so the knots 0, 1, 2 from polyline() are
  // replaced to match. The roof follows the direction of the edge, although the coedge takes it
  // backwards.
  roof.knots = {0, 0.5, 1};
  faces[0].loops[0].coedges[2].pcurve = add(model.pcurves, roof);
  for (const bool preferPCurves : {false, true}) {
    Trimmed trimmed(model);
    trimmed.source->prefersPCurves = preferPCurves;
    // The roof adds a triangle of base 1 and height 0.1, hence 0.05.
    EXPECT_NEAR(trimmed.run().area(), preferPCurves ? 1.05 : 1, 1e-6);
  }
}

TEST(TrimmedFaces, ASeamUpToAPoleAndBackIsOneEdge) {
  const double slant = std::sqrt(2);
  // The radius is 1 at the base and shrinks at 45 degrees, so the apex is at height 1, and the
  // slant from rim to apex is the root of 2. The area of the side is pi times radius times slant.
  Sheet sheet(model::Cone{{}, 1, -kPi / 4});
  const int rim = sheet.vertex({1, 0, 0}), apex = sheet.vertex({0, 0, 1});
  const int base = sheet.edge(model::Circle{{}, 1}, rim, rim, {0, 2 * kPi});
  const int up = sheet.edge(polyline<Vec3>({{1, 0, 0}, {0, 0, 1}}), rim, apex, {0, 1});
  // An edge that stays at the apex has no curve. Its pcurve leads back from 2 pi to 0 in the first
  // parameter, which closes the loop between the seam's way up and its way down.
  const int pole = sheet.edge({}, apex, apex, {0, 1});
  const int down = sheet.edge(polyline<Vec3>({{0, 0, 1}, {1, 0, 0}}), apex, rim, {0, 1});
  Trimmed trimmed(sheet
                      .face({{base, true},
                             {up, true},
                             {pole, true, sheet.pcurve({{2 * kPi, slant}, {0, slant}})},
                             {down, true}})
                      .model);

  const std::vector<COEDGE*> coedges = coedgesOf(trimmed.run().bodies.at(0));
  // Of the four coedges, the one at the pole is gone. The ways up and down come as two edges in
  // the source but end as partners on a single one.
  ASSERT_EQ(coedges.size(), 3u);
  EXPECT_EQ(edgesOf(trimmed.bodies[0]).size(), 2u);
  EXPECT_EQ(coedges[1]->partner(), coedges[2]);
  EXPECT_NEAR(trimmed.area(), kPi * slant, 1e-6);
  EXPECT_TRUE(checksClean(trimmed.bodies[0]));
}

// The last side is given from a to d and marked as forward, although the loop needs it from d to
// a. The edge at c starts and ends at the same vertex with an empty range. What remains is a clean
// rectangle of 4 by 3.
TEST(TrimmedFaces, ASegmentOfNoLengthVanishesAndOneThatRunsBackwardsIsFlipped) {
  Sheet sheet;
  const int a = sheet.vertex({0, 0, 0}), b = sheet.vertex({4, 0, 0}), c = sheet.vertex({4, 3, 0});
  const int nothing = sheet.edge(model::Line{{4, 3, 0}, {1, 0, 0}}, c, c, {0, 0});
  const int d = sheet.vertex({0, 3, 0});
  sheet.face({{sheet.line(a, b), true},
              {sheet.line(b, c), true},
              {nothing, true},
              {sheet.line(c, d), true},
              {sheet.line(a, d), true}});
  Trimmed trimmed(sheet.model);
  EXPECT_THAT(trimmed.run().edgeLengths(), Pointwise(DoubleNear(1e-9), {4, 3, 4, 3}));
  EXPECT_NEAR(trimmed.area(), 12, 1e-9);
  EXPECT_TRUE(checksClean(trimmed.bodies[0]));
}

// A plane has no natural boundary, so its face is ignored with a warning, unless RepairTrim is off
// and the unit ranges bound it. A sphere is closed, so the whole of it is taken: 4 pi times 2
// squared.
TEST(TrimmedFaces, AFaceWithoutLoops) {
  Trimmed plane(Sheet().face({}).model);
  EXPECT_TRUE(plane.run().bodies.empty());
  EXPECT_THAT(plane.warnings, testing::Contains("Ignoring face with invalid loop"));
  EXPECT_NEAR(Trimmed(Sheet(model::Sphere{{}, 2}).face({}).model).run().area(), 16 * kPi, 1e-5);
  EXPECT_NEAR(Trimmed(Sheet().face({}).model, {{"RepairTrim", false}}).run().area(), 1, 1e-9);
}

TEST(TrimmedFaces, ALoopWithoutCoedgesIsPassedOver) {
  const Model cone = fixture("solids/cone-seamless");
  for (const bool repair : {false, true}) {
    Trimmed trimmed(cone, {{"RepairTrim", repair}});
    ASSERT_EQ(trimmed.run().bodies.size(), 2u);
    for (const BODY* body : trimmed.bodies) EXPECT_EQ(loopsOf(body).size(), 1u);
  }
}

TEST(TrimmedFaces, EdgesGetTheirPIDsWithoutOtherAttributes) {
  struct : KVORAttributeExporter {
    KVORResult GetPID(const KVORIdentifier& source, KVORString& pid) override {
      asked.emplace_back(source.GetType());
      pid = "17";
      return KVOR_RESULT_SUCCESS;
    }
    std::vector<std::string> asked;
  } attributes;
  // The exporter is lent by address, so it is declared before the translation that asks it and
  // outlives it.
  Trimmed trimmed(stripOfThreeSquares(),
                  {{"TransferAttribute", false}, {"TransferAttributePID", 2}});
  trimmed.source->attributes = &attributes;
  trimmed.run();
  // Three faces with four coedges each make 12 questions. The inner rungs are asked about twice,
  // as each trimmed face has edges of its own.
  EXPECT_EQ(attributes.asked, std::vector<std::string>(12, "KVORBRepTypeEdge"));
}

/// Raises a kernel error when asked for the surface of one face.
struct OneFaceRaises : model::BRepSource {
  using BRepSource::BRepSource;
  // Static, because SourceWith makes the object itself and the test has no instance to set it on.
  // It therefore outlasts one translation and has to be cleared after use.
  static inline KVORIdentifier raising;
  KVORResult GetFaceSurface(const Id& face, Id& surface) override {
    if (face == raising) sys_error(API_FAILED);
    return BRepSource::GetFaceSurface(face, surface);
  }
};

/// The areas of the sheets when the second face raises an error, and the warnings.
std::pair<std::vector<double>, std::vector<std::string>> withSecondFaceRaising(
    const char* name, const Options& options) {
  KVORHandle<model::SourceDocument> source(new SourceWith<OneFaceRaises>(fixture(name)));
  // Set once the source exists, since the identifier comes from its topology, and before the run
  // that is to fail. The model needs two faces or more.
  OneFaceRaises::raising = source->topology().faces()[1].id();
  Trimmed trimmed(source, options);
  trimmed.run();
  OneFaceRaises::raising = {};
  return {trimmed.areas(), trimmed.warnings};
}

// Unlike a face whose surface is missing, an error raised in the kernel costs one face: the other
// areas must match a full translation with the second entry taken out, in the same order.
TEST(TrimmedFaces, AKernelErrorInOneFaceLosesThatFaceAloneAndSaysSo) {
  for (const char* name : {"sheets/open-box", "solids/box"}) {
    for (const bool repair : {false, true}) {
      SCOPED_TRACE(testing::Message() << name << ", repairing " << repair);
      std::vector<double> expected = Trimmed(fixture(name), {{"RepairTrim", repair}}).run().areas();
      ASSERT_GE(expected.size(), 5u);
      expected.erase(expected.begin() + 1);
      const auto [areas, warnings] = withSecondFaceRaising(name, {{"RepairTrim", repair}});
      EXPECT_THAT(areas, Pointwise(DoubleNear(1e-9), expected));
      EXPECT_THAT(warnings, ElementsAre("1 sheet body failed to create"));
    }
  }
}

// Runs the same three translations with a thread count of 0 and then of 4: an intact box, one with
// a raising face and one with a face lacking its surface. Areas are compared exactly, so even the
// last bit and the order must agree.
TEST(TrimmedFacesDeathTest, TheParallelPassGivesTheSerialResultInOrder) {
  // The switch is read when the connector is loaded, so the pass runs in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("NQV_ENABLE_PARALLEL_SHEET_CREATION", "1", 1);
  const auto compareThreadCounts = [] {
    std::vector<double> areas[2];
    std::pair<std::vector<double>, std::vector<std::string>> lossy[2];
    std::vector<std::string> unmade[2];
    bool ranInParallel = false;
    // Shows that parallel mode was entered at all; without this, two serial runs would agree and
    // prove nothing.
    const ZEQCEventBus::Subscription listening(
        [&](const KVOREvent&) { ranInParallel |= KVORMTEventBus::IsParallelMode(); });
    for (const int run : {0, 1}) {
      KVORSingletonThreadPool::SetThreadCount(4 * run);
      Trimmed trimmed(fixture("sheets/open-box"));
      areas[run] = trimmed.run().areas();
      lossy[run] = withSecondFaceRaising("sheets/open-box", {{"RepairTrim", true}});
      Model withoutSurface = fixture("sheets/open-box");
      withoutSurface.bodies[0].sheets[0].faces[1].surface = kNone;
      Trimmed failing(withoutSurface, {{"RepairTrim", true}});
      // Warnings are kept just for the expected result. Any other result leaves the list empty,
      // and the comparison at the end fails.
      if (failing.run().result == KVOR_RESULT_NOTHING_TRANSLATED) unmade[run] = failing.warnings;
    }
    KVORSingletonThreadPool::SetThreadCount(0);
    const std::vector<std::string> unmadeWarning{
        "FACE 1 of the body has no surface in its source, removing the body."};
    // The checks run in a child process, where the exit code is what the parent gets to see, so
    // they are folded into one condition instead of separate expectations.
    std::exit(ranInParallel && areas[0].size() == 5 && areas[0] == areas[1] &&
                      lossy[0].first.size() == 4 && lossy[0].second.size() == 1 &&
                      lossy[0] == lossy[1] && unmade[0] == unmadeWarning &&
                      unmade[1] == unmadeWarning
                  ? 0
                  : 1);
  };
  EXPECT_EXIT(compareThreadCounts(), testing::ExitedWithCode(0), "");
  unsetenv("NQV_ENABLE_PARALLEL_SHEET_CREATION");
}

TEST(FreeGeometry, EachItemBecomesABodyInTargetUnits) {
  Model model;
  model.unit = KVORUnit::Inch;
  model.surfaces = {model::Plane{}};
  model.freeSurfaces = {{0}};
  model.freeCurves = {{model::Circle{{}, 5}, model::Range{0, kPi}}};
  model.freePoints = {{1, 2, 3}};
  Trimmed trimmed(model);
  // The bodies come in the order surfaces, curves, points, and the indices below rely on that.
  ASSERT_EQ(trimmed.run().bodies.size(), 3u);

  EXPECT_NEAR(ent_area_prop(trimmed.bodies[0]), 25.4 * 25.4, 1e-6);
  const EDGE* arc = edgesOf(trimmed.bodies[1]).at(0);
  // An inch is 25.4 millimetres, so the radius of 5 becomes 127. The range of the arc is an angle
  // and is not scaled: it still ends at pi, on the opposite side.
  EXPECT_TRUE(same_point(arc->start()->position(), {127, 0, 0}));
  EXPECT_TRUE(same_point(arc->end()->position(), {-127, 0, 0}));
  EXPECT_TRUE(same_point(verticesOf(trimmed.bodies[2]).at(0)->position(), {25.4, 50.8, 76.2}));
  for (const char* heading : {"Free Surfaces", "Free Curves", "Free Points"}) {
    EXPECT_EQ(trimmed.converter.GetSummary().GetCount(heading), 1) << heading;
  }
}

TEST(FreeGeometry, WholeSurfacesHaveALoopAtEachApex) {
  // The count is that of points where the surface closes up on its axis. A torus of radii 3 and 1
  // stays clear of it, one of 2 and 2 touches it once, and one of 1 and 2 crosses it twice, at
  // heights of plus and minus the root of 3.
  const std::vector<std::pair<model::Surface, std::size_t>> cases{
      {model::Sphere{{}, 2}, 0},   {model::Cylinder{{}, 2}, 0}, {model::Cone{{}, 2, 0.5}, 1},
      {model::Torus{{}, 3, 1}, 0}, {model::Torus{{}, 2, 2}, 1}, {model::Torus{{}, 1, 2}, 2}};
  for (const auto& [surface, loopCount] : cases) {
    Model model;
    model.surfaces = {surface};
    model.freeSurfaces = {{0}};
    Trimmed trimmed(model);
    ASSERT_EQ(trimmed.run().bodies.size(), 1u);
    EXPECT_EQ(loopsOf(trimmed.bodies[0]).size(), loopCount);
    // Each vertex must lie on the surface itself. Surfaces without an apex have no vertices, and
    // the loop does nothing.
    for (const VERTEX* apex : verticesOf(trimmed.bodies[0])) {
      EXPECT_TRUE(
          facesOf(trimmed.bodies[0]).at(0)->geometry()->equation().test_point(apex->position()));
    }
  }
}

TEST(FreeGeometry, SweptAndOffsetSurfacesGiveFacesOnBothRoads) {
  Model model;
  model.curves = {model::Circle{{{5, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1}, model::Circle{{}, 2}};
  model.surfaces = {model::Plane{}, model::Revolved{{0, 0, 0}, {0, 0, 1}, 0, {0, 2 * kPi}},
                    model::Extruded{{0, 0, 3}, 1, {0, 2 * kPi}}, model::Offset{2, 0}};
  // The plane at index 0 is not listed, as it serves just as the base of the offset at index 3.
  // That leaves three bodies.
  model.freeSurfaces = {{1}, {2}, {3}};
  for (const bool plainRoad : {false, true}) {
    SCOPED_TRACE(plainRoad);
    Trimmed trimmed(model, {{"UseDefaultGeomImporter", plainRoad}});
    ASSERT_EQ(trimmed.run().bodies.size(), 3u);
    for (const BODY* body : trimmed.bodies) EXPECT_EQ(facesOf(body).size(), 1u);
  }
}

TEST(FreeGeometry, AnUnreadablePointMakesNoBodyAndSparesTheOthers) {
  struct FailsAtTheOrigin : model::GeometrySource {
    KVORResult GetCartesianPointData(const Id& point, KVORPoint3D& position) const override {
      // The base class fills in the position first, as the decision to fail depends on it: a point
      // equal to the default one, at the origin, is reported as an error.
      GeometrySource::GetCartesianPointData(point, position);
      return kvorResultOf(position != KVORPoint3D());
    }
  };
  Model model;
  model.freePoints = {{0, 0, 0}, {1, 2, 3}};
  Trimmed trimmed(model);
  trimmed.source->geometry = std::make_unique<FailsAtTheOrigin>();
  ASSERT_EQ(trimmed.run().bodies.size(), 1u);
  EXPECT_EQ(verticesOf(trimmed.bodies[0]).at(0)->position(), ZEQposition(1, 2, 3));
}

}  // namespace
