#pragma once

#include "kernel/attributes/attrib.h"
#include "qe_export.h"

class entity_reader;
class entity_writer;

// What the connector's attribute classes share. Each derives through `entity_of`, has a static
// `kClass`, and keeps its fields, if it has any to keep, by `save_common` and `restore_common`.

/// Follows a class: declares its type number and its test.
#define QE_DECLARE_ATTRIB(Class)           \
  extern QE_EXPORT const int Class##_TYPE; \
  QE_EXPORT bool is_##Class(const ENTITY* entity)

/// Gives a class its type number, its test and its place in the tree, and makes it known to model
/// files under `savedName`. Needs "kernel/files/restore_def.h".
#define QE_DEFINE_ATTRIB(Class, Parent, savedName)                            \
  const int Class##_TYPE = new_entity_type();                                 \
  const entity_class Class::kClass{Class##_TYPE, savedName, &Parent::kClass}; \
  bool is_##Class(const ENTITY* entity) { return isa<Class>(entity); }        \
  static const restore_def Class##_restore_def = restore_def::of<Class>()

/// The base of every class but a family's root: none of them is deep-copyable.
template <class Self, class Parent>
class Qe_AttribOf : public entity_of<Self, Parent> {
 public:
  using entity_of<Self, Parent>::entity_of;
  bool is_deepcopyable() const override { return false; }
};
