/*
 * Runs a converter between small documents, and tests the linker from source to target entities
 * and the mapping from old entities to new ones. The converter asks the source for an exporter,
 * which states the options it requires, and the target for an importer, which maps the user's
 * option names and then calls the document's `import`. A test puts its checks into that function,
 * and so sees the options and the context in the middle of a translation. The linker and mapping
 * tests use array elements as entities, for their addresses alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/base/exceptions.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/brep/default_brep_exporter.h"
#include "toolkit/translation/converter.h"
#include "toolkit/translation/old_to_new_mapping.h"

namespace {

using testing::ElementsAre;

// The tests ask for the opposite of these defaults, so a value that was not applied, or not put
// back, shows.
KVORInternalOption heal("/XTest/Heal", true);
KVORInternalOption points("/XTest/Points", false);

struct Exporter : KVORDefaultBRepExporter {
  using KVORDefaultBRepExporter::KVORDefaultBRepExporter;
  KVORResult GetRequiredOptions(KVOROptions& required) override {
    return required.AddOption("Points", true);
  }
};

/// A document whose import does what the test says.
struct Document : KVORDocument {
  explicit Document(KVORUnit unit = KVORUnit::Millimeter) : KVORDocument("TEST", "XTest") {
    SetUnit(unit);
  }
  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override {
    return type == kKVORRepTypeBRep ? new Exporter(this) : nullptr;
  }
  KVORImportRepresentationHandle GetImportRep(KVORRepType) override;
  // Only the outermost translation is to call this, so the flag tells a nested target from an
  // outer one.
  void ReleaseLostEntities() override { endedOutermost = true; }

  std::function<KVORResult()> import;
  bool postProcessed = false;
  bool endedOutermost = false;
};

struct Importer : KVORImportRepresentation {
  using KVORImportRepresentation::KVORImportRepresentation;
  // The cast holds because importers are made only in Document::GetImportRep, which passes its own
  // document.
  Document& document() const { return *static_cast<Document*>(GetDocument()); }
  KVORRepType GetType() const override { return kKVORRepTypeBRep; }
  KVORResult ProcessUserOptions() override {
    // The user's TranslatePoints sets the same option that the exporter requires as Points, which
    // lets the two contradict each other.
    MapUserOption("TranslatePoints", "Points");
    return KVOR_RESULT_SUCCESS;
  }
  KVORResult Import(KVORExportRepresentation*) override { return document().import(); }
  KVORResult PostProcess() override {
    document().postProcessed = true;
    return KVOR_RESULT_SUCCESS;
  }
};

// Defined down here because it creates an Importer, which in turn needs the complete Document.
KVORImportRepresentationHandle Document::GetImportRep(KVORRepType) { return new Importer(this); }

TEST(Converter, ANestedTranslationHasItsOwnOptionsAndContext) {
  // One source serves both translations, so its context has to change to the nested converter and
  // back.
  Document inches(KVORUnit::Inch), outer, inner;
  KVORConverter converter, nested;
  converter.AddOption("Heal", false);
  converter.AddOption("TranslatePoints", false);

  inner.import = [&] {
    // The nested converter was given no options, so Heal is at its default here although the outer
    // one has turned it off.
    EXPECT_TRUE(heal.IsOn());
    EXPECT_TRUE(points.IsOn()) << "the source requires it";
    EXPECT_EQ(inches.GetTranslationContext(), &nested);
    return KVOR_RESULT_SUCCESS;
  };
  outer.import = [&] {
    const KVORResult result = nested.Convert(inches, inner);
    EXPECT_FALSE(inner.endedOutermost);
    // Once the nested call has returned, the outer values and the outer context must be in force
    // again.
    EXPECT_TRUE(heal.IsOff());
    EXPECT_TRUE(points.IsOff()) << "the user's word holds over the source's";
    EXPECT_DOUBLE_EQ(inches.GetTranslationContext()->GetScaleFactor(), 25.4);
    return result;
  };

  EXPECT_EQ(converter.Convert(inches, outer), KVOR_RESULT_SUCCESS);
  EXPECT_TRUE(inner.postProcessed && outer.postProcessed && outer.endedOutermost);
  EXPECT_TRUE(heal.IsOn());
}

TEST(Converter, AFailedOrAbortedImportEndsItAndLeavesNothingBehind) {
  Document source, target;
  KVORConverter converter;
  converter.AddOption("Heal", false);

  target.import = [] { return KVOR_RESULT_FAILURE; };
  EXPECT_EQ(converter.Convert(source, target), KVOR_RESULT_FAILURE);
  // A failure comes back as a result, but an abort passes through Convert as an exception; the
  // clean-up has to happen on both ways out.
  target.import = []() -> KVORResult { throw KVORAbortException(); };
  EXPECT_THROW(converter.Convert(source, target), KVORAbortException);

  EXPECT_FALSE(target.postProcessed);
  EXPECT_TRUE(heal.IsOn());
  EXPECT_EQ(KVORConverter::GetCurrent(), nullptr);
  EXPECT_EQ(target.GetTranslationContext(), nullptr);
}

TEST(RepLinker, LinksMadeOnThePoolComeBeforeLaterOnes) {
  struct Job : KVORThreadJob {
    KVORRepLinker linker;
    // The job takes no lock, so AddLink itself must stand being called from several threads at
    // once.
    void Run(void* item) override { linker.AddLink(KVORIdentifier(item), KVORIdentifier(item)); }
  } job;
  std::vector<int> entities(1000);
  KVORSingletonThreadPool::SetThreadCount(4);
  for (int& entity : entities) KVORSingletonThreadPool::Enqueue(&job, &entity);
  KVORSingletonThreadPool::WaitForAllCurrentJobs();
  KVORSingletonThreadPool::SetThreadCount(0);

  const KVORIdentifier first(&entities.front()), last(&entities.back());
  job.linker.AddLink(first, last);
  // The first entity was linked to itself on the pool, and that link must come before the one made
  // here.
  EXPECT_THAT(job.linker.GetTargets(first), ElementsAre(first, last));
  // The last entity was a target already, so the additional link leaves 1000 distinct targets.
  EXPECT_EQ(job.linker.GetAllTargets().count(), 1000);
  EXPECT_TRUE(job.linker.IsTarget(&entities[500]));
}

TEST(RepLinker, LinksKeepTheirOrderThroughReplacementMergeAndLoss) {
  int entities[5] = {};
  const KVORIdentifier source(&entities[0]), a(&entities[1]), b(&entities[2]), c(&entities[3]),
      other(&entities[4]);
  KVORRepLinker linker;
  // The repeated a is dropped and keeps its first place, which leaves a, b.
  linker.AddLink({source, {a, b, a}});
  linker.AddLink(other, a);
  EXPECT_EQ(linker.GetAllTargets().count(), 2);

  linker.MoveLinks(a.GetNativeEntity(), c);
  // The new target takes the place of the old one: a, b becomes c, b.
  EXPECT_THAT(linker.GetTargets(source), ElementsAre(c, b));
  // The source leads to b already, so its link to c merges into that one, while the other source
  // has its link redirected.
  linker.MoveLinks(c.GetNativeEntity(), b);
  EXPECT_THAT(linker.GetTargets(source), ElementsAre(b));
  EXPECT_THAT(linker.GetTargets(other), ElementsAre(b));
  linker.RemoveLinksTo(b.GetNativeEntity());
  EXPECT_TRUE(linker.GetTargets(source).empty() && linker.GetAllTargets().empty());
}

TEST(RepLinker, PuttingAMoveBackRestoresJustTheLinksThatItMoved) {
  int entities[6] = {};
  const KVORIdentifier source(&entities[0]), a(&entities[1]), b(&entities[2]), c(&entities[3]),
      other(&entities[4]), later(&entities[5]);
  KVORRepLinker linker;
  linker.AddLink({source, {a, b}});
  linker.AddLink(other, a);

  const KVORMovedLinks toC = linker.MoveLinks(a.GetNativeEntity(), c);
  // This link is made between the moves, so the second move takes it along but the first knows
  // nothing of it.
  linker.AddLink(later, c);
  // This ends the link from the source to c, as the source leads to b already.
  const KVORMovedLinks toB = linker.MoveLinks(c.GetNativeEntity(), b);
  EXPECT_THAT(linker.GetTargets(source), ElementsAre(b));
  EXPECT_THAT(linker.GetTargets(other), ElementsAre(b));

  // Moves are put back in reverse order, the last first. This one must also revive the link that
  // had merged into b, and at its old place before b.
  linker.PutBack(toB);
  EXPECT_THAT(linker.GetTargets(source), ElementsAre(c, b));
  EXPECT_THAT(linker.GetTargets(later), ElementsAre(c));
  linker.PutBack(toC);
  EXPECT_THAT(linker.GetTargets(source), ElementsAre(a, b));
  EXPECT_THAT(linker.GetTargets(other), ElementsAre(a));
  // Linked after the move, so not by it.
  EXPECT_THAT(linker.GetTargets(later), ElementsAre(c));
  EXPECT_EQ(linker.GetAllTargets().count(), 3);
  // This entity is a source but no target, so there is nothing to move.
  EXPECT_TRUE(linker.MoveLinks(&entities[4], a).empty());
}

}  // namespace

namespace {

/// Stands for the entity at `index` of a pretended model.
void* entityAt(std::vector<char>& model, int index) { return &model[index]; }

}  // namespace

TEST(OldToNewMapping, KeepsEachEntityOnceInTheOrderOfAddingThroughGrowthAndRemoval) {
  constexpr int kEntities = 1000;
  // The first half holds the old entities, the second their copies. The vector is never resized,
  // so the addresses stay valid.
  std::vector<char> model(2 * kEntities);
  // Too few expected, so that the mapping grows several times on the way.
  KVOROldToNewMapping mapping(3);
  for (int i = 0; i < kEntities; ++i)
    mapping.Add(entityAt(model, i), entityAt(model, kEntities + i));
  // A second Add for the same entity replaces its copy but not its place in the order, as
  // `expected` has it below.
  mapping.Add(entityAt(model, 7), entityAt(model, 0));
  mapping.Remove(entityAt(model, 500));
  // This address occurs only as a copy, never as an old entity, so its removal must change
  // nothing.
  mapping.Remove(entityAt(model, kEntities + 1));

  EXPECT_EQ(mapping.Get(entityAt(model, 7)), entityAt(model, 0));
  EXPECT_EQ(mapping.Get(entityAt(model, 500)), nullptr);
  EXPECT_EQ(mapping.Get(entityAt(model, kEntities + 1)), nullptr);
  std::vector<std::pair<const void*, void*>> expected;
  for (int i = 0; i < kEntities; ++i) {
    if (i == 500) continue;
    expected.emplace_back(entityAt(model, i), entityAt(model, i == 7 ? 0 : kEntities + i));
  }
  EXPECT_EQ(std::vector(mapping.begin(), mapping.end()), expected);
  // Looking up each entity as well as iterating shows a lookup that no longer agrees with the
  // order after growth or the removal.
  for (const auto& [source, copy] : expected) EXPECT_EQ(mapping.Get(source), copy);
}
