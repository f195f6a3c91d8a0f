#include "KVORQelmParallelPostProcess.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "KVORQelmDeepCopyWithLookup.h"
#include "KVORQelmHealingSteps.h"
#include "KVORQelmLossTracking.h"
#include "kernel/attributes/collection.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/body.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "toolkit/base/environment.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/events/events.h"

namespace {

const bool kForceSerial = KVOREnvironment::GetVariable("NQV_FORCE_SERIAL_QELM_POST_PROCESSING");

/// A body dominates with this many times the faces of any other.
constexpr int kDominance = 10;

/// Groups included.
bool isCollectionData(const ENTITY* entity) {
  return is_ZEQCOLLECTION(entity) || is_ATTRIB_ZEQCOLLECTION(entity);
}

/// The collections made with the copy, whose members have joined their sources instead. Each is
/// kept through its emptying, whatever the behaviour that it took from its source, and then
/// deleted.
void DeleteCopiedCollections(KVORQelmDeepCopyWithLookup& copier) {
  std::vector<ZEQCOLLECTION*> copied;
  copier.InitCopies();
  while (ENTITY* copy = copier.NextCopy()) {
    if (auto* collection = as<ZEQCOLLECTION>(copy)) copied.push_back(collection);
  }
  for (ZEQCOLLECTION* collection : copied) {
    collection->set_collection_empty_behavior(CollectionKeptEmpty);
    collection->clear();
  }
  for (ZEQCOLLECTION* collection : copied) collection->lose();
}

/// The collections that hold `body` itself; none when they cannot be had.
ENTITY_LIST collectionsHolding(const Qe_BodyTag* body) {
  ENTITY_LIST found;
  if (body) static_cast<void>(api_return_collections(entityOf(body), found));
  return found;
}

void setCopyBehavior(ZEQCOLLECTION& collection, collection_copy_behavior behavior) {
  static_cast<void>(apiBlock([&] { collection.set_collection_copy_behavior(behavior); }));
}

}  // namespace

KVORQelmParallelPostProcess::KVORQelmParallelPostProcess(Qe_CocoonTag* cocoon, Callback* callback)
    : cocoon_(cocoon), callback_(callback) {
  ReloadBodies();
}

void KVORQelmParallelPostProcess::ReloadBodies() {
  bodies_ = cocoon_->extractSolids();
  bodyCount_ = bodies_.count();
}

void KVORQelmParallelPostProcess::RunPostProcess() {
  DecideDominantBody();
  serial_ = !ShouldRunParallel();
  if (serial_) {
    {
      const KVORQelmLossTracking tracking(callback_);
      RepairAllSerial();
    }
    AfterRepair();
  } else {
    RunParallelPostProcess();
    ReleaseSourceBodies();
  }
}

void KVORQelmParallelPostProcess::DecideDominantBody() {
  int largest = 0, second = 0;
  for (const Qe_BodyTag* body : bodies_) {
    const int faces = body && bodyCount_ > 1 ? body->getNumberOfFaces() : 0;
    second = std::max(second, std::min(largest, faces));
    largest = std::max(largest, faces);
  }
  dominant_ = largest >= 2 && kDominance * second <= largest;
}

bool KVORQelmParallelPostProcess::ShouldRunParallel() const {
  return !kForceSerial && bodyCount_ > 1 && !HasDominantBody() &&
         KVORSingletonThreadPool::GetThreadCount() >= 1 && KVORSingletonThreadPool::IsMTEnabled();
}

void KVORQelmParallelPostProcess::RunParallelPostProcess() {
  const Qe_BodyTags sources = cocoon_->extractSolids();
  // Undone with it, should the run be aborted: the collections' copy behaviours too.
  transaction copies;
  try {
    CopyBehaviors behaviors;
    SuspendCollectionCopying(behaviors);
    for (int first = 0, end = bodyCount_; first < end;) {
      const Qe_BodyTags newBodies = RunPass(first, end);
      bodies_.appendAll(newBodies);
      first = std::exchange(end, end + newBodies.count());
    }
    RestoreCollectionCopying(behaviors);
    AfterRepair();
  } catch (...) {
    cocoon_->setBodyVector(sources);
    FollowSourcesAgain();
    throw;
  }
  copies.commit();
}

