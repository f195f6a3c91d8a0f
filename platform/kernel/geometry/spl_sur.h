#pragma once

#include <array>
#include <memory>
#include <vector>

#include "kernel/geometry/analytic_curves.h"
#include "kernel/geometry/approximation_cache.h"
#include "kernel/geometry/discontinuity.h"
#include "kernel/geometry/law.h"
#include "kernel/geometry/lazy.h"
#include "kernel/geometry/patch_tree.h"
#include "kernel/geometry/spline.h"

/// The definition of a spline, shared by its copies. Its shape never changes, except through a
/// change in place to the B-spline of a `net_spl_sur`.
class spl_sur : public std::enable_shared_from_this<spl_sur> {
 public:
  spl_sur(const spl_sur&) = delete;
  spl_sur& operator=(const spl_sur&) = delete;
  virtual ~spl_sur();

  virtual spl_sur_kind type() const = 0;
  virtual surface_point evaluate(const ZEQpar_pos& uv, int order,
                                 evaluate_surface_quadrant quadrant) const = 0;
  virtual ZEQinterval range(int direction) const = 0;
  virtual double period(int direction) const = 0;
  virtual std::vector<double> spans(int direction, const ZEQinterval& range) const = 0;
  virtual std::vector<double> discontinuities(int direction, int order) const = 0;
  virtual std::shared_ptr<spl_sur> transformed(const ZEQtransf& transf) const = 0;
  virtual ZEQbox bound(const ZEQpar_box& box) const;
  /// Whether the normal of the definition opposes du x dv.
  virtual bool left_handed() const { return false; }
  /// The parameter line, where it has a form of its own; otherwise null.
  virtual std::unique_ptr<curve> param_line(int direction, double at) const = 0;

  /// See `spline::sur`.
  virtual bs3_surface sur(double tol) const;
  virtual double fitol() const;
  void set_approximation(bs3_surface bs, double tol) const;

  bool closed(int direction) const;
  const std::vector<surface_singularity>& singularities() const;
  /// The cells in which nearest points are looked for.
  const patch_tree& patches() const;
  virtual void forget_caches() const;

  bool operator==(const spl_sur& other) const {
    return this == &other || (type() == other.type() && same(other));
  }

 protected:
  spl_sur();
  /// `other` is of the same class.
  virtual bool same(const spl_sur& other) const = 0;

 private:
  approximation_cache<bs3_surf_def> approximation_;
  lazy<std::vector<surface_singularity>> singularities_;
  lazy<patch_tree> patches_;
  /// Whether each direction closes, which the probes take some evaluations to tell.
  std::array<lazy<bool>, 2> closed_;
};

/// What two splines compare when they compare their definitions.
using subtype_object = spl_sur;

/// A definition that is a B-spline, which it owns.
class net_spl_sur : public spl_sur {
 public:
  /// `kind` tells how the surface came about: exact, or a blend or a skin known by its B-spline
  /// alone, to within `fitol`.
  explicit net_spl_sur(bs3_surface bs, spl_sur_kind kind = exact_spl_sur_id, double fitol = 0);
  ~net_spl_sur() override;

  spl_sur_kind type() const override { return kind_; }
  bs3_surface sur(double) const override { return bs_; }
  double fitol() const override { return fitol_; }
  void forget_caches() const override;
  surface_point evaluate(const ZEQpar_pos& uv, int order,
                         evaluate_surface_quadrant quadrant) const override;
  ZEQinterval range(int direction) const override;
  double period(int direction) const override;
  std::vector<double> spans(int direction, const ZEQinterval& range) const override;
  std::vector<double> discontinuities(int direction, int order) const override;
  std::shared_ptr<spl_sur> transformed(const ZEQtransf& transf) const override;
  std::unique_ptr<curve> param_line(int direction, double at) const override;

 private:
  bool same(const spl_sur& other) const override;

  bs3_surface bs_;
  spl_sur_kind kind_;
  double fitol_;
  std::array<lazy<discontinuity_info>, 2> breaks_;
};

/// Tags for `spline::kind`.
struct exact_spl_sur {
  static constexpr spl_sur_kind id() { return exact_spl_sur_id; }
};
struct rb_blend_spl_sur {
  static constexpr spl_sur_kind id() { return rb_blend_spl_sur_id; }
};
struct VBL_SURF {
  static constexpr spl_sur_kind id() { return VBL_SURF_id; }
};
struct skin_spl_sur {
  static constexpr spl_sur_kind id() { return skin_spl_sur_id; }
};

/// The profile at u, turned right-handedly by v about the axis. v runs from 0 to 2 pi, and round.
class rot_spl_sur final : public spl_sur {
 public:
  /// Copies the profile, limited to `uRange` unless that is empty.
  rot_spl_sur(const curve& profile, const ZEQposition& axisRoot,
              const ZEQunit_vector& axisDirection, const ZEQinterval& uRange = {});

