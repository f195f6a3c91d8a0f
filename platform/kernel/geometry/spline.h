#pragma once

#include <memory>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/geometry/surface.h"

class spl_sur;

/// The kinds of definition of a spline; kernel/geometry/spl_sur.h has their classes.
enum spl_sur_kind {
  exact_spl_sur_id,
  rot_spl_sur_id,
  sweep_spl_sur_id,
  sum_spl_sur_id,
  off_spl_sur_id,
  rb_blend_spl_sur_id,
  VBL_SURF_id,
  skin_spl_sur_id,
};

/// A surface with a B-spline form. Copies share the definition; sense and limits are their own.
class spline final : public surface {
 public:
  spline() = default;
  /// The exact spline on `bs`, which it owns.
  explicit spline(bs3_surface bs);
  explicit spline(std::shared_ptr<spl_sur> definition) : def_(std::move(definition)) {}

  spl_sur_kind kind() const;
  bool exact() const { return kind() == exact_spl_sur_id; }
  /// A kernel error when undefined.
  const spl_sur& get_spl_sur() const;
  /// The same for all copies; null when undefined.
  const spl_sur* definition() const { return def_.get(); }
  /// The definition when it is a `Definition`, or else null.
  template <class Definition>
  const Definition* as() const {
    return def_ && kind() == Definition::id() ? static_cast<const Definition*>(def_.get())
                                              : nullptr;
  }
  /// Whether the normal opposes that of the definition.
  bool reversed() const { return reversed_; }

  /// The B-spline form, at the same parameters, without the reversal and the limits. It stays
  /// owned by the definition. That of a procedural definition is fitted on first use, and again
  /// for a positive `tol` below `fitol()`; it is null when the range is unbounded. A change in
  /// place shows in every copy, and must be followed by `change_event`.
  bs3_surface sur(double tol = -1) const;
  /// Takes over `bs`. A procedural definition has it as its B-spline form, in every copy; otherwise
  /// it becomes the surface, of this spline alone. A negative `tol` keeps the fit.
  void set_sur(bs3_surface bs, double tol = -1);
  /// How far the B-spline form may lie from the surface.
  double fitol() const;
  /// Forgets what was worked out from the B-spline.
  void change_event() const;
  /// Changes a parameter linearly, so that the unlimited surface runs over `range`. A kernel error
  /// on a procedural definition.
  void reparam(int direction, const ZEQinterval& range);
  void reparam_u(double start, double end) { reparam(0, {start, end}); }
  void reparam_v(double start, double end) { reparam(1, {start, end}); }

  surface_type type() const override { return spline_type; }
  const char* type_name() const override { return "spline"; }
  std::unique_ptr<surface> make_copy() const override;
  bool undefined() const override;
  surface_point evaluate(
      const ZEQpar_pos& uv, int order,
      evaluate_surface_quadrant quadrant = evaluate_surface_above_above) const override;
  ZEQunit_vector eval_normal(const ZEQpar_pos& uv) const override;
  bool left_handed_uv() const override;
  surface_foot point_perp(const ZEQposition& p,
                          std::optional<ZEQpar_pos> guess = {}) const override;
  surface_foot local_perp(const ZEQposition& p, const ZEQpar_pos& start) const override;
  ZEQinterval natural_range(int direction) const override;
  double natural_period(int direction) const override;
  bool closed(int direction) const override;
  std::vector<surface_singularity> singularities() const override;
  spline& negate() override;
  spline& operator*=(const ZEQtransf& transf) override;
  ZEQbox bound(const ZEQpar_box& box) const override;
  std::vector<double> spans(int direction, const ZEQinterval& range) const override;
  std::vector<double> discontinuities(int direction, int order) const override;
  bool operator==(const surface& other) const override;

 private:
  std::unique_ptr<curve> whole_param_line(int direction, double at) const override;

  std::shared_ptr<spl_sur> def_;
  bool reversed_ = false;
};

inline double spline_fitol(const spline& s) { return s.fitol(); }
inline bool SUR_is_exact_spline(const surface& s) {
  return is_spline(s) && static_cast<const spline&>(s).exact();
}
