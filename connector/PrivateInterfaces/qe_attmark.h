#pragma once

#include "qe_attvyren.h"
#include "qe_export.h"
#include "toolkit/base/identifier.h"

/// Tags an entity with a marker and, optionally, a pointer of the caller's. An entity has at most
/// one mark for each marker. Neither marker nor pointer is saved, or copied with the owner.
class QE_EXPORT AttDR_Mark : public Qe_AttribOf<AttDR_Mark, AttDR_Vyren> {
 public:
  static const entity_class kClass;

  explicit AttDR_Mark(ENTITY* owner = nullptr, const Gk_Marker& marker = {})
      : Qe_AttribOf(owner), marker_(marker) {}

  const Gk_Marker& getMarker() const { return marker_; }

  static void setMark(ENTITY* entity, const Gk_Marker& marker);
  static bool testMark(const ENTITY* entity, const Gk_Marker& marker);
  static void deleteMark(ENTITY* entity, const Gk_Marker& marker);
  /// A null pointer removes the mark. A mark that is there already keeps the pointer it has.
  static void setPtr(ENTITY* entity, const Gk_Marker& marker, void* pointer);
  static void* getPtr(const ENTITY* entity, const Gk_Marker& marker);

  void debug_ent(std::FILE* file) const override;
  ENTITY* copy_data() const override;
  void split_owner(ENTITY* piece) override;
  void merge_owner(ENTITY* other, bool deletingOwner) override;
  /// A mark on `owner` with the same marker and no pointer.
  virtual AttDR_Mark* clone(ENTITY* owner) const;

 private:
  static AttDR_Mark* FindMark(const ENTITY* entity, const Gk_Marker& marker);

  Gk_Marker marker_;
  void* pointer_ = nullptr;
};
QE_DECLARE_ATTRIB(AttDR_Mark);
