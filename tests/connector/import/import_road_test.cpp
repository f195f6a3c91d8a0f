/*
 * Runs B-rep imports from in-memory models into a kernel document and checks the bodies,
 * attributes, layers, warnings and result codes that come out. Many cases wrap a model in a source
 * whose overridden queries reshape the description or fail on purpose, then compare the import
 * with the model behind it. The parallel cases run in child processes with a creation switch set,
 * where entity callbacks record which thread made what. Sources that need settings from a test
 * read them from static members, so a test must set those before it starts the import.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "KVORQelmBRepImporter.h"
#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/measure.h"
#include "kernel/state/messages.h"
#include "kernel/topology/walk.h"
#include "qe_facetag.h"
#include "support/connector/importing.h"
#include "support/kernel/checks.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/brep/import_machine.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/source_object_attrib.h"
#include "toolkit/translation/attribute_exporter.h"
#include "toolkit/translation/connector_library.h"

namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;
using Kind = KVOREvent::Kind;
using Node = model::Topology::Node;

// Each file in the solids directory becomes a parameter, so a model added there joins the suite
// without a change here; the four sheet and wire models are listed by hand. An unreadable
// directory makes the iterator throw while the tests are being registered, before a test body
// runs.
std::vector<std::string> soundModels() {
  std::vector<std::string> names{"sheets/wave", "sheets/offset-wave", "sheets/open-box",
                                 "wires/wires-and-point"};
  for (const auto& file : std::filesystem::directory_iterator(QELM_TEST_MODELS "/solids")) {
    // The stem drops the extension, so two files that differ only in extension would give the same
    // parameter name twice.
    names.push_back("solids/" + file.path().stem().string());
  }
  // A directory iterator promises no order; sorting keeps the order of the tests the same from
  // machine to machine.
  std::ranges::sort(names);
  return names;
}

// The cast is unchecked: the identifier must be valid and must come from a model source, whose
// native entities are topology nodes. Callers that may hold an empty identifier test it first, as
// `Faulty::hits` does.
const Node& nodeOf(const KVORIdentifier& id) {
  return *static_cast<const Node*>(id.GetNativeEntity());
}

TEST(Library, RegistersItsMessagesAndCarriesItsMarker) {
  const KVORConnectorLibrary library("libKVORQelm.so", "KORNAVEL_LUNDSTAM_ZRB2_INTERNAL_KVORQelm");
  // The symbol comes back untyped, so this cast alone fixes the signature as a function without
  // arguments that returns int. The assertion after it keeps a null pointer from being called.
  const auto marker =
      reinterpret_cast<int (*)()>(library.FindSymbol("KORNAVEL_LUNDSTAM_ZRB2_INTERNAL_KVORQelm"));
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker(), 1);

  const message_module* module = find_message_module("kvorqelm/src");
  ASSERT_TRUE(module);
  // Pins both the number of messages and the text of the last one, so a message added at the end
  // changes both lines. Being an assertion, it also stops the test before `back()` could be used
  // on an empty list.
  ASSERT_THAT(module->messages(), SizeIs(22));
  EXPECT_STREQ(module->messages().back().text, "No translatable geometry");
}

// The parameter is a model name as `testModel` takes it, directory included, such as "solids/box".
class SoundModel : public testing::TestWithParam<std::string> {};

TEST_P(SoundModel, ArrivesWholeWithItsKindsOfSurface) {
  model::SourceDocument source(testModel(GetParam()));
  ImportRun run;
  ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
  EXPECT_TRUE(run.matches(source.model()));
  EXPECT_THAT(run.fired(Kind::Warning), IsEmpty());

  for (const auto& face : source.topology().faces()) {
    // The linker maps an entity of the source to what was made of it. Exactly one target is
    // required before `made[0]` is read below.
    const KVORIdentifiers made = run.document.GetRepLinker()->GetTargets(face.id());
    ASSERT_THAT(made, SizeIs(1));
    // Compares positions in the surface variant: Torus and the alternatives declared before it
    // count as analytic. The test therefore depends on the order of the variant, and a spline type
    // inserted ahead of Torus would be held to the analytic rule.
    const bool analytic = source.model().surfaces[face.record->surface].index() <=
                          model::Surface(model::Torus()).index();
    if (analytic) {
      EXPECT_FALSE(is_SPLINE(static_cast<FACE*>(made[0].GetNativeEntity())->geometry()));
    }
  }
}

TEST_P(SoundModel, ArrivesThroughTheDefaultGeometryImporter) {
  const model::Model model = testModel(GetParam());
  // The same models go through the other geometry importer. Only the match and the absence of
  // warnings are checked, not the kind of each surface as in the test above.
  ImportRun run({{"UseDefaultGeomImporter", true}});
  ASSERT_EQ(run.from(model), KVOR_RESULT_SUCCESS);
  EXPECT_TRUE(run.matches(model));
  EXPECT_THAT(run.fired(Kind::Warning), IsEmpty());
}

/// Every edge runs against its curve.
struct TurnedEdges : model::BRepSource {
  using BRepSource::BRepSource;
  // The overrides of this struct make one consistent change: ends swapped, sense reported as
  // reversed, range negated and coedges flipped. Together they describe the same shape, which is
  // why the result can be compared with the untouched model. Changing one without the others would
  // describe a different shape.
  KVORResult GetEdgeStartVertex(const Id& edge, Id& vertex) override {
    return BRepSource::GetEdgeEndVertex(edge, vertex);
  }
  KVORResult GetEdgeEndVertex(const Id& edge, Id& vertex) override {
    return BRepSource::GetEdgeStartVertex(edge, vertex);
  }
  // Answers for all edges alike, without asking the base.
  KVORResult GetEdgeCurveOrientation(const Id&, bool& forward) override {
    forward = false;
    return KVOR_RESULT_SUCCESS;
  }
  KVORResult GetEdgeDomain(const Id& edge, Range& domain) override {
    const KVORResult result = BRepSource::GetEdgeDomain(edge, domain);
    // Parameter t on the turned edge stands for -t on the curve, so the bounds are negated and
    // exchanged to stay ascending: [2, 5] becomes [-5, -2].
    domain = {-domain[1], -domain[0]};
    return result;
  }
  // With the edge turned, a coedge has to flip its sense relative to it, or the loop would run the
  // wrong way along that edge.
  KVORResult GetCoedgeEdgeOrientation(const Id& coedge, bool& forward) override {
    const KVORResult result = BRepSource::GetCoedgeEdgeOrientation(coedge, forward);
    forward = !forward;
    return result;
  }
};

TEST_P(SoundModel, ArrivesWithEveryEdgeReversed) {
  SourceWith<TurnedEdges> source(testModel(GetParam()));
  ImportRun run;
  ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
  // The expected result is the original model: only the description was turned, not the geometry.
  EXPECT_TRUE(run.matches(source.model()));
}

/// Describes every face turned over, and says that it lies turned against its shell.
struct FacesTurnedInShell : model::BRepSource {
  using BRepSource::BRepSource;
  // This reversal and the flipped surface sense below cancel out. An importer that ignored either
  // one would produce faces pointing the wrong way.
  KVORResult GetFaceShellOrientation(const Id&, bool& forward) override {
    forward = false;
    return KVOR_RESULT_SUCCESS;
  }
  KVORResult GetFaceSurfaceOrientation(const Id& face, bool& forward) override {
    const KVORResult result = BRepSource::GetFaceSurfaceOrientation(face, forward);
    forward = !forward;
    return result;
  }
  // Walks the loop backwards: with four coedges, index 0 asks the base for 3 and index 3 for 0.
  // The coedge senses are flipped as well, so neighbours still join end to start in the new order.
  KVORResult GetCoedgeFromLoopAt(const Id& loop, int index, Id& coedge) override {
    int count = 0;
    BRepSource::GetNumberOfCoedgesFromLoop(loop, count);
    return BRepSource::GetCoedgeFromLoopAt(loop, count - 1 - index, coedge);
  }
  KVORResult GetCoedgeEdgeOrientation(const Id& coedge, bool& forward) override {
    const KVORResult result = BRepSource::GetCoedgeEdgeOrientation(coedge, forward);
    forward = !forward;
    return result;
  }
  // Goes through the flipped edge orientation above, so the pcurve and the edge are reported with
  // the same sense for each coedge.
  KVORResult GetCoedgePCurveOrientation(const Id& coedge, bool& forward) override {
    return GetCoedgeEdgeOrientation(coedge, forward);
  }
  // The range goes with the reversed pcurve, by the same rule as for a turned edge: [0, 4] becomes
  // [-4, 0].
  KVORResult GetCoedgeDomain(const Id& coedge, Range& domain) override {
    const KVORResult result = BRepSource::GetCoedgeDomain(coedge, domain);
    domain = {-domain[1], -domain[0]};
    return result;
  }
};

TEST_P(SoundModel, ArrivesWithEveryFaceTurnedAgainstItsShell) {
  const model::Model model = testModel(GetParam());
  // Both geometry importers have to apply the shell orientation, so each model is imported once
  // with either.
  for (const bool defaultImporter : {false, true}) {
    SCOPED_TRACE(defaultImporter);
    SourceWith<FacesTurnedInShell> source(model);
    ImportRun run({{"UseDefaultGeomImporter", defaultImporter}});
    ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
    EXPECT_TRUE(run.matches(model));
  }
}

INSTANTIATE_TEST_SUITE_P(Import, SoundModel, testing::ValuesIn(soundModels()),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Test names may hold only letters, digits and underscores, so
                           // "sheets/open-box" becomes "sheets_open_box". Two models whose names
                           // differ only in punctuation would collide.
                           std::ranges::replace_if(
                               name, [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

/// Gives no vertices for edges that close on themselves.
template <class Source>
struct RingEdges : Source {
  using Source::Source;
  // Compares the vertex indices in the model's record rather than asking the queries, so the
  // answer is the same whether the base is the plain source or `TurnedEdges`, which swaps the
  // ends. The identifier must be that of an edge.
  bool isRing(const KVORIdentifier& edge) {
    const auto* record = static_cast<const model::Topology::EdgeNode&>(nodeOf(edge)).record;
    return record->start == record->end;
  }
  // A ring reports failure for both of its ends, while other edges pass on to the base. Taking the
  // base as a template parameter lets the same behaviour lie over forward and reversed edges.
  KVORResult GetEdgeStartVertex(const KVORIdentifier& edge, KVORIdentifier& vertex) override {
    return isRing(edge) ? KVOR_RESULT_FAILURE : Source::GetEdgeStartVertex(edge, vertex);
  }
  KVORResult GetEdgeEndVertex(const KVORIdentifier& edge, KVORIdentifier& vertex) override {
    return isRing(edge) ? KVOR_RESULT_FAILURE : Source::GetEdgeEndVertex(edge, vertex);
  }
};

/// Gives the lumps of a body as the volumes of its first lump.
struct VolumesOfOneLump : model::BRepSource {
  using BRepSource::BRepSource;
  KVORResult GetNumberOfLumpsFromBody(const Id& body, int& count) override {
    const KVORResult result = BRepSource::GetNumberOfLumpsFromBody(body, count);
    // A body of three lumps reports one, and a body without lumps still reports none.
    count = std::min(count, 1);
    return result;
  }
  KVORResult GetNumberOfVolumesFromLump(const Id& lump, int& count) override {
    // Asks the base by name, because the override above would answer at most one.
    return BRepSource::GetNumberOfLumpsFromBody(bodyOf(lump), count);
  }
  // Volume number `index` of the first lump is volume 0 of the body's lump number `index`, so
  // volumes past the first in a lump are not offered. The results are joined with `&`, which does
  // not skip the second query when the first fails.
  KVORResult GetVolumeFromLumpAt(const Id& lump, int index, Id& volume) override {
    Id nth;
    const KVORResult found = BRepSource::GetLumpFromBodyAt(bodyOf(lump), index, nth);
    return found & BRepSource::GetVolumeFromLumpAt(nth, 0, volume);
  }
  // Finds the owner by comparing first lumps only, which is enough because only first lumps are
  // handed out. The loop ends when `GetBodyAt` fails past the last body, and the answer is then an
  // empty identifier.
  Id bodyOf(const Id& lump) {
    for (int i = 0;; ++i) {
      Id body, first;
      if (GetBodyAt(i, body).IsFailure()) return {};
      if (BRepSource::GetLumpFromBodyAt(body, 0, first).IsSuccess() && first == lump) return body;
    }
  }
};

TEST(Import, EveryVolumeOfALumpArrives) {
  model::Model model = testModel("solids/three-bodies-inch");
  std::vector<model::Lump>& lumps = model.bodies[0].lumps;
  // Moves the lumps of the second body into the first and removes the second, turning three bodies
  // into two. The first then holds two lumps, which the source offers as two volumes of one lump.
  lumps.insert(lumps.end(), model.bodies[1].lumps.begin(), model.bodies[1].lumps.end());
  model.bodies.erase(model.bodies.begin() + 1);
  SourceWith<VolumesOfOneLump> source(model);
  ImportRun run;
  ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
  EXPECT_TRUE(run.matches(model));
  ASSERT_THAT(run.bodies(), SizeIs(2));
  // A match on its own could hide how the volumes were grouped, so the lumps of the first body are
  // counted too: one per volume.
  EXPECT_THAT(lumpsOf(run.bodies()[0]), SizeIs(2));
}

TEST(Import, AClosedEdgeWithoutVerticesGetsOneWhicheverWayItRuns) {
  for (const char* name :
       {"solids/cylinder-seamless", "solids/tee-seamless", "wires/wires-and-point"}) {
    SCOPED_TRACE(name);
    model::Model model = testModel(name);
    for (model::Edge& edge : model.edges) {
      // An edge without a curve has no index to look up, so that is ruled out before the curve
      // list is read.
      const bool onCircle = edge.curve != model::kNone &&
                            std::holds_alternative<model::Circle>(model.curves[edge.curve]);
      // Shifts the range of a full circle by one radian, from [0, 2π] to [1, 1 + 2π], say. The
      // same points are covered, but the edge now closes elsewhere, so an importer that placed the
      // missing vertex at parameter zero would be found out.
      if (onCircle && edge.start == edge.end)
        edge.range = {edge.range.low + 1, edge.range.high + 1};
    }
    SourceWith<RingEdges<model::BRepSource>> forward(model);
    SourceWith<RingEdges<TurnedEdges>> reversed(model);
    // The two sources are of different types, so they are visited through pointers to their common
    // base. One import meets the closed edges running forward, the other running backward.
    for (KVORDocument* source : std::array<KVORDocument*, 2>{&forward, &reversed}) {
      ImportRun run;
      run.from(*source);
      EXPECT_TRUE(run.matches(model));
    }
  }
}

TEST(Import, OnlySomeProductsAreAskedForProceduralGeometry) {
  // `product` and `wanted` are what goes in; the last two members are what is expected. GENERIC
  // appears twice to show that the option matters, and OTHER shows that asking for procedural
  // geometry is not enough for every product.
  const struct {
    const char* product;
    bool wanted, intersectionCurves, genericData;
  } cases[] = {{"GENERIC", false, false, true},
               {"GENERIC", true, true, true},
               {"UG", true, true, false},
               {"OTHER", true, false, true}};
  for (const auto& [product, wanted, intersectionCurves, genericData] : cases) {
    // No translation takes place here, only the setting of exporter options, so an empty model
    // will do.
    model::SourceDocument source({});
    source.SetProductName(product);
    ImportRun run({{"EnableProceduralGeometry", wanted}});
    const KVORConverter::Session session(run.converter, &source, &run.document);
    const auto exporter = source.GetExportRep(kKVORRepTypeBRep);
    KVORQelmBRepImporter(&run.document).SetExporterOptions(exporter);

    const KVOROptions& written = exporter->GetOptions();
    // Procedural geometry adds three options to the 26 that are written otherwise. An option added
    // for all products shifts both numbers.
    EXPECT_EQ(written.count(), intersectionCurves ? 29 : 26) << product;
    // This option is shared by all runs, not held by one. The last case expects it off right after
    // two that turned it on, so it must be written on each call rather than only when wanted.
    EXPECT_EQ(Qe_OptionDoc::CreateIntersectionCurve.IsOn(), intersectionCurves) << product;
    EXPECT_EQ(written.GetOption("PreProcessGenericData")->IsOn(), genericData) << product;
  }
}

TEST(Import, ReportsItsStagesAndCountsWhatItMade) {
  ImportRun solid({{"DoCheckQelmModel", true}});
  solid.from(testModel("solids/box"));
  // The stages are matched in exact order: the face and edge stages lie inside the pair for the
  // body, and the repair stage follows them.
  EXPECT_THAT(
      solid.fired(Kind::ConversionStage),
      ElementsAre("Body", "Face", "Face", "Edge", "Edge", "Body", "ToQelmRepair", "ToQelmRepair"));
  EXPECT_THAT(solid.fired(Kind::ConversionSummary), ElementsAre("XQelm"));
  EXPECT_EQ(solid.converter.GetSummary().GetCount("Solid Bodies"), 1);

  ImportRun others;
  others.from(testModel("sheets/open-box"));
  // The second import into the same run adds to the same summary, so the counts below cover both
  // models: one sheet from the first, two wires and one acorn from the second.
  others.from(testModel("wires/wires-and-point"));
  const auto& summary = others.converter.GetSummary();
  EXPECT_EQ(summary.GetCount("Solid Bodies"), 0);
  EXPECT_EQ(summary.GetCount("Sheet Bodies"), 1);
  EXPECT_EQ(summary.GetCount("Wire Bodies"), 2);
  EXPECT_EQ(summary.GetCount("Acorn Bodies"), 1);

  EXPECT_EQ(ImportRun().from(model::Model()), KVOR_RESULT_NOTHING_TRANSLATED);
}

TEST(Import, WireOptionsChooseTheBodies) {
  model::Model model = testModel("wires/wires-and-point");
  // Puts the wire of the second body into the first and drops the second body. What remains is one
  // body with two wires and one body for the point.
  model.bodies[0].wires.push_back(model.bodies[1].wires[0]);
  model.bodies.erase(model.bodies.begin() + 1);

  // The last two members are the expected number of bodies and of wires in the first of them.
  // Splitting the wire body gives 3 bodies with one wire each. Without free curves only the
  // point's body is left, and it still counts as having one wire.
  const struct {
    const char* option;
    bool value;
    std::size_t bodies, wiresOfFirst;
  } cases[] = {
      {"CreateSeparateWireBodies", false, 2, 2}, {"CreateSeparateWireBodies", true, 3, 1},
      {"CreateSingleEdgeWires", true, 2, 4},     {"PsetToPolyline", true, 1, 2},
      {"TranslateFreePoints", false, 1, 2},      {"TranslateFreeCurves", false, 1, 1},
  };
  for (const auto& [option, value, bodies, wiresOfFirst] : cases) {
    SCOPED_TRACE(option);
    ImportRun run({{option, value}});
    run.from(model);
    ASSERT_THAT(run.bodies(), SizeIs(bodies));
    EXPECT_THAT(wiresOf(run.bodies()[0]), SizeIs(wiresOfFirst));
    for (const BODY* body : run.bodies()) EXPECT_TRUE(checksClean(body));
  }
}

/// Names every entity after its type, and makes every body of steel.
struct NamesAndSteel : KVORAttributeExporter {
  // The text of the type serves as the name, so a test can tell from the label which kind of
  // entity it was taken from: an edge is called "KVORBRepTypeEdge". The PID and PName queries
  // return the same text.
  KVORResult GetName(const KVORIdentifier& id, KVORString& name) override {
    name = id.GetType();
    return KVOR_RESULT_SUCCESS;
  }
  KVORResult GetPID(const KVORIdentifier& id, KVORString& pid) override { return GetName(id, pid); }
  KVORResult GetPName(const KVORIdentifier& id, KVORString& pname) override {
    return GetName(id, pname);
  }
  // One material for all makes the bodies of an import share a single collection.
  KVORResult GetMaterialProperties(const KVORIdentifier&, KVORString& name) override {
    name = "Steel";
    return KVOR_RESULT_SUCCESS;
  }
  KVORResult GetNativePointer(const KVORIdentifier& id, void*& native) override {
    native = id.GetNativeEntity();
    return KVOR_RESULT_SUCCESS;
  }
};

TEST(Import, AttributesFollowTheirOptions) {
  NamesAndSteel attributes;
  model::SourceDocument source(testModel("solids/three-bodies-inch"));
  // Only a pointer is stored, so the attributes are declared before the source and outlive it.
  source.attributes = &attributes;
  ImportRun run(
      {{"TranslateAttributes", true}, {"TranslateAttributePID", 4}, {"SourceUnitAsAttrib", true}});
  run.from(source);

  const BODY* body = run.bodies().at(0);
  EXPECT_EQ(Qe_AttribTransfer::getLabel(edgesOf(body)[0]), "KVORBRepTypeEdge");
  // The option was set to 4, the bit for faces, so faces carry a PID and the edges of a solid do
  // not.
  EXPECT_TRUE(find_named_attrib(facesOf(body)[0], "ATTRIB_XQELM_PID"));
  EXPECT_FALSE(find_named_attrib(edgesOf(body)[0], "ATTRIB_XQELM_PID"));
  // An inch source imported into millimetres: 1 inch is 25.4 mm.
  EXPECT_EQ(Qe_AttribTransfer::GetRealAttrib(body, "ATTRIB_XQELM_CONVFACT"), 25.4);
  ASSERT_THAT(collectionsOf(body), SizeIs(1));
  // The three bodies are of the same material and so end up in one collection, not one each.
  EXPECT_EQ(collectionsOf(body)[0]->count(), 3);
  EXPECT_TRUE(run.document.GetNativeEntityList()->contains(collectionsOf(body)[0]));
}

TEST(Import, EachBitOfTheIdentityOptionsReachesItsOwnKindsOfEntity) {
  // Bit 1 selects vertices, bit 2 the edges of bodies with faces, and bit 4 the faces. Bit 4 also
  // selects the edges of wire bodies, which bit 2 leaves alone.
  const struct {
    int bit;
    bool vertices, edges, faces, wireEdges;
  } cases[] = {{1, true, false, false, false},
               {2, false, true, false, false},
               {4, false, false, true, true}};
  for (const char* option : {"TranslateAttributePID", "TranslateAttributePName"}) {
    for (const auto& [bit, vertices, edges, faces, wireEdges] : cases) {
      SCOPED_TRACE(testing::Message() << option << " " << bit);
      NamesAndSteel attributes;
      model::SourceDocument solid(testModel("solids/box"));
      model::SourceDocument wires(testModel("wires/wires-and-point"));
      solid.attributes = wires.attributes = &attributes;
      ImportRun run({{option, bit}});
      run.from(solid);
      run.from(wires);

      const char* name = option == std::string("TranslateAttributePID") ? "ATTRIB_XQELM_PID"
                                                                        : "ATTRIB_XQELM_PNAME";
      const auto expect = [name](const auto& entities, bool wanted) {
        // An empty list would satisfy the loop below without checking anything, so it counts as a
        // failure here. The assertion leaves only this lambda, and the test goes on.
        ASSERT_FALSE(entities.empty());
        for (const ENTITY* entity : entities)
          EXPECT_EQ(find_named_attrib(entity, name) != nullptr, wanted);
      };
      // One solid from the first import and three bodies from the second, which are two wires and
      // a point.
      ASSERT_THAT(run.bodies(), SizeIs(4));
      for (const BODY* body : run.bodies()) {
        expect(verticesOf(body), vertices);
        if (!facesOf(body).empty()) {
          expect(facesOf(body), faces);
          expect(edgesOf(body), edges);
        } else if (edgesOf(body).front()->geometry()) {  // not the point body's
          // Reached for wire bodies only: they have no faces, and the point's body is recognised
          // by an edge without geometry and left out.
          expect(edgesOf(body), wireEdges);
        }
      }
    }
  }
}

TEST(Import, APointBodyBecomesAFreeVertexThatKeepsItsOwnName) {
  NamesAndSteel attributes;
  model::SourceDocument source(testModel("wires/wires-and-point"));
  source.attributes = &attributes;
  ImportRun run({{"OutputAcornBodyAsVERTEX", true}, {"TranslateAttributes", true}});
  run.from(source);

  // The third body of the source is the point. Its link leads to the vertex itself, although what
  // was asked for is a body.
  const KVORIdentifiers made =
      run.document.GetRepLinker()->GetTargets(source.topology().bodies()[2]->id());
  ASSERT_THAT(made, SizeIs(1));
  const VERTEX* vertex = as<VERTEX>(static_cast<ENTITY*>(made[0].GetNativeEntity()));
  ASSERT_TRUE(run.document.GetNativeEntityList()->contains(vertex));
  EXPECT_TRUE(same_point(vertex->position(), {1, 2, 3}));
  // The label is that of the vertex type, not of the body that the vertex stands for.
  EXPECT_EQ(Qe_AttribTransfer::getLabel(vertex), "KVORBRepTypeVertex");
  EXPECT_TRUE(find_named_attrib(vertex, kEntitySourceName));
  EXPECT_THAT(collectionsOf(vertex), SizeIs(1));
  // The model has three bodies, but the point no longer counts as one, so only the two wires
  // remain.
  EXPECT_THAT(run.bodies(), SizeIs(2));
}

/// Gives the faces of each body's first shell as the body's own.
struct LooseFaces : model::BRepSource {
  using BRepSource::BRepSource;
  // Steps from the body to its first lump, that lump's first volume and that volume's first shell.
  // Each must exist, and faces in other shells are never offered.
  static Id shellOf(const Id& body) {
    return nodeOf(body).children[0]->children[0]->children[0]->id();
  }
  // Failing here leaves the importer no lumps to follow, so the faces reported for the body itself
  // are its only way in.
  KVORResult GetNumberOfLumpsFromBody(const Id&, int&) override { return KVOR_RESULT_FAILURE; }
  KVORResult GetNumberOfFacesFromBody(const Id& body, int& count) override {
    return GetNumberOfFacesFromShell(shellOf(body), count);
  }
  KVORResult GetFaceFromBodyAt(const Id& body, int index, Id& face) override {
    return GetFaceFromShellAt(shellOf(body), index, face);
  }
};

TEST(Import, LooseFacesThatShareEdgesMakeOneShell) {
  SourceWith<LooseFaces> source(testModel("solids/drilled-block"));
  ImportRun run;
  run.from(source);
  EXPECT_TRUE(run.matches(source.model()));
  // The faces arrive as a flat list, so it is their common edges that must bring them together
  // into one shell.
  EXPECT_THAT(shellsOf(run.bodies().at(0)), SizeIs(1));
}

TEST(Import, AKernelDocumentIsCopiedAndScaled) {
  ImportRun first;
  first.from(testModel("solids/box"));
  // Gives the kernel document another unit after its box was made, so the second import reads the
  // same lengths as inches and has to scale them.
  first.document.SetUnit(KVORUnit::Inch);
  model::Model inInches = testModel("solids/box");
  inInches.unit = KVORUnit::Inch;

  ImportRun second;
  ASSERT_EQ(second.from(first.document), KVOR_RESULT_SUCCESS);
  EXPECT_TRUE(second.matches(inInches));
  // Comparing the first document with the unscaled box once more shows that the second import did
  // its scaling on a copy.
  EXPECT_TRUE(first.matches(testModel("solids/box")));
}

/// Answers wrongly about everything in the second body.
struct Faulty : model::BRepSource {
  // The order matters: `failsTheBody` takes KernelError and what follows it as fatal, and the main
  // test loops up to `kCount`. A fault that still lets the body through belongs before
  // KernelError, and `kCount` must stay last.
  enum Fault {
    NoSurface,
    NoCurve,
    NoVertex,
    NoPoint,
    NoEdge,
    NoCoedgesOfEdge,
    NoLoop,
    NegativeCounts,
    ExcessCounts,
    NanRange,
    KernelError,
    OtherException,
    kCount
  };
  // Static, because the test has no handle on the exporter that answers the queries. The value has
  // to be set before the import starts and stays for later ones.
  static inline Fault fault;
  static inline bool threadSafe = true;

  using BRepSource::BRepSource;
  // Answering false keeps the work on the calling thread even when a parallel switch is set, which
  // gives the tests a run to compare with.
  bool IsThreadSafe() const override { return threadSafe; }

  // True when the fault being tested is `wanted` and the entity belongs to the second body. The
  // fault and the validity are checked first, so an empty identifier is never followed. The model
  // must have at least two bodies.
  bool hits(Fault wanted, const Id& id) {
    if (fault != wanted || !id.IsValid()) return false;
    const Node* node = &nodeOf(id);
    // Vertices and edges reach their body through their first user.
    while (node->type != KVORBRepTypeBody) node = node->parent ? node->parent : node->children[0];
    Id second;
    GetBodyAt(1, second);
    return node == &nodeOf(second);
  }
  KVORResult GetFaceSurface(const Id& id, Id& out) override {
    return hits(NoSurface, id) ? KVOR_RESULT_FAILURE : BRepSource::GetFaceSurface(id, out);
  }
  KVORResult GetEdgeCurve(const Id& id, Id& out) override {
    // These two faults leave the query by an exception, one from the kernel and one from the
    // standard library, instead of by a result code. The importer must contain both kinds.
    if (hits(KernelError, id)) sys_error(API_FAILED);
    if (hits(OtherException, id)) throw std::runtime_error("source");
    return hits(NoCurve, id) ? KVOR_RESULT_FAILURE : BRepSource::GetEdgeCurve(id, out);
  }
  // Only the end vertex is withheld; the start is still answered, so the edge arrives half
  // described.
  KVORResult GetEdgeEndVertex(const Id& id, Id& out) override {
    return hits(NoVertex, id) ? KVOR_RESULT_FAILURE : BRepSource::GetEdgeEndVertex(id, out);
  }
  KVORResult GetVertexPoint(const Id& id, Id& out) override {
    return hits(NoPoint, id) ? KVOR_RESULT_FAILURE : BRepSource::GetVertexPoint(id, out);
  }
  KVORResult GetEdgeFromCoedge(const Id& id, Id& out) override {
    return hits(NoEdge, id) ? KVOR_RESULT_FAILURE : BRepSource::GetEdgeFromCoedge(id, out);
  }
  KVORResult GetNumberOfCoedgesFromEdge(const Id& id, int& count) override {
    return hits(NoCoedgesOfEdge, id) ? KVOR_RESULT_FAILURE
                                     : BRepSource::GetNumberOfCoedgesFromEdge(id, count);
  }
  KVORResult GetLoopFromFaceAt(const Id& id, int index, Id& out) override {
    return hits(NoLoop, id) ? KVOR_RESULT_FAILURE : BRepSource::GetLoopFromFaceAt(id, index, out);
  }
  KVORResult GetNumberOfCoedgesFromLoop(const Id& id, int& count) override {
    const KVORResult result = BRepSource::GetNumberOfCoedgesFromLoop(id, count);
    // A loop of four coedges claims 104 or -96. The query itself still succeeds, so only the
    // number can give it away.
    count += hits(ExcessCounts, id) ? 100 : hits(NegativeCounts, id) ? -100 : 0;
    return result;
  }
  KVORResult GetEdgeDomain(const Id& id, Range& domain) override {
    const KVORResult result = BRepSource::GetEdgeDomain(id, domain);
    // Only the upper bound is spoiled. NaN makes every ordered comparison false, so a plain check
    // that the bounds are out of order would not notice it.
    if (hits(NanRange, id)) domain[1] = std::numeric_limits<double>::quiet_NaN();
    return result;
  }
};

/// Whether a fault leaves the second body without an entity that it needs, and so fails it.
bool failsTheBody(Faulty::Fault fault) {
  // Faults 0 and 1 and those from KernelError on cost the body. The ones between, from NoVertex to
  // NanRange, are expected to leave it in the document, possibly damaged.
  return fault == Faulty::NoSurface || fault == Faulty::NoCurve || fault >= Faulty::KernelError;
}

/// The warning that says why the second body of `Faulty` is not delivered.
std::string removalWarning(Faulty::Fault fault) {
  // A missing surface has a text of its own; the other fatal faults share one. The beginning,
  // which names the entity and its number, is left out because it varies, so callers look for this
  // as a substring.
  if (fault == Faulty::NoSurface)
    return "of the body has no surface in its source, removing the body.";
  return "of the body could not be made from its source, removing the body.";
}

TEST(Import, ABadSourceHarmsOnlyTheBodyConcerned) {
  for (const bool healing : {false, true}) {
    for (int fault = 0; fault < Faulty::kCount; ++fault) {
      SCOPED_TRACE(testing::Message() << "fault " << fault << ", healing " << healing);
      Faulty::fault = static_cast<Faulty::Fault>(fault);
      SourceWith<Faulty> source(testModel("solids/three-bodies-inch"));
      ImportRun run({{"Healing", healing}});
      // A body that lacks a face or an edge is not delivered, a warning says so, and the
      // translation fails, though it delivers the others.
      const bool fails = failsTheBody(Faulty::fault);
      ASSERT_EQ(run.from(source), fails ? KVOR_RESULT_FAILURE : KVOR_RESULT_SUCCESS);

      // After a fatal fault two of three bodies arrive. Otherwise all three do, but the middle one
      // may be unsound, so only the first and the last are checked.
      ASSERT_THAT(run.bodies(), SizeIs(fails ? 2 : 3));
      EXPECT_TRUE(checksClean(run.bodies().front()));
      EXPECT_TRUE(checksClean(run.bodies().back()));
      if (fails) {
        EXPECT_THAT(run.fired(Kind::Warning), Contains(HasSubstr(removalWarning(Faulty::fault))));
      }
    }
  }
}

/// Puts before each face's loops one that is degenerate and has no vertex.
struct InvalidFirstLoop : model::BRepSource {
  using BRepSource::BRepSource;
  // A loop that belongs to no face. Its address is its identity, so it is a member and lives as
  // long as the source that hands it out.
  Node invalid{KVORBRepTypeLoop, nullptr, {}};
  KVORResult GetNumberOfLoopsFromFace(const Id& face, int& count) override {
    const KVORResult result = BRepSource::GetNumberOfLoopsFromFace(face, count);
    ++count;
    return result;
  }
  // Index 0 is the invalid loop and the real ones move up by one: index 1 asks the base for 0. The
  // count above is raised by one to go with this.
  KVORResult GetLoopFromFaceAt(const Id& face, int index, Id& loop) override {
    loop = invalid.id();
    return index == 0 ? KVOR_RESULT_SUCCESS : BRepSource::GetLoopFromFaceAt(face, index - 1, loop);
  }
  KVORResult IsLoopDegenerate(const Id& loop, bool& degenerate) override {
    degenerate = true;
    return loop == invalid.id() ? KVOR_RESULT_SUCCESS
                                : BRepSource::IsLoopDegenerate(loop, degenerate);
  }
  // Fails for whichever loop is asked about, so this source suits models that have no degenerate
  // loops of their own.
  KVORResult GetVertexFromDegenerateLoop(const Id&, Id&) override { return KVOR_RESULT_FAILURE; }
};

/// Has no surface for the first face of each shell.
struct FirstFaceWithoutSurface : model::BRepSource {
  using BRepSource::BRepSource;
  KVORResult GetFaceSurface(const Id& face, Id& surface) override {
    const Node& node = nodeOf(face);
    // The parent of a face is its shell, so a face is the first when it is the node at position 0
    // there.
    if (node.parent->children[0] == &node) return KVOR_RESULT_FAILURE;
    return BRepSource::GetFaceSurface(face, surface);
  }
};

/// Gives the first face of each shell one loop, which is degenerate and has no vertex.
struct FirstFaceOfInvalidLoops : InvalidFirstLoop {
  using InvalidFirstLoop::InvalidFirstLoop;
  static bool isFirst(const Id& face) {
    const Node& node = nodeOf(face);
    return node.parent->children[0] == &node;
  }
  KVORResult GetNumberOfLoopsFromFace(const Id& face, int& count) override {
    // Calls the plain source by name. The version inherited from `InvalidFirstLoop` would add the
    // invalid loop to the other faces as well.
    if (!isFirst(face)) return BRepSource::GetNumberOfLoopsFromFace(face, count);
    count = 1;
    return KVOR_RESULT_SUCCESS;
  }
  KVORResult GetLoopFromFaceAt(const Id& face, int index, Id& loop) override {
    return isFirst(face) ? InvalidFirstLoop::GetLoopFromFaceAt(face, index, loop)
                         : BRepSource::GetLoopFromFaceAt(face, index, loop);
  }
};

TEST(Import, AFaceOfInvalidLoopsIsLeftOutWithOneWarning) {
  for (const char* name : {"solids/drilled-block", "sheets/open-box"}) {
    SCOPED_TRACE(name);
    SourceWith<FirstFaceOfInvalidLoops> source(testModel(name));
    ImportRun run;
    run.from(source);
    ASSERT_THAT(run.bodies(), SizeIs(1));
    // One face is lost per shell, so the count of one fewer holds for models with a single shell.
    EXPECT_THAT(facesOf(run.bodies()[0]), SizeIs(source.topology().faces().size() - 1));
    EXPECT_THAT(run.fired(Kind::Warning),
                ElementsAre("FACE with zero valid loops found, removing it from body."));
  }
}

TEST(Import, AFaceWithoutSurfaceFailsItsBodyUnlessBadDataIsAccepted) {
  // The builder words its warning differently for a solid and for a sheet, and both texts are
  // matched to the letter, odd wording included.
  const struct {
    const char* model;
    const char* warning;
  } cases[] = {{"solids/drilled-block", "FACE with NULL geometry found, removing it from body."},
               {"sheets/open-box", "FACE with NULL geometry found. removing it from body it."}};
  for (const auto& [name, warning] : cases) {
    SCOPED_TRACE(name);
    SourceWith<FirstFaceWithoutSurface> source(testModel(name));
    ImportRun failed;
    // The only body is lost, so nothing was translated. Where other bodies survive, as in the test
    // of bad sources above, the result is a plain failure instead.
    EXPECT_EQ(failed.from(source), KVOR_RESULT_NOTHING_TRANSLATED);
    EXPECT_THAT(failed.bodies(), IsEmpty());
    EXPECT_THAT(failed.fired(Kind::Warning),
                ElementsAre("FACE 0 of the body has no surface in its source, removing the body."));

    // Accepted, the face is taken out with the builder's warning, and the rest is whole.
    ImportRun run({{"AcceptBadData", true}});
    EXPECT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
    ASSERT_THAT(run.bodies(), SizeIs(1));
    EXPECT_THAT(facesOf(run.bodies()[0]), SizeIs(source.topology().faces().size() - 1));
    EXPECT_THAT(run.fired(Kind::Warning), ElementsAre(warning));
    // Taking a face out of a solid leaves it open, so only the sheet is expected to pass the
    // checker.
    if (std::string_view(name).starts_with("sheets")) {
      EXPECT_TRUE(checksClean(run.bodies()[0]));
    }
  }
}

/// Two boxes; the top of the second lies on a chain of `depth` offsets of its plane by nothing, or,
/// for 0, on two offsets of one another.
model::Model boxesWithTopOnOffsets(int depth) {
  model::Model model = repeated(testModel("solids/box"), 2);
  // Face 5 is the one that the expected warning names, so this index and that text go together.
  model::Face& top = model.bodies[1].lumps[0].shells[0].faces[5];
  const int first = static_cast<int>(model.surfaces.size());
  if (depth == 0) {
    // Each of the two surfaces refers to the index of the other, so following the bases never
    // reaches a real surface.
    model.surfaces.push_back(model::Offset{0, first + 1});
    model.surfaces.push_back(model::Offset{0, first});
  }
  // Each level is based on the one before, and the first on the face's own surface. With `first`
  // at 12 and a depth of 3, surface 12 lies on the original, 13 on 12 and 14 on 13, and the face
  // moves to 14. The face's index may only be replaced after the loop, which still reads it.
  for (int level = 0; level < depth; ++level)
    model.surfaces.push_back(model::Offset{0, level == 0 ? top.surface : first + level - 1});
  top.surface = static_cast<int>(model.surfaces.size()) - 1;
  return model;
}

TEST(Import, AFaceWhoseOffsetsNestTooDeeplyOrGoRoundFailsItsBodyAndTheTranslation) {
  // Sixteen is the deepest nesting that is accepted; the loop below tries 17, the first one
  // refused, and 0, the ring.
  const auto delivered = boxesWithTopOnOffsets(16);
  ImportRun whole;
  EXPECT_EQ(whole.from(delivered), KVOR_RESULT_SUCCESS);
  ASSERT_THAT(whole.bodies(), SizeIs(2));
  // The offsets have distance zero, so the second box must keep the volume it has without them.
  EXPECT_NEAR(ent_volume(whole.bodies()[1]), 6000, 1e-6);
  EXPECT_THAT(whole.fired(Kind::Warning), IsEmpty());

  for (const int depth : {17, 0}) {
    SCOPED_TRACE(depth);
    ImportRun run;
    EXPECT_EQ(run.from(boxesWithTopOnOffsets(depth)), KVOR_RESULT_FAILURE);
    ASSERT_THAT(run.bodies(), SizeIs(1));
    EXPECT_TRUE(checksClean(run.bodies()[0]));
    // Two warnings in this order: the surface says why it was refused, then the face says what
    // that costs the body.
    EXPECT_THAT(
        run.fired(Kind::Warning),
        ElementsAre("Offset SURFACE refused: its offsets nest more than 16 deep or go round.",
                    "FACE 5 of the body could not be made from its source, removing the "
                    "body."));
  }
}

TEST(Import, AVertexBeyondMeasurableReachTakesOutItsBodyAlone) {
  const struct {
    const char* model;
    int vertex;
    std::size_t bodiesLeft;
  } cases[] = {{"solids/unit-cube", 2, 0},
               {"sheets/open-box", 0, 0},
               {"wires/wires-and-point", 0, 2},
               {"wires/wires-and-point", 5, 2}};
  for (const auto& [name, vertex, bodiesLeft] : cases) {
    SCOPED_TRACE(std::string(name) + " vertex " + std::to_string(vertex));
    model::Model model = testModel(name);
    // Finite, but its square is far beyond the largest double, about 1.8e308, so a distance
    // computed from it overflows to infinity.
    model.vertices.at(vertex).point.y = -1e308;
    ImportRun run;
    run.from(model);
    EXPECT_THAT(run.bodies(), SizeIs(bodiesLeft));
    for (const BODY* body : run.bodies()) EXPECT_TRUE(checksClean(body));
    // The other coordinates depend on the vertex, so the text is matched at both ends and on the
    // extreme value only.
    EXPECT_THAT(run.fired(Kind::Warning),
                ElementsAre(AllOf(StartsWith("VERTEX at ("), HasSubstr("-1e+308"),
                                  EndsWith(") lies beyond the reach of measurement, removing the "
                                           "body."))));
  }
}

TEST(Import, AnInvalidLoopIsLeftOutAndThePCurvesStayWithTheirCoedges) {
  SourceWith<InvalidFirstLoop> source(testModel("sheets/wave"));
  ImportRun run;
  run.from(source);
  // The skipped loop moves the position of every loop after it. A pcurve assigned by position
  // instead of by coedge would land on the wrong edge and spoil the match.
  EXPECT_TRUE(run.matches(source.model()));
  EXPECT_THAT(run.fired(Kind::Warning), ElementsAre("Invalid loop found, removing it from face."));
}

/// Lists each shell's first face, and each face's first loop, a second time at the end.
struct ListsTwice : model::BRepSource {
  using BRepSource::BRepSource;

  static void countOnceMore(int& count) {
    // An empty list has no first item to repeat, so it stays empty.
    if (count > 0) ++count;
  }
  // With six items, indices 0 to 5 pass unchanged and 6, the added one, becomes 0.
  static int firstAgainAtEnd(int index, int count) { return index == count ? 0 : index; }

  KVORResult GetNumberOfFacesFromShell(const Id& shell, int& count) override {
    const KVORResult result = BRepSource::GetNumberOfFacesFromShell(shell, count);
    countOnceMore(count);
    return result;
  }
  KVORResult GetFaceFromShellAt(const Id& shell, int index, Id& face) override {
    int count = 0;
    // Needs the true count, so it asks the base; the override above would report one too many and
    // the extra index would not be recognised.
    BRepSource::GetNumberOfFacesFromShell(shell, count);
    return BRepSource::GetFaceFromShellAt(shell, firstAgainAtEnd(index, count), face);
  }
  KVORResult GetNumberOfLoopsFromFace(const Id& face, int& count) override {
    const KVORResult result = BRepSource::GetNumberOfLoopsFromFace(face, count);
    countOnceMore(count);
    return result;
  }
  KVORResult GetLoopFromFaceAt(const Id& face, int index, Id& loop) override {
    int count = 0;
    BRepSource::GetNumberOfLoopsFromFace(face, count);
    return BRepSource::GetLoopFromFaceAt(face, firstAgainAtEnd(index, count), loop);
  }
};

TEST(Import, AFaceOrALoopListedTwiceIsTakenOnce) {
  for (const char* name : {"solids/drilled-block", "sheets/open-box", "solids/hollow-block"}) {
    SCOPED_TRACE(name);
    SourceWith<ListsTwice> source(testModel(name));
    ImportRun run;
    ASSERT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
    EXPECT_TRUE(run.matches(source.model()));
    EXPECT_THAT(run.fired(Kind::Warning), IsEmpty());
  }
}

/// Aborts, and fails an allocation, at every step in turn.
void failingAnywhereLeavesNothing(const model::Model& model) {
  // Both are functions that take the number of the step at which to strike, so one loop serves for
  // both kinds of failure.
  for (const auto failAt : {KVORCallbackShared::AbortAtCheck, KVORMemoryManager::FailAllocation}) {
    // The step widens as n grows: 1 to 8 one by one, then 10, 12, 14, 16, 19 and so on by about an
    // eighth. Early steps are all tried and later ones sampled, which keeps a long import
    // affordable.
    for (long n = 1;; n += 1 + n / 8) {
      ImportRun run({{"Healing", true}});
      model::SourceDocument source(model);
      // Declared after the run and the source, so it is destroyed first and their destructors run
      // with the failures switched off. Arming comes last, so that neither constructor is hit.
      const KVORScopeExit disarm([] {
        KVORCallbackShared::Reset();
        KVORMemoryManager::FailAllocation(0);
      });
      failAt(n);
      try {
        run.from(source);
        // Success at a very small n would mean that the armed failure was hardly ever reached and
        // that the test had shown nothing.
        EXPECT_GT(n, 3);
        EXPECT_TRUE(run.matches(model));
        break;
      } catch (const KVORAbortException&) {
      } catch (const KVORAllocException&) {
      }
      // Reached only after one of the two expected exceptions; another kind escapes and fails the
      // test. Bodies already made when the failure struck must be gone again.
      ASSERT_THAT(run.bodies(), IsEmpty()) << n;
    }
  }
}

TEST(Import, AnAbortOrAFailedAllocationAnywhereLeavesTheDocumentEmpty) {
  failingAnywhereLeavesNothing(testModel("solids/three-bodies-inch"));
}

/// The pool threads on which entities of one kind are made.
std::set<int> threadsMaking(const char* entityName, const model::Model& model) {
  // The callback may run on several pool threads at once, so access to the set is serialised.
  std::mutex mutex;
  std::set<int> threads;
  Gk_ImportMachine::setCallbackForEntity(
      entityName, "XQelm", Gk_ObsWraper([&](void*, void*) {
        const std::lock_guard lock(mutex);
        // Number 0 is the calling thread. A result of just 0 means made in turn, and a result
        // without 0 means that the pool did all of it.
        threads.insert(KVORSingletonThreadPool::GetCurrentThreadID());
      }));
  ImportRun run;
  run.from(model);
  Gk_ImportMachine::setCallbackForEntity(entityName, "XQelm", {});
  EXPECT_TRUE(run.matches(model));
  return threads;
}

/// The switches are read when the connector is loaded, so `check` runs in a new process.
void withSwitchSet(const char* variable, void (*check)()) {
  // In this style the child starts the test program afresh instead of continuing from a fork, so
  // the library is loaded again and sees the variable, which must be set before the child starts.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv(variable, "1", 1);
  const auto runAndExit = [check] {
    KVORSingletonThreadPool::SetThreadCount(4);
    check();
    // After the specific check, a fixed set of models is imported and matched under the same
    // switch, whatever that switch is.
    for (const char* name : {"solids/three-bodies-inch", "solids/drilled-loft", "solids/tee",
                             "wires/wires-and-point"}) {
      threadsMaking("Face", testModel(name));
    }
    // Failed expectations in the child are not seen by the parent. They are passed on as the exit
    // status, where 0 means none failed.
    std::exit(testing::Test::HasFailure());
  };
  EXPECT_EXIT(runAndExit(), testing::ExitedWithCode(0), "");
  // Keeps the switch from reaching tests that run later in this process.
  unsetenv(variable);
}

TEST(ParallelImport, Faces) {
  withSwitchSet("NQV_ENABLE_PARALLEL_FACE_CREATION", [] {
    EXPECT_FALSE(threadsMaking("Face", testModel("solids/box")).contains(0));
    // Four faces or more go to the pool.
    EXPECT_FALSE(threadsMaking("Face", testModel("sheets/open-box")).contains(0));
    // Too few faces for the pool, so they are made on the calling thread.
    EXPECT_THAT(threadsMaking("Face", testModel("solids/cylinder")), ElementsAre(0));
    // This switch is for faces alone; edges are still made in turn.
    EXPECT_THAT(threadsMaking("Edge", testModel("solids/box")), ElementsAre(0));
  });
}

TEST(ParallelImport, TheGeneralSwitchSetsThemAll) {
  withSwitchSet("NQV_ENABLE_PARALLEL_CREATION", [] {
    for (const char* kind : {"Face", "Edge"})
      EXPECT_FALSE(threadsMaking(kind, testModel("solids/box")).contains(0));
    EXPECT_FALSE(threadsMaking("TplgyBody", testModel("solids/three-bodies-inch")).contains(0));
  });
}

TEST(ParallelImport, AnAbortOrAFailedAllocationOnThePoolLeavesTheDocumentEmpty) {
  withSwitchSet("NQV_ENABLE_PARALLEL_CREATION", [] {
    // One body, so that its faces and edges go to the pool; then three bodies.
    failingAnywhereLeavesNothing(testModel("solids/tee"));
    failingAnywhereLeavesNothing(testModel("solids/three-bodies-inch"));
  });
}

TEST(ParallelImport, FacesOnThePoolGetTheirNamesAndLayers) {
  withSwitchSet("NQV_ENABLE_PARALLEL_FACE_CREATION", [] {
    FeaturedSource source(testModel("solids/drilled-block"));
    const int faceCount = static_cast<int>(source.topology().faces().size());
    // All faces share layer 7, so the import must end with a single layer that holds every one of
    // them, although several threads add to it.
    for (int i = 0; i < faceCount; ++i) source.about(source.face(i)) = {.name = "f", .layer = 7};
    ImportRun run({{"TranslateAttributes", true}, {"TranslateLayersAndFilters", true}});
    run.from(source);

    std::vector<ZEQGROUP*> layers;
    for (ENTITY* root : *run.document.GetNativeEntityList()) {
      if (Qe_AttribTransfer::isLayer(root)) layers.push_back(static_cast<ZEQGROUP*>(root));
    }
    ASSERT_THAT(layers, SizeIs(1));
    EXPECT_EQ(layers[0]->count(), faceCount);
    for (const FACE* face : facesOf(run.bodies().at(0))) {
      EXPECT_TRUE(layers[0]->has_ent(face));
      EXPECT_EQ(Qe_AttribTransfer::getLabel(face), "f");
    }
  });
}

/// Counts what is made of one kind in one pass, and holds up on the pool the item that comes first
/// when they are made in turn.
struct MadeInPass {
  const char* kind;
  // Raised by callbacks on several pool threads while the waiting thread reads it, hence atomic.
  std::atomic<int> count = 0;
  // How many items of this kind the pass will make; it must be set before the import.
  int inPass = 0;
  // Set in a pass made in turn and kept for the passes that follow, so that pass has to come
  // first. While it is null, no item on the pool is held up.
  const void* first = nullptr;

  void observe() {
    // The count starts anew for each pass, before the callback is in place. The callback refers to
    // this object, which must stay alive until `forget` is called.
    count = 0;
    Gk_ImportMachine::setCallbackForEntity(kind, "XQelm",
                                           Gk_ObsWraper([this](void*, void*) { ++count; }));
  }
  void forget() const { Gk_ImportMachine::setCallbackForEntity(kind, "XQelm", {}); }

  /// Made in turn, the first item asked about is the first made. On the pool that item waits
  /// until all the others have been made; it gives up after a while, so that a pass that never
  /// gets there fails rather than hangs.
  void holdUpIfFirst(const KVORIdentifier& item) {
    if (KVORSingletonThreadPool::GetCurrentThreadID() == 0) {
      if (!first) first = item.GetNativeEntity();
      return;
    }
    if (item.GetNativeEntity() != first) return;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With ten items it waits for nine, as the tenth is the one being held up here.
    while (count < inPass - 1 && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

/// Makes the first face and the first edge of each pass on the pool last, so that theirs are the
/// last layer records to come in. Says it is thread-safe only when told to.
struct FirstMadeLast : model::BRepSource {
  using BRepSource::BRepSource;

  static inline bool threadSafe = true;
  bool IsThreadSafe() const override { return threadSafe; }

  // Static, because the exporter that uses them is made anew for each import, while `first` has to
  // last from one pass to the next.
  static inline MadeInPass faces{"Face"}, edges{"Edge"};

  KVORResult GetFaceSurface(const Id& face, Id& surface) override {
    faces.holdUpIfFirst(face);
    return BRepSource::GetFaceSurface(face, surface);
  }
  KVORResult GetEdgeCurveOrientation(const Id& edge, bool& forward) override {
    // Questions about edges can also come while faces are being made. Until the last face is
    // counted they neither choose the first edge nor wait.
    if (faces.count == faces.inPass) edges.holdUpIfFirst(edge);
    return BRepSource::GetEdgeCurveOrientation(edge, forward);
  }
};

/// A model with features whose B-rep exporter is a `Source`.
template <class Source>
struct FeaturedSourceWith : FeaturedSource {
  using FeaturedSource::FeaturedSource;
  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override {
    // A new exporter for each request, handed over to the returned handle. Other representations
    // come from the featured source as usual.
    if (type == kKVORRepTypeBRep) return new Source(*this);
    return FeaturedSource::GetExportRep(type);
  }
};

TEST(ParallelImport, FacesAndEdgesOnThePoolMakeAndNameLayersAsWhenMadeInTurn) {
  withSwitchSet("NQV_ENABLE_PARALLEL_CREATION", [] {
    // Two faces, or two edges, to a layer; the first of each pair names it.
    FeaturedSourceWith<FirstMadeLast> source(testModel("solids/drilled-block"));
    const auto& topology = source.topology();
    const int faceCount = static_cast<int>(topology.faces().size());
    const int edgeCount = static_cast<int>(source.model().edges.size());
    // Faces 0 and 1 share layer 100, faces 2 and 3 share 99, and so on. The two names in a pair
    // differ only in case, so the layer's label shows which face named it: "Roof" for the even
    // one, which comes first.
    for (int i = 0; i < faceCount; ++i)
      source.about(source.face(i)) = {.layerName = i % 2 ? "ROOF" : "Roof", .layer = 100 - i / 2};
    for (int i = 0; i < edgeCount; ++i)
      source.about(topology.edge(i)->id()) = {.layerName = i % 2 ? "WALL" : "Wall",
                                              .layer = 50 - i / 2};

    const auto layersMade = [&](bool onThePool) {
      FirstMadeLast::threadSafe = onThePool;
      FirstMadeLast::faces.inPass = faceCount;
      FirstMadeLast::edges.inPass = edgeCount;
      FirstMadeLast::faces.observe();
      FirstMadeLast::edges.observe();
      ImportRun run({{"TranslateAttributes", true}, {"TranslateLayersAndFilters", true}});
      run.from(source);
      FirstMadeLast::faces.forget();
      FirstMadeLast::edges.forget();

      std::vector<std::pair<int, std::optional<KVORString>>> layers;
      // Layers are collected in the order of the document's list, so the comparison below covers
      // order as well as numbers and names.
      for (const ENTITY* root : *run.document.GetNativeEntityList()) {
        if (Qe_AttribTransfer::isLayer(root))
          layers.emplace_back(Qe_AttribTransfer::getID(root), Qe_AttribTransfer::getLabel(root));
      }
      return layers;
    };
    // Has to run before the passes on the pool, as it records which face and which edge are first.
    const auto inTurn = layersMade(false);
    // One layer per pair, rounded up for an odd one left over: seven faces make four layers.
    ASSERT_THAT(inTurn, SizeIs((faceCount + 1) / 2 + (edgeCount + 1) / 2));
    EXPECT_EQ(inTurn.front(), std::pair(100, std::optional<KVORString>("Roof")));
    // Threads interleave differently each time, so the pass on the pool is repeated.
    for (int repeat = 0; repeat < 3; ++repeat) EXPECT_EQ(layersMade(true), inTurn);
  });
}

/// The faces' numbers, counted from the body's first, and their layers.
struct FaceMarks {
  std::vector<int> numbers;
  std::vector<std::pair<int, std::optional<KVORString>>> layers;
  bool operator==(const FaceMarks&) const = default;
};

FaceMarks faceMarksOf(ImportRun& run) {
  FaceMarks marks;
  for (const FACE* face : facesOf(run.bodies().at(0)))
    marks.numbers.push_back(Qe_AttribTransfer::getID(face));
  // Face numbers run on from one import to the next, so only the distances from the smallest are
  // comparable: 13, 14, 15 become 0, 1, 2. A body without faces leaves an empty list.
  const int first = marks.numbers.empty() ? 0 : *std::ranges::min_element(marks.numbers);
  for (int& number : marks.numbers) number -= first;
  for (const ENTITY* root : *run.document.GetNativeEntityList()) {
    if (Qe_AttribTransfer::isLayer(root))
      marks.layers.emplace_back(Qe_AttribTransfer::getID(root), Qe_AttribTransfer::getLabel(root));
  }
  return marks;
}

TEST(ParallelImport, FacesOnThePoolAreNumberedAndLayeredAsWhenMadeInTurn) {
  withSwitchSet("NQV_ENABLE_PARALLEL_FACE_CREATION", [] {
    // The faces take the body's layer, which has a name; the first face is made last.
    FeaturedSourceWith<FirstMadeLast> source(testModel("solids/drilled-block"));
    source.about(source.body(0)) = {.layerName = "B", .layer = 5};
    const auto marks = [&](bool onThePool) {
      FirstMadeLast::threadSafe = onThePool;
      FirstMadeLast::faces.inPass = static_cast<int>(source.topology().faces().size());
      // Switches off the waiting for edges: the limit becomes -1, which the count is never below.
      FirstMadeLast::edges.inPass = 0;
      FirstMadeLast::faces.observe();
      ImportRun run({{"TranslateAttributes", true}, {"TranslateLayersAndFilters", true}});
      run.from(source);
      FirstMadeLast::faces.forget();
      return faceMarksOf(run);
    };
    const FaceMarks inTurn = marks(false);
    ASSERT_THAT(inTurn.numbers, SizeIs(source.topology().faces().size()));
    // The faces have no layer of their own, so one layer is expected, with the number and name
    // given to the body.
    EXPECT_THAT(inTurn.layers, ElementsAre(std::pair(5, std::optional<KVORString>("B"))));
    for (int repeat = 0; repeat < 3; ++repeat) EXPECT_EQ(marks(true), inTurn);
  });
}

TEST(ParallelImport, OneThreadOrEightSaveTheSameBytesWithLayersAndCollections) {
  withSwitchSet("NQV_ENABLE_PARALLEL_CREATION", [] {
    // Its first two bodies have several lumps, which Y4 heals into bodies of their own: on the
    // pool, two workers split bodies of one layer and one material at once.
    FeaturedSource source(testModel("solids/lumps-apart"));
    for (int body = 0; body < 2; ++body)
      source.about(source.body(body)) = {.layerName = "B", .material = "Steel", .layer = 5};
    for (int i = 0; i < static_cast<int>(source.topology().faces().size()); i += 5)
      source.about(source.face(i)) = {.layerName = "F", .layer = 9};
    // Names the bodies in reverse order, so the group does not simply follow the order in which
    // they are made.
    source.groups.push_back({{source.body(1), source.body(0)}});

    const auto saved = [&](int threads) {
      KVORSingletonThreadPool::SetThreadCount(threads);
      // The face counter carries over between imports. Without this reset the second file would
      // hold other face numbers and could not be equal byte for byte.
      Qe_FaceTag::_faceIndex.Set(0);
      ImportRun run({{"TranslateAttributes", true},
                     {"TranslateLayersAndFilters", true},
                     {"Healing", true},
                     {"HealBodyPostProcessY4", true}});
      EXPECT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
      EXPECT_THAT(run.bodies(), SizeIs(6));
      // The thread count in the name keeps the file made in turn apart from the one made with
      // eight threads.
      const auto path = std::filesystem::temp_directory_path() /
                        ("same-bytes-" + std::to_string(threads) + ".qelm");
      EXPECT_TRUE(run.document.Save(path).ok());
      // Binary mode, so that no line ending is converted before the comparison.
      std::ifstream file(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string inTurn = saved(0);
    // Makes sure the reference really holds the named layer; two files that both lacked it would
    // also be equal.
    EXPECT_THAT(inTurn, HasSubstr("\"B\""));
    for (int repeat = 0; repeat < 3; ++repeat) EXPECT_EQ(saved(8), inTurn);
    // Returns to the four threads that `withSwitchSet` chose, for the imports that it runs after
    // this check.
    KVORSingletonThreadPool::SetThreadCount(4);
  });
}

/// The bodies' areas, by which two imports are compared.
std::vector<double> areasOf(const std::vector<BODY*>& bodies) {
  std::vector<double> areas;
  for (const BODY* body : bodies) {
    double area = 0;
    EXPECT_TRUE(api_ent_area(body, 1e-9, area).ok());
    areas.push_back(area);
  }
  return areas;
}

TEST(ParallelImport, AFaultInAnEdgeOnThePoolHarmsOnlyItsBody) {
  // `withSwitchSet` sets a single variable, so the second one is set around it; the child process
  // inherits both.
  setenv("NQV_ENABLE_PARALLEL_FACE_CREATION", "1", 1);
  withSwitchSet("NQV_ENABLE_PARALLEL_EDGE_CREATION", [] {
    // These are the faults for which `failsTheBody` is true, so the middle of three boxes must go
    // each time.
    for (const auto fault :
         {Faulty::NoSurface, Faulty::NoCurve, Faulty::KernelError, Faulty::OtherException}) {
      SCOPED_TRACE(testing::Message() << "fault " << fault);
      Faulty::fault = fault;
      // The middle body goes, with a word, as it does when its items are made in turn.
      const auto imported = [](bool onThePool) {
        SCOPED_TRACE(onThePool ? "on the pool" : "in turn");
        Faulty::threadSafe = onThePool;
        SourceWith<Faulty> source(repeated(testModel("solids/box"), 3));
        ImportRun run;
        EXPECT_EQ(run.from(source), KVOR_RESULT_FAILURE);
        EXPECT_THAT(run.bodies(), SizeIs(2));
        for (BODY* body : run.bodies()) EXPECT_TRUE(checksClean(body));
        EXPECT_THAT(run.fired(Kind::Warning), Contains(HasSubstr(removalWarning(Faulty::fault))));
        return std::pair(areasOf(run.bodies()), run.fired(Kind::Warning));
      };
      // Compares the areas and the full list of warnings, so the pool may not reorder or repeat a
      // message either.
      EXPECT_EQ(imported(true), imported(false));
      // The operands above may be evaluated in either order, so the flag could be left at false.
      Faulty::threadSafe = true;
    }
    EXPECT_THAT(threadsMaking("Face", repeated(testModel("solids/box"), 3)), Not(Contains(0)));
  });
  unsetenv("NQV_ENABLE_PARALLEL_FACE_CREATION");
}

TEST(ParallelImport, Edges) {
  withSwitchSet("NQV_ENABLE_PARALLEL_EDGE_CREATION",
                [] { EXPECT_FALSE(threadsMaking("Edge", testModel("solids/box")).contains(0)); });
}

/// Two sheet bodies, of 100 faces and of `faceCount`.
model::Model twoSheets(int faceCount) {
  const model::Model one = testModel("sheets/wave");
  model::Model model = repeated(one, 100 + faceCount);
  std::vector<model::Body> bodies(2);
  // The first 100 sheets go to body 0 and the rest to body 1; the comparison yields the index.
  for (int i = 0; i < 100 + faceCount; ++i)
    bodies[i >= 100].sheets.push_back(model.bodies[i].sheets[0]);
  model.bodies = bodies;
  // The expectations were written for one body per sheet and no longer fit the two merged bodies.
  model.expected.clear();
  return model;
}

TEST(ParallelImport, BodiesUnlessOneHasFourTimesTheFacesOfTheNext) {
  withSwitchSet("NQV_ENABLE_PARALLEL_BODY_CREATION", [] {
    // The pool is used while the larger body has less than four times the faces of the next: 100
    // is below 4 × 26 = 104. With 25 faces it is exactly four times, and the bodies are made in
    // turn.
    EXPECT_FALSE(threadsMaking("TplgyBody", twoSheets(26)).contains(0));
    EXPECT_FALSE(threadsMaking("TplgyBody", twoSheets(100)).contains(0));
    EXPECT_THAT(threadsMaking("TplgyBody", twoSheets(25)), ElementsAre(0));
  });
}

}  // namespace
