/*
 * Translates a source B-rep into bodies of the document, in stages for bodies, free surfaces, free
 * curves and free points. Import sets the units and calls ImportBRep, which runs the stages and
 * then hands the finished bodies to the document tag. Until then bodies wait in a cocoon, one for
 * each thread, so that workers share no list; MergeWorkerCocoons must gather them on thread 0
 * before they are counted or handed over. Materials are shared by the threads under a lock. An
 * exception that leaves the stages deletes what was made and is thrown on.
 */
#include "KVORQelmBRepImporter.h"

#include <algorithm>

#include "KVORQelmBRepCreator.h"
#include "KVORQelmGeometryImporter.h"
#include "KVORQelmSourceCount.h"
#include "kernel/attributes/collection.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_doctag.h"
#include "qe_factory.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/attribute_exporter.h"
#include "toolkit/translation/converter.h"

std::uint32_t KVORCreateQelmBRepImporter(KVORDocument* document, void** made) {
  return createRepresentation<KVORQelmBRepImporter>(document, made);
}

// One slot is held for each pool thread and one more for the thread with ID 0, which is not a
// worker; thread IDs index this list directly. A document of another type gives the tag a null
// document.
KVORQelmBRepImporter::KVORQelmBRepImporter(KVORDocument* document)
    : KVORDefaultBRepImporter(document),
      documentTag_(std::make_unique<Qe_DocumentTag>(dynamic_cast<KVORQelmDocument*>(document))),
      threads_(KVORSingletonThreadPool::GetThreadCount() + 1) {
  if (const ENTITY_LIST* roots = KVORQelmDocument::GetRootEntities(document))
    layers_.AddExistingLayerGroups(*roots);
}

KVORQelmBRepImporter::~KVORQelmBRepImporter() = default;

KVORResult KVORQelmBRepImporter::Import(KVORExportRepresentation* source) {
  if (!source) return KVOR_RESULT_ABSENT;
  // Cleared for each run, so that a loss in an earlier import is not reported again.
  lostBody_ = false;
  if (const auto unit = GetDocument() ? GetDocument()->GetUnit() : std::nullopt) {
    save_info().set_units(GetGkUnitFromKVORUnit(*unit).factor());
  }
  const KVORResult imported = ImportBRep(source);
  // That nothing was made says more than that a body was lost.
  if (imported == KVOR_RESULT_NOTHING_TRANSLATED) lostBody_ = false;
  return imported;
}

// The context may be null, and then both documents must exist, because a context is built from
// them. The check of the type is what makes the cast to a B-rep exporter valid.
KVORResult KVORQelmBRepImporter::ImportBRep(KVORExportRepresentation* source,
                                            Gk_ImportContext* context) {
  if (!source) return KVOR_RESULT_ABSENT;
  if (!context && (!GetDocument() || !source->GetDocument())) return KVOR_RESULT_FAILURE;
  if (source->GetType() != kKVORRepTypeBRep) return KVOR_RESULT_FAILURE;

  auto& exporter = static_cast<KVORBRepExporter&>(*source);
  CreateGeometryImporter(exporter);
  if (Qe_OptionDoc::TransferLayer.IsOn()) layers_.SetLayerAttMap(*documentTag_->GetLayerAttMap());
  Gk_ImportContext ownContext(GetDocument(), source->GetDocument());
  // Exceptions pass through this call, so the bodies below are handed over only after stages that
  // ran to their end.
  RunOrDiscardBodies([&] { RunStages(exporter, context ? *context : ownContext); });

  const int bodyCount = GetNumberOfThreadBodies();
  for (int i = 0; i < bodyCount; ++i) AddBody(GetThreadBodyAt(i));
  // Layer filters count as a result too: a source with no bodies can still succeed by them.
  const bool madeAnything = bodyCount > 0 || documentTag_->GetNumberOfLayerFilters() > 0;
  return madeAnything ? KVOR_RESULT_SUCCESS : KVOR_RESULT_NOTHING_TRANSLATED;
}

void KVORQelmBRepImporter::CreateGeometryImporter(KVORBRepExporter& source) {
  // When no new importer is made, the one already held stays in place.
  if (auto made = MakeGeometryImporter(source)) geometryImporter_ = std::move(made);
}

std::unique_ptr<KVORQelmGeometryImporter> KVORQelmBRepImporter::MakeGeometryImporter(
    KVORBRepExporter& source) const {
  if (!Qe_OptionDoc::UseDefaultGeomImporter.IsOn()) return nullptr;
  KVORGeometryExporter* geometry = nullptr;
  if (source.GetGeometryExporter(geometry).IsFailure()) return nullptr;
  return std::make_unique<KVORQelmGeometryImporter>(geometry, GetScaleFactor());
}

