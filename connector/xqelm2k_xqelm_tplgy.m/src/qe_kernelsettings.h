#pragma once

#include "kernel/state/options.h"

/// Gives the kernel the settings of a translation, and puts back those that a translation changes.
class Qe_KernelSettings {
 public:
  Qe_KernelSettings() = default;
  ~Qe_KernelSettings();

 private:
  double originalUnits_ = save_info().units();
  bool originalNewPCurve_ = option_is_on("new_pcurve");
  bool originalNewPCurveFit_ = option_is_on("new_pcurve_fit");
  pushed_option noProceduralGeometry_{"keep_tedge_proc_geom", 0};
  pushed_option edgesMayChange_{"add_pcur_no_edge_chg", 0};
};
