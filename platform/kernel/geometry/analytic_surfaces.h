#pragma once

#include "kernel/geometry/analytic_curves.h"
#include "kernel/geometry/surface.h"

/// root_point + u * u_deriv + v * v_deriv().
class plane final : public surface {
 public:
  ZEQposition root_point;
  ZEQunit_vector normal;
  /// Of any length; a part along the normal is ignored.
  ZEQvector u_deriv;
  bool reverse_v = false;

  plane() = default;
  plane(const ZEQposition& root, const ZEQunit_vector& normal)
      : root_point(root), normal(normal), u_deriv(any_perpendicular(normal)) {}
  plane(const ZEQposition& root, const ZEQunit_vector& normal, const ZEQvector& uDeriv)
      : root_point(root), normal(normal), u_deriv(uDeriv) {}

  ZEQvector v_deriv() const { return cross(reverse_v ? -normal : normal, u_deriv); }

  surface_type type() const override { return plane_type; }
  const char* type_name() const override { return "plane"; }
  std::unique_ptr<surface> make_copy() const override;
  bool undefined() const override;
  surface_point evaluate(
      const ZEQpar_pos& uv, int order,
      evaluate_surface_quadrant quadrant = evaluate_surface_above_above) const override;
  ZEQunit_vector eval_normal(const ZEQpar_pos& uv) const override;
  bool left_handed_uv() const override;
  surface_foot point_perp(const ZEQposition& p,
                          std::optional<ZEQpar_pos> guess = {}) const override;
  ZEQinterval natural_range(int direction) const override;
  plane& negate() override;
  plane& operator*=(const ZEQtransf& transf) override;
  ZEQbox bound(const ZEQpar_box& box) const override;
  bool operator==(const surface& other) const override;

 private:
  std::unique_ptr<curve> whole_param_line(int direction, double at) const override;
};

/// A cone or a cylinder. v is the parameter of the base ellipse. u runs along the generators: at a
/// distance w = u * u_scale() (or -w under `reverse_u`) the base has moved w |cosine| along its
/// normal, and its major radius has grown by w |sine|, or shrunk when sine * cosine is negative.
/// The normal points outward when the cosine is positive. The range of u ends at the apex.
class cone final : public surface {
 public:
  ellipse base;
  double sine_angle = 0, cosine_angle = 1;
  /// The constructors replace 0 by the major radius.
  double u_param_scale = 0;
  bool reverse_u = false;

  cone() = default;
  cone(const ellipse& base, double sine, double cosine, double uScale = 0);
  cone(const ZEQposition& centre, const ZEQunit_vector& axis, const ZEQvector& majorAxis,
       double ratio = 1, double sine = 0, double cosine = 1, double uScale = 0)
      : cone(ellipse(centre, axis, majorAxis, ratio), sine, cosine, uScale) {}

  bool cylinder() const { return std::abs(sine_angle) < ZEQresnor; }
  bool circular() const { return base.circular(); }
  double u_scale() const { return u_param_scale != 0 ? u_param_scale : base.major_axis.len(); }
  /// The apex and its u. Not for a cylinder.
  ZEQposition get_apex() const;
  double apex_param() const;

  surface_type type() const override { return cone_type; }
  const char* type_name() const override { return "cone"; }
  std::unique_ptr<surface> make_copy() const override;
  bool undefined() const override;
  surface_point evaluate(
      const ZEQpar_pos& uv, int order,
      evaluate_surface_quadrant quadrant = evaluate_surface_above_above) const override;
  ZEQunit_vector eval_normal(const ZEQpar_pos& uv) const override;
  bool left_handed_uv() const override;
  surface_foot point_perp(const ZEQposition& p,
                          std::optional<ZEQpar_pos> guess = {}) const override;
  ZEQinterval natural_range(int direction) const override;
  double natural_period(int direction) const override;
  std::vector<surface_singularity> singularities() const override;
  std::vector<double> spans(int direction, const ZEQinterval& range) const override;
  cone& negate() override;
  cone& operator*=(const ZEQtransf& transf) override;
  ZEQbox bound(const ZEQpar_box& box) const override;
  bool operator==(const surface& other) const override;

 private:
  std::unique_ptr<curve> whole_param_line(int direction, double at) const override;
};

