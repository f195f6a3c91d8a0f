#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kernel/attributes/collection.h"
#include "kernel/state/history.h"
#include "kernel/state/options.h"
#include "qe_cocoontag.h"
#include "toolkit/base/thread_pool.h"

class ENTITY;
class KVORQelmDeepCopyWithLookup;
class KVORQelmLossTracking;

/// One body's share of a parallel run.
struct KVORQelmHealItem {
  /// The position of its source in the job's bodies.
  int index = 0;
  /// The copy of the source. A repair that deletes it clears this.
  Qe_BodyTag* body = nullptr;
  /// What its repair has made besides, which is healed in a further pass; emptied when that repair
  /// fails.
  Qe_BodyTags newBodies;
  /// What its repair has split off its body, which follows the body and is not healed again;
  /// emptied when that repair fails.
  Qe_BodyTags pieces;

 private:
  friend class KVORQelmParallelPostProcess;
  struct Membership {
    ENTITY* copy;
    ZEQCOLLECTION* collection;
    /// What the copy was made from, whose place in the collection it takes.
    const ENTITY* source;
  };

  std::unique_ptr<HISTORY_STREAM> history;
  KVOROldToNewMapping::Replacements replacements;
  std::vector<Membership> collectionAdds;
  /// Each source entity with its copy.
  std::vector<std::pair<ENTITY*, ENTITY*>> copied;
  bool awaitsCopy = true;
};

/// The frame of every healing job: it heals the cocoon's bodies in place on the calling thread, or
/// as deep copies on the thread pool, and keeps the callback informed.
class KVORQelmParallelPostProcess : public KVORThreadJob {
 public:
  using Callback = KVOROldToNewMapping::EntityReplacementCallback_t;

  /// Both are borrowed; `callback` may be null.
  KVORQelmParallelPostProcess(Qe_CocoonTag* cocoon, Callback* callback);

  /// When an abort ends a parallel run, the cocoon keeps its bodies as they were.
  void RunPostProcess();

 protected:
  /// Finds whether one body has so many of the faces that the pool would gain nothing. A job may
  /// prepare its bodies here first.
  virtual void DecideDominantBody();
  /// Runs after the repairs, on either path.
  virtual void AfterRepair() {}
  virtual bool HasDominantBody() const { return dominant_; }
  virtual void RepairAllSerial() = 0;
  /// Enqueues the items from `first` up to `end` and waits for them. Bodies added to `newBodies`
  /// are healed in a further pass.
  virtual void RepairRangeParallel(int first, int end, Qe_BodyTags& newBodies) = 0;
  /// Runs on a pool thread, in an API block: after a kernel error the item is as it was.
  virtual void RepairItem(KVORQelmHealItem& item) = 0;

  /// Runs one body's repair in an API block. After a kernel error the body is as it was, no new
  /// bodies have come of it, and a warning says that it stays unhealed.
  static void RepairOrKeep(Qe_BodyTag*& body, Qe_BodyTags& newBodies,
                           const std::function<void()>& repair);
  /// The same for a repair of `body` that neither deletes nor makes a body.
  static void RepairOrKeep(const Qe_BodyTag* body, const std::function<void()>& repair);
  /// Takes the bodies, and their count, from the cocoon again.
  void ReloadBodies();
  static void FireRepairEvent(int number);
  void EnqueueItem(int index);
  /// Waits for all items, and notes from which position each body of the range came.
  void WaitForJobs(int first, int end);
  /// Fires the repair event for each item of the range and enqueues it; then waits.
  void RepairItems(int first, int end);
  /// The bodies of the range's items, each followed by its pieces, and the new bodies of those
  /// items, in item order.
  Qe_BodyTags ItemBodies(int first, int end) const;
  Qe_BodyTags ItemNewBodies(int first, int end) const;
  /// Makes these the cocoon's bodies: those of items in the order of their sources, then the rest.
  void StoreResultBodies(const Qe_BodyTags& healed);

  Qe_CocoonTag* const cocoon_;
  /// On the parallel path, the sources, which are released at the end.
  Qe_BodyTags bodies_;
  bool serial_ = true;
  std::deque<KVORQelmHealItem> items_;
  /// How many bodies there were before any repair made more.
  int bodyCount_ = 0;

 private:
  /// The copy behaviour that each collection of the bodies had before the run.
  using CopyBehaviors = std::unordered_map<ZEQCOLLECTION*, collection_copy_behavior>;

  bool ShouldRunParallel() const;
  void RunParallelPostProcess();
  void SuspendCollectionCopying(CopyBehaviors& behaviors) const;
  void RestoreCollectionCopying(const CopyBehaviors& behaviors) const;
  Qe_BodyTags RunPass(int first, int end);
  void CopyItems(int first, int end);
  /// Makes the pass's loss tracking, on the calling thread.
  void AssignTrackedEntitiesToItems(std::optional<KVORQelmLossTracking>& tracking);
  /// Runs `enqueueAndWait` with the event bus in parallel mode.
  static void RunItems(const std::function<void()>& enqueueAndWait);
  void CreateItemHistories(int first, int end);
  void MergeItemHistories(int first, int end);
  void FollowSourcesAgain();
  void ReleaseSourceBodies();

  void Run(void* item) final;
  void ExecuteJob(KVORQelmHealItem& item);
  Qe_BodyTag* DeepCopyItemBody(Qe_BodyTag* body, KVORQelmHealItem& item) const;
  static void RecordCopiedCollections(const ENTITY* source, ENTITY* copy,
                                      const KVORQelmDeepCopyWithLookup& copier,
                                      KVORQelmHealItem& item);
  void AddCopiesToCollections(KVORQelmHealItem& item);
  void RankJoinedByItem(int first, int end, std::uint64_t mark) const;

  std::optional<modeler_state> state_;
  Callback* const callback_;
  bool dominant_ = false;
  std::unordered_map<const Qe_BodyTag*, int> resultIndex_;
  /// The collections that copies have joined, in the order of their first joining.
  std::vector<ZEQCOLLECTION*> joinedCollections_;
  /// During the repairs of a pass, the tracking to which each item's thread adds its trackers.
  KVORQelmLossTracking* tracking_ = nullptr;
};

/// Gives every body the standard repair.
class KVORQelmParallelPostProcessDefault : public KVORQelmParallelPostProcess {
 public:
  using KVORQelmParallelPostProcess::KVORQelmParallelPostProcess;

 protected:
  void RepairAllSerial() override;
  void RepairRangeParallel(int first, int end, Qe_BodyTags& newBodies) override;
  void RepairItem(KVORQelmHealItem& item) override;
};
