#pragma once

#include <string>
#include <string_view>

#include "toolkit/brep/progress.h"

/// Decides which parts of a source body an import takes, and as what. It follows the
/// `Import_Mode_Solid_*` options of the target's connector; `target` and `source` are the two
/// documents' connector types.
struct Gk_ImportMachine {
  /// Lumps become solids.
  static bool filterForTplgy(std::string_view target, std::string_view source);
  /// Lumps that do not become solids become trimmed faces.
  static bool adapterForTplgyToTrim(std::string_view target, std::string_view source);
  static bool filterForTrim(std::string_view target, std::string_view source);
  static bool filterForWire(std::string_view target, std::string_view source);
  static bool filterForPoint(std::string_view target, std::string_view source);

  /// The observer of one kind of entity ("Face", "WireEdge"); empty unless the host has set one.
  static Gk_ObsWraper fetchCallbackForEntity(std::string_view entityName, std::string_view target,
                                             std::string_view source);
  /// Sets the observer of that kind for imports into `target`; an empty one removes it.
  static void setCallbackForEntity(std::string_view entityName, std::string_view target,
                                   Gk_ObsWraper observer);
};
