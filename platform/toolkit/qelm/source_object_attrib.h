#pragma once

#include "kernel/attributes/named.h"

/// The name of the mark that leads from a kernel entity to the source object it was made from.
inline constexpr std::string_view kEntitySourceName = "entity source";

/// A named attribute that holds a pointer of the source system. It means nothing in another
/// process, and so is not saved.
struct KVOR_SOURCE_OBJECT_ATTRIB final : named_value<KVOR_SOURCE_OBJECT_ATTRIB, void*> {
  static const entity_class kClass;
  using named_value::named_value;

  bool savable() const override { return false; }
};
