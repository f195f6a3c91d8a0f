#pragma once

#include <memory>

#include "KVORQelmParallelPostProcess.h"

/// The job of the first `HealBodyPostProcess` option that is on, or else the default one.
std::unique_ptr<KVORQelmParallelPostProcess> makeHealingJob(
    Qe_CocoonTag* cocoon, KVORQelmParallelPostProcess::Callback* callback);