  const curve& profile() const { return *profile_; }
  const ZEQposition& axis_root() const { return root_; }
  const ZEQunit_vector& axis_direction() const { return axis_; }

  static constexpr spl_sur_kind id() { return rot_spl_sur_id; }
  spl_sur_kind type() const override { return id(); }
  surface_point evaluate(const ZEQpar_pos& uv, int order,
                         evaluate_surface_quadrant quadrant) const override;
  ZEQinterval range(int direction) const override;
  double period(int direction) const override;
  std::vector<double> spans(int direction, const ZEQinterval& range) const override;
  std::vector<double> discontinuities(int direction, int order) const override;
  std::shared_ptr<spl_sur> transformed(const ZEQtransf& transf) const override;
  std::unique_ptr<curve> param_line(int direction, double at) const override;
  ZEQbox bound(const ZEQpar_box& box) const override;

 private:
  bool same(const spl_sur& other) const override;
  ellipse circle_through(const ZEQposition& p) const;

  std::unique_ptr<curve> profile_;
  ZEQposition root_;
  ZEQunit_vector axis_;
};

/// profile(u) + path(v) - path(start of the range of v).
class sum_spl_sur : public spl_sur {
 public:
  /// Copies the curves, limited to the ranges. The path's must be finite.
  sum_spl_sur(const curve& profile, const curve& path, const ZEQinterval& uRange,
              const ZEQinterval& vRange);

  /// The profile at the start of the range of v, and a copy of it moved to `v`.
  const curve& profile() const { return *profile_; }
  std::unique_ptr<curve> get_profile(double v) const;
  const curve& path() const { return *path_; }
  curve_type get_path_type() const { return path_->type(); }

  static constexpr spl_sur_kind id() { return sum_spl_sur_id; }
  spl_sur_kind type() const override { return id(); }
  surface_point evaluate(const ZEQpar_pos& uv, int order,
                         evaluate_surface_quadrant quadrant) const override;
  ZEQinterval range(int direction) const override;
  double period(int direction) const override;
  std::vector<double> spans(int direction, const ZEQinterval& range) const override;
  std::vector<double> discontinuities(int direction, int order) const override;
  std::shared_ptr<spl_sur> transformed(const ZEQtransf& transf) const override;
  std::unique_ptr<curve> param_line(int direction, double at) const override;
  ZEQbox bound(const ZEQpar_box& box) const override;

 protected:
  bool same(const spl_sur& other) const override;

 private:
  std::unique_ptr<curve> profile_, path_;
  ZEQposition pathStart_;
};

/// A profile swept along a path. Only a straight path with a constant rail, no draft and a scale
/// of 1 is supported, which makes it a sum; anything else is a kernel error.
class sweep_spl_sur final : public sum_spl_sur {
 public:
  sweep_spl_sur(const curve& profile, const curve& path, const law& rail, const law& draft,
                const law& scale, const ZEQinterval& uRange, const ZEQinterval& vRange);

  const vector_law& get_rail_law() const { return rail_; }
  const constant_law& get_draft_law() const { return draft_; }
  const vector_law& get_scale_law() const { return scale_; }
  /// Whether the profile turns as it advances.
  bool is_helix() const { return !rail_.constant(); }

  static constexpr spl_sur_kind id() { return sweep_spl_sur_id; }
  spl_sur_kind type() const override { return id(); }
  std::shared_ptr<spl_sur> transformed(const ZEQtransf& transf) const override;

 private:
  vector_law rail_;
  constant_law draft_{0};
  vector_law scale_{{1, 1, 1}};
};

/// The progenitor at (u, v), plus the distance times its normal, which is the offset's too.
class off_spl_sur final : public spl_sur {
 public:
  /// Copies the progenitor, with its limits. An offset of an offset is one of the first progenitor.
  off_spl_sur(const surface& progenitor, double distance);

  const surface& get_progenitor() const { return *progenitor_; }
  double get_offset_distance() const { return distance_; }

  static constexpr spl_sur_kind id() { return off_spl_sur_id; }
  spl_sur_kind type() const override { return id(); }
  bool left_handed() const override { return progenitor_->left_handed_uv(); }
  surface_point evaluate(const ZEQpar_pos& uv, int order,
                         evaluate_surface_quadrant quadrant) const override;
  ZEQinterval range(int direction) const override;
  double period(int direction) const override;
  std::vector<double> spans(int direction, const ZEQinterval& range) const override;
  std::vector<double> discontinuities(int direction, int order) const override;
  std::shared_ptr<spl_sur> transformed(const ZEQtransf& transf) const override;
  std::unique_ptr<curve> param_line(int direction, double at) const override;

 private:
  bool same(const spl_sur& other) const override;

  std::unique_ptr<surface> progenitor_;
  double distance_;
};
