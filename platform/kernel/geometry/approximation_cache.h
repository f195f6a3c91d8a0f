#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/math/tolerances.h"

/// The B-spline form of a procedural definition, fitted on demand. One that is superseded is kept,
/// since another thread may still be reading it.
template <class BSpline>
class approximation_cache {
 public:
  /// `fit(tol)` makes a new form; it is asked when there is none, or none as close as `tol`.
  template <class Fit>
  BSpline* get(double tol, Fit&& fit) const {
    const std::lock_guard lock(mutex_);
    const double wanted = tol > 0 ? std::min(tol, fitol_) : fitol_;
    if (forms_.empty() || wanted < fitol_) {
      if (BSpline* made = fit(wanted)) adopt(made, wanted);
    }
    return forms_.empty() ? nullptr : forms_.back().get();
  }

  /// A negative `tol` keeps the fit.
  void set(BSpline* form, double tol) const {
    const std::lock_guard lock(mutex_);
    if (forms_.empty() || forms_.back().get() != form) adopt(form, tol < 0 ? fitol_ : tol);
  }

  double fitol() const {
    const std::lock_guard lock(mutex_);
    return fitol_;
  }

 private:
  void adopt(BSpline* form, double tol) const {
    forms_.emplace_back(form);
    fitol_ = tol;
  }

  mutable std::mutex mutex_;
  mutable std::vector<std::unique_ptr<BSpline>> forms_;
  mutable double fitol_ = ZEQresfit;
};
