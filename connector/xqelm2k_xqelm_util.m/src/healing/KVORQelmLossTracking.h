#pragma once

#include <vector>

#include "toolkit/translation/old_to_new_mapping.h"

class ATTRIB_NQV_QELM_REPLINKER_TRACKER;

/// While it lives, `callback` hears of the loss of each entity that it follows. Does nothing
/// without a callback. It is made and ended on the main thread.
class [[nodiscard]] KVORQelmLossTracking {
 public:
  explicit KVORQelmLossTracking(KVOROldToNewMapping::EntityReplacementCallback_t* callback);
  KVORQelmLossTracking(const KVORQelmLossTracking&) = delete;
  KVORQelmLossTracking& operator=(const KVORQelmLossTracking&) = delete;
  ~KVORQelmLossTracking();

 private:
  void AttachTrackers();
  void RemoveTrackers();

  KVOROldToNewMapping::EntityReplacementCallback_t* callback_;
  KVOROldToNewMapping::LossRecords records_;
  std::vector<ATTRIB_NQV_QELM_REPLINKER_TRACKER*> trackers_;
};
