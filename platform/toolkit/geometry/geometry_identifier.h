#pragma once

#include <string_view>

#include "toolkit/base/identifier.h"

/// The type and class name under which one class of geometry is identified.
template <class Geometry>
struct KVORGeometryIdentity {
  std::string_view type, className;

  /// The identifier keeps the geometry alive.
  KVORIdentifier identify(const Geometry& geometry, const void* exporter) const {
    return KVORIdentifier(&geometry, type, exporter, className,
                          KVORIdentifierCastHandle(const_cast<Geometry*>(&geometry)));
  }

  const Geometry* resolve(const KVORIdentifier& identifier) const {
    if (identifier.GetClassName() != className) return nullptr;
    return static_cast<const Geometry*>(identifier.GetNativeEntity());
  }
};
