#pragma once

#include <string>
#include <string_view>

#include "kernel/files/record_io.h"
#include "kernel/state/entity.h"

class geometry_reader;
class geometry_writer;

/// Makes an entity class known to model files, for as long as it lives. It deals with the class's
/// own fields; links, and what all attributes have, are the file's business. Classes may register
/// in any order.
class restore_def {
 public:
  using Save = void (*)(const ENTITY& entity, geometry_writer& out);
  using Restore = ENTITY* (*)(geometry_reader& in);

  restore_def(const entity_class& kind, Save save, Restore restore);
  restore_def(const restore_def&) = delete;
  restore_def& operator=(const restore_def&) = delete;
  ~restore_def();

  /// For a class that can be made without arguments, and keeps any fields by
  /// `save_common(entity_writer&)` and `restore_common(entity_reader&)`.
  template <class T>
  static restore_def of() {
    constexpr bool kHasFields = requires(T & entity, entity_reader & in) {
      entity.restore_common(in);
    };
    return {T::kClass,
            [](const ENTITY& entity, geometry_writer& out) {
              if constexpr (kHasFields) static_cast<const T&>(entity).save_common(plain(out));
            },
            [](geometry_reader& in) -> ENTITY* {
              T* entity = new T();
              if constexpr (kHasFields) entity->restore_common(plain(in));
              return entity;
            }};
  }

  /// Null for a class that has not registered.
  static const restore_def* find(std::string_view className);

  void save(const ENTITY& entity, geometry_writer& out) const { save_(entity, out); }
  ENTITY* restore(geometry_reader& in) const { return restore_(in); }
  /// The saved names of the class and of its ancestors, joined by hyphens.
  std::string id_levels() const;

 private:
  static entity_writer& plain(geometry_writer& out);
  static entity_reader& plain(geometry_reader& in);

  const entity_class& kind_;
  Save save_;
  Restore restore_;
};
