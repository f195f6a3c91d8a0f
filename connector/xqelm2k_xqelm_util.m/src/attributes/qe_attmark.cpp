/*
 * Tags entities with markers, each tag being an attribute that may also carry a pointer. The
 * static methods find a tag by its marker and keep to one tag per marker on an entity, and the tag
 * follows its entity through splits and merges.
 */
#include "qe_attmark.h"

#include "kernel/files/restore_def.h"

QE_DEFINE_ATTRIB(AttDR_Mark, AttDR_Vyren, "AttDR_Mark");

AttDR_Mark* AttDR_Mark::FindMark(const ENTITY* entity, const Gk_Marker& marker) {
  for (AttDR_Mark* mark : attribsOf<AttDR_Mark>(entity)) {
    if (mark->marker_ == marker) return mark;
  }
  return nullptr;
}

void AttDR_Mark::setMark(ENTITY* entity, const Gk_Marker& marker) {
  if (entity && !testMark(entity, marker)) new AttDR_Mark(entity, marker);
}

bool AttDR_Mark::testMark(const ENTITY* entity, const Gk_Marker& marker) {
  return FindMark(entity, marker);
}

void AttDR_Mark::deleteMark(ENTITY* entity, const Gk_Marker& marker) {
  if (AttDR_Mark* mark = FindMark(entity, marker)) mark->lose();
}

void AttDR_Mark::setPtr(ENTITY* entity, const Gk_Marker& marker, void* pointer) {
  // A null pointer is a request to remove the mark.
  if (!pointer) return deleteMark(entity, marker);
  if (entity && !testMark(entity, marker)) (new AttDR_Mark(entity, marker))->pointer_ = pointer;
}

void* AttDR_Mark::getPtr(const ENTITY* entity, const Gk_Marker& marker) {
  const AttDR_Mark* mark = FindMark(entity, marker);
  return mark ? mark->pointer_ : nullptr;
}

void AttDR_Mark::debug_ent(std::FILE* file) const {
  ATTRIB::debug_ent(file);
  if (file) std::fputs("\tMarker Desc\t: ", file);
}

ENTITY* AttDR_Mark::copy_data() const { return new AttDR_Mark(); }

// The new piece gets the marker but not the pointer, which clone leaves out.
void AttDR_Mark::split_owner(ENTITY* piece) { clone(piece); }

void AttDR_Mark::merge_owner(ENTITY* other, bool deletingOwner) {
  // The mark moves only when its owner is about to go and the other entity lacks this marker, so
  // no duplicate arises.
  if (deletingOwner && !testMark(other, marker_)) move(other);
}

AttDR_Mark* AttDR_Mark::clone(ENTITY* owner) const { return new AttDR_Mark(owner, marker_); }
