#pragma once

#include <optional>
#include <string>

/// The process's environment variables.
struct KVOREnvironment {
  /// A variable as a switch: off when unset, empty, "0", "false", "off" or "no", in any case.
  static bool GetVariable(const char* name);
  static std::optional<std::string> GetText(const char* name);
};

/// The toolkit's platform mode; not active by default.
struct KVORY6System {
  static bool IsActivated();
  static void SetActivated(bool activated);
};
