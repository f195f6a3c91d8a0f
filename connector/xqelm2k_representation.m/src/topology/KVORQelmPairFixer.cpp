#include "KVORQelmPairFixer.h"

#include "KVORQelmPoolPass.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"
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

const bool parallelFacesSwitchedOn = IsParallelFaceCreationEnabled();
const bool parallelEdgesSwitchedOn = IsParallelEdgeCreationEnabled();

constexpr int kMostItemsRunSerially = 3;

}  // namespace

KVORQelmFaceCreationJob::KVORQelmFaceCreationJob(KVORQelmBRepCreator& creator,
                                                 const KVORQelmFacePairFactory& faces, int layer,
                                                 KVORString layerName)
    : KVORQelmFactoryCreationJob(creator, faces,
                                 {.name = "Face",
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
                                  .type = KVORBRepExporter::KVORBRepTypeEdge,
                                  .weight = 0.2,
                                  .identityBit = KVORQelmIdentityBit::Edges,
                                  .releaseKind = KVORReleaseKind::EdgeCurve,
                                  .phase = Qe_OptionDoc::ImportCurvePhase,
                                  .parallelSwitch = parallelEdgesSwitchedOn},
                                 layer, {}) {}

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
  return ShouldRunInParallel() ? RunInParallel() : RunSequentially();
}

bool KVORQelmPairCreationJob::ShouldRunInParallel() const {
  return mayStartPoolPass() && kind_.parallelSwitch && creator_.GetExporter().IsThreadSafe() &&
         Count() > kMostItemsRunSerially;
}

KVORResult KVORQelmPairCreationJob::RunSequentially() const {
  for (int index = 0; index < Count(); ++index) {
    ENTITY* entity = Create(index, layerName_);
    creator_.GetTransfer().Announce(entity, SourceAt(index), kind_.type);
    creator_.GetExporter().ReleaseGeometryOfTopology(SourceAt(index), kind_.releaseKind);
    ReportProgress(index + 1);
  }
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmPairCreationJob::RunInParallel() const {
  const auto releaseSourceGeometry = [this] {
    KVORBRepExporter& source = creator_.GetExporter();
    source.FinalizeParallelReleaseGeometry();
    for (int index = 0; index < Count(); ++index) {
      source.ReleaseGeometryOfTopology(SourceAt(index), kind_.releaseKind);
    }
  };
  const KVORQelmPoolPass pass{.itemCount = Count(),
                              .runItem = [this](int index) { return RunItem(index); },
                              .afterWait = releaseSourceGeometry};
  const KVORResult result = pass.Run();
  creator_.GetImporter().FlushLayerGroups(RankByPair());
  return result;
}

KVORQelmBRepImporter::SourceRank KVORQelmPairCreationJob::RankByPair() const {
  KVORQelmSourceRanks ranks;
  for (int index = 0; index < Count(); ++index) ranks.emplace(EntityAt(index), index);
  return [ranks = std::move(ranks)](const ENTITY* entity) { return rankIn(ranks, entity); };
}

KVORResult KVORQelmPairCreationJob::RunItem(int index) const {
  const pushed_option noDefinitionSearch("agnodefindcons", 1);
  const outcome created = errorTrap([&] {
    const ENTITY* entity = Create(index, {});
    KVORQelmEntityEventUtil::FireEndTranslateEntityEvent(SourceAt(index), &creator_.GetImporter(),
                                                         entity, kind_.type, "ENTITY");
  });
  ReportProgress(index);
  return kvorResultOf(created.ok());
}

ENTITY* KVORQelmPairCreationJob::Create(int index, const KVORString& layerName) const {
  const KVORIdentifier& source = SourceAt(index);
  ENTITY* entity = BuildGeometryAt(index);

  const KVORQelmEntityTransfer& transfer = creator_.GetTransfer();
  transfer.Attributes(entity, source);
  transfer.Identity(entity, source, kind_.identityBit);
  transfer.Layer(entity, source, layer_, layerName);
  observer_.setEntityCallback(source.GetNativeEntity(), entity);
  return entity;
}

void KVORQelmPairCreationJob::ReportProgress(int done) const {
  kind_.phase.setDone(done);
  KVORStartTranslateEntityEvent::Fire(kind_.name, kKVORRepTypeBRep, done);
}
