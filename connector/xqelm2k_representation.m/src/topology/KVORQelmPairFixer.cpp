/*
 * Runs the creation of a body's faces or edges as a stage, one item per pair of a factory. The two
 * job classes supply their settings and their test of success; the shared base picks the calling
 * thread or the pool, builds and decorates each entity, and counts progress. Both roads end in a
 * list with one flag for each item, which is turned into warnings and the stage's result. Source
 * geometry is released item by item on the calling thread, but only after the whole pass on the
 * pool.
 */
#include "KVORQelmPairFixer.h"

#include <optional>

#include "KVORQelmPoolPass.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"
#include "kernel/topology/edge.h"
#include "qe_facetag.h"
#include "toolkit/base/exceptions.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"

namespace {

bool IsParallelFaceCreationEnabled() {
  return isParallelCreationSwitchedOn("NQV_ENABLE_PARALLEL_FACE_CREATION");
}

bool IsParallelEdgeCreationEnabled() {
  return isParallelCreationSwitchedOn("NQV_ENABLE_PARALLEL_EDGE_CREATION");
}

// Both switches are read once, during static initialization, so a later change to them has no
// effect on a running process.
const bool parallelFacesSwitchedOn = IsParallelFaceCreationEnabled();
const bool parallelEdgesSwitchedOn = IsParallelEdgeCreationEnabled();

// Three items still run on the calling thread; a fourth makes the job large enough for the pool.
constexpr int kMostItemsRunSerially = 3;

}  // namespace

KVORQelmFaceCreationJob::KVORQelmFaceCreationJob(KVORQelmBRepCreator& creator,
                                                 const KVORQelmFacePairFactory& faces, int layer,
                                                 KVORString layerName)
    : KVORQelmFactoryCreationJob(creator, faces,
                                 {.name = "Face",
                                  .entity = "FACE",
                                  .type = KVORBRepExporter::KVORBRepTypeFace,
                                  .weight = 0.8,
                                  .identityBit = KVORQelmIdentityBit::FacesAndWireEdges,
                                  .releaseKind = KVORReleaseKind::FaceSurface,
                                  .phase = Qe_OptionDoc::ImportSurfacePhase,
                                  .parallelSwitch = parallelFacesSwitchedOn},
                                 layer, std::move(layerName)) {}

KVORQelmEdgeCreationJob::KVORQelmEdgeCreationJob(KVORQelmBRepCreator& creator,
                                                 const KVORQelmEdgePairFactory& edges, int layer)
    : KVORQelmFactoryCreationJob(creator, edges,
                                 {.name = "Edge",
                                  .entity = "EDGE",
                                  .type = KVORBRepExporter::KVORBRepTypeEdge,
                                  .weight = 0.2,
                                  .identityBit = KVORQelmIdentityBit::Edges,
                                  .releaseKind = KVORReleaseKind::EdgeCurve,
                                  .phase = Qe_OptionDoc::ImportCurvePhase,
                                  .parallelSwitch = parallelEdgesSwitchedOn},
                                 layer, {}) {}

bool KVORQelmFaceCreationJob::IsMadeAt(int index) const {
  const FACE* face = static_cast<const FACE*>(EntityAt(index));
  // An item without an entity counts as made, so it neither raises a warning nor fails the body.
  return !face || face->geometry() || Qe_OptionDoc::AcceptBadData.IsOn();
}

const char* KVORQelmFaceCreationJob::WhyNotMadeAt(int index) const {
  return Qe_FaceTag::sourceGivesSurface(SourceAt(index), GetExporter())
             ? KVORQelmPairCreationJob::WhyNotMadeAt(index)
             : kFaceWithoutSourceSurface;
}

bool KVORQelmEdgeCreationJob::IsMadeAt(int index) const {
  const EDGE* edge = static_cast<const EDGE*>(EntityAt(index));
  if (!edge || edge->geometry()) return true;
  KVORIdentifier curve;
  const bool sourceHasNone =
      GetExporter().GetEdgeCurve(SourceAt(index), curve).IsSuccess() && !curve.IsValid();
  // A closed edge without a curve passes only if the source was asked successfully and named none.
  // If the source names a curve that was not built, or the query itself fails, the edge counts as
  // failed even with one vertex at both ends.
  return sourceHasNone && edge->start() && edge->start() == edge->end();
}

KVORQelmPairCreationJob::KVORQelmPairCreationJob(KVORQelmBRepCreator& creator, Kind kind, int layer,
                                                 KVORString layerName)
    : creator_(creator),
      kind_(kind),
      layer_(layer),
      layerName_(std::move(layerName)),
      observer_(creator.GetImportContext().FetchObserver(kind.name)) {}

KVORResult KVORQelmPairCreationJob::Run() {
  kind_.phase.setMax(Count());
  const KVORStageScope stage(kind_.name, Count(), kind_.weight, true);
  return WarnOfFailures(ShouldRunInParallel() ? RunInParallel() : RunSequentially());
}

bool KVORQelmPairCreationJob::ShouldRunInParallel() const {
  // All four conditions must hold; a source that is not thread-safe keeps the job on the calling
  // thread however many items there are.
  return mayStartPoolPass() && kind_.parallelSwitch && creator_.GetExporter().IsThreadSafe() &&
         Count() > kMostItemsRunSerially;
}

