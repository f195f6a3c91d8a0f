#include "toolkit/base/environment.h"

#include <atomic>
#include <cstdlib>

#include "toolkit/base/kvor_string.h"

namespace {
std::atomic<bool> y6Activated = false;
}

std::optional<std::string> KVOREnvironment::GetText(const char* name) {
  const char* text = std::getenv(name);
  return text ? std::optional<std::string>(text) : std::nullopt;
}

bool KVOREnvironment::GetVariable(const char* name) {
  const KVORString text = GetText(name).value_or("");
  for (const char* off : {"", "0", "false", "off", "no"}) {
    if (text.compareToIgnoreCase(off) == 0) return false;
  }
  return true;
}

bool KVORY6System::IsActivated() { return y6Activated; }
void KVORY6System::SetActivated(bool activated) { y6Activated = activated; }
