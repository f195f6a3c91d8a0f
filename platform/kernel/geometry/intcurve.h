#pragma once

#include <memory>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/curve.h"
#include "kernel/geometry/surface.h"

class int_cur;

/// The kinds of definition of an intcurve.
enum int_cur_kind {
  exact_int_cur_id,  ///< The B-spline is the curve.
  surf_int_cur_id,   ///< A B-spline that lies on one surface, within the fit.
  int_int_cur_id,    ///< A B-spline that follows the intersection of two surfaces, within the fit.
  par_int_cur_id,    ///< The image of a 2-D curve on a surface; the B-spline is fitted on demand.
};

/// A curve with a B-spline form. Copies share the definition; direction and limits are their own.
class intcurve final : public curve {
 public:
  intcurve() = default;
  /// Owns the B-splines and copies the surfaces. Each 2-D curve lies on the surface of its number
  /// and shares the parameter of `bs`. The number of surfaces settles the kind.
  explicit intcurve(bs3_curve bs, double fitol = 0, const surface* surf1 = nullptr,
                    const surface* surf2 = nullptr, bs2_curve pcur1 = nullptr,
                    bs2_curve pcur2 = nullptr);
  /// The image of `pcur`, which it owns, on a copy of `on`. It owns `approximation` too, which, if
  /// given, is its B-spline form and lies within ZEQresfit of it.
  intcurve(const surface& on, bs2_curve pcur, bs3_curve approximation = nullptr);

  int_cur_kind kind() const;
  bool exact() const { return kind() == exact_int_cur_id; }
  /// Whether the curve at t is the definition at -t.
  bool reversed() const { return reversed_; }
  /// The B-spline, in the direction of the definition and without the limits; null when undefined.
  /// It stays owned by the definition. A positive `tol` below `fitol()` refits the image of a 2-D
  /// curve. A change in place shows in every copy, and must be followed by `change_event`.
  bs3_curve cur(double tol = -1) const;
  /// Gives this intcurve alone a new B-spline, which it owns. A negative `tol` keeps the fit.
  void set_cur(bs3_curve bs, double tol = -1);
  double fitol() const;
  /// Forgets what was worked out from the B-spline.
  void change_event() const;

  /// Null when absent. `index` is 1 or 2; a 2-D curve runs with the definition.
  const surface* surf(int index) const;
  const surface* surf1() const { return surf(1); }
  const surface* surf2() const { return surf(2); }
  bs2_curve pcur(int index) const;
  bool pcur_present(int index) const { return pcur(index) != nullptr; }
  /// The same for all copies; null when undefined.
  const std::shared_ptr<int_cur>& definition() const { return def_; }

  curve_type type() const override { return intcurve_type; }
  const char* type_name() const override { return "intcurve"; }
  std::unique_ptr<curve> make_copy() const override;
  bool undefined() const override;
  ZEQposition evaluate(double t, std::span<ZEQvector> derivatives,
                       evaluate_curve_side side = evaluate_curve_unknown) const override;
  curve_foot point_perp(const ZEQposition& p, std::optional<double> guess = {}) const override;
  curve_foot closest_point(const ZEQposition& p, const ZEQinterval& range) const override;
  std::optional<curve_foot> closest_point_within(const ZEQposition& p, const ZEQinterval& range,
                                                 double within) const override;
  ZEQinterval natural_range() const override;
  double natural_period() const override;
  intcurve& operator*=(const ZEQtransf& transf) override;
  ZEQbox bound(const ZEQinterval& range) const override;
  std::vector<double> spans(const ZEQinterval& range) const override;
  std::vector<double> discontinuities(int order) const override;
  bool operator==(const curve& other) const override;

 private:
  void reverse() override { reversed_ = !reversed_; }
  const int_cur& def() const;
  curve_foot nearest_sampled(const ZEQposition& p, const ZEQinterval& range, double within) const;

  std::shared_ptr<int_cur> def_;
  bool reversed_ = false;
};
