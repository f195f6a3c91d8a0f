#include "KVORQeRepairUtils.h"

#include <memory>

#include "KVORQelmParallelPostProcess.h"
#include "toolkit/base/environment.h"
#include "toolkit/events/events.h"

namespace {

using Job = std::unique_ptr<KVORQelmParallelPostProcess>;
using Callback = KVORQelmParallelPostProcess::Callback;

void warnOfRetiredSwitch() {
  const std::optional<std::string> value = KVOREnvironment::GetText("ZEQ_ExtendSplSurf");
  if (value != "1" && value != "true" && value != "TRUE") return;
  KVORWarningEvent::Fire(
      "The deprecated environment variable ZEQ_ExtendSplSurf has been omitted. Please use "
      "'DoSplineResurface'  option or API to set spline resurface option instead\x94\n");
}

Job makeJob(Qe_CocoonTag* cocoon, Callback* callback) {
  // TODO(KVORQelmParallelPostProcessProE): first a table of the HealBodyPostProcess options, in the
  // order of Qe_OptionDoc, each with its job; the first that is on decides.
  return std::make_unique<KVORQelmParallelPostProcessDefault>(cocoon, callback);
}

}  // namespace

void KVORQeRepairUtils::postProcessHeal(Qe_CocoonTag* cocoon, Callback* callback) {
  warnOfRetiredSwitch();
  makeJob(cocoon, callback)->RunPostProcess();
}
