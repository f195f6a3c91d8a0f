#pragma once

#include "qe_attrib_class.h"
#include "qe_export.h"
#include "toolkit/translation/old_to_new_mapping.h"

/// Hears that a tracked entity has been lost.
class MetaDataLossTracker {
 public:
  virtual void TrackedEntityLost(void* data) = 0;

 protected:
  ~MetaDataLossTracker() = default;
};

struct QE_EXPORT ATTRIB_NQV_QELM : Qe_AttribClass<ATTRIB_NQV_QELM, ATTRIB> {
  static const entity_class kClass;
  explicit ATTRIB_NQV_QELM(ENTITY* owner = nullptr) : Qe_AttribClass(owner) {}
};
QE_DECLARE_ATTRIB(ATTRIB_NQV_QELM);

/// Reports the loss of its owner during a healing pass: first to the record's callback, then to the
/// tracker. It borrows all three pointers, is never saved, and is not handed to a copy of its
/// owner.
class QE_EXPORT ATTRIB_NQV_QELM_REPLINKER_TRACKER final
    : public Qe_AttribOf<ATTRIB_NQV_QELM_REPLINKER_TRACKER, ATTRIB_NQV_QELM> {
 public:
  static const entity_class kClass;
  using LossRecord = KVOROldToNewMapping::LossCallbackData_t;

  explicit ATTRIB_NQV_QELM_REPLINKER_TRACKER(ENTITY* owner = nullptr,
                                             const LossRecord* record = nullptr,
                                             MetaDataLossTracker* tracker = nullptr,
                                             void* data = nullptr)
      : Qe_AttribOf(owner), record_(record), tracker_(tracker), data_(data) {}

  /// From now on it reports to nobody.
  void invalidate();

  void debug_ent(std::FILE* file) const override;
  /// The copy reports to the callback alone.
  ENTITY* copy_data() const override;
  void lose() override;
  bool copyable() const override { return false; }
  bool savable() const override { return false; }

 private:
  const LossRecord* record_;
  MetaDataLossTracker* tracker_;
  void* data_;
};
QE_DECLARE_ATTRIB(ATTRIB_NQV_QELM_REPLINKER_TRACKER);