/// Whatever its own behaviour, a collection that holds a body gets a copy of itself with the
/// body's copy, so that the copy can take the body's place in it; the pass then empties and
/// deletes that copy. Each change is a block of its own: one that fails stops no other.
void KVORQelmParallelPostProcess::SuspendCollectionCopying(CopyBehaviors& behaviors) const {
  for (const Qe_BodyTag* body : bodies_) {
    for (ENTITY* held : collectionsHolding(body)) {
      auto* collection = static_cast<ZEQCOLLECTION*>(held);
      if (behaviors.contains(collection)) continue;
      behaviors.emplace(collection, collection->get_collection_copy_behavior());
      setCopyBehavior(*collection, CollectionCopied);
    }
  }
}

/// Through every body of the run, those made by its repairs too.
void KVORQelmParallelPostProcess::RestoreCollectionCopying(const CopyBehaviors& behaviors) const {
  for (const Qe_BodyTag* body : bodies_) {
    for (ENTITY* held : collectionsHolding(body)) {
      const auto found = behaviors.find(static_cast<ZEQCOLLECTION*>(held));
      if (found != behaviors.end()) setCopyBehavior(*found->first, found->second);
    }
  }
}

/// Each item keeps one history from its copy to the end of its repair, merged once; what the
/// calling thread does to the copies in between goes into it as well, so that an abort undoes the
/// copies only after all that was done to them.
Qe_BodyTags KVORQelmParallelPostProcess::RunPass(int first, int end) {
  state_.emplace();
  items_.resize(end);
  for (int i = first; i < end; ++i) items_[i].index = i;
  // Ended after the merge, which holds the making of its trackers.
  std::optional<KVORQelmLossTracking> tracking;
  const KVORScopeExit untrack([&] { tracking_ = nullptr; });
  Qe_BodyTags newBodies;
  std::uint64_t repairsBegin = 0;
  const pool_pass_scope onPool;
  CreateItemHistories(first, end);
  {
    const KVORScopeExit merge([&] { MergeItemHistories(first, end); });
    CopyItems(first, end);
    repairsBegin = ZEQCOLLECTION::rank_mark();
    AssignTrackedEntitiesToItems(tracking);
    RunItems([&] { RepairRangeParallel(first, end, newBodies); });
  }
  RankJoinedByItem(first, end, repairsBegin);
  return newBodies;
}

/// What joined a collection during the repairs, such as a piece split off a member, joined on a
/// worker; it ranks by item, as it would have were the bodies repaired in turn.
void KVORQelmParallelPostProcess::RankJoinedByItem(int first, int end, std::uint64_t mark) const {
  std::unordered_map<const ENTITY*, long> itemOf;
  for (int i = first; i < end; ++i) {
    const auto belongs = [&](const Qe_BodyTag* body) {
      if (body) itemOf.emplace(entityOf(body), i);
    };
    belongs(items_[i].body);
    for (const Qe_BodyTag* body : items_[i].newBodies) belongs(body);
    for (const Qe_BodyTag* body : items_[i].pieces) belongs(body);
  }
  const auto itemKey = [&](const ENTITY* member) {
    const auto found = itemOf.find(topOwnerOf(member));
    return found == itemOf.end() ? long{end} : found->second;
  };
  for (ZEQCOLLECTION* collection : joinedCollections_) {
    if (!collection->is_lost()) collection->rerank_joined_since(mark, itemKey);
  }
}

/// The copies join their sources' collections before the repair, so that whatever replaces them, or
/// is split off them, is a member too. Each takes its source's place, which is its own once the
/// source is released.
void KVORQelmParallelPostProcess::CopyItems(int first, int end) {
  RunItems([&] {
    for (int i = first; i < end; ++i) EnqueueItem(i);
    KVORSingletonThreadPool::WaitForAllCurrentJobs();
  });
  for (int i = first; i < end; ++i) {
    if (callback_) callback_->Replace(items_[i].replacements);
    {
      const history_scope history(*items_[i].history, *state_);
      AddCopiesToCollections(items_[i]);
    }
    items_[i].awaitsCopy = false;
  }
  if (callback_) callback_->FinalizeFindReplaceData();
}

