/*
 * Tells a callback and a tracker when this attribute is lost. Both are optional, and invalidate
 * drops them so that a later loss stays silent.
 */
#include "KVORRepLinkerTrackerAttrib.h"

#include "kernel/files/restore_def.h"

QE_DEFINE_ATTRIB(ATTRIB_NQV_QELM, ATTRIB, "attrib_nqv_qelm");
QE_DEFINE_ATTRIB(ATTRIB_NQV_QELM_REPLINKER_TRACKER, ATTRIB_NQV_QELM,
                 "attrib_nqv_qelm_replinker_tracker");

void ATTRIB_NQV_QELM_REPLINKER_TRACKER::invalidate() {
  record_ = nullptr;
  tracker_ = nullptr;
}

void ATTRIB_NQV_QELM_REPLINKER_TRACKER::debug_ent(std::FILE* file) const {
  ATTRIB::debug_ent(file);
  if (!file) return;
  // An attribute without a record prints the pointers of an empty one.
  const LossRecord record = record_ ? *record_ : LossRecord();
  std::fprintf(file, "\tATTRIB_NQV_QELM_REPLINKER_TRACKER_NAME Attr : 0x%p\n",
               static_cast<const void*>(this));
  std::fprintf(file, "\t\t_pCallback: _entity (0x%p) _data(0x%p)\n", record.entity, record.data);
}

ENTITY* ATTRIB_NQV_QELM_REPLINKER_TRACKER::copy_data() const {
  return new ATTRIB_NQV_QELM_REPLINKER_TRACKER(nullptr, record_);
}

void ATTRIB_NQV_QELM_REPLINKER_TRACKER::lose() {
  // This guard keeps a second call from notifying twice; the listeners hear of the loss before the
  // base class carries it out.
  if (is_lost()) return;
  if (record_ && record_->callback) record_->callback->EntityLost(*record_);
  if (tracker_) tracker_->TrackedEntityLost(data_);
  ATTRIB::lose();
}
