#pragma once

#include <string_view>

#include "toolkit/base/identifier.h"

class ENTITY;
class ENTITY_LIST;
class KVORRepresentation;

/// Kernel entities as identifiers, and back. Types and class names are constants.
struct KVORQelmEntityUtils {
  /// Invalid for a null entity.
  static KVORIdentifier GetExporterIdentifier(const ENTITY* entity, std::string_view type = {},
                                              const KVORRepresentation* exporter = nullptr,
                                              std::string_view className = "ENTITY") {
    return KVORIdentifier(entity, type, exporter, className);
  }
  /// Null for an invalid identifier or a lost entity.
  static ENTITY* GetExporterEntity(const KVORIdentifier& identifier);
  /// The identifier under which a rep linker knows the entity.
  static KVORIdentifier GetLinkerIdentifier(const ENTITY* entity, std::string_view type,
                                            std::string_view className) {
    return KVORIdentifier(entity, type, nullptr, className);
  }
};

/// Reports what becomes of entities, to the target document's rep linker and to the event bus.
struct KVORQelmEntityEventUtil {
  /// `made` was made from `source`; it may be null. Without an importer the running translation's
  /// output document takes the link.
  static void FireTranslateEntityEvent(const KVORIdentifier& source,
                                       const KVORRepresentation* importer, const ENTITY* made,
                                       std::string_view type, std::string_view className);
  static void FireTranslateEntityEvent(const KVORIdentifier& source,
                                       const KVORRepresentation* importer, const ENTITY_LIST& made,
                                       std::string_view type, std::string_view className);
  /// How a pool item reports the same: with the end-translate-entity event.
  static void FireEndTranslateEntityEvent(const KVORIdentifier& source,
                                          const KVORRepresentation* importer, const ENTITY* made,
                                          std::string_view type, std::string_view className);
  /// `newEntity` has taken the place of `oldEntity`.
  static void FireProcessEntityEvent(const KVORIdentifier& oldEntity,
                                     const KVORIdentifier& newEntity);
};
