#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "toolkit/translation/old_to_new_mapping.h"

class ATTRIB_NQV_QELM_REPLINKER_TRACKER;
class BODY;

/// While it lives, `callback` hears of the loss of each entity that it follows. Does nothing
/// without a callback. It is made and ended on the main thread.
class [[nodiscard]] KVORQelmLossTracking {
 public:
  /// Follows the entities of the bodies that `AttachTrackersBelow` is given, and no others.
  struct PerBody {};

  /// Follows every entity at once.
  explicit KVORQelmLossTracking(KVOROldToNewMapping::EntityReplacementCallback_t* callback);
  KVORQelmLossTracking(KVOROldToNewMapping::EntityReplacementCallback_t* callback, PerBody);
  KVORQelmLossTracking(const KVORQelmLossTracking&) = delete;
  KVORQelmLossTracking& operator=(const KVORQelmLossTracking&) = delete;
  ~KVORQelmLossTracking();

  /// Follows the entities of `body`, from the thread that is about to repair it, so that the
  /// trackers are made in that thread's history. Threads may do this at once for different bodies.
  void AttachTrackersBelow(const BODY& body);

 private:
  bool Follows(const KVOROldToNewMapping::LossCallbackData_t& record) const;
  void AttachTrackers();
  void AssignRecordsToBodies();
  void RemoveTrackers();
  void AskAheadForTrackers(std::size_t k) const;

  KVOROldToNewMapping::EntityReplacementCallback_t* callback_;
  KVOROldToNewMapping::LossRecords records_;
  /// Parallel to the records when they are followed per body; a record without a tracker has null.
  std::vector<ATTRIB_NQV_QELM_REPLINKER_TRACKER*> trackers_;
  /// The positions of the records of each body's entities.
  std::unordered_map<const BODY*, std::vector<int>> recordsOfBody_;
};
