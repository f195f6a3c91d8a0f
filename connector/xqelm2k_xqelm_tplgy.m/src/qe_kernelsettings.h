#pragma once

#include "kernel/state/options.h"

/// Gives the kernel the settings of a translation, and puts back those that a translation changes.
class Qe_KernelSettings {
 public:
  Qe_KernelSettings() { GetOriginalKernelOptionsValues(); }
  ~Qe_KernelSettings() { ResetOriginalKernelOptionsValues(); }

 private:
  void GetOriginalKernelOptionsValues();
  void ResetOriginalKernelOptionsValues() const;

  double originalUnits_ = 0;
  bool originalNewPCurve_ = false;
  bool originalNewPCurveFit_ = false;
  pushed_option noProceduralGeometry_{"keep_tedge_proc_geom", 0};
  pushed_option edgesMayChange_{"add_pcur_no_edge_chg", 0};
};
