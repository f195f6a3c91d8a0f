#include "KVORQeRepairUtils.h"

#include "KVORQelmHealingJobs.h"
#include "toolkit/base/environment.h"
#include "toolkit/events/events.h"

namespace {

void warnOfRetiredSwitch() {
  const std::optional<std::string> value = KVOREnvironment::GetText("ZEQ_ExtendSplSurf");
  if (value != "1" && value != "true" && value != "TRUE") return;
  KVORWarningEvent::Fire(
      "The deprecated environment variable ZEQ_ExtendSplSurf has been omitted. Please use "
      "'DoSplineResurface'  option or API to set spline resurface option instead\x94\n");
}

}  // namespace

void KVORQeRepairUtils::postProcessHeal(
    Qe_CocoonTag* cocoon, KVOROldToNewMapping::EntityReplacementCallback_t* callback) {
  warnOfRetiredSwitch();
  makeHealingJob(cocoon, callback)->RunPostProcess();
}