/// Sorts the entities that the callback follows by the body that holds them, between the copy round
/// and the repairs; each item's thread then hangs the trackers on those of its own body, so that
/// they are made in its history. The records go by body, which the item's thread names, and none
/// follows a copy on its way into a collection: the copies have joined theirs already.
void KVORQelmParallelPostProcess::AssignTrackedEntitiesToItems(
    std::optional<KVORQelmLossTracking>& tracking) {
  tracking_ = &tracking.emplace(callback_, KVORQelmLossTracking::PerBody());
}

void KVORQelmParallelPostProcess::RunItems(const std::function<void()>& enqueueAndWait) {
  const KVORMTEventBus::ParallelScope parallel;
  try {
    enqueueAndWait();
  } catch (...) {
    // An abort on this thread must not leave items running on histories that are gone.
    KVORSingletonThreadPool::WaitForAllCurrentJobs();
    throw;
  }
}

void KVORQelmParallelPostProcess::CreateItemHistories(int first, int end) {
  for (int i = first; i < end; ++i) items_[i].history = api_create_history();
}

void KVORQelmParallelPostProcess::MergeItemHistories(int first, int end) {
  for (int i = first; i < end; ++i) {
    merge_child_state(*items_[i].history);
    api_delete_history(items_[i].history);
  }
}

void KVORQelmParallelPostProcess::Run(void* item) {
  if (item) ExecuteJob(*static_cast<KVORQelmHealItem*>(item));
}

void KVORQelmParallelPostProcess::ExecuteJob(KVORQelmHealItem& item) {
  const history_scope history(*item.history, *state_);
  if (item.awaitsCopy) {
    item.body = bodies_[item.index];
    if (!apiBlock([&] { item.body = DeepCopyItemBody(item.body, item); }).ok())
      item.collectionAdds.clear();
    return;
  }
  if (!item.body) return;
  bool repaired = false;
  RepairOrKeep(item.body, item.newBodies, [&] {
    if (tracking_) tracking_->AttachTrackersBelow(*entityOf(item.body));
    RepairItem(item);
    repaired = true;
  });
  // A failed repair has undone its pieces, as it has its new bodies.
  if (!repaired) item.pieces.clear();
}

void KVORQelmParallelPostProcess::RepairOrKeep(Qe_BodyTag*& body, Qe_BodyTags& newBodies,
                                               const std::function<void()>& repair) {
  Qe_BodyTag* const unrepaired = body;
  const outcome repaired = apiBlock(repair);
  if (repaired.ok()) return;
  body = unrepaired;
  newBodies.clear();
  WarnOfUnhealedBody(body, repaired);
}

void KVORQelmParallelPostProcess::RepairOrKeep(const Qe_BodyTag* body,
                                               const std::function<void()>& repair) {
  if (const outcome repaired = apiBlock(repair); !repaired.ok()) WarnOfUnhealedBody(body, repaired);
}

/// A body that cannot be copied stands in for its copy.
Qe_BodyTag* KVORQelmParallelPostProcess::DeepCopyItemBody(Qe_BodyTag* body,
                                                          KVORQelmHealItem& item) const {
  KVORQelmDeepCopyWithLookup copier;
  copier.Add(entityOf(body));
  if (!body || !copier.DeepCopy().ok()) return body;

  KVOROldToNewMapping mapping(copier.CountCopies());
  if (callback_) item.copied.reserve(item.copied.size() + copier.CountCopies());
  copier.ForEachCopy([&](ENTITY* source, ENTITY* copy) {
    if (isCollectionData(copy)) return;
    RecordCopiedCollections(source, copy, copier, item);
    mapping.Add(source, copy);
    if (callback_ && !isa<ATTRIB>(copy)) item.copied.push_back({source, copy});
  });
  DeleteCopiedCollections(copier);
  if (callback_) callback_->Find(mapping, item.replacements);
  return tagOf(as<BODY>(copier.GetCopy(entityOf(body))));
}

