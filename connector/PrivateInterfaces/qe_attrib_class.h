#pragma once

#include "kernel/attributes/attrib.h"
#include "kernel/attributes/method.h"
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

/// The base of every class: its own table of named methods, which hands on to the parent's what
/// it lacks.
template <class Self, class Parent>
class Qe_AttribClass : public entity_of<Self, Parent> {
 public:
  using entity_of<Self, Parent>::entity_of;

  /// Registers `function` for `id` in this class's own table; what the table's `add` answers.
  static bool add_method(const METHOD_ID& id, METHOD_FUNCTION function) {
    return methods().add(id, function);
  }
  int call_method(const METHOD_ID& id, METHOD_ARGS& arguments) override {
    if (id.arg_type() != arguments.type_name()) return 0;
    if (const METHOD_FUNCTION own = methods().find(id)) return own(*this, arguments);
    return Parent::call_method(id, arguments);
  }

 private:
  static METHOD_TABLE& methods() {
    static METHOD_TABLE table;
    return table;
  }
};

/// The base of every class but a family's root: none of them is deep-copyable.
template <class Self, class Parent>
class Qe_AttribOf : public Qe_AttribClass<Self, Parent> {
 public:
  using Qe_AttribClass<Self, Parent>::Qe_AttribClass;
  bool is_deepcopyable() const override { return false; }
};
