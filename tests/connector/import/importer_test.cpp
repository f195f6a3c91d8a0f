/*
 * Drives imports of small modelled sources into a native document and checks what comes out:
 * bodies, groups, progress events, summary counts and the links from source to made entities. Most
 * tests build a model or source, hand it to an `ImportRun`, then look at its document, events or
 * converter; one drives `KVORQelmBRepImporter` directly to query it between import and
 * post-processing. Two source subclasses bend the answers the importer gets, by failing counts or
 * by sharing surfaces. The parallel tests run their bodies in a child process, so their failures
 * reach the parent through its exit code.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "KVORQelmBRepImporter.h"
#include "kernel/attributes/collection.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "support/connector/featured_source.h"
#include "support/connector/importing.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/qelm/attrib_transfer.h"

namespace {

using testing::ElementsAre;
using testing::Pair;
using testing::SizeIs;
using Attribs = Qe_AttribTransfer;

TEST(Importer, EachKindThatHasItemsIsAStageWeighedByItsShare) {
  model::Model model = testModel("solids/three-bodies-inch");
  model.freePoints = {{1, 2, 3}};
  ImportRun run;
  ASSERT_EQ(run.from(model), KVOR_RESULT_SUCCESS);

  // Events with `flag` set are left out, so the expected list holds just the unflagged stage
  // events, in firing order.
  std::vector<std::pair<std::string, double>> stages;
  for (const KVOREvent& event : run.events) {
    if (event.kind == KVOREvent::Kind::ConversionStage && !event.flag)
      stages.emplace_back(event.name, event.weight);
  }
  const auto stage = [](const char* name, double weight) {
    return Pair(name, testing::DoubleEq(weight));
  };
  // Three bodies against one free point give weights of 3 to 1: 0.45 and 0.15, which add up to
  // 0.6. The match is exact, so a stage for free surfaces or free curves, of which the model is
  // expected to have none, would fail it.
  EXPECT_THAT(stages, ElementsAre(stage("Body", 0.45), stage("Body", 0.45),
                                  stage("FreePoint", 0.15), stage("FreePoint", 0.15)));
}

TEST(Importer, BodiesJoinTheLayersThatTheTargetHasAlready) {
  FeaturedSource source(testModel("solids/box"));
  source.about(source.body(0)).layer = 3;
  ImportRun run({{"TranslateAttributes", true}, {"TranslateLayersAndFilters", true}});
  auto* layer = new ZEQGROUP;
  Attribs::setGroupType(layer, Attribs::KVORQelmGroupType::Layer);
  Attribs::setID(layer, 3);
  // The layer has to be in the document before the import starts, with the same ID, 3, as the
  // body's layer, or there would be nothing to join.
  run.document.AppendNativeEntityList({layer});

  ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
  ASSERT_THAT(run.bodies(), SizeIs(1));
  EXPECT_TRUE(layer->has_ent(run.bodies()[0]));
  // The exact list also shows that no second group was made for layer 3 beside the one put in
  // beforehand.
  EXPECT_THAT(run.document.GetNativeEntityList()->to_vector<ENTITY>(),
              ElementsAre(layer, run.bodies()[0]));
}

TEST(Importer, KnowsTheFacesOfTheLastBodyMadeAsTopology) {
  model::SourceDocument source(testModel("solids/three-bodies-inch"));
  ImportRun run;
  // The importer is called here without `ImportRun::from`, so the session ties converter, source
  // and document together and has to outlive the calls below.
  const KVORConverter::Session session(run.converter, &source, &run.document);
  KVORQelmBRepImporter importer(&run.document);
  ASSERT_EQ(importer.Import(source.GetExportRep(kKVORRepTypeBRep)), KVOR_RESULT_SUCCESS);

  const auto& bodies = source.topology().bodies();
  // Index 2 is the last of the three bodies, counting from zero.
  const BODY* last = entityOf(importer.GetThreadBodyAt(2));
  ASSERT_TRUE(last);
  for (const auto& face : source.topology().faces()) {
    // Climbs the parents to the root node, which is the body that owns the face.
    const model::Topology::Node* body = &face;
    while (body->parent) body = body->parent;
    const bool ofLast = body == bodies.back();
    KVORIdentifiers made;
    // Lookup succeeds for faces of the last body and fails for those of the two before it, so a
    // caller must ask about a body's faces before the next body is made.
    EXPECT_EQ(importer.GetEntityCreatedFrom(face.id(), made).IsSuccess(), ofLast);
    if (!ofLast) continue;
    ASSERT_THAT(made, SizeIs(1));
    EXPECT_EQ(bodyOf(static_cast<ENTITY*>(made[0].GetNativeEntity())), last);
  }
  KVORIdentifiers made;
  // Bodies themselves are not found this way, not even the last one, and the failed lookup leaves
  // the list empty.
  EXPECT_EQ(importer.GetEntityCreatedFrom(bodies.back()->id(), made), KVOR_RESULT_FAILURE);
  EXPECT_THAT(made, testing::IsEmpty());
  // The document takes the bodies, and deletes them when it goes.
  EXPECT_EQ(importer.PostProcess(), KVOR_RESULT_SUCCESS);
}

TEST(Importer, PointSetsAreGroupedOnlyWhenPolylinesAreRefused) {
  // Two bodies, each a lone vertex, at x = 0 and x = 1; `acorns{i}` refers to the vertex by index.
  model::Model points;
  for (int i = 0; i < 2; ++i) {
    points.vertices.push_back({{1.0 * i, 0, 0}});
    points.bodies.push_back({.lumps{}, .sheets{}, .wires{}, .acorns{i}});
  }
  // An unset option differs from one set to false: unset gives two bodies and no group, false
  // gives one group and no bodies at the root.
  const struct {
    std::optional<bool> polylines;
    std::size_t bodies, groups;
  } cases[] = {{std::nullopt, 2, 0}, {false, 0, 1}};
  for (const auto& [polylines, bodies, groups] : cases) {
    SCOPED_TRACE(testing::PrintToString(polylines));
    FeaturedSource source(points);
    for (int i = 0; i < 2; ++i) source.about(source.body(i)).pointSet = "A";
    ImportRun run({{"TranslateAttributes", true}});
    if (polylines) run.converter.AddOption("PsetToPolyline", *polylines);
    ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
    EXPECT_THAT(run.bodies(), SizeIs(bodies));
    EXPECT_EQ(std::ranges::count_if(*run.document.GetNativeEntityList(),
                                    [](const ENTITY* root) { return is_ZEQGROUP(root); }),
              groups);
  }
}

/// Fails one count query from its `failFrom`-th call on, yet writes the count all the same.
struct CountsThatFail : model::BRepSource {
  using BRepSource::BRepSource;
  using Query = KVORResult (KVORBRepExporter::*)(int&);

  // Static, because the test sets them before the source that reads them exists; they carry over
  // between sources, so `calls` must be reset for each case. With `failing` null, no query is made
  // to fail.
  static inline Query failing = nullptr;
  static inline int failFrom = 1;
  static inline int calls = 0;

  static KVORResult answer(Query query, KVORResult answered) {
    // The `&&` stops at other queries, so `calls` counts just the chosen one. With `failFrom` 2,
    // the first call makes `calls` 1 and passes the real result on; the second makes it 2 and
    // fails. The base query has run by then, as it is evaluated for the argument, so `count` is
    // already filled in.
    return query == failing && ++calls >= failFrom ? KVOR_RESULT_FAILURE : answered;
  }
  KVORResult GetNumberOfBodies(int& count) override {
    return answer(&KVORBRepExporter::GetNumberOfBodies, BRepSource::GetNumberOfBodies(count));
  }
  KVORResult GetNumberOfFreeSurfaces(int& count) override {
    return answer(&KVORBRepExporter::GetNumberOfFreeSurfaces,
                  BRepSource::GetNumberOfFreeSurfaces(count));
  }
  KVORResult GetNumberOfFreeCurves(int& count) override {
    return answer(&KVORBRepExporter::GetNumberOfFreeCurves,
                  BRepSource::GetNumberOfFreeCurves(count));
  }
  KVORResult GetNumberOfFreePoints(int& count) override {
    return answer(&KVORBRepExporter::GetNumberOfFreePoints,
                  BRepSource::GetNumberOfFreePoints(count));
  }
};

TEST(Importer, AFailedCountCountsAsNoneWhateverItWrote) {
  model::Model model = testModel("solids/box");
  model.surfaces.push_back(model::Plane{});
  // Index of the plane just added, which follows the box's own surfaces.
  model.freeSurfaces = {{static_cast<int>(model.surfaces.size()) - 1}};
  model.freeCurves = {{model::Circle{{}, 5}, model::Range{0, 1}}};
  model.freePoints = {{1, 2, 3}};
  const struct {
    CountsThatFail::Query query;
    int failFrom;
    const char* stage;
    const char* heading;
  } cases[] = {
      {&KVORBRepExporter::GetNumberOfBodies, 1, "Body", "Solid Bodies"},
      {&KVORBRepExporter::GetNumberOfFreeSurfaces, 1, "FreeSurface", "Free Surfaces"},
      {&KVORBRepExporter::GetNumberOfFreeCurves, 1, "FreeCurve", "Free Curves"},
      {&KVORBRepExporter::GetNumberOfFreePoints, 1, "FreePoint", "Free Points"},
      // Counted for the stage, then failing when the pass counts its items.
      {&KVORBRepExporter::GetNumberOfFreeSurfaces, 2, "FreeSurface", "Free Surfaces"},
      {&KVORBRepExporter::GetNumberOfFreeCurves, 2, "FreeCurve", "Free Curves"},
      {&KVORBRepExporter::GetNumberOfFreePoints, 2, "FreePoint", "Free Points"},
  };
  for (const auto& [query, failFrom, stage, heading] : cases) {
    SCOPED_TRACE(testing::Message() << heading << " from call " << failFrom);
    CountsThatFail::failing = query;
    CountsThatFail::failFrom = failFrom;
    CountsThatFail::calls = 0;
    SourceWith<CountsThatFail> source(model);
    ImportRun run;
    ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);

    // The model has one item of each of four kinds, and each makes a body when counted; losing one
    // kind leaves three.
    EXPECT_THAT(run.bodies(), SizeIs(3));
    const auto& summary = run.converter.GetSummary();
    for (const char* kind : {"Solid Bodies", "Free Surfaces", "Free Curves", "Free Points"})
      EXPECT_EQ(summary.GetCount(kind), kind == std::string(heading) ? 0 : 1) << kind;
    // A count failing at once leaves the kind without a stage. One failing from its second call
    // comes too late for that: the stage still fires its two events, though nothing is converted
    // in it.
    EXPECT_EQ(std::ranges::count(run.fired(KVOREvent::Kind::ConversionStage), stage),
              failFrom == 1 ? 0 : 2);
  }
}

/// Gives faces on one surface record one surface, so that copies of a body share their surfaces,
/// as the data of many systems do.
struct SharedSurfaces : model::BRepSource {
  using BRepSource::BRepSource;
  KVORResult GetFaceSurface(const Id& face, Id& surface) override {
    const KVORResult result = BRepSource::GetFaceSurface(face, surface);
    const auto* node = static_cast<const model::Topology::FaceNode*>(face.GetNativeEntity());
    // Bodies made in parallel may ask for surfaces from several threads, and both the lookup and
    // the insertion touch the shared map.
    const std::lock_guard lock(mutex);
    // `emplace` keeps an entry that is already there, so the first identifier seen for a record is
    // handed out for every later face on it.
    surface = first.emplace(node->record->surface, surface).first->second;
    return result;
  }
  std::mutex mutex;
  std::map<int, Id> first;
};

/// The parallel switches are read when the connector is loaded, so `check` runs in a new process.
void withBodiesInParallel(void (*check)()) {
  // In this style the child runs the test binary afresh rather than just forking, so the connector
  // loads again there. The variable has to be set before `EXPECT_EXIT` for the child to inherit it
  // at that load.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("NQV_ENABLE_PARALLEL_BODY_CREATION", "1", 1);
  const auto runAndExit = [check] {
    KVORSingletonThreadPool::SetThreadCount(4);
    check();
    // Failed expectations in the child would not reach the parent by themselves; this turns them
    // into exit code 1, which the parent's check for 0 rejects. An `ASSERT` that leaves `check`
    // early still ends up here.
    std::exit(testing::Test::HasFailure());
  };
  EXPECT_EXIT(runAndExit(), testing::ExitedWithCode(0), "");
  // Keeps the switch from leaking into processes started by later tests.
  unsetenv("NQV_ENABLE_PARALLEL_BODY_CREATION");
}

TEST(ParallelBodies, ShareNoSurfacesAsNoneDoWhenMadeInTurn) {
  withBodiesInParallel([] {
    constexpr int kCopies = 16;
    SourceWith<SharedSurfaces> source(repeated(testModel("solids/box"), kCopies));
    ImportRun run({{"UseDefaultGeomImporter", true}});
    ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
    ASSERT_THAT(run.bodies(), SizeIs(kCopies));
    EXPECT_TRUE(run.matches(source.model()));

    // Compares surfaces by address: 16 boxes of 6 faces must give 96 different ones. Were the
    // source's sharing carried over, the set would be smaller.
    std::set<const SURFACE*> surfaces;
    for (const BODY* body : run.bodies()) {
      for (const FACE* face : facesOf(body)) surfaces.insert(face->geometry());
    }
    EXPECT_THAT(surfaces, SizeIs(kCopies * 6));
  });
}

TEST(ParallelBodies, ArriveInTheOrderOfTheSource) {
  withBodiesInParallel([] {
    model::SourceDocument source(repeated(testModel("solids/box"), 12));
    ImportRun run;
    ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);

    // Built by following the links from each source body in turn, so it holds the source order
    // whichever thread finished first.
    std::vector<const BODY*> madeFrom;
    for (const model::Topology::Node* body : source.topology().bodies()) {
      const KVORIdentifiers made = run.document.GetRepLinker()->GetTargets(body->id());
      ASSERT_THAT(made, SizeIs(1));
      madeFrom.push_back(bodyOf(static_cast<ENTITY*>(made[0].GetNativeEntity())));
    }
    EXPECT_THAT(run.bodies(), testing::ElementsAreArray(madeFrom));
  });
}

TEST(ParallelBodies, MakeAndNameLayersInTheOrderOfTheSource) {
  withBodiesInParallel([] {
    // Two bodies to a layer; the first of each pair names it.
    constexpr int kCopies = 12;
    FeaturedSource source(repeated(testModel("solids/box"), kCopies));
    // Bodies 0 and 1 get layer 20, 2 and 3 get 19, down to 15 for 10 and 11. Falling IDs tell
    // source order from sorting by ID, and the two spellings show which body of a pair named the
    // layer.
    for (int i = 0; i < kCopies; ++i)
      source.about(source.body(i)) = {.layerName = i % 2 ? "ROOF" : "Roof", .layer = 20 - i / 2};
    ImportRun run({{"TranslateAttributes", true}, {"TranslateLayersAndFilters", true}});
    ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);

    std::vector<int> layers;
    // The document's root list also holds entities that are not layers, which are skipped; the
    // order of the rest is the order in which the layers were added.
    for (const ENTITY* root : *run.document.GetNativeEntityList()) {
      if (!Attribs::isLayer(root)) continue;
      layers.push_back(Attribs::getID(root));
      EXPECT_EQ(Attribs::getLabel(root), "Roof");
    }
    EXPECT_THAT(layers, ElementsAre(20, 19, 18, 17, 16, 15));
  });
}

}  // namespace
