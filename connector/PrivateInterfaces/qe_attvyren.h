/*
 * Supplies two attribute layers without fields of their own, each with its own type number and
 * method table, where a lookup that misses climbs to the parent.
 */
#pragma once

#include "qe_attrib_class.h"
#include "qe_export.h"

struct QE_EXPORT ATTRIB_VYREN_GEOMETRIC : Qe_AttribClass<ATTRIB_VYREN_GEOMETRIC, ATTRIB> {
  static const entity_class kClass;
  explicit ATTRIB_VYREN_GEOMETRIC(ENTITY* owner = nullptr) : Qe_AttribClass(owner) {}
};
QE_DECLARE_ATTRIB(ATTRIB_VYREN_GEOMETRIC);

/* Deriving through `Qe_AttribOf` makes this level, and classes below it that do not override it,
   answer false to `is_deepcopyable`. */
struct QE_EXPORT AttDR_Vyren : Qe_AttribOf<AttDR_Vyren, ATTRIB_VYREN_GEOMETRIC> {
  static const entity_class kClass;
  explicit AttDR_Vyren(ENTITY* owner = nullptr) : Qe_AttribOf(owner) {}
};
QE_DECLARE_ATTRIB(AttDR_Vyren);