// A worker in a body pass has its own importer, which comes first; a thread without one uses the
// shared importer, and the result is null if that is missing as well.
KVORQelmGeometryImporter* KVORQelmBRepImporter::GetGeometryImporter() const {
  const auto& own = CurrentThread().geometryImporter;
  return own ? own.get() : geometryImporter_.get();
}

// Counts every stage before running any, since each stage's share of the progress depends on the
// total. With 3 bodies and 1 free curve the shares are 3 * 0.6 / 4 = 0.45 and 0.15, which add up
// to 0.6.
void KVORQelmBRepImporter::RunStages(KVORBRepExporter& source, Gk_ImportContext& context) {
  /// Creation's share of a translation; repair has the rest.
  constexpr double kCreationWeight = 0.6;
  struct Stage {
    const char* name;
    KVORResult (KVORBRepExporter::*getCount)(int&);
    KVORResult (KVORQelmBRepImporter::*run)(KVORBRepExporter&, Gk_ImportContext&);
    int count = 0;
  };
  Stage stages[] = {
      {"Body", &KVORBRepExporter::GetNumberOfBodies, &KVORQelmBRepImporter::ImportBodies},
      {"FreeSurface", &KVORBRepExporter::GetNumberOfFreeSurfaces,
       &KVORQelmBRepImporter::ImportFreeSurfaces},
      {"FreeCurve", &KVORBRepExporter::GetNumberOfFreeCurves,
       &KVORQelmBRepImporter::ImportFreeCurves},
      {"FreePoint", &KVORBRepExporter::GetNumberOfFreePoints,
       &KVORQelmBRepImporter::ImportFreePoints},
  };

  double total = 0;
  for (Stage& stage : stages) {
    stage.count = countFrom(source, stage.getCount);
    // A negative count adds nothing here and is skipped below, so it cannot distort the shares of
    // the others.
    total += std::max(stage.count, 0);
  }
  for (const Stage& stage : stages) {
    // This also guards the division: if all counts are zero, no stage reaches it.
    if (stage.count <= 0) continue;
    const KVORStageScope running(stage.name, stage.count, stage.count * kCreationWeight / total,
                                 false);
    (this->*stage.run)(source, context);
  }
}

void KVORQelmBRepImporter::RunOrDiscardBodies(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    // Entities are gathered from three places, the document tag, the thread cocoons and the
    // materials, and deleted together at the end.
    ENTITY_LIST made;
    documentTag_->GetSolidEntityList(made);
    // The tag has to let go of its bodies before they are deleted, or it would keep pointers to
    // them.
    documentTag_->ClearBodies(false);
    for (ThreadState& thread : threads_) {
      // The exchange empties the slot, so a later import starts with a new cocoon, while the local
      // handle keeps the old one alive for the loop.
      const Qe_CocoonTagHandle cocoon = std::exchange(thread.cocoon, {});
      if (!cocoon) continue;
      for (const Qe_BodyTag* body : cocoon->bodies()) made.add(entityOf(body));
    }
    for (const auto& [name, collection] : materials_.snapshot()) made.add(collection);
    materials_.clear();
    api_del_entity_list(made);
    throw;
  }
}

bool KVORQelmBRepImporter::AddBody(void* body) { return documentTag_->AddBody(body); }

// Looks only in the creator last used by the calling thread, so faces of a body built earlier, or
// on another thread, are not found. A face that has since been lost counts as a failure.
KVORResult KVORQelmBRepImporter::GetEntityCreatedFrom(const KVORIdentifier& source,
                                                      KVORIdentifiers& created) {
  const auto& creator = CurrentThread().creator;
  const ENTITY* face = creator ? creator->FindFace(source) : nullptr;
  if (!face || face->is_lost()) return KVOR_RESULT_FAILURE;
  created.push_back(KVORIdentifier(face));
  return KVOR_RESULT_SUCCESS;
}

double KVORQelmBRepImporter::GetScaleFactor() const {
  const KVORConverter* context = GetTranslationContext();
  return context ? context->GetScaleFactor() : 1.0;
}

void KVORQelmBRepImporter::TransferLayer(ENTITY* entity, const KVORIdentifier& source,
                                         KVORAttributeExporter* attributes, int parentLayer,
                                         const KVORString& layerName) {
  if (!Qe_OptionDoc::TransferLayer.IsOn()) return;
  const bool onWorker = KVORSingletonThreadPool::GetCurrentThreadID() != 0;
  layers_.AddEntityToLayerGroup(entity, source, attributes, parentLayer, layerName, onWorker);
}

