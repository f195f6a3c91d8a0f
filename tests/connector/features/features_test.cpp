/*
 * Imports small models that carry layers, colours, sets, groups, filters and notes, and checks
 * what arrives as collections and attributes in the kernel document. Most tests fill a
 * `FeaturedSource`, run the fixture's converter and read the roots of the document back with
 * `rootsOf` and `namesOf`; a few build kernel bodies by hand and ask the layer table or the
 * attribute exporter directly. The thread count of the pool is global, so tests that change it
 * rely on the fixture to reset it.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "KVORQelmAttributeExporter.h"
#include "KVORQelmGroupUtil.h"
#include "KVORQelmLayerGroupTable.h"
#include "KVORQelmProductData.h"
#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/state/outcome.h"
#include "kernel/topology/walk.h"
#include "support/connector/featured_source.h"
#include "support/kernel/builders.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;
using Attribs = Qe_AttribTransfer;

// Goes from a kernel entity to the identifier that the exporter's queries take.
KVORIdentifier idOf(const ENTITY* entity) {
  return KVORQelmEntityUtils::GetExporterIdentifier(entity);
}

// Keeps the order of the document's list, which some tests compare against. The cast is unchecked,
// so `wanted` must accept nothing but entities of type T.
template <class T = ZEQCOLLECTION>
std::vector<T*> rootsOf(KVORQelmDocument& document, bool (*wanted)(const ENTITY*)) {
  std::vector<T*> found;
  for (ENTITY* root : *document.GetNativeEntityList()) {
    if (wanted(root)) found.push_back(static_cast<T*>(root));
  }
  return found;
}

// An entity without a label yields an empty string, so the result has one entry for each entity.
std::vector<std::string> namesOf(const ENTITY_LIST& entities) {
  std::vector<std::string> names;
  for (const ENTITY* entity : entities)
    names.push_back(Attribs::getLabel(entity).value_or("").str());
  return names;
}

// The converter keeps its options for the whole test, and each import into `document` adds to what
// is already there.
class Features : public testing::Test {
 protected:
  Features() {
    for (const char* option :
         {"TransferAttribute", "TransferLayer", "TransferSelectionSets", "UseAttributeImporter"}) {
      converter.AddOption(option, true);
    }
  }
  // Done in the destructor so that the reset also happens when an assertion ends the test early.
  ~Features() override { KVORSingletonThreadPool::SetThreadCount(0); }

  // The assertion leaves only this helper, so the lines after a call to it still run when the
  // import fails.
  void import(FeaturedSource& source) {
    ASSERT_EQ(converter.Convert(source, document), KVOR_RESULT_SUCCESS);
  }
  // Puts a hand-built body among the roots of the document and gives it back, so that it can be
  // used in the same expression.
  BODY* own(BODY* body) {
    document.AppendNativeEntityList({body});
    return body;
  }

  KVORConverter converter;
  KVORQelmDocument document;
};

/// Reads the features through the connector's exporter.
void expectPlacedSystemSetAndNestedGroup(KVORQelmDocument& document) {
  // `Export` is asked for the document features below, which is what makes this cast valid.
  const auto read = [&](KVORExportRepresentation& representation) {
    auto& features = static_cast<KVORDocumentFeatureExporter&>(representation);
    const auto nameOf = [](const KVORIdentifier& id) {
      return Attribs::getLabel(KVORQelmEntityUtils::GetExporterEntity(id));
    };
    KVORIdentifier system, set, outer, inner, member;
    std::array<double, 12> transform{};
    double scale = 0;
    bool active = false;
    int count = 0;

    features.GetWorkingCoordinateSystemAt(0, system);
    features.GetTransformFromWorkingCoordinateSystem(system, transform, scale);
    features.GetStateFromWorkingCoordinateSystem(system, active);
    // The source gives the origin as 1, 2, 3 in centimetres, and it is read back in millimetres as
    // 10, 20, 30. The nine rotation numbers do not change with the unit.
    EXPECT_THAT(transform, ElementsAre(0, -1, 0, 1, 0, 0, 0, 0, 1, 10, 20, 30));
    EXPECT_EQ(scale, 1);
    EXPECT_TRUE(active);
    // There is one system, so index 1 lies just past the end and must be refused.
    EXPECT_EQ(features.GetWorkingCoordinateSystemAt(1, system), KVOR_RESULT_FAILURE);

    features.GetIthSelectionSet(0, set);
    features.GetNoEntitiesForSelectionSet(set, count);
    EXPECT_EQ(count, 2);
    // Index 1 is the second member, face 4, which shows that the order of the set is kept.
    features.GetIthEntityFromSelectionSet(set, 1, member);
    EXPECT_EQ(nameOf(set), "Picked");
    EXPECT_EQ(nameOf(member), "face 4");
    // A negative index has to give a failure code as well.
    EXPECT_EQ(features.GetIthSelectionSet(-1, set), KVOR_RESULT_FAILURE);

    features.GetIthGroup(0, outer);
    features.GetNoEntitiesInGroup(outer, count);
    EXPECT_EQ(count, 2);
    features.GetIthEntityFromGroup(outer, 1, inner);
    EXPECT_TRUE(features.IsGroup(inner));
    // The source put two members into the inner group, face 2 and the outer group. Only the face
    // remains, because the way back to the outer group is cut.
    features.GetNoEntitiesInGroup(inner, count);
    EXPECT_EQ(count, 1);
    features.GetIthEntityFromGroup(inner, 0, member);
    EXPECT_EQ(nameOf(member), "face 2");
    return KVOR_RESULT_SUCCESS;
  };
  // A new converter without options is enough here, as the features are already in the document.
  EXPECT_EQ(KVORConverter().Export(document, kKVORRepTypeDocumentFeature, read),
            KVOR_RESULT_SUCCESS);
}

TEST_F(Features, SystemsSetsAndGroupsArriveAndSurviveSaving) {
  FeaturedSource source(testModel("solids/box"));
  source.SetUnit(KVORUnit::Centimeter);
  // The names let the checks recognise faces after import and loading, when the entities are
  // different objects.
  for (int i = 0; i < 6; ++i) source.about(source.face(i)).name = "face " + std::to_string(i);
  source.coordinateSystems.push_back({{0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3}, true});
  source.selectionSets.push_back({{source.face(1), source.face(4)}});
  source.about(source.idOf(source.selectionSets[0])).name = "Picked";
  // The outer group is created empty first, because the inner one needs its identifier before the
  // outer one can list its members.
  auto& outer = source.groups.emplace_back();
  // The inner group also holds the outer one, which must not be entered again.
  source.nestedGroups.push_back({{source.face(2), source.idOf(outer)}});
  // Closes the ring: outer holds inner, and inner holds outer.
  outer.members = {source.face(0), source.idOf(source.nestedGroups[0])};
  import(source);

  const ZEQtransf placement = rootsOf<WCS>(document, is_WCS).at(0)->to_model();
  // The turn takes (1, 0, 0) to (0, 1, 0), and adding the origin (10, 20, 30) gives (10, 21, 30).
  // A transposed matrix would give (10, 19, 30).
  EXPECT_TRUE(same_point(ZEQposition(1, 0, 0) * placement, {10, 21, 30}));
  expectPlacedSystemSetAndNestedGroup(document);

  const std::string path = testing::TempDir() + "features.qelm";
  KVORQelmDocument loaded;
  ASSERT_TRUE(document.Save(path).ok());
  ASSERT_TRUE(loaded.Load(path).ok());
  std::filesystem::remove(path);
  // The same checks on the loaded document show that the features survive the file and not just
  // the import.
  expectPlacedSystemSetAndNestedGroup(loaded);
}

TEST_F(Features, LayersNamesAndColoursSurviveHealingSeriallyAndOnThePool) {
  for (const int threads : {0, 2}) {
    SCOPED_TRACE(threads);
    KVORSingletonThreadPool::SetThreadCount(threads);
    FeaturedSource source(repeated(testModel("damaged/gaps-drilled-block"), 2));
    // The faces of the second copy follow those of the first, so half the total is the index of
    // its first face.
    const int second = static_cast<int>(source.topology().faces().size()) / 2;
    // Two colour values lie outside 0 to 1 on purpose; the layer below is expected with 1.7 cut to
    // 1 and -0.2 raised to 0.
    source.about(source.face(0)) = {
        .name = "a", .layerName = "Roof", .layerColor = {{1.7, -0.2, 0.5, 0}}, .layer = 7};
    // The same number with a name that differs only in case must lead to the same layer.
    source.about(source.face(second)) = {
        .name = "b", .layerName = "ROOF", .color = {{0, 1, 0, 0}}, .layer = 7};
    // Each round gets its own target, or the second would find the layer of the first.
    KVORQelmDocument target;
    ASSERT_EQ(converter.Convert(source, target), KVOR_RESULT_SUCCESS);

    const auto layers = rootsOf(target, Attribs::isLayer);
    ASSERT_EQ(layers.size(), 1U);
    EXPECT_EQ(find_attrib<ATTRIB_RGB>(layers[0])->color(), (rgb_color{1, 0, 0.5}));
    EXPECT_THAT(namesOf(layers[0]->members()), UnorderedElementsAre("a", "b"));
    for (const ENTITY* face : layers[0]->members()) {
      // Healing may replace faces, so each member must belong to a body that is really in the
      // document.
      EXPECT_TRUE(target.GetNativeEntityList()->contains(bodyOf(face)));
      EXPECT_THAT(collectionsOf(face), ElementsAre(layers[0]));
      // Only the face named b was given a colour; the layer's colour must not be copied onto its
      // members.
      EXPECT_EQ(find_attrib<ATTRIB_RGB>(face) != nullptr, Attribs::getLabel(face) == "b");
    }
  }
}

/// Every vertex and edge of a block whose gaps healing covers with tolerant ones: the set follows
/// each to what replaces it, and keeps it when a kernel error undoes the replacement, serially and
/// on the pool.
TEST_F(Features, ASetOfEveryVertexAndEdgeFollowsThemThroughHealingAndErrors) {
  enum class Sabotage { kNone, kAfterTheEdgesAreReplaced, kAsAnEdgeIsReplaced };
  for (const int threads : {0, 4}) {
    for (const Sabotage sabotage :
         {Sabotage::kNone, Sabotage::kAfterTheEdgesAreReplaced, Sabotage::kAsAnEdgeIsReplaced}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, sabotage " << int(sabotage));
      KVORSingletonThreadPool::SetThreadCount(threads);
      FeaturedSource source(repeated(testModel("damaged/gaps-drilled-block"), 2));
      // An empty set, filled through the reference with each vertex and each edge of both copies.
      FeaturedSource::Set& set = source.selectionSets.emplace_back();
      for (int i = 0; i < std::ssize(source.model().vertices); ++i)
        set.members.push_back(source.topology().vertex(i)->id());
      for (int i = 0; i < std::ssize(source.model().edges); ++i)
        set.members.push_back(source.topology().edge(i)->id());
      // Sixty over two copies, so thirty vertices and edges to a block.
      ASSERT_EQ(set.members.size(), 60U);

      // Atomic, because events may arrive from the threads of the pool.
      std::atomic<int> replaced = 0, warnings = 0;
      const ZEQCEventBus::Subscription saboteur([&](const KVOREvent& event) {
        if (event.kind == KVOREvent::Kind::Warning) ++warnings;
        // One kind of sabotage fails whenever the named event comes. The other counts
        // `ProcessEntity` events and fails on the third alone; the `&&` keeps other events from
        // being counted.
        const bool fails = sabotage == Sabotage::kAfterTheEdgesAreReplaced
                               ? event.name == "CorrectPlanarFaceSenseStart"
                               : sabotage == Sabotage::kAsAnEdgeIsReplaced &&
                                     event.kind == KVOREvent::Kind::ProcessEntity &&
                                     ++replaced == 3;
        // Raises the kernel error from inside the event handler, so it strikes in the middle of
        // the step that sent the event.
        if (fails) sys_error(API_FAILED, "sabotage");
      });
      KVORQelmDocument target;
      ASSERT_EQ(converter.Convert(source, target), KVOR_RESULT_SUCCESS);
      // The conversion succeeds even when sabotaged, so a warning is the sign that the error
      // really occurred.
      EXPECT_EQ(warnings > 0, sabotage != Sabotage::kNone);

      std::set<const ENTITY*> all;
      for (const BODY* body : rootsOf<BODY>(target, is_BODY)) {
        for (const EDGE* edge : edgesOf(body)) all.insert(edge);
        for (const VERTEX* vertex : verticesOf(body)) all.insert(vertex);
      }
      const auto sets = rootsOf(target, Attribs::isSelectionSet);
      ASSERT_EQ(sets.size(), 1U);
      const std::vector<ENTITY*> members = sets[0]->members().to_vector();
      // Compared as sets, so the order does not matter. That would hide repeats, which is why the
      // number of members is checked as well.
      EXPECT_EQ(std::set<const ENTITY*>(members.begin(), members.end()), all);
      EXPECT_EQ(members.size(), 60U);
    }
  }
}

/// The collections that the bodies of `document`, and their faces, are in.
std::set<const ENTITY*> collectionsReachedIn(KVORQelmDocument& document) {
  // Starts from the bodies and faces, not from the list of roots, so a collection that no body or
  // face belongs to is not found.
  std::set<const ENTITY*> reached;
  for (const BODY* body : rootsOf<BODY>(document, is_BODY)) {
    std::vector<const ENTITY*> parts{body};
    for (const FACE* face : facesOf(body)) parts.push_back(face);
    for (const ENTITY* part : parts) {
      for (const ZEQCOLLECTION* collection : collectionsOf(part)) reached.insert(collection);
    }
  }
  return reached;
}

TEST_F(Features, AKernelDocumentBringsItsLayersAndSetsIntoAnotherOnceWithTheCopies) {
  FeaturedSource source(testModel("solids/box"));
  source.about(source.face(0)) = {.layerName = "Roof", .layerColor = {{1, 0, 0, 0}}, .layer = 7};
  // The body has a layer of its own besides that of its face, so two layers and one selection set
  // are expected: three collections.
  source.about(source.body(0)) = {.layer = 3};
  source.selectionSets.push_back({{source.face(1), source.face(4)}});
  source.about(source.idOf(source.selectionSets[0])).name = "Picked";
  import(source);
  KVORQelmDocument target;
  // The kernel document from the first import now serves as the source of the second.
  ASSERT_EQ(converter.Convert(document, target), KVOR_RESULT_SUCCESS);

  const auto groups = rootsOf(target, is_ZEQCOLLECTION);
  const auto sourceGroups = rootsOf(document, is_ZEQCOLLECTION);
  ASSERT_EQ(groups.size(), 3U);
  // Equality in both directions: each collection among the roots is reached from the copies, and
  // none is reached that is not a root.
  EXPECT_EQ(collectionsReachedIn(target), std::set<const ENTITY*>(groups.begin(), groups.end()));
  const auto bodies = rootsOf<BODY>(target, is_BODY);
  ASSERT_EQ(bodies.size(), 1U);
  for (const ZEQCOLLECTION* group : groups) {
    // The copies are different objects, so a collection is paired with its original by label and
    // by whether it is a layer.
    const auto same = std::ranges::find_if(sourceGroups, [&](const ZEQCOLLECTION* other) {
      return Attribs::getLabel(other) == Attribs::getLabel(group) &&
             Attribs::isLayer(other) == Attribs::isLayer(group);
    });
    ASSERT_NE(same, sourceGroups.end());
    EXPECT_EQ(group->count(), (*same)->count());
    // Members must lie in the copied body; one still pointing into the source document would fail
    // here.
    for (const ENTITY* member : group->members()) EXPECT_EQ(bodyOf(member), bodies[0]);
  }
  // Just one collection may be red, so the colour of layer 7 has neither been lost nor spread to
  // the others.
  int red = 0;
  for (const ZEQCOLLECTION* group : groups) {
    if (const auto* colour = find_attrib<ATTRIB_RGB>(group))
      red += colour->color() == rgb_color{1, 0, 0};
  }
  EXPECT_EQ(red, 1);
}

TEST_F(Features, BodiesOfOneMaterialAndLayerShareOneOfEachOnThePool) {
  KVORSingletonThreadPool::SetThreadCount(4);
  // Eight bodies on four threads ask for the same layer and the same material, so a collection
  // made twice would show in the count.
  FeaturedSource source(repeated(testModel("solids/box"), 8));
  for (int i = 0; i < 8; ++i) source.about(source.body(i)) = {.material = "Steel", .layer = 3};
  import(source);

  for (const auto isKind : {Attribs::isLayer, Attribs::isZEQCollection}) {
    const auto collections = rootsOf(document, isKind);
    ASSERT_EQ(collections.size(), 1U);
    EXPECT_THAT(collections[0]->members().to_vector<BODY>(),
                testing::UnorderedElementsAreArray(rootsOf<BODY>(document, is_BODY)));
    // The comparison above ignores order; the count confirms eight entries in the collection
    // itself.
    EXPECT_EQ(collections[0]->count(), 8);
  }
}

TEST_F(Features, DeferredLayersWaitForTheFlushAndSkipDeletedEntities) {
  FeaturedSource source(testModel("solids/box"));
  source.about(source.face(0)).layer = 1;
  source.about(source.face(1)).layer = 2;
  BODY* kept = own(build::box({0, 0, 0}, {1, 1, 1}));
  // Not given to the document, because the test deletes it while its layer is still waiting.
  BODY* deleted = build::box({0, 0, 0}, {1, 1, 1});

  KVORQelmLayerGroupTable table;
  table.AddEntityToLayerGroup(kept, source.face(0), source.attributes, -1, {}, true);
  table.AddEntityToLayerGroup(deleted, source.face(1), source.attributes, -1, {}, true);
  // Here 2 is passed where the calls above pass -1, and it equals the face's own layer. The entry
  // yields no group, as the result below holds layer 1 alone.
  table.AddEntityToLayerGroup(kept, source.face(1), source.attributes, 2, {}, true);
  // Deleted between the request and the flush, so the flush must leave this entry out.
  deleted->lose();
  EXPECT_TRUE(table.GetGroups().empty());

  EXPECT_EQ(table.FlushPendingLayerGroups(), KVOR_RESULT_SUCCESS);
  // The groups become roots of the document, like those of an ordinary import.
  document.AppendNativeEntityList(ENTITY_LIST(table.GetGroups()));
  // Three requests leave a single group: one entity was deleted, and one request named the layer
  // it was passed.
  EXPECT_THAT(table.GetGroups(), ElementsAre(table.FindLayerGroup(1, {})));
  EXPECT_TRUE(table.FindLayerGroup(1, {})->has_ent(kept));
}

TEST_F(Features, FiltersHoldTheirLayersAndNotesTheirParameters) {
  FeaturedSource source(testModel("solids/box"));
  source.SetUnit(KVORUnit::Centimeter);
  source.about(source.face(0)).layer = 1;
  // No entity is on layer 9, yet two layers are expected, so a layer that only a filter names is
  // created too. The second filter lists none and must still hold both.
  source.layerFilters = {{"Some", KVOR_LayerFilterType::ListedLayers, {1, 9}},
                         {"All", KVOR_LayerFilterType::AllLayers, {}}};
  source.notes = {{"Sizes", {{"width", "3", KVORPropertyValueType::Int}}}, {"Empty", {}}};
  source.measures.volume = 2;
  import(source);

  const auto layers = rootsOf<ENTITY>(document, Attribs::isLayer);
  ASSERT_EQ(layers.size(), 2U);
  // This loop would also pass with no filter at all; the count of 2 in the summary rules that out.
  for (const ZEQCOLLECTION* filter : rootsOf(document, Attribs::isLayerFilter))
    EXPECT_EQ(filter->members().to_vector(), layers);
  EXPECT_EQ(converter.GetSummary().GetCount("Layer Filters"), 2);

  const auto properties = rootsOf(document, Attribs::isZEQCollection);
  // The note without parameters leaves no collection: the two found are "Sizes" and the one that
  // carries the volume.
  ASSERT_EQ(properties.size(), 2U);
  EXPECT_EQ(Attribs::getLabel(properties[0]), "Sizes");
  EXPECT_THAT(namesOf(properties[0]->members()), ElementsAre("width"));
  // A volume of 2 cubic centimetres is 2 times 10 cubed, or 2000 cubic millimetres.
  EXPECT_DOUBLE_EQ(find_attrib<ATTRIB_GEN_REAL>(properties[1])->value(), 2000);
}

TEST_F(Features, AliasesArriveInAsciiWithoutTheEmptyOnes) {
  FeaturedSource source(testModel("solids/box"));
  source.about(source.body(0)).aliases = {"A", "", L"B\u00e9"};
  import(source);

  std::vector<std::string> aliases;
  for (const auto* text : attribsOf<ATTRIB_GEN_STRING>(rootsOf<BODY>(document, is_BODY).at(0))) {
    // A body may carry other string attributes, so only those with the alias name are collected.
    if (text->name() == "ATTRIB_XQELM_ALIAS") aliases.push_back(text->value());
  }
  // The empty alias is dropped, and the letter outside ASCII becomes an underscore.
  EXPECT_THAT(aliases, ElementsAre("A", "B_"));
}

TEST_F(Features, PointSetsBecomeGroupsAndTheHookIsNeverCalled) {
  model::Model points;
  for (int i = 0; i < 3; ++i) {
    points.vertices.push_back({{1.0 * i, 0, 0}});
    // Each body is a single acorn on its own vertex, placed at x = i.
    points.bodies.push_back({.lumps{}, .sheets{}, .wires{}, .acorns{i}});
  }
  FeaturedSource source(points);
  // The middle point goes to set B and the outer two to A, so a set must gather points that do not
  // follow each other.
  for (int i = 0; i < 3; ++i) source.about(source.body(i)).pointSet = i == 1 ? "B" : "A";
  converter.AddOption("PsetToPolyline", false);
  converter.AddOption("HealBodyPostProcessY5", true);
  // Ends the whole test program if the hook is ever called, so a call cannot go unnoticed.
  KVORQelmProductDataCallback_fct = [](auto...) -> KVORResult { std::abort(); };
  import(source);
  // The hook is global and would otherwise stay in force for later tests. This line is reached
  // even when the import fails.
  KVORQelmProductDataCallback_fct = nullptr;

  std::vector<std::vector<double>> sets;
  for (const ZEQCOLLECTION* group : rootsOf(document, is_ZEQGROUP)) {
    sets.emplace_back();
    for (const VERTEX* vertex : group->members().to_vector<VERTEX>())
      sets.back().push_back(vertex->position().x);
  }
  // Set A holds the points at x = 0 and 2, and set B the one at 1; the order of the groups is left
  // open.
  EXPECT_THAT(sets, UnorderedElementsAre(ElementsAre(0, 2), ElementsAre(1)));
  // The points now live in their groups, so no body may remain among the roots.
  EXPECT_TRUE(rootsOf<BODY>(document, is_BODY).empty());
}

TEST_F(Features, ColourIsInheritedExceptByTheEdgesOfFaces) {
  BODY* solid = own(build::box({0, 0, 0}, {1, 1, 1}));
  BODY* wire = own(build::wire({{0, 0, 0}, {1, 0, 0}}));
  Attribs::setColor(solid, {1, 0, 0});
  Attribs::setColor(wire, {0, 1, 0});
  // The wire now has two colour attributes. The last check reads blue from its edge, so this one
  // takes precedence over the green set above.
  new ATTRIB_COL(wire, -11);

  const auto colorOf = [](const ENTITY* entity) {
    // A query that fails becomes an empty optional, which keeps "no colour" apart from black.
    KVORColor color{};
    return KVORQelmAttributeExporter().GetColor(idOf(entity), color).IsSuccess()
               ? std::optional(color)
               : std::nullopt;
  };
  // The face has no colour of its own and takes that of its body.
  EXPECT_EQ(colorOf(facesOf(solid)[0]), (KVORColor{1, 0, 0, 0}));
  // An edge between faces does not take the colour of the solid, while the edge of a wire body
  // below does.
  EXPECT_EQ(colorOf(edgesOf(solid)[0]), std::nullopt);
  EXPECT_EQ(colorOf(edgesOf(wire)[0]), (KVORColor{0, 0, 1, 0}));
}

// Adds layers from the weakest place to the strongest and leaves the earlier ones in place, so
// each new answer shows which place is asked first.
TEST_F(Features, ALayerIsLookedUpNameByNameThenInGroupsThenUnderItsOldName) {
  BODY* body = own(build::box({0, 0, 0}, {1, 1, 1}));
  FACE* face = facesOf(body)[0];
  // Gives -1 when the query fails; none of the layers used below has that number.
  const auto layerOfFace = [&] {
    int layer = -1;
    return KVORQelmAttributeExporter().GetLayer(idOf(face), layer).IsSuccess() ? layer : -1;
  };

  api_add_generic_named_attribute(face, "AttDR_Ps_Layer", 1);
  EXPECT_EQ(layerOfFace(), -1);
  // Lasts to the end of the test. From here on the old name counts, but only when nothing stronger
  // is found.
  const KVORScopedOption oldNames(Qe_OptionDoc::TranslateOldQelmGenericAttributes, true);
  EXPECT_EQ(layerOfFace(), 1);

  auto* group = new ZEQGROUP;
  document.AppendNativeEntityList({group});
  Attribs::setGroupType(group, Attribs::KVORQelmGroupType::Layer);
  Attribs::setID(group, 2);
  // The group holds the body and not the face, so the face finds layer 2 by way of its owner,
  // ahead of the old name's 1.
  group->add_ent(body);
  EXPECT_EQ(layerOfFace(), 2);

  api_add_generic_named_attribute(face, "ATTRIB_XQELM_LAYER", 3);
  // This name is asked before the one above, but its value is text. It must be passed over, so the
  // answer is 3.
  api_add_generic_named_attribute(face, "KVOR_LAYER", std::string("of another kind"));
  EXPECT_EQ(layerOfFace(), 3);
  // With an integer under the same name, the first place asked now has a usable value, and 4 wins
  // over 3.
  Attribs::SetIntegerAttrib(face, "KVOR_LAYER", 4);
  EXPECT_EQ(layerOfFace(), 4);
}

TEST_F(Features, InstanceNamesGoInFront) {
  BODY* body = own(build::box({0, 0, 0}, {1, 1, 1}));
  // The label grows from the front: "Bolt", then "Bolt.1|Bolt", then "Top;Bolt.1|Bolt". The last
  // argument selects the separator, a bar when true and a semicolon when false.
  KVORFlatQelmAssemblyAttribTransfer::SetInstanceName(body, "Bolt", true);
  KVORFlatQelmAssemblyAttribTransfer::SetInstanceName(body, "Bolt.1", true);
  KVORFlatQelmAssemblyAttribTransfer::SetInstanceName(body, "Top", false);
  EXPECT_EQ(Attribs::getLabel(body), "Top;Bolt.1|Bolt");
}

}  // namespace

TEST_F(Features, WireBodiesKeepTheirAliasesWhenMadeSeparate) {
  // One body of two wires, which separate into two bodies.
  model::Model model = testModel("wires/wires-and-point");
  // The wire is copied into the first body before the body it came from is erased.
  model.bodies[0].wires.push_back(model.bodies[1].wires[0]);
  model.bodies.erase(model.bodies.begin() + 1);
  for (const bool separate : {false, true}) {
    SCOPED_TRACE(separate);
    // The converter is shared by both rounds, so the option is set each time, also to false.
    converter.AddOption("CreateSeparateWireBodies", separate);
    FeaturedSource source(model);
    source.about(source.body(0)).aliases = {"A"};
    KVORQelmDocument target;
    ASSERT_EQ(converter.Convert(source, target), KVOR_RESULT_SUCCESS);

    const auto bodies = rootsOf<BODY>(target, is_BODY);
    // Kept together there are two bodies, the double wire and the point; separated there are
    // three, as each wire gets its own.
    ASSERT_EQ(bodies.size(), separate ? 3U : 2U);
    for (const BODY* body : bodies) {
      if (!edgesOf(body).front()->geometry()) continue;  // the point's
      std::vector<std::string> aliases;
      for (const auto* text : attribsOf<ATTRIB_GEN_STRING>(body)) {
        if (text->name() == "ATTRIB_XQELM_ALIAS") aliases.push_back(text->value());
      }
      // Both bodies split from the one wire body must carry its alias, each exactly once.
      EXPECT_THAT(aliases, ElementsAre("A"));
    }
  }
}