/// u is the latitude, from -pi/2 to pi/2 at `pole_dir`. v is the longitude from `uv_oridir`, from
/// -pi to pi, clockwise about `pole_dir` (anticlockwise under `reverse_v`). A negative radius
/// turns the normal inward and changes nothing else.
class sphere final : public surface {
 public:
  ZEQposition centre;
  double radius = 0;
  ZEQunit_vector uv_oridir{1, 0, 0};
  /// Made perpendicular to `uv_oridir` where it is not.
  ZEQunit_vector pole_dir{0, 0, 1};
  bool reverse_v = false;

  sphere() = default;
  sphere(const ZEQposition& centre, double radius) : centre(centre), radius(radius) {}
  sphere(const ZEQposition& centre, double radius, const ZEQunit_vector& origin,
         const ZEQunit_vector& pole)
      : centre(centre), radius(radius), uv_oridir(origin), pole_dir(pole) {}

  surface_type type() const override { return sphere_type; }
  const char* type_name() const override { return "sphere"; }
  std::unique_ptr<surface> make_copy() const override;
  bool undefined() const override;
  surface_point evaluate(
      const ZEQpar_pos& uv, int order,
      evaluate_surface_quadrant quadrant = evaluate_surface_above_above) const override;
  ZEQunit_vector eval_normal(const ZEQpar_pos& uv) const override;
  bool left_handed_uv() const override;
  surface_foot point_perp(const ZEQposition& p,
                          std::optional<ZEQpar_pos> guess = {}) const override;
  ZEQinterval natural_range(int direction) const override;
  double natural_period(int direction) const override;
  std::vector<surface_singularity> singularities() const override;
  std::vector<double> spans(int direction, const ZEQinterval& range) const override;
  sphere& negate() override;
  sphere& operator*=(const ZEQtransf& transf) override;
  ZEQbox bound(const ZEQpar_box& box) const override;
  bool operator==(const surface& other) const override;

 private:
  std::unique_ptr<curve> whole_param_line(int direction, double at) const override;
};

/// centre + (major_radius + r cos u) e(v) + r sin u normal, where r is |minor_radius| and e(v)
/// turns from `uv_oridir` clockwise about the normal (anticlockwise under `reverse_v`). A negative
/// minor radius turns the surface normal inward and changes nothing else.
///
/// Unless the major radius exceeds r, the torus is degenerate and u ends at its apexes on the
/// axis: an apple when the major radius is positive, a lemon when it is negative.
class torus final : public surface {
 public:
  ZEQposition centre;
  ZEQunit_vector normal;
  double major_radius = 0, minor_radius = 0;
  ZEQunit_vector uv_oridir;
  bool reverse_v = false;

  torus() = default;
  torus(const ZEQposition& centre, const ZEQunit_vector& normal, double major, double minor)
      : torus(centre, normal, major, minor, any_perpendicular(normal)) {}
  torus(const ZEQposition& centre, const ZEQunit_vector& normal, double major, double minor,
        const ZEQunit_vector& origin)
      : centre(centre),
        normal(normal),
        major_radius(major),
        minor_radius(minor),
        uv_oridir(origin) {}

  bool doughnut() const { return major_radius > std::abs(minor_radius) + ZEQresabs; }
  bool degenerate() const { return !doughnut(); }
  /// From the centre to either apex; 0 for a doughnut.
  double apex_dist() const;

  surface_type type() const override { return torus_type; }
  const char* type_name() const override { return "torus"; }
  std::unique_ptr<surface> make_copy() const override;
  bool undefined() const override;
  surface_point evaluate(
      const ZEQpar_pos& uv, int order,
      evaluate_surface_quadrant quadrant = evaluate_surface_above_above) const override;
  ZEQunit_vector eval_normal(const ZEQpar_pos& uv) const override;
  bool left_handed_uv() const override;
  surface_foot point_perp(const ZEQposition& p,
                          std::optional<ZEQpar_pos> guess = {}) const override;
  ZEQinterval natural_range(int direction) const override;
  double natural_period(int direction) const override;
  std::vector<surface_singularity> singularities() const override;
  std::vector<double> spans(int direction, const ZEQinterval& range) const override;
  torus& negate() override;
  torus& operator*=(const ZEQtransf& transf) override;
  ZEQbox bound(const ZEQpar_box& box) const override;
  bool operator==(const surface& other) const override;

 private:
  std::unique_ptr<curve> whole_param_line(int direction, double at) const override;
};

inline bool torus_doughnut(const torus& t) { return t.doughnut(); }
inline double torus_apex_dist(const torus& t) { return t.apex_dist(); }
