#include "toolkit/brep/import_machine.h"

#include <map>
#include <mutex>

#include "toolkit/base/option_names.h"
#include "toolkit/base/options.h"

namespace {

std::mutex observerMutex;
std::map<std::string, Gk_ObsWraper> observers;

std::string pathOf(std::string_view target, std::string_view name) {
  return "/" + std::string(target) + "/" + std::string(name);
}

bool modeIsOn(std::string_view target, const char* mode, bool fallback) {
  return KVOROptionUtils::GetBoolValue(KVORInternalOptionManager::GetOption(pathOf(target, mode)),
                                       fallback);
}

}  // namespace

bool Gk_ImportMachine::filterForTplgy(std::string_view target, std::string_view) {
  return modeIsOn(target, KVOROptionName::Import_Mode_Solid_Tplgy, true);
}

bool Gk_ImportMachine::adapterForTplgyToTrim(std::string_view target, std::string_view) {
  return modeIsOn(target, KVOROptionName::Import_Mode_Solid_Tplgy_false_Trim, false);
}

bool Gk_ImportMachine::filterForTrim(std::string_view target, std::string_view) {
  return modeIsOn(target, KVOROptionName::Import_Mode_Solid_Trim, true);
}

bool Gk_ImportMachine::filterForWire(std::string_view target, std::string_view) {
  return modeIsOn(target, KVOROptionName::Import_Mode_Solid_Wire, true);
}

bool Gk_ImportMachine::filterForPoint(std::string_view target, std::string_view) {
  return modeIsOn(target, KVOROptionName::Import_Mode_Solid_Point, true);
}

Gk_ObsWraper Gk_ImportMachine::fetchCallbackForEntity(std::string_view entityName,
                                                      std::string_view target, std::string_view) {
  const std::lock_guard lock(observerMutex);
  const auto found = observers.find(pathOf(target, entityName));
  return found != observers.end() ? found->second : Gk_ObsWraper();
}

void Gk_ImportMachine::setCallbackForEntity(std::string_view entityName, std::string_view target,
                                            Gk_ObsWraper observer) {
  const std::lock_guard lock(observerMutex);
  observers[pathOf(target, entityName)] = std::move(observer);
}