void KVORQelmParallelPostProcess::RecordCopiedCollections(const ENTITY* source, ENTITY* copy,
                                                          const KVORQelmDeepCopyWithLookup& copier,
                                                          KVORQelmHealItem& item) {
  // Most entities have no attribute, and so belong to no collection.
  if (!copy->attrib()) return;
  for (ZEQCOLLECTION* copied : collectionsOf(copy)) {
    item.collectionAdds.push_back({copy, as<ZEQCOLLECTION>(copier.GetOriginal(copied)), source});
  }
}

void KVORQelmParallelPostProcess::AddCopiesToCollections(KVORQelmHealItem& item) {
  for (const auto& [copy, collection, source] : std::exchange(item.collectionAdds, {})) {
    if (!copy->is_lost()) api_add_to_collection_after(copy, collection, source);
    if (std::ranges::find(joinedCollections_, collection) == joinedCollections_.end())
      joinedCollections_.push_back(collection);
  }
}

/// Leads the callback back from the copies, which are about to be undone, to their sources.
void KVORQelmParallelPostProcess::FollowSourcesAgain() {
  if (!callback_) return;
  for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
    callback_->Replace(item->replacements);
    KVOROldToNewMapping back;
    for (const auto& [source, copy] : item->copied) back.Add(copy, source);
    callback_->Find(back, item->replacements);
    callback_->Replace(item->replacements);
  }
  callback_->FinalizeFindReplaceData();
}

void KVORQelmParallelPostProcess::ReleaseSourceBodies() {
  const std::unordered_set<const Qe_BodyTag*> results(cocoon_->bodies().begin(),
                                                      cocoon_->bodies().end());
  for (Qe_BodyTag* body : bodies_) {
    if (body && !results.contains(body) && !entityOf(body)->is_lost()) body->release();
  }
}

void KVORQelmParallelPostProcess::FireRepairEvent(int number) {
  KVORStartTranslateRepairEvent::Fire("ToQelmRepair", "BRep", number);
}

void KVORQelmParallelPostProcess::EnqueueItem(int index) {
  KVORSingletonThreadPool::Enqueue(this, &items_[index]);
}

void KVORQelmParallelPostProcess::WaitForJobs(int first, int end) {
  KVORSingletonThreadPool::WaitForAllCurrentJobs();
  for (int i = first; i < end; ++i) {
    resultIndex_[items_[i].body] = i;
    for (const Qe_BodyTag* piece : items_[i].pieces) resultIndex_[piece] = i;
  }
}

void KVORQelmParallelPostProcess::RepairItems(int first, int end) {
  for (int i = first; i < end; ++i) {
    FireRepairEvent(i + 1);
    EnqueueItem(i);
  }
  WaitForJobs(first, end);
}

Qe_BodyTags KVORQelmParallelPostProcess::ItemBodies(int first, int end) const {
  Qe_BodyTags bodies;
  for (int i = first; i < end; ++i) {
    if (items_[i].body) bodies.push_back(items_[i].body);
    bodies.appendAll(items_[i].pieces);
  }
  return bodies;
}

Qe_BodyTags KVORQelmParallelPostProcess::ItemNewBodies(int first, int end) const {
  Qe_BodyTags bodies;
  for (int i = first; i < end; ++i) bodies.appendAll(items_[i].newBodies);
  return bodies;
}

void KVORQelmParallelPostProcess::StoreResultBodies(const Qe_BodyTags& healed) {
  Qe_BodyTags ordered = healed;
  std::erase(ordered, nullptr);
  std::ranges::stable_sort(ordered, {}, [&](const Qe_BodyTag* body) {
    const auto found = resultIndex_.find(body);
    return found != resultIndex_.end() ? found->second : std::numeric_limits<int>::max();
  });
  cocoon_->setBodyVector(std::move(ordered));
}

void KVORQelmParallelPostProcessDefault::RepairAllSerial() {
  for (Qe_BodyTag* body : bodies_) {
    if (body) RepairOrKeep(body, [&] { body->doStandardRepair(); });
  }
}

void KVORQelmParallelPostProcessDefault::RepairRangeParallel(int first, int end, Qe_BodyTags&) {
  RepairItems(first, end);
  StoreResultBodies(ItemBodies(first, end));
}

void KVORQelmParallelPostProcessDefault::RepairItem(KVORQelmHealItem& item) {
  item.body->doStandardRepair();
}