// Does nothing on a worker. Ordering has to come before the flush, as it acts on the groups still
// pending; an empty rankOf leaves them in the order they have.
void KVORQelmBRepImporter::FlushLayerGroups(const SourceRank& rankOf) {
  if (KVORSingletonThreadPool::GetCurrentThreadID() != 0) return;
  if (rankOf) layers_.OrderPendingLayerGroups(rankOf);
  layers_.FlushPendingLayerGroups();
}

// Ranks an entity by the place of its body in this thread's cocoon at the time of the call. The
// table moves into the returned function, so it stays valid, but it does not follow later changes
// of order.
KVORQelmBRepImporter::SourceRank KVORQelmBRepImporter::RankByThreadBody() const {
  KVORQelmSourceRanks ranks;
  for (int i = 0; i < GetNumberOfThreadBodies(); ++i)
    ranks.emplace(entityOf(GetThreadBodyAt(i)), i);
  return [ranks = std::move(ranks)](const ENTITY* entity) { return rankIn(ranks, bodyOf(entity)); };
}

// The checked access throws if a thread's ID lies beyond the slots made in the constructor.
KVORQelmBRepImporter::ThreadState& KVORQelmBRepImporter::CurrentThread() {
  return threads_.at(KVORSingletonThreadPool::GetCurrentThreadID());
}

const KVORQelmBRepImporter::ThreadState& KVORQelmBRepImporter::CurrentThread() const {
  return threads_.at(KVORSingletonThreadPool::GetCurrentThreadID());
}

// Makes the cocoon on first use; the two readers below treat a missing one as empty and do not
// create it.
Qe_CocoonTag& KVORQelmBRepImporter::GetThreadCocoon() {
  Qe_CocoonTagHandle& cocoon = CurrentThread().cocoon;
  if (!cocoon) cocoon = new Qe_CocoonTag();
  return *cocoon;
}

int KVORQelmBRepImporter::GetNumberOfThreadBodies() const {
  const Qe_CocoonTagHandle& cocoon = CurrentThread().cocoon;
  return cocoon ? cocoon->bodies().count() : 0;
}

Qe_BodyTag* KVORQelmBRepImporter::GetThreadBodyAt(int index) const {
  const Qe_CocoonTagHandle& cocoon = CurrentThread().cocoon;
  return cocoon && cocoon->bodies().hasIndex(index) ? cocoon->bodies()[index] : nullptr;
}

// Starts at 1 because slot 0 is the target. The slots of other threads are touched without a lock,
// so the workers must have finished. Each is left empty, and a second call adds nothing twice.
KVORResult KVORQelmBRepImporter::MergeWorkerCocoons() {
  if (KVORSingletonThreadPool::GetCurrentThreadID() != 0) return KVOR_RESULT_FAILURE;
  Qe_CocoonTag& all = GetThreadCocoon();
  for (std::size_t thread = 1; thread < threads_.size(); ++thread) {
    const Qe_CocoonTagHandle made = std::exchange(threads_[thread].cocoon, {});
    if (made) all.appendSolids(made->extractSolids());
  }
  return KVOR_RESULT_SUCCESS;
}

void KVORQelmBRepImporter::TransferMaterial(ENTITY* entity, const KVORIdentifier& source,
                                            KVORAttributeExporter& attributes) {
  KVORString name;
  if (attributes.GetMaterialProperties(source, name).IsFailure()) return;

  // Held throughout, so that two threads neither make one material twice nor add to it at once.
  const KVORMutex::LockGuard_t lock(materials_.mutex());
  // The first entity with a material makes its collection, and later ones with the same name join
  // it.
  if (ZEQCOLLECTION* collection = GetMaterialCollection(name)) {
    collection->add_ent(entity);
  } else {
    AddMaterialCollection(
        name, Qe_AttribTransfer::TransferMaterialProperties(entity, source, &attributes));
  }
}

// Reorders those who joined after the mark, which has to be taken before the pass that adds them.
void KVORQelmBRepImporter::RankMaterialMembers(std::uint64_t mark, const SourceRank& rankOf) {
  for (const auto& [name, collection] : materials_.snapshot())
    collection->rerank_joined_since(mark, rankOf);
}

ZEQCOLLECTION* KVORQelmBRepImporter::GetMaterialCollection(const KVORString& name) const {
  return materials_.get(name);
}

// A null collection is a failure and never reaches the table.
KVORResult KVORQelmBRepImporter::AddMaterialCollection(const KVORString& name,
                                                       ZEQCOLLECTION* collection) {
  return kvorResultOf(collection && materials_.add(name, collection));
}
