#pragma once

#include <array>

#include "kernel/geometry/approximation_cache.h"
#include "kernel/geometry/discontinuity.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/lazy.h"

/// The definition of an intcurve, shared by its copies.
class int_cur {
 public:
  /// A surface that the curve lies on, and the curve in its parameters; either may be null.
  struct Support {
    std::shared_ptr<const surface> on;
    std::shared_ptr<bs2_curve_def> pcur;
  };
  using Supports = std::array<Support, 2>;

  /// Owns `bs`.
  int_cur(bs3_curve bs, double fitol, Supports supports);
  /// The image of the support's 2-D curve.
  explicit int_cur(Support support);
  ~int_cur();

  int_cur_kind kind() const;
  const Supports& supports() const { return supports_; }
  bool holds(bs3_curve bs) const { return bs == bs_.get(); }
  /// `user` is any intcurve on this definition.
  bs3_curve cur(const intcurve& user, double tol) const;
  void set_approximation(bs3_curve bs) { approximation_.set(bs, ZEQresfit); }
  double fitol() const { return bs_ ? fitol_ : approximation_.fitol(); }

  ZEQposition evaluate(double t, std::span<ZEQvector> derivatives, evaluate_curve_side side) const;
  ZEQinterval range() const;
  double period() const;
  std::vector<double> spans(const ZEQinterval& range) const;
  /// Into how many steps a span is cut for its box.
  int bound_steps() const;
  std::vector<double> discontinuities(int order) const;
  std::shared_ptr<int_cur> transformed(const ZEQtransf& transf) const;
  void forget_caches() const;
  bool operator==(const int_cur& other) const;

  /// Seeds for inversion, of the forward curve and of the reversed one.
  std::array<lazy<std::vector<curve_foot>>, 2> samples;

 private:
  ZEQposition evaluateImage(double t, std::span<ZEQvector> derivatives,
                            evaluate_curve_side side) const;
  const std::vector<double>& knots() const;

  std::unique_ptr<bs3_curve_def> bs_;
  double fitol_ = 0;
  Supports supports_;
  approximation_cache<bs3_curve_def> approximation_;
  lazy<std::vector<double>> knots_;
  lazy<discontinuity_info> breaks_;
};