std::vector<bool> KVORQelmPairCreationJob::RunSequentially() const {
  std::vector<bool> made(Count());
  for (int index = 0; index < Count(); ++index) {
    made[index] = RunItem(index, false);
    // The release follows the item whether it was made or not, so a failed item does not keep its
    // source geometry.
    creator_.GetExporter().ReleaseGeometryOfTopology(SourceAt(index), kind_.releaseKind);
  }
  return made;
}

std::vector<bool> KVORQelmPairCreationJob::RunInParallel() const {
  // One byte an item, so that the workers never share a word.
  std::vector<char> made(Count(), false);
  // Given to the pass as its after-wait step, because items on the pool may still be reading the
  // source while others are finished. The exporter's parallel release is finalized before the
  // first geometry is released.
  const auto releaseSourceGeometry = [this] {
    KVORBRepExporter& source = creator_.GetExporter();
    source.FinalizeParallelReleaseGeometry();
    for (int index = 0; index < Count(); ++index) {
      source.ReleaseGeometryOfTopology(SourceAt(index), kind_.releaseKind);
    }
  };
  const KVORQelmPoolPass pass{.itemCount = Count(),
                              .runItem =
                                  [&](int index) {
                                    made[index] = RunItem(index, true);
                                    return KVOR_RESULT_SUCCESS;
                                  },
                              .afterWait = releaseSourceGeometry};
  pass.Run();
  // Workers finish in no fixed order, so the layer groups are flushed by item index instead: the
  // entity of item 2 ranks before that of item 5 even when item 5 was done first.
  creator_.GetImporter().FlushLayerGroups(RankByPair());
  return {made.begin(), made.end()};
}

KVORQelmBRepImporter::SourceRank KVORQelmPairCreationJob::RankByPair() const {
  KVORQelmSourceRanks ranks;
  for (int index = 0; index < Count(); ++index) ranks.emplace(EntityAt(index), index);
  // The ranks are moved into the returned function, which therefore stays usable after this call
  // has ended.
  return [ranks = std::move(ranks)](const ENTITY* entity) { return rankIn(ranks, entity); };
}

// The flag turns true only after creation, announcement and the final test have all gone through.
// An exception at any of these points leaves it false, and the item is still counted as finished,
// so progress reaches the full count even when items fail.
bool KVORQelmPairCreationJob::RunItem(int index, bool onPool) const {
  const auto announce = [&](ENTITY* entity) {
    if (onPool) {
      KVORQelmEntityEventUtil::FireEndTranslateEntityEvent(SourceAt(index), &creator_.GetImporter(),
                                                           entity, kind_.type, "ENTITY");
    } else {
      creator_.GetTransfer().Announce(entity, SourceAt(index), kind_.type);
    }
  };
  bool made = false;
  kvorRunDroppingExceptions([&] {
    // Declared outside the error trap but inside the guarded block, so the option is in force for
    // the whole creation of a pool item and is taken back when the block ends, by an exception as
    // well.
    std::optional<pushed_option> noDefinitionSearch;
    if (onPool) noDefinitionSearch.emplace("agnodefindcons", 1);
    errorTrap([&] {
      announce(Create(index));
      made = IsMadeAt(index);
    });
  });
  ReportFinished();
  return made;
}

ENTITY* KVORQelmPairCreationJob::Create(int index) const {
  const KVORIdentifier& source = SourceAt(index);
  // The geometry is built before anything else is transferred, so an exception here leaves the
  // entity without attributes, identity, layer and callback.
  ENTITY* entity = BuildGeometryAt(index);

  const KVORQelmEntityTransfer& transfer = creator_.GetTransfer();
  transfer.Attributes(entity, source);
  transfer.Identity(entity, source, kind_.identityBit);
  transfer.Layer(entity, source, layer_, layerName_);
  observer_.setEntityCallback(source.GetNativeEntity(), entity);
  return entity;
}

void KVORQelmPairCreationJob::ReportFinished() const {
  // The counter is atomic because pool items share it. Its new value is taken once, so the phase
  // and the event report the same number for this item.
  const int finished = ++finished_;
  kind_.phase.setDone(finished);
  KVORStartTranslateEntityEvent::Fire(kind_.name, kKVORRepTypeBRep, finished);
}

const char* KVORQelmPairCreationJob::WhyNotMadeAt(int) const { return kFaceNotMadeFromSource; }

// Walks the flags by index on the calling thread, which keeps the warnings in item order on both
// roads. With flags true, false, true, one warning names item 1 and the whole result becomes a
// failure; an empty job gives the default result.
KVORResult KVORQelmPairCreationJob::WarnOfFailures(const std::vector<bool>& made) const {
  KVORResult result;
  for (int index = 0; index < Count(); ++index) {
    if (made[index]) continue;
    KVORWarningEvent::Fire("%s %d of the body %s, removing the body.", kind_.entity, index,
                           WhyNotMadeAt(index));
    result &= KVOR_RESULT_FAILURE;
  }
  return result;
}
